// Answers that trickle in: each gap stays below the time-out, yet every read (screen and
// list blocks, instrument files, catalogs, answer lines, the start sequence) ends within a
// bound, and a length beyond the largest screen, list or file is refused at once. The reads
// run in a child process that the test waits for with a limit.
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "block_reader.h"
#include "child_process.h"
#include "exit_within.h"
#include "file_bytes.h"
#include "peer.h"
#include "plain_link.h"
#include "scpi_link.h"

namespace {

int entriesIn(const std::string& folder) {
    DIR* d = ::opendir(folder.c_str());
    int n = 0;
    while (auto* e = ::readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
    ::closedir(d);
    return n;
}

TEST(BlockDeadline, TricklingScreenBlockFailsLikeATimeOut) {
    // About a hundred bytes at two a second: 50 s without an overall limit.
    ChildProcess sim("tests/instrument/instrument_sim.py", {"--fault", "DISP:WIND:FETC?=drip:0.5"});
    ASSERT_GT(sim.port(), 0);
    char folder[] = "/tmp/ombrix-drip-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    const std::string path = std::string(folder) + "/temp00.png";

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CScpi link;
        ScpiStatus st = 1;
        link.Connect(&st, "127.0.0.1", int16_t(sim.port()), 2000);
        if (st != 0) ::_exit(9);
        link.SendLine(st, "DISP:WIND:FETC?");
        link.ReceiveBlock(st, path.c_str(), 2000);
        ::_exit(st == 0 ? 0 : link.IsConnected() ? 8 : 1);
    }
    // The limit is three time-outs; the child gets some room above that.
    EXPECT_EQ(exitWithin(child, std::chrono::seconds(12)), 1) << "status 1 and the link dropped";
    EXPECT_EQ(entriesIn(folder), 0) << "no partial file";
    ::rmdir(folder);
}

// The peer announces a block and then sends it at its own pace: whole at once, or a byte
// every half second for as long as the client listens. Peer and client both run in the
// child, which times the receive itself and hands the time over a pipe; the test's own wait
// for the child only guards against a hang. A screen is read as the block of a command
// already sent, a list (here a correction set) by its query, an instrument file by its name.
TEST(BlockDeadline, BlockIsBoundedByTheLargestOfItsKindNotByTheAnnouncement) {
    const uint64_t largest = ombrix::BlockReader::kMaxScreenLength;
    const uint64_t largestList = ombrix::BlockReader::kMaxListLength;
    const uint64_t largestFile = ombrix::BlockReader::kMaxLength;
    using std::chrono::milliseconds;
    enum Read { Screen, List, File };
    struct Case {
        const char* name;
        Read read;
        uint64_t announced;
        bool trickle;
        int32_t timeoutMs;
        int exit;  // 0 received, 1 failed with the link dropped
        milliseconds limit;  // of the receive
    } cases[] = {
        // The old bound of any block: the deadline grew to 259 time-outs with it.
        {"256 MiB announced", Screen, 256ull << 20, true, 20000, 1, milliseconds(8000)},
        {"one byte beyond the largest screen", Screen, largest + 1, true, 20000, 1, milliseconds(8000)},
        // Three time-outs, where the deadline used to grow by one per MiB announced.
        {"the largest screen, trickled", Screen, largest, true, 2000, 1, milliseconds(14000)},
        // Sent whole: what counts is that the block arrives, so the time-out has room for a
        // busy machine receiving and writing it under the sanitizers.
        {"the largest screen, sent whole", Screen, largest, false, 20000, 0, milliseconds(60000)},
        // Refused before any data, with a time-out that would let a trickle run on for a minute.
        {"one byte beyond the largest list", List, largestList + 1, true, 20000, 1, milliseconds(8000)},
        {"the largest list, sent whole", List, largestList, false, 20000, 0, milliseconds(60000)},
        // An instrument file was taken up to 256 MiB, with a time-out more per MiB announced.
        {"a file of 256 MiB announced", File, 256ull << 20, true, 20000, 1, milliseconds(8000)},
        {"one byte beyond the largest file", File, largestFile + 1, true, 20000, 1, milliseconds(8000)},
        {"the largest file, trickled", File, largestFile, true, 2000, 1, milliseconds(14000)},
        {"the largest file, sent whole", File, largestFile, false, 20000, 0, milliseconds(60000)},
    };
    // The cases run side by side, each in its own child that times its own receive.
    struct Run {
        std::string folder, path;
        pid_t child = -1;
        int timing = -1;  // the read end of the child's pipe
    };
    std::vector<Run> runs;
    for (const Case& c : cases) {
        char folder[] = "/tmp/ombrix-screen-XXXXXX";
        ASSERT_TRUE(::mkdtemp(folder));
        const std::string path = std::string(folder) + "/temp00.png";
        int timing[2];
        ASSERT_EQ(::pipe(timing), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(timing[0]);
            for (const Run& r : runs) ::close(r.timing);
            Peer peer({[&](int fd) {
                Peer::readLine(fd);
                const std::string length = std::to_string(c.announced);
                Peer::send(fd, "#" + std::to_string(length.size()) + length);
                if (!c.trickle) {
                    Peer::send(fd, std::string(c.announced, 'p') + "\n");
                    std::this_thread::sleep_for(std::chrono::seconds(60));
                    return;
                }
                for (;;) {
                    std::this_thread::sleep_for(milliseconds(500));
                    if (::send(fd, "p", 1, MSG_NOSIGNAL) != 1) return;
                }
            }});
            CScpi link;
            ScpiStatus st = 1;
            link.Connect(&st, "127.0.0.1", int16_t(peer.port()), 2000);
            if (st != 0) ::_exit(9);
            const auto start = std::chrono::steady_clock::now();
            switch (c.read) {
            case Screen:
                link.SendLine(st, "DISP:WIND:FETC?");
                link.ReceiveBlock(st, path.c_str(), c.timeoutMs);
                break;
            case List: link.GetListFile(st, "SENS:CORR:ANT:CONF?", "C", path.c_str(), c.timeoutMs); break;
            case File: link.GetFile(&st, "\\Public\\SCREEN.PNG", path.c_str(), c.timeoutMs); break;
            }
            const int64_t ms =
                std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start).count();
            if (::write(timing[1], &ms, sizeof ms) != sizeof ms) ::_exit(10);
            ::_exit(st == 0 ? 0 : link.IsConnected() ? 8 : 1);
        }
        ::close(timing[1]);
        runs.push_back({folder, path, child, timing[0]});
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        const Run& r = runs[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exitWithin(r.child, std::chrono::seconds(120)), c.exit);
        int64_t ms = -1;
        EXPECT_EQ(::read(r.timing, &ms, sizeof ms), ssize_t(sizeof ms)) << "the child did not time the receive";
        ::close(r.timing);
        EXPECT_LE(ms, c.limit.count()) << "the receive took " << ms << " ms";
        EXPECT_EQ(entriesIn(r.folder), c.exit == 0 ? 1 : 0);
        ::unlink(r.path.c_str());
        ::rmdir(r.folder.c_str());
    }
}

