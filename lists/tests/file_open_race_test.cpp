// The loaders when a FIFO takes the place of a list file between a look at the path and its
// open: the FIFO is put there at the moment of the open, every time. A loader that opens the
// FIFO for reading would wait for a writer for good, so each load runs in a child process
// that the test waits for with a limit.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "dorvane.h"
#include "fifo_swap.h"

namespace {

// The child's exit code, or -1 when it was still running after the limit (then it is killed).
int exitWithin(pid_t child, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int st = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (::waitpid(child, &st, WNOHANG) == child) return WIFEXITED(st) ? WEXITSTATUS(st) : -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &st, 0);
    return -1;
}

TEST(FileOpenRace, AFifoSwappedInAtTheOpenIsRefusedAtOnce) {
    struct Loader {
        const char* name;
        int16_t (*load)(const char* path);
        int refused;  // the loader's code for a file that cannot be opened
    } loaders[] = {
        {"MemoryListLoadFile", [](const char* p) { int16_t e = -1; MemoryListLoadFile(&e, &p); return e; }, 54},
        {"SuppressListLoadFile", [](const char* p) { int16_t e = -1; SuppressListLoadFile(&e, &p); return e; }, 54},
        {"AntennaListLoadFile", [](const char* p) { int16_t e = -1; AntennaListLoadFile(&e, &p); return e; }, 54},
        {"KfactorTableLoadFile", [](const char* p) { int16_t e = -1; KfactorTableLoadFile(&e, &p); return e; }, 54},
        {"AntCorrLoadFile", [](const char* p) { return AntCorrLoadFile(&p); }, 7},
    };
    char folder[] = "/tmp/dorvane-race-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    const std::string path = std::string(folder) + "/list.memlst";
    const std::string fifo = std::string(folder) + "/fifo";
    for (const Loader& l : loaders) {
        SCOPED_TRACE(l.name);
        std::ofstream(path, std::ios::binary) << "a regular file at the look";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            fifoswap::arm(path.c_str(), fifo.c_str());
            ::_exit(l.load(path.c_str()) & 0xFF);
        }
        EXPECT_EQ(exitWithin(child, std::chrono::seconds(10)), l.refused);
        struct stat st {};
        EXPECT_TRUE(::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the FIFO took the file's place";
        ::unlink(path.c_str());
        ::unlink(fifo.c_str());
    }
    ::rmdir(folder);
}

}  // namespace
