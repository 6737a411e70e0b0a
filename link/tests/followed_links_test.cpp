// Which symbolic links a save or an upload's read follows, as an ordinary user can try it: a
// user namespace of the test's own maps a "root" and users A and B (from the user's own range
// of ids), so that links and files of three owners are made without the system's root.
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "call_filter.h"
#include "downloads/folder_steps.h"
#include "downloads/open_files.h"
#include "downloads/replace_file.h"
#include "file_bytes.h"
#include "required_means.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kA = 60001, kB = 60002;  // inside the namespace: ids of no one in the user database
constexpr gid_t kGroup = 60003;

// The first id of this user's own range in /etc/subuid or /etc/subgid, or -1.
long rangeStart(const char* file) {
    const passwd* me = ::getpwuid(::geteuid());
    std::ifstream in(file);
    std::string line;
    while (me && std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon != std::string::npos && (line.substr(0, colon) == me->pw_name || line.substr(0, colon) == std::to_string(me->pw_uid)))
            return std::atol(line.c_str() + colon + 1);
    }
    return -1;
}

// Maps 0 to this user and kA.. to ids of its own range in the namespace of pid: false where
// the system gives none (root writes the maps itself, with ids no one uses).
bool mapIds(pid_t pid) {
    const std::string p = std::to_string(pid);
    if (::geteuid() == 0) {
        std::ofstream(("/proc/" + p + "/uid_map").c_str()) << "0 0 1\n60001 3790000 10\n";
        std::ofstream(("/proc/" + p + "/gid_map").c_str()) << "0 0 1\n60001 3790000 10\n";
        return true;
    }
    const long uids = rangeStart("/etc/subuid"), gids = rangeStart("/etc/subgid");
    if (uids < 0 || gids < 0) return false;
    const std::string map = "newuidmap " + p + " 0 " + std::to_string(::geteuid()) + " 1 60001 " + std::to_string(uids) +
                            " 10 >/dev/null 2>&1 && newgidmap " + p + " 0 " + std::to_string(::getegid()) + " 1 60001 " +
                            std::to_string(gids) + " 10 >/dev/null 2>&1";
    return std::system(map.c_str()) == 0;
}

