// Writers in a sandbox: a call filter that refuses renameat2 with EPERM (as older container
// runtimes' and service managers' filters do) leaves every writer its fallback, and a system
// without /proc is said as such. Each runs in a forked child, which alone gets the filter or
// the mounts.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <algorithm>
#include <string>
#include <vector>

#include "call_filter.h"
#include "downloads/open_files.h"
#include "downloads/replace_file.h"
#include "file_bytes.h"
#include "local_file.h"
#include "required_means.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

std::string contentOf(const std::string& path) { return fs::exists(path) ? testfiles::bytesOf(path) : "<missing>"; }

// The two roads that name a file only if its name is still free: a save through a
// FileReplacement (the list save's) and a download's writer, to a new name and over an old one.
std::string saveBy(bool download, const std::string& path, const std::string& bytes) {
    if (download) {
        ombrix::LocalFileWriter file;
        if (!file.open(path)) return std::string("open: ") + std::strerror(errno);
        file.write(bytes);
        return file.commit() ? "done" : std::string("commit: ") + std::strerror(errno);
    }
    downloads::FileReplacement file;
    if (file.open(path) != downloads::Replaced::Done) return "open: " + downloads::failureText(file.error());
    if (downloads::writeAll(file.fd(), bytes) != 0) return "write";
    return file.commit() == downloads::Replaced::Done ? "done" : "commit: " + downloads::failureText(file.error());
}

}  // namespace

// Under a filter that refuses renameat2 with EPERM, a new file still takes its free name
// (by a second name, then its own goes), and an old file is still replaced.
TEST(RefusedCalls, ARenameat2RefusedByACallFilterLeavesEveryWriterItsFallback) {
    Scratch scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string said = callfilter::inChild([&] {
        if (!callfilter::refuse(SYS_renameat2, 0, 0, callfilter::Match::Always, EPERM)) return std::string("no filter");
        std::string out;
        const std::string probe = scratch.path() + "/probe";
        std::ofstream(probe) << "x";
        const bool refused = ::syscall(SYS_renameat2, AT_FDCWD, probe.c_str(), AT_FDCWD, (probe + "2").c_str(),
                                       RENAME_NOREPLACE) != 0 && errno == EPERM;
        out += refused ? "filtered" : "not filtered";
        for (const bool download : {false, true}) {
            for (const bool existing : {false, true}) {
                const std::string path = scratch.path() + (download ? "/download" : "/save") + (existing ? "-old" : "-new");
                if (existing) std::ofstream(path) << "old";
                const std::string result = saveBy(download, path, "new list");
                out += "|" + result + " " + contentOf(path);
            }
        }
        return out;
    });
    if (said == "no filter") SKIP_FOR_WANT_OF_MEANS() << "the system takes no call filter";
    EXPECT_EQ(said, "filtered|done new list|done new list|done new list|done new list");
    // Nothing of ours stays beside them.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(scratch.path())) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"download-new", "download-old", "probe", "save-new", "save-old"}));
}

// Without /proc (a mount namespace with an empty folder over it), a save fails, leaves the old
// file, and its message says /proc is missing rather than a bare "No such file or directory".
TEST(RefusedCalls, WithoutProcASaveSaysSo) {
    Scratch scratch;
    ASSERT_FALSE(scratch.path().empty());
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    const std::string said = callfilter::inChild([&] {
        // Root takes a mount namespace of its own; a user, a user namespace first.
        if (uid != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return std::string("no namespace");
            const auto put = [](const char* file, const std::string& text) {
                std::ofstream(file) << text;
            };
            put("/proc/self/setgroups", "deny");
            put("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
            put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
        } else if (::unshare(CLONE_NEWNS) != 0) {
            return std::string("no namespace");
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", "/proc", "tmpfs", 0, "mode=0755") != 0)
            return std::string("no namespace");
        std::string out;
        for (const bool existing : {false, true}) {
            const std::string path = scratch.path() + (existing ? "/old" : "/new");
            if (existing) std::ofstream(path) << "old";
            int error = 0;
            const downloads::Replaced whole = downloads::replaceWhole(path, "new", &error);
            out += std::string(existing ? "|" : "") + (whole == downloads::Replaced::Done ? "done" : downloads::failureText(error));
            out += " " + contentOf(path);
            const std::string replaced = saveBy(false, path, "new");
            out += "|" + replaced + " " + contentOf(path);
        }
        return out;
    });
    if (said == "no namespace") SKIP_FOR_WANT_OF_MEANS() << "needs a mount namespace (root or user namespaces)";
    const std::string missing =
        std::string(std::strerror(ENOENT)) +
        " (/proc is missing: files are saved through /proc/self/fd, which this system does not mount)";
    EXPECT_EQ(said, missing + " <missing>|open: " + missing + " <missing>|" + missing + " old|open: " + missing + " old");
}
