// The journal of our own files and the start's judgement of it: the journal lies in the
// user's own state folder, a running copy's files are never taken (whatever PID namespace the
// start runs in, and whatever its listing of the journal saw), and an entry that cannot be
// judged now (its volume absent) waits.
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "call_filter.h"
#include "download_children.h"
#include "downloads/download_files.h"
#include "downloads/replace_file.h"
#include "file_bytes.h"
#include "own_mounts.h"
#include "required_means.h"
#include "root_namespace.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNoNamespace = ownmounts::kNone;
using ownmounts::inOwnMounts;

// Runs body as the first process of a PID namespace of its own, with a /proc of its own and
// none of this process's descriptors (a copy of the program started in a sandbox), in mounts
// of its own (for a user, in a user namespace that maps the user to itself, so that no root is
// needed): body's exit code, kNoNamespace where the system gives no such namespaces or setup
// fails. setup runs first, with the powers the namespaces give over its mounts; body with those
// of this process alone.
int inOwnPidNamespace(const std::function<int()>& body, const std::function<bool()>& setup = [] { return true; }) {
    const uid_t uid = ::geteuid();
    return inOwnMounts(
        [&] {
            const pid_t first = ::fork();
            if (first == 0) {
                if (::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0 || !setup())
                    ::_exit(kNoNamespace);
                // An ordinary user's program has no powers over the user's own files.
                __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
                __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
                if (uid != 0 && ::syscall(SYS_capset, &header, none) != 0) ::_exit(kNoNamespace);
                ::close_range(3, ~0U, 0);
                ::_exit(body());
            }
            int status = 0;
            ::waitpid(first, &status, 0);
            return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
        },
        CLONE_NEWPID);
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

// Run as root with HOME or XDG_STATE_HOME of another user (as sudo may keep them), a save
// makes nothing in that user's folders: the journal lies below root's own home from the user
// database (here a private folder over it, so that the test leaves root's home alone).
TEST(DownloadJournal, ARootSaveMakesNothingInAnotherUsersHome) {
    if (!rootns::runHere(rootns::Needs::Owners, "root's test with another user's home")) return;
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
        if (result == kNoNamespace) SKIP_FOR_WANT_OF_MEANS() << "no mounts of a child's own here";
        EXPECT_EQ(result, 0) << "2: no save, 3: no download file, 4: no journal in root's own home, 6: refused";
        EXPECT_EQ(everythingIn(home), before);
        EXPECT_EQ(testfiles::bytesOf(saves + "list"), "");
    }
}

// This copy of the program at work in a folder (ending in "/"): a save replacing a list, its
// spare made, and a download's new file, both in the journal.
class CopyAtWork {
public:
    explicit CopyAtWork(const std::string& folder) : folder_(folder) {
        std::ofstream(folder + "list") << "old";
        EXPECT_EQ(save_.open(folder + "list"), downloads::Replaced::Done);
        EXPECT_TRUE(download_.create(folder, 0644));
        spare_ = save_.temporary();
        fresh_ = download_.path();
    }
    bool begun() const { return !spare_.empty() && !fresh_.empty(); }
    // After another copy's start: both files are still there, and both saves end well.
    void expectKeptAndFinish() {
        EXPECT_EQ(::access(spare_.c_str(), F_OK), 0) << "the running save's spare was taken";
        EXPECT_EQ(::access(fresh_.c_str(), F_OK), 0) << "the running download's file was taken";
        ASSERT_EQ(::write(save_.fd(), "new", 3), 3);
        EXPECT_EQ(save_.commit(), downloads::Replaced::Done);
        EXPECT_TRUE(download_.renameOver("fresh", false));
        EXPECT_EQ(testfiles::bytesOf(folder_ + "list"), "new");
        EXPECT_EQ(::access((folder_ + "fresh").c_str(), F_OK), 0);
    }

private:
    std::string folder_, spare_, fresh_;
    downloads::FileReplacement save_;
    downloads::DownloadFile download_;
};

// A copy of the program in another PID namespace (a sandbox, a container) starts while this
// one saves: it sees no process of this copy, yet its start leaves this copy's spare and new
// file, and both saves end well; so too where that start cannot try the writers' locks (a
// call filter refuses them): what cannot be judged stays.
TEST(DownloadJournal, AStartInAnotherPidNamespaceLeavesARunningCopysFiles) {
    for (const bool locksRefused : {false, true}) {
        SCOPED_TRACE(locksRefused ? "locks refused" : "locks tried");
        Scratch scratch;
        CopyAtWork copy(scratch.path() + "/");
        ASSERT_TRUE(copy.begun());
        const int result = inOwnPidNamespace([&] {
            if (locksRefused && !callfilter::refuseFileLocks()) return kNoNamespace;
            return downloads::removeLeftovers();
        });
        if (result == kNoNamespace) SKIP_FOR_WANT_OF_MEANS() << "no PID namespace (or call filter) of a child's own here";
        EXPECT_EQ(result, 0) << "files the other start removed";
        copy.expectKeptAndFinish();
    }
}