// body's answer from a child in a user namespace of its own, as its root; "no namespace"
// where the system gives none.
std::string inOwnUsers(const std::function<std::string()>& body) {
    int ready[2], mapped[2], answer[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(mapped, O_CLOEXEC) != 0 || ::pipe2(answer, O_CLOEXEC) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no child";
    if (child == 0) {
        char go = ::unshare(CLONE_NEWUSER) == 0 ? 'y' : 'n';
        (void)!::write(ready[1], &go, 1);
        std::string said = "no namespace";
        if (go == 'y' && ::read(mapped[0], &go, 1) == 1 && go == 'y' && ::setresgid(0, 0, 0) == 0 && ::setresuid(0, 0, 0) == 0)
            said = body();
        (void)!::write(answer[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(mapped[0]);
    ::close(answer[1]);
    char go = 'n';
    if (::read(ready[0], &go, 1) == 1 && go == 'y') go = mapIds(child) ? 'y' : 'n';
    (void)!::write(mapped[1], &go, 1);
    ::close(mapped[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(n));
    ::close(answer[0]);
    ::close(ready[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return said;
}

// The file or folder made for owner, with mode.
bool make(const std::string& path, bool folder, uid_t owner, mode_t mode) {
    if (folder) {
        if (::mkdir(path.c_str(), mode) != 0) return false;
    } else {
        std::ofstream(path) << "old";
    }
    return ::chown(path.c_str(), owner, kGroup) == 0 && ::chmod(path.c_str(), mode) == 0;
}

bool linkOf(uid_t owner, const std::string& text, const std::string& link) {
    return ::symlink(text.c_str(), link.c_str()) == 0 && ::lchown(link.c_str(), owner, kGroup) == 0;
}

// Runs step as user (inside the namespace), back to its root after.
template <class Step> auto as(uid_t user, Step step) {
    (void)!::setegid(user == 0 ? 0 : kGroup);
    (void)!::seteuid(user);
    auto result = step();
    (void)!::seteuid(0);
    (void)!::setegid(0);
    return result;
}

}  // namespace

// Each road of a save and an upload's read through a link of another user: refused where the
// link leads to what its owner does not own (root's, or the saving user's own), with a note
// naming the link; followed to the owner's own things. A link of the user's own or of root's
// leads anywhere. The same where a call filter refuses openat2, and the walk goes name by name.
TEST(FollowedLinks, ALinkOfAnotherUserLeadsOnlyToWhatThatUserOwns) {
    char made[] = "/tmp/lumivo-links-XXXXXX";
    ASSERT_NE(::mkdtemp(made), nullptr);
    ASSERT_EQ(::chmod(made, 0755), 0);
    const std::string base = made;
    std::string said = inOwnUsers([&] {
        const std::string rootOnly = base + "/root-only", folderB = base + "/b", ownB = base + "/b-own",
                          drop = base + "/drop", privateA = base + "/a-private", group = base + "/group",
                          run = group + "/run42", shared = base + "/b-shared", system = base + "/system";
        // b-shared is B's, and holds A's file beside B's link to it; system is root's, with
        // root's links to A's own file and folder; A links to B's file in the group folder.
        if (!make(rootOnly, true, 0, 0700) || !make(folderB, true, kB, 0755) || !make(ownB, true, kB, 0755) ||
            !make(drop, true, kB, 0777) || !make(privateA, true, kA, 0700) || !make(group, true, 0, 02775) ||
            !make(run, true, kB, 02775) || !make(shared, true, kB, 0777) || !make(system, true, 0, 0755) ||
            !make(rootOnly + "/list", false, 0, 0600) || !make(privateA + "/thesis.txt", false, kA, 0600) ||
            !make(privateA + "/notes", false, kA, 0600) || !make(privateA + "/plan", false, kA, 0600) ||
            !make(shared + "/thesis.txt", false, kA, 0600) ||
            !make(ownB + "/list", false, kB, 0600) || !make(group + "/b-list", false, kB, 0664) ||
            !linkOf(kB, rootOnly + "/list", folderB + "/MEMORY.MEMLST") ||
            !linkOf(kB, privateA + "/thesis.txt", drop + "/thesis.txt") || !linkOf(kB, ownB + "/list", folderB + "/own") ||
            !linkOf(kB, rootOnly, folderB + "/via") || !linkOf(kB, "run42", group + "/current") ||
            !linkOf(kB, "thesis.txt", shared + "/current.memlst") || !linkOf(0, privateA + "/notes", system + "/notes") ||
            !linkOf(0, privateA, system + "/a") || !linkOf(kA, group + "/b-list", privateA + "/b-list"))
            return std::string("set-up failed: ") + std::strerror(errno);
        const struct {
            const char* what;
            uid_t who;
            std::string path, reached;  // the path given, and the file the link leads to
            bool upload;
        } roads[] = {
            {"root's save through B's link to root's file", 0, folderB + "/MEMORY.MEMLST", rootOnly + "/list", false},
            {"A's save into B's drop folder through B's link to A's file", kA, drop + "/thesis.txt", privateA + "/thesis.txt",
             false},
            {"root's save through B's link of a folder to root's", 0, folderB + "/via/list", rootOnly + "/list", false},
            {"root's save through B's link to B's own file", 0, folderB + "/own", ownB + "/list", false},
            {"A's save through a colleague's link in a group folder", kA, group + "/current/new", run + "/new", false},
            {"root's upload through B's link to root's file", 0, folderB + "/MEMORY.MEMLST", rootOnly + "/list", true},
            {"root's upload through B's link to B's own file", 0, folderB + "/own", ownB + "/list", true},
            // The file a link leads to judges it, not that file's folder (B's here).
            {"A's save through B's link to A's file in B's folder", kA, shared + "/current.memlst", shared + "/thesis.txt",
             false},
            {"A's save through root's link to A's own file", kA, system + "/notes", privateA + "/notes", false},
            {"A's save through root's link of a folder to A's own", kA, system + "/a/plan", privateA + "/plan", false},
            {"A's upload through A's own link to B's file", kA, privateA + "/b-list", group + "/b-list", true},
        };
        const auto allRoads = [&] {
            std::string out;
            for (const auto& road : roads) {
                const std::string result = as(road.who, [&] {
                    if (road.upload) {
                        const int fd = downloads::openToRead(road.path);
                        const int error = errno;
                        if (fd < 0) return downloads::failureText(error);
                        char bytes[16] = {};
                        const ssize_t n = ::read(fd, bytes, sizeof bytes - 1);
                        ::close(fd);
                        return "read " + std::string(bytes, size_t(n > 0 ? n : 0));
                    }
                    int error = 0;
                    return downloads::replaceWhole(road.path, "new", &error) == downloads::Replaced::Done
                               ? std::string("saved")
                               : downloads::failureText(error);
                });
                out += std::string(road.what) + ": " + result + " -> " +
                       (fs::exists(road.reached) ? testfiles::bytesOf(road.reached) : "<none>") + "\n";
            }
            return out;
        };
        const std::string out = allRoads();
        // Once more where a sandbox's call filter refuses openat2 with EPERM: the walk name by
        // name judges the same links.
        const std::string filtered = callfilter::inChild([&] {
            return callfilter::refuse(SYS_openat2, 0, 0, callfilter::Match::Always, EPERM) ? allRoads() : "no filter";
        });
        // What the namespace's users own goes with it: the test's user cannot remove it.
        std::error_code ignored;
        for (const auto& e : fs::directory_iterator(base)) fs::remove_all(e.path(), ignored);
        return out + '\f' + filtered;
    });
    fs::remove_all(base);
    if (said == "no namespace") SKIP_FOR_WANT_OF_MEANS() << "needs user namespaces with ids of the user's own range (newuidmap)";
    const size_t apart = said.find('\f');
    ASSERT_NE(apart, std::string::npos) << said;
    const std::string filtered = said.substr(apart + 1);
    said.resize(apart);
    const auto refused = [&](const std::string& link, const char* owner) {
        return std::string(std::strerror(EACCES)) + " (the link " + base + link + " is user 60002's and leads to " + owner +
               ": a link of another user is followed only to what that user owns)";
    };
    // Inside the namespace, its root has the user database's name of uid 0.
    EXPECT_EQ(said, "root's save through B's link to root's file: " + refused("/b/MEMORY.MEMLST", "root's") + " -> old\n" +
                        "A's save into B's drop folder through B's link to A's file: " +
                        refused("/drop/thesis.txt", "user 60001's") + " -> old\n" +
                        "root's save through B's link of a folder to root's: " + refused("/b/via", "root's") + " -> old\n" +
                        "root's save through B's link to B's own file: saved -> new\n" +
                        "A's save through a colleague's link in a group folder: saved -> new\n" +
                        "root's upload through B's link to root's file: " + refused("/b/MEMORY.MEMLST", "root's") +
                        " -> old\n" + "root's upload through B's link to B's own file: read new -> new\n" +
                        "A's save through B's link to A's file in B's folder: " +
                        refused("/b-shared/current.memlst", "user 60001's") + " -> old\n" +
                        "A's save through root's link to A's own file: saved -> new\n" +
                        "A's save through root's link of a folder to A's own: saved -> new\n" +
                        "A's upload through A's own link to B's file: read old -> old\n");
    if (filtered == "no filter") SKIP_FOR_WANT_OF_MEANS() << "the system takes no call filter (to refuse openat2)";
    EXPECT_EQ(filtered, said) << "with openat2 refused with EPERM";
}

// A volume in user space shows the owners its daemon says: bindfs --force-user shows every file,
// links among them, as one user's. A link there that leads off the volume is judged by what it
// leads to: to a file of the owner it shows (the user's own), but never to the system's, even
// where the volume shows every file as the system's (so root's own file, for root); a link
// within the volume as anywhere.
TEST(FollowedLinks, ALinkLeadingOffAVolumeInUserSpaceIsJudgedByWhatItLeadsToAsRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: /dev/fuse (root's alone on some systems) and bindfs";
    if (::access("/dev/fuse", R_OK | W_OK) != 0 || std::system("command -v bindfs >/dev/null 2>&1") != 0)
        SKIP_FOR_WANT_OF_MEANS() << "no /dev/fuse, or no bindfs";
    char made[] = "/tmp/lumivo-fuse-links-XXXXXX";
    ASSERT_NE(::mkdtemp(made), nullptr);
    const std::string base = made, backing = base + "/backing", volume = base + "/volume", own = base + "/own";
    for (const std::string& f : {backing, volume, own}) ASSERT_TRUE(fs::create_directory(f));
    std::ofstream(own + "/file") << "own";
    std::ofstream(backing + "/real") << "inside";
    const std::string systems = "/etc/hostname";  // a file of the system's every user may read
    struct stat st{};
    ASSERT_EQ(::stat(systems.c_str(), &st), 0);
    ASSERT_EQ(st.st_uid, uid_t(0));
    ASSERT_EQ(::symlink(systems.c_str(), (backing + "/system").c_str()), 0);
    ASSERT_EQ(::symlink((own + "/file").c_str(), (backing + "/mine").c_str()), 0);
    ASSERT_EQ(::symlink("real", (backing + "/inside").c_str()), 0);
    const std::string me = std::to_string(::geteuid()), myGroup = std::to_string(::getegid());
    const struct {
        const char* what;
        std::string shownAs;  // the owner the volume shows
        const char* link;
        std::string read;     // "" for refused
    } cases[] = {
        {"shown as the user's, to the system's file", me, "system", ""},
        {"shown as the system's, to the system's file", "0", "system", ""},
        // Root's own file is the system's.
        {"shown as the user's, to the user's own file", me, "mine", ::geteuid() == 0 ? "" : "own"},
        {"shown as the user's, within the volume", me, "inside", "inside"},
        {"shown as the system's, within the volume", "0", "inside", "inside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string mount = "bindfs --force-user=" + c.shownAs + " --force-group=" + (c.shownAs == "0" ? "0" : myGroup) +
                                  " " + backing + " " + volume + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(mount.c_str()), 0);
        struct stat link{};
        EXPECT_EQ(::lstat((volume + "/" + c.link).c_str(), &link), 0);
        EXPECT_EQ(std::to_string(link.st_uid), c.shownAs);
        const int fd = downloads::openToRead(volume + "/" + c.link);
        const int error = errno;
        std::string got;
        if (fd >= 0) {
            char bytes[64] = {};
            const ssize_t n = ::read(fd, bytes, sizeof bytes);
            got.assign(bytes, size_t(n > 0 ? n : 0));
            ::close(fd);
        }
        const std::string unmount = (::geteuid() == 0 ? "umount " : "fusermount -u ") + volume;
        ASSERT_EQ(std::system(unmount.c_str()), 0);
        if (c.read.empty()) {
            EXPECT_LT(fd, 0);
            EXPECT_EQ(error, EACCES);
            EXPECT_EQ(downloads::failureNote(EACCES).find("the link " + volume + "/" + c.link + " is "), 0u)
                << downloads::failureNote(EACCES);
        } else {
            EXPECT_EQ(got, c.read);
        }
    }
    fs::remove_all(base);
}