// Sends the byte every 300 ms for as long as the client listens: well inside a time-out of a
// second between bytes, and never an end that the client could wait for.
void trickle(int fd, char byte) {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (::send(fd, &byte, 1, MSG_NOSIGNAL) != 1) return;
    }
}

// Each call reads a trickling answer with a time-out of one second: the call ends with
// status 1 and the link dropped within three time-outs, where it used to read on for as long
// as the peer kept sending. A download leaves the old local file as it was and nothing else.
TEST(BlockDeadline, EveryTricklingAnswerEndsTheCallLikeATimeOut) {
    constexpr int32_t kTimeoutMs = 1000;
    struct Case {
        const char* name;
        std::function<void(int)> peer;  // after the request line was read
        std::function<ScpiStatus(CScpi&, const std::string& localFile)> call;
    } cases[] = {
        {"memory list",
         [](int fd) {
             Peer::send(fd, "#3100");
             trickle(fd, 'm');
         },
         [](CScpi& link, const std::string& local) {
             ScpiStatus st = 1;
             link.GetListFile(st, "MEM:CONF?", nullptr, local.c_str(), kTimeoutMs);
             return st;
         }},
        {"instrument file",
         [](int fd) {
             Peer::send(fd, "#3100");
             trickle(fd, 'f');
         },
         [](CScpi& link, const std::string& local) {
             ScpiStatus st = 1;
             link.GetFile(&st, "\\Public\\A.TXT", local.c_str(), kTimeoutMs);
             return st;
         }},
        {"catalog",
         [](int fd) {
             Peer::send(fd, "1000,2000,");
             trickle(fd, 'c');
         },
         [](CScpi& link, const std::string&) {
             ScpiStatus st = 1;
             int16_t none = 1;
             double used = 0, free = 0;
             link.ReadCatalog(st, "MEM:CONF:CAT?", {}, &none, &used, &free);
             return st;
         }},
        {"error query after an upload", [](int fd) { trickle(fd, '0'); },
         [](CScpi& link, const std::string& local) {
             std::ofstream(local) << "list";
             ScpiStatus st = 1;
             link.SendBlock(st, "MEM:CONF", local.c_str(), nullptr, kTimeoutMs);
             return st;
         }},
        {"query", [](int fd) { trickle(fd, 'q'); },
         [](CScpi& link, const std::string&) {
             ScpiStatus st = 1;
             link.Query(st, "*IDN?", kTimeoutMs);
             return st;
         }},
    };
    // The cases run side by side, each in its own child with its own peer and folder: each
    // only waits out its own time-outs.
    struct Run {
        std::string folder, path;
        pid_t child = -1;
    };
    std::vector<Run> runs;
    for (const Case& c : cases) {
        char folder[] = "/tmp/ombrix-trickle-XXXXXX";
        ASSERT_TRUE(::mkdtemp(folder));
        const std::string path = std::string(folder) + "/MEM.MEMLST";
        std::ofstream(path) << "old";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        runs.push_back({folder, path, child});
        if (child == 0) {
            Peer peer({[&](int fd) {
                Peer::readLine(fd);
                c.peer(fd);
            }});
            CScpi link;
            ScpiStatus st = 1;
            link.Connect(&st, "127.0.0.1", int16_t(peer.port()), kTimeoutMs);
            if (st != 0) ::_exit(9);
            st = c.call(link, path);
            ::_exit(st == 0 ? 0 : link.IsConnected() ? 8 : 1);
        }
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        const Run& r = runs[i];
        SCOPED_TRACE(c.name);
        // Three time-outs, with ample room for a busy machine.
        EXPECT_EQ(exitWithin(r.child, std::chrono::seconds(30)), 1) << "status 1 and the link dropped";
        EXPECT_EQ(entriesIn(r.folder), 1) << "no partial file";
        EXPECT_EQ(testfiles::bytesOf(r.path), c.name == std::string("error query after an upload") ? "list" : "old");
        ::unlink(r.path.c_str());
        ::rmdir(r.folder.c_str());
    }
}

TEST(BlockDeadline, StartSequenceTrickledEndsWithinItsDeadline) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Peer peer({[](int fd) { trickle(fd, 'g'); }});
        ScpiStatus st = 1;
        BSTR lines = ombrix::runStartSequence(st, "127.0.0.1", int16_t(peer.port()), 1000);
        ::_exit(st == 0 || lines ? 0 : 1);
    }
    EXPECT_EQ(exitWithin(child, std::chrono::seconds(30)), 1);
}

}  // namespace