// XDG_STATE_HOME (where the journal lies) set to a folder while this lives.
class StateHome {
public:
    explicit StateHome(const std::string& folder) {
        if (const char* state = std::getenv("XDG_STATE_HOME")) before_ = state;
        ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
    }
    ~StateHome() {
        if (before_) ::setenv("XDG_STATE_HOME", before_->c_str(), 1);
        else ::unsetenv("XDG_STATE_HOME");
    }

private:
    std::optional<std::string> before_;
};

// The FUSE mount of bindfs over source at point, taken off when this goes.
class BindMount {
public:
    BindMount(const std::string& source, const std::string& point) : point_(point) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::execlp("bindfs", "bindfs", source.c_str(), point.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        // bindfs goes to the background once the mount answers.
        mounted_ = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ~BindMount() {
        if (mounted_) ::umount2(point_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    std::string point_;
    bool mounted_ = false;
};

// A second copy started on a home the user mounts through FUSE (bindfs here; sshfs and others
// alike), where every name is an inode of its own: a journal entry, a second name of its
// writer's file, is locked apart from that file. The start leaves the running copy's files.
TEST(DownloadJournal, ASecondStartOnAFuseHomeLeavesARunningCopysFilesAsRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: a FUSE mount needs /dev/fuse, which only root may open here";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) SKIP_FOR_WANT_OF_MEANS() << "no /dev/fuse";
    Scratch scratch;
    const std::string source = scratch.path() + "/source", home = scratch.path() + "/home";
    fs::create_directories(source);
    fs::create_directories(home);
    const BindMount mount(source, home);
    if (!mount.mounted()) SKIP_FOR_WANT_OF_MEANS() << "bindfs did not mount";
    const StateHome journalThere(home + "/state");
    fs::create_directories(home + "/lists");
    CopyAtWork copy(home + "/lists/");
    ASSERT_TRUE(copy.begun());
    const pid_t start = ::fork();
    if (start == 0) {
        // None of this copy's descriptors: a program started anew.
        ::close_range(3, ~0U, 0);
        ::_exit(downloads::removeLeftovers());
    }
    int status = 0;
    ::waitpid(start, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "files the other start removed";
    copy.expectKeptAndFinish();
}

// A second copy of the program starts on a home shared through a network file system whose
// locks are each machine's own: two bindfs mounts of one folder stand in for it (each mount
// locks apart). The start takes none of the first copy's files, whether it runs on another
// machine (here a mount namespace showing another machine id and boot) or on this one.
TEST(DownloadJournal, ASecondCopyThroughAnotherMountOfTheHomeLeavesTheFirstsFilesAsRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: a FUSE mount needs /dev/fuse, which only root may open here";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) SKIP_FOR_WANT_OF_MEANS() << "no /dev/fuse";
    Scratch scratch;
    const std::string source = scratch.path() + "/source", here = scratch.path() + "/here",
                      there = scratch.path() + "/there", machine = scratch.path() + "/machine-id",
                      boot = scratch.path() + "/boot_id";
    for (const std::string& folder : {source, here, there}) fs::create_directories(folder);
    std::ofstream(machine) << "0123456789abcdef0123456789abcdef\n";
    std::ofstream(boot) << "01234567-89ab-cdef-0123-456789abcdef\n";
    const BindMount first(source, here), second(source, there);
    if (!first.mounted() || !second.mounted()) SKIP_FOR_WANT_OF_MEANS() << "bindfs did not mount";
    const StateHome journalHere(here + "/state");
    fs::create_directories(here + "/lists");
    CopyAtWork copy(here + "/lists/");
    ASSERT_TRUE(copy.begun());
    for (const bool otherMachine : {true, false}) {
        SCOPED_TRACE(otherMachine ? "another machine" : "this machine");
        const pid_t start = ::fork();
        if (start == 0) {
            if (otherMachine &&
                (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 ::mount(machine.c_str(), "/etc/machine-id", nullptr, MS_BIND, nullptr) != 0 ||
                 ::mount(boot.c_str(), "/proc/sys/kernel/random/boot_id", nullptr, MS_BIND, nullptr) != 0))
                ::_exit(kNoNamespace);
            ::setenv("XDG_STATE_HOME", (there + "/state").c_str(), 1);
            // None of this copy's descriptors: a program started anew.
            ::close_range(3, ~0U, 0);
            ::_exit(downloads::removeLeftovers());
        }
        int status = 0;
        ::waitpid(start, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == kNoNamespace) SKIP_FOR_WANT_OF_MEANS() << "no mounts of a child's own here";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "files the other start removed";
    }
    copy.expectKeptAndFinish();
}

// A writer of another machine sharing the home (its machine in its name, beside this boot),
// whose lock is free here as its machine's locks are its own: the start keeps its file of
// ours, its entries and its own file, whether that was filled with its text or not yet.
TEST(DownloadJournal, AWriterOfAnotherMachineIsNeverTakenForEnded) {
    downloads::removeLeftovers();  // makes the journal
    std::string boot;
    std::getline(std::ifstream("/proc/sys/kernel/random/boot_id"), boot);
    ASSERT_FALSE(boot.empty());
    for (const bool filled : {true, false}) {
        SCOPED_TRACE(filled ? "filled" : "not filled yet");
        Scratch scratch;
        const std::string text = boot + "@0123456789abcdef0123456789abcdef 4242 1234 oThEr1";
        std::string writer = "w_" + text;
        std::replace(writer.begin(), writer.end(), ' ', '_');
        const std::string journal = journalFolder() + "/", ours = scratch.path() + "/.download-oThEr1";
        std::ofstream(journal + writer) << (filled ? text + "\n" : "");
        std::ofstream(ours) << "the other machine's";
        struct stat folder{}, st{};
        ASSERT_EQ(::stat(scratch.path().c_str(), &folder), 0);
        ASSERT_EQ(::stat(ours.c_str(), &st), 0);
        const std::string folderEntry = "p-" + std::to_string(folder.st_dev) + "-" + std::to_string(folder.st_ino);
        const std::string entry = "t-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + "-" +
                                  std::to_string(folder.st_dev) + "-" + std::to_string(folder.st_ino) + "-.download-oThEr1";
        ASSERT_EQ(::symlink((scratch.path() + "/").c_str(), (journal + folderEntry).c_str()), 0);
        if (filled) {
            ASSERT_EQ(::link((journal + writer).c_str(), (journal + entry).c_str()), 0);
        }
        EXPECT_EQ(downloads::removeLeftovers(), 0);
        EXPECT_EQ(testfiles::bytesOf(ours), "the other machine's");
        EXPECT_EQ(::access((journal + writer).c_str(), F_OK), 0) << "the writer's file was taken";
        if (filled) {
            EXPECT_EQ(::access((journal + entry).c_str(), F_OK), 0) << "the entry was taken";
            EXPECT_EQ(::access((journal + folderEntry).c_str(), F_OK), 0) << "the folder's entry was taken";
        }
        for (const std::string& name : {writer, entry, folderEntry}) ::unlink((journal + name).c_str());
    }
}

// What the start's listing of the journal missed takes nothing. A long journal is listed in
// parts while it changes: the listing may hold a running save's entry but not its writer's
// (here no writer at all), and a save may begin after the listing in a folder whose entry the
// listing held. The running save's file stays, and so does the folder's entry, which a kill
// of that save would need.
TEST(DownloadJournal, WhatTheStartsListingMissedTakesNothing) {
    Scratch scratch;
    const std::string running = scratch.path() + "/running/", later = scratch.path() + "/later/";
    fs::create_directories(running);
    fs::create_directories(later);
    {
        // An earlier save in the later folder left its folder's entry.
        downloads::DownloadFile earlier;
        ASSERT_TRUE(earlier.create(later, 0644));
        ASSERT_TRUE(earlier.renameOver(later + "earlier"));
    }
    struct stat laterFolder{};
    ASSERT_EQ(::stat(later.c_str(), &laterFolder), 0);
    const std::string laterEntry = "p-" + std::to_string(laterFolder.st_dev) + "-" + std::to_string(laterFolder.st_ino);
    ASSERT_TRUE(std::ranges::count(journalNames(), laterEntry));
    downloads::DownloadFile save;
    ASSERT_TRUE(save.create(running, 0644));
    downloads::DownloadFile late;
    bool listed = false;
    downloads::setAfterListing([&](std::vector<std::string>& names) {
        listed = true;
        std::erase_if(names, [](const std::string& name) { return name.rfind("w_", 0) == 0; });
        EXPECT_TRUE(late.create(later, 0644));
    });
    const int removed = downloads::removeLeftovers();
    downloads::setAfterListing(nullptr);
    ASSERT_TRUE(listed);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(::access(save.path().c_str(), F_OK), 0) << "the running save's file was taken";
    EXPECT_EQ(::access(late.path().c_str(), F_OK), 0);
    EXPECT_TRUE(std::ranges::count(journalNames(), laterEntry)) << "the folder of a save at work lost its entry";
    EXPECT_TRUE(save.renameOver(running + "saved"));
    EXPECT_TRUE(late.renameOver(later + "saved"));
}

// A journal that cannot be written (here on a volume made read-only) is said at the start:
// the saves meanwhile leave what a kill would leave for good.
TEST(DownloadJournal, AJournalThatCannotBeWrittenIsSaid) {
    if (!rootns::runHere(rootns::Needs::Mounts, "a read-only bind mount")) return;
    Scratch scratch;
    {
        downloads::DownloadFile made;  // makes the journal
        ASSERT_TRUE(made.create(scratch.path() + "/", 0644));
    }
    const std::string journal = journalFolder();
    const int result = inOwnMounts([&] {
        if (::mount(journal.c_str(), journal.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, journal.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return kNoNamespace;
        std::string refused;
        downloads::removeLeftovers(&refused);
        if (refused.find(journal) == std::string::npos || refused.find("cannot be written") == std::string::npos) {
            std::fprintf(stderr, "said: \"%s\"\n", refused.c_str());
            return 1;
        }
        return 0;
    });
    if (result == kNoNamespace) SKIP_FOR_WANT_OF_MEANS() << "no mounts of a child's own here";
    EXPECT_EQ(result, 0);
    std::string refused;
    downloads::removeLeftovers(&refused);
    EXPECT_EQ(refused, "");
}

// A journal that cannot be made at a first start (a home read-only, or one this user may not
// write, or a volume out of inodes) is said, with the reason the first missing folder could
// not be made for.
TEST(DownloadJournal, AJournalThatCannotBeMadeIsSaid) {
    const struct {
        const char* what;
        int error;
        std::function<bool(const std::string& home)> make;  // the home as it is at the start
    } cases[] = {
        {"a read-only home", EROFS,
         [](const std::string& home) {
             return ::mount(home.c_str(), home.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                    ::mount(nullptr, home.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
         }},
        {"a home the user may not write", EACCES, [](const std::string& home) { return ::chmod(home.c_str(), 0555) == 0; }},
        {"a volume out of inodes", ENOSPC,
         [](const std::string& home) {
             if (::mount("tmpfs", home.c_str(), "tmpfs", 0, "nr_inodes=16,size=1m") != 0) return false;
             for (int i = 0;; ++i) {
                 const int fd = ::open((home + "/" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                 if (fd < 0) return errno == ENOSPC;
                 ::close(fd);
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Root writes where the mode says no one may.
        if (c.error == EACCES && ::geteuid() == 0) continue;
        Scratch scratch;
        const std::string home = scratch.path() + "/home";
        fs::create_directories(home);
        const int result = inOwnPidNamespace([&] {
            ::setenv("HOME", home.c_str(), 1);
            ::unsetenv("XDG_STATE_HOME");
            std::string refused;
            downloads::removeLeftovers(&refused);
            if (refused.find(home + "/.local/state/lumivo/leftovers") == std::string::npos ||
                refused.find(std::strerror(c.error)) == std::string::npos) {
                std::fprintf(stderr, "said: \"%s\"\n", refused.c_str());
                return 1;
            }
            return 0;
        }, [&] { return c.make(home); });
        if (result == kNoNamespace) SKIP_FOR_WANT_OF_MEANS() << "no mounts of a child's own here";
        EXPECT_EQ(result, 0);
        ::chmod(home.c_str(), 0755);
    }
}

// What a start killed during its probe of the journal left (a file, its second name and a
// symbolic link to it) goes at a later start; a probe still at work (its file locked by its
// start) stays, and so does every name of another kind.
TEST(DownloadJournal, WhatAKilledStartsProbeLeftGoesAtALaterStart) {
    downloads::removeLeftovers();  // makes the journal
    const std::string journal = journalFolder() + "/";
    const std::vector<std::string> killed = {".probe-k1lLed", ".probe-k1lLed-link", ".probe-k1lLed-symbolic"};
    ASSERT_EQ(::close(::open((journal + killed[0]).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600)), 0);
    ASSERT_EQ(::link((journal + killed[0]).c_str(), (journal + killed[1]).c_str()), 0);
    ASSERT_EQ(::symlink(killed[0].c_str(), (journal + killed[2]).c_str()), 0);
    const std::vector<std::string> stay = {".probe-RunNin", ".probe-RunNin-link", ".probe-toolong", ".probe-abc",
                                           ".probe-k1lLed-other", ".probes"};
    const int running = ::open((journal + stay[0]).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(running, 0);
    struct flock lock{};
    lock.l_type = F_WRLCK;
    ASSERT_EQ(::fcntl(running, F_OFD_SETLK, &lock), 0);
    ASSERT_EQ(::link((journal + stay[0]).c_str(), (journal + stay[1]).c_str()), 0);
    for (size_t i = 2; i < stay.size(); ++i) std::ofstream(journal + stay[i]) << "other";
    EXPECT_EQ(downloads::removeLeftovers(), 0);
    for (const std::string& name : killed) EXPECT_NE(::access((journal + name).c_str(), F_OK), 0) << name;
    for (const std::string& name : stay) EXPECT_EQ(::access((journal + name).c_str(), F_OK), 0) << name;
    ::close(running);
    for (const std::string& name : stay) ::unlink((journal + name).c_str());
}

// A killed writer's file on a volume that is absent at a start (a stick pulled out) keeps its
// entry: once the volume is back, the next start removes the file.
TEST(DownloadJournal, AnEntryWaitsWhileItsVolumeIsAbsent) {
    if (!rootns::runHere(rootns::Needs::Mounts, "a tmpfs mounted and unmounted")) return;
    Scratch scratch;
    const std::string store = scratch.path() + "/store", stick = scratch.path() + "/stick";
    fs::create_directories(store);
    fs::create_directories(stick);
    const int result = inOwnMounts([&] {
        if (::mount("tmpfs", store.c_str(), "tmpfs", 0, nullptr) != 0 || ::mkdir((store + "/lists").c_str(), 0755) != 0 ||
            ::mount(store.c_str(), stick.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return kNoNamespace;
        // A writer killed at work.
        const pid_t writer = ::fork();
        if (writer == 0) {
            std::string path;
            ::_exit(downloads::createDownloadFile(stick + "/lists/", path) >= 0 ? 0 : 1);
        }
        int status = 0;
        ::waitpid(writer, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || everythingIn(store + "/lists").size() != 1) return 2;
        if (::umount(stick.c_str()) != 0) return kNoNamespace;
        if (downloads::removeLeftovers() != 0) return 3;
        if (::mount(store.c_str(), stick.c_str(), nullptr, MS_BIND, nullptr) != 0) return kNoNamespace;
        if (downloads::removeLeftovers() != 1) return 4;
        return everythingIn(store + "/lists").empty() ? 0 : 5;
    });
    if (result == kNoNamespace) SKIP_FOR_WANT_OF_MEANS() << "no mounts of a child's own here";
    EXPECT_EQ(result, 0) << "2: no writer's file, 4: the file was not removed once back, 5: it is still there";
    for (const std::string& name : journalNames()) EXPECT_NE(name.rfind("t-", 0), 0u) << name;
}

// The user makes files of what in folder until one gets inode ino, freed just before (ext4
// soon gives it again), and gives that one the name path: false where none of 200 got it.
bool madeOnFreedInode(const std::string& folder, ino_t ino, const std::string& what, const std::string& path) {
    for (int i = 0; i < 200; ++i) {
        const std::string made = folder + "new-" + std::to_string(i);
        std::ofstream(made) << what;
        struct stat st{};
        if (::stat(made.c_str(), &st) == 0 && st.st_ino == ino) return ::rename(made.c_str(), path.c_str()) == 0;
    }
    return false;
}

// A file the user makes under a removed left-over's name after its writer was killed, that
// the file system gave the left-over's freed inode, is the user's: the start leaves it.
TEST(DownloadJournal, AFileThatGotALeftOversFreedInodeStays) {
    Scratch scratch;
    const std::string folder = scratch.path() + "/";
    std::string left;
    {
        DownloadChild killed(folder, 4096, 16);
        left = killed.path();
        ASSERT_FALSE(left.empty());
        killed.kill();
    }
    struct statx leftOver{};
    ASSERT_EQ(::statx(AT_FDCWD, left.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &leftOver), 0);
    if (!(leftOver.stx_mask & STATX_BTIME)) GTEST_SKIP() << "the file system keeps no birth times";
    // The writer's last change of the journal is a tick of the file clock behind.
    struct stat writer{};
    for (const std::string& name : journalNames())
        if (name.rfind("t-", 0) == 0 && name.ends_with(left.substr(folder.size()))) {
            ASSERT_EQ(::stat((journalFolder() + "/" + name).c_str(), &writer), 0);
        }
    ASSERT_NE(writer.st_ctim.tv_sec, 0) << "the left-over has no entry";
    for (timespec now{}; ::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 &&
                         (now.tv_sec < writer.st_ctim.tv_sec ||
                          (now.tv_sec == writer.st_ctim.tv_sec && now.tv_nsec <= writer.st_ctim.tv_nsec));)
        ::sched_yield();
    // The user removes it, and makes files until one gets its inode.
    ASSERT_EQ(::unlink(left.c_str()), 0);
    if (!madeOnFreedInode(folder, ino_t(leftOver.stx_ino), "the user's", left)) GTEST_SKIP() << "the file system gave the freed inode to none of 200 new files";
    EXPECT_EQ(downloads::removeLeftovers(), 0);
    EXPECT_EQ(testfiles::bytesOf(left), "the user's");
    for (const std::string& name : journalNames()) EXPECT_NE(name.rfind("t-", 0), 0u) << name;
}

// A writer in a child, killed once write() gave the path of its file of ours: that path, ""
// where the child got no so far.
std::string killedWriter(const std::function<std::string()>& write) {
    int told[2];
    if (::pipe2(told, O_CLOEXEC) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(told[0]);
        const std::string path = write() + "\n";
        (void)!::write(told[1], path.data(), path.size());
        ::pause();
        ::_exit(0);
    }
    ::close(told[1]);
    std::string path;
    for (char c; ::read(told[0], &c, 1) == 1 && c != '\n';) path += c;
    ::close(told[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return path;
}

// A save killed once its new file is whole and synced under its hidden name, before it takes
// the target's name.
std::string killedSave(const std::string& target, const std::string& bytes) {
    return killedWriter([&] {
        static downloads::FileReplacement save;  // the child ends only by the kill
        const bool whole = save.open(target) == downloads::Replaced::Done &&
                           ::write(save.fd(), bytes.data(), bytes.size()) == ssize_t(bytes.size()) &&
                           save.close() == downloads::Replaced::Done;
        return whole ? save.temporary() : std::string();
    });
}

// On a volume that gives no birth time (bindfs), a killed writer's file goes at the start only
// where what its writer recorded proves it is still that file: an empty file made and never
// written, a whole spare of its recorded size. A file of the user's that got the inode of a
// left-over removed meanwhile, under its name, stays.
TEST(DownloadJournal, ALeftOverWithoutABirthTimeGoesOnlyByWhatProvesItAsRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: a FUSE mount needs /dev/fuse, which only root may open here";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) SKIP_FOR_WANT_OF_MEANS() << "no /dev/fuse";
    Scratch scratch;
    const std::string source = scratch.path() + "/source", point = scratch.path() + "/point", folder = point + "/";
    fs::create_directories(source);
    fs::create_directories(point);
    const BindMount mount(source, point);
    if (!mount.mounted()) SKIP_FOR_WANT_OF_MEANS() << "bindfs did not mount";
    const std::string empty = killedWriter([&] {
        std::string path;
        return downloads::createDownloadFile(folder, path) >= 0 ? path : std::string();
    });
    ASSERT_FALSE(empty.empty());
    struct statx made{};
    ASSERT_EQ(::statx(AT_FDCWD, empty.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &made), 0);
    if (made.stx_mask & STATX_BTIME) GTEST_SKIP() << "this bindfs gives birth times";
    std::ofstream(folder + "whole") << "the old list";
    const std::string whole = killedSave(folder + "whole", "the new list, whole");
    std::ofstream(folder + "reused") << "the old list";
    const std::string reused = killedSave(folder + "reused", "a new list of another size");
    ASSERT_FALSE(whole.empty());
    ASSERT_FALSE(reused.empty());
    // The user removes a left-over, and makes files until one gets its inode.
    struct stat left{};
    ASSERT_EQ(::stat(reused.c_str(), &left), 0);
    ASSERT_EQ(::unlink(reused.c_str()), 0);
    if (!madeOnFreedInode(folder, left.st_ino, "the user's", reused)) GTEST_SKIP() << "the file system gave the freed inode to none of 200 new files";
    EXPECT_EQ(downloads::removeLeftovers(), 2);
    EXPECT_NE(::access(empty.c_str(), F_OK), 0) << "the empty left-over stayed";
    EXPECT_NE(::access(whole.c_str(), F_OK), 0) << "the whole spare stayed";
    EXPECT_EQ(testfiles::bytesOf(reused), "the user's");
    for (const std::string& name : journalNames()) EXPECT_TRUE(name.rfind("w_", 0) == 0 || name.rfind("p-", 0) == 0) << name;
}

// On a volume that gives a generation but no birth time (ext4 with inodes of 128 bytes), the
// recorded generation tells a killed save's spare from a file of the user's of the same size
// that got its inode after the spare was removed: the spare goes, the user's file stays.
TEST(DownloadJournal, ALeftOversGenerationTellsItFromAFileThatGotItsInodeAsRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: an ext4 image mounted on a loop device";
    Scratch scratch;
    const std::string image = scratch.path() + "/image", point = scratch.path() + "/point", folder = point + "/";
    fs::create_directories(point);
    std::ofstream(image).close();
    fs::resize_file(image, 16 << 20);
    if (std::system(("mkfs.ext4 -q -F -I 128 " + image + " >/dev/null 2>&1").c_str()) != 0)
        SKIP_FOR_WANT_OF_MEANS() << "mkfs.ext4 failed";
    if (std::system(("mount -o loop " + image + " " + point + " >/dev/null 2>&1").c_str()) != 0)
        SKIP_FOR_WANT_OF_MEANS() << "no loop device to mount an image on";
    struct Unmount {
        std::string point;
        ~Unmount() { ::umount2(point.c_str(), MNT_DETACH); }
    } unmount{point};
    const std::string bytes = "the new list, synced whole";
    std::ofstream(folder + "whole") << "the old list";
    const std::string whole = killedSave(folder + "whole", bytes);
    std::ofstream(folder + "reused") << "the old list";
    const std::string reused = killedSave(folder + "reused", bytes);
    ASSERT_FALSE(whole.empty());
    ASSERT_FALSE(reused.empty());
    struct statx made{};
    ASSERT_EQ(::statx(AT_FDCWD, reused.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &made), 0);
    if (made.stx_mask & STATX_BTIME) GTEST_SKIP() << "this ext4 gives birth times";
    // The user removes a left-over, and makes files of its size until one gets its inode.
    const std::string users(bytes.size(), 'u');
    struct stat left{};
    ASSERT_EQ(::stat(reused.c_str(), &left), 0);
    ASSERT_EQ(::unlink(reused.c_str()), 0);
    if (!madeOnFreedInode(folder, left.st_ino, users, reused)) GTEST_SKIP() << "the file system gave the freed inode to none of 200 new files";
    EXPECT_EQ(downloads::removeLeftovers(), 1);
    EXPECT_NE(::access(whole.c_str(), F_OK), 0) << "the whole spare stayed";
    EXPECT_EQ(testfiles::bytesOf(reused), users);
}

// A start's probe of the journal at work (here held at its second step) keeps its file from
// another start, which takes the probe's lock for the mark of a start killed meanwhile.
TEST(DownloadJournal, ARunningStartsProbeStaysAtAnotherStart) {
    downloads::removeLeftovers();  // makes the journal
    const auto probes = [] {
        std::vector<std::string> found;
        DIR* d = ::opendir(journalFolder().c_str());
        while (const dirent* e = d ? ::readdir(d) : nullptr)
            if (std::string_view(e->d_name).starts_with(".probe-")) found.push_back(e->d_name);
        if (d) ::closedir(d);
        return found;
    };
    ASSERT_EQ(probes(), std::vector<std::string>{});
    int paused[2], go[2];
    ASSERT_EQ(::pipe2(paused, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The child holds the start it makes at its probe's second name until told to go on.
        const int listener = callfilter::pauseCalls(SYS_linkat);
        if (listener < 0) ::_exit(kNoNamespace);
        const pid_t start = ::fork();
        if (start == 0) {
            std::string refused;  // asked for: a start that tells why probes the journal
            ::_exit(downloads::removeLeftovers(&refused) >= 0 && refused.empty() ? 0 : 1);
        }
        // The child itself stays under the filter: the start's end is watched apart.
        const int running = int(::syscall(SYS_pidfd_open, start, 0));
        const uint64_t first = running < 0 ? 0 : callfilter::nextPaused(listener, running);
        char c = first != 0 ? 'p' : 'n';
        (void)!::write(paused[1], &c, 1);
        if (::read(go[0], &c, 1) != 1) ::_exit(2);
        for (uint64_t call = first; call != 0; call = callfilter::nextPaused(listener, running))
            callfilter::letGo(listener, call);
        int status = 0;
        ::waitpid(start, &status, 0);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 3);
    }
    ::close(paused[1]);
    ::close(go[0]);
    char c = 0;
    const bool held = ::read(paused[0], &c, 1) == 1 && c == 'p';
    std::vector<std::string> during;
    if (held) {
        EXPECT_EQ(downloads::removeLeftovers(), 0);
        during = probes();
    }
    (void)!::write(go[1], "g", 1);
    ::close(go[1]);
    ::close(paused[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoNamespace) SKIP_FOR_WANT_OF_MEANS() << "the system takes no call filter that pauses calls";
    ASSERT_TRUE(held) << "the start was not held at its probe";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(during.size(), 1u) << "the running probe's file was taken";
    EXPECT_EQ(during[0].size(), std::string(".probe-").size() + 6) << during[0];
    EXPECT_EQ(probes(), std::vector<std::string>{}) << "the probe did not end";
}

// The FUSE mount at point of a daemon of the test's own (generation_volume.py) that passes
// every call through to source and fills the whole buffer a file's generation request is
// sized for. Its guard takes it off when this goes, or the test ends in any way.
class GenerationVolume {
public:
    GenerationVolume(const std::string& source, const std::string& point) {
        const char* python = std::getenv("LUMIVO_PYTHON");
        const char* tree = std::getenv("LUMIVO_SOURCE_DIR");
        if (!python || !tree) return;
        const std::string script = std::string(tree) + "/link/tests/generation_volume.py";
        int said[2], guard[2];
        if (::pipe2(said, O_CLOEXEC) != 0) return;
        if (::pipe2(guard, O_CLOEXEC) != 0) {
            ::close(said[0]);
            ::close(said[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(guard[0], STDIN_FILENO);
            ::dup2(said[1], STDOUT_FILENO);
            ::execl(python, python, script.c_str(), source.c_str(), point.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(said[1]);
        ::close(guard[0]);
        guard_ = guard[1];
        std::string line;
        for (char c; pid_ > 0 && ::read(said[0], &c, 1) == 1 && c != '\n';) line += c;
        ::close(said[0]);
        mounted_ = line == "mounted";
    }
    ~GenerationVolume() {
        ::close(guard_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    bool mounted() const { return mounted_; }

private:
    pid_t pid_ = -1;
    int guard_ = -1;
    bool mounted_ = false;
};

// A file system in user space may fill the whole buffer of a file's generation request, which
// is sized for a long (bindfs does, even where it then refuses the call): every writer on it,
// and the start's clean-up, holds all of it, and takes the generation from its first 32 bits.
TEST(DownloadJournal, AVolumeThatFillsTheWholeGenerationRequestLosesNothingAsRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: a FUSE mount needs /dev/fuse, which only root may open here";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) SKIP_FOR_WANT_OF_MEANS() << "no /dev/fuse";
    Scratch scratch;
    const std::string source = scratch.path() + "/source", point = scratch.path() + "/point", folder = point + "/";
    fs::create_directories(source);
    fs::create_directories(point);
    const GenerationVolume volume(source, point);
    if (!volume.mounted()) SKIP_FOR_WANT_OF_MEANS() << "generation_volume.py did not mount (python3-fusepy)";
    std::ofstream(folder + "list") << "the old list";
    EXPECT_EQ(downloads::replaceWhole(folder + "list", "the new list"), downloads::Replaced::Done);
    EXPECT_EQ(testfiles::bytesOf(folder + "list"), "the new list");
    {
        downloads::DownloadFile download;
        ASSERT_TRUE(download.create(folder, 0644));
        ASSERT_EQ(::write(download.fd(), "downloaded", 10), 10);
        EXPECT_EQ(download.sync(false), 0);
        EXPECT_TRUE(download.renameOver("fresh", false));
    }
    EXPECT_EQ(testfiles::bytesOf(folder + "fresh"), "downloaded");
    // A save killed once its spare is whole: the start knows the spare by its recorded proof.
    std::ofstream(folder + "whole") << "the old list";
    const std::string spare = killedSave(folder + "whole", "the new list, whole");
    ASSERT_FALSE(spare.empty());
    struct stat st{};
    ASSERT_EQ(::stat(spare.c_str(), &st), 0);
    char proof[PATH_MAX];
    const std::string proofPath = journalFolder() + "/s-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
    const ssize_t n = ::readlink(proofPath.c_str(), proof, sizeof proof);
    ASSERT_GT(n, 0) << "no proof of the spare in the journal";
    // The volume's generation, 0x1234ABCD, from the first 32 bits of what it wrote.
    EXPECT_NE(std::string(proof, size_t(n)).find("\ngeneration 305441741"), std::string::npos) << std::string(proof, size_t(n));
    EXPECT_EQ(downloads::removeLeftovers(), 1);
    EXPECT_NE(::access(spare.c_str(), F_OK), 0) << "the whole spare stayed";
    EXPECT_EQ(testfiles::bytesOf(folder + "whole"), "the old list");
    EXPECT_EQ(everythingIn(source), (std::vector<std::string>{"fresh", "list", "whole"}));
}

// An entry the start cannot tie to a writer, here one put in the journal by hand, removes
// nothing: the file it names stays.
TEST(DownloadJournal, AnEntryOfNoWriterRemovesNothing) {
    Scratch scratch;
    const std::string file = scratch.path() + "/.download-kEeP01";
    std::ofstream(file) << "the user's";
    struct stat folder{}, st{};
    ASSERT_EQ(::stat(scratch.path().c_str(), &folder), 0);
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    const std::string folderEntry = "p-" + std::to_string(folder.st_dev) + "-" + std::to_string(folder.st_ino);
    const std::string entry = "t-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + "-" +
                              std::to_string(folder.st_dev) + "-" + std::to_string(folder.st_ino) + "-.download-kEeP01";
    downloads::removeLeftovers();  // makes the journal
    ASSERT_EQ(::symlink((scratch.path() + "/").c_str(), (journalFolder() + "/" + folderEntry).c_str()), 0);
    std::ofstream(journalFolder() + "/" + entry);
    EXPECT_EQ(downloads::removeLeftovers(), 0);
    EXPECT_EQ(testfiles::bytesOf(file), "the user's");
    ::unlink((journalFolder() + "/" + entry).c_str());
    downloads::removeLeftovers();
}

}  // namespace
