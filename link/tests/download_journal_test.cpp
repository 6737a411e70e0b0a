// The journal of our own files and the start's judgement of it: the journal lies in the
// user's own state folder, a running copy's files are never taken (whatever PID namespace the
// start runs in, and whatever its listing of the journal saw), and an entry that cannot be
// judged now (its volume absent) waits.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "downloads/download_files.h"
#include "downloads/replace_file.h"
#include "file_bytes.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNoNamespace = 77;

// Runs body in a child with mounts of its own (changes there vanish with it): body's exit
// code, kNoNamespace where the system gives no such child (no root).
int inOwnMounts(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(kNoNamespace);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every path below folder, sorted, relative to it.
std::vector<std::string> everythingIn(const std::string& folder) {
    std::vector<std::string> paths;
    for (const auto& e : fs::recursive_directory_iterator(folder)) paths.push_back(fs::relative(e.path(), folder).string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string journalFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    return std::string(state && state[0] == '/' ? state : std::string(std::getenv("HOME")) + "/.local/state") +
           "/lumivo/leftovers";
}

std::vector<std::string> journalNames() {
    std::vector<std::string> names;
    DIR* d = ::opendir(journalFolder().c_str());
    while (const dirent* e = d ? ::readdir(d) : nullptr)
        if (e->d_name[0] != '.') names.push_back(e->d_name);
    if (d) ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

class Scratch {
public:
    Scratch() {
        char made[] = "/tmp/lumivo-journal-XXXXXX";
        if (::mkdtemp(made)) path_ = made;
        ::chmod(made, 0755);
    }
    ~Scratch() {
        if (!path_.empty()) fs::remove_all(path_);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Run as root with HOME or XDG_STATE_HOME of another user (as sudo may keep them), a save
// makes nothing in that user's folders: the journal lies below root's own home from the user
// database (here a private folder over it, so that the test leaves root's home alone).
TEST(DownloadJournal, ASaveAsRootMakesNothingInAnotherUsersHome) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's home needs root's test";
    const passwd* root = ::getpwuid(0);
    ASSERT_TRUE(root && root->pw_dir && root->pw_dir[0] == '/');
    const std::string rootHome = root->pw_dir;
    const struct {
        const char* what;
        bool stateSet;         // XDG_STATE_HOME names the other user's state folder
        bool stateExists;      // the other user's ~/.local/state exists
    } cases[] = {
        {"HOME without a state folder", false, false},
        {"HOME with a state folder", false, true},
        {"XDG_STATE_HOME", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        const std::string home = scratch.path() + "/home", saves = scratch.path() + "/saves/";
        fs::create_directories(home + "/.local");
        fs::create_directories(saves);
        if (c.stateExists) fs::create_directories(home + "/.local/state");
        for (const std::string& p : {home, home + "/.local", home + "/.local/state"})
            if (fs::exists(p)) {
                ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
            }
        std::ofstream(saves + "list") << "old";
        const std::vector<std::string> before = everythingIn(home);
        const int result = inOwnMounts([&] {
            if (::mount("tmpfs", rootHome.c_str(), "tmpfs", 0, "mode=0700") != 0) return kNoNamespace;
            ::setenv("HOME", home.c_str(), 1);
            if (c.stateSet) {
                ::setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
            } else {
                ::unsetenv("XDG_STATE_HOME");
            }
            // A replacing save keeps its spare in the journal, as a new download file does.
            downloads::FileReplacement save;
            if (save.open(saves + "list") != downloads::Replaced::Done) return 2;
            std::string path;
            const int fd = downloads::createDownloadFile(saves, path);
            if (fd < 0) return 3;
            ::close(fd);
            struct stat st{};
            const std::string ownJournal = rootHome + "/.local/state/lumivo/leftovers";
            if (::lstat(ownJournal.c_str(), &st) != 0 || st.st_uid != 0) return 4;
            if (save.commit() != downloads::Replaced::Done) return 5;
            std::string refused;
            downloads::removeLeftovers(&refused);
            return refused.empty() ? 0 : 6;
        });
        if (result == kNoNamespace) GTEST_SKIP() << "no mounts of a child's own here";
        EXPECT_EQ(result, 0) << "2: no save, 3: no download file, 4: no journal in root's own home, 6: refused";
        EXPECT_EQ(everythingIn(home), before);
        EXPECT_EQ(testfiles::bytesOf(saves + "list"), "");
    }
}

}  // namespace
