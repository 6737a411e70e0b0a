#pragma once
// Test support: the order of a file's sync and its naming. A file written beside its target
// and renamed over it, or written without a name and linked to it, must reach the disk before
// it takes the name, or a power cut can leave the target empty with the old content gone. The
// C library's fsync, fdatasync, rename and linkat are interposed for the whole test program
// and pass every call through unchanged; while a SyncLog lives, each sync is noted with the
// file it synced and that file's length at the moment, and each rename or link with its two
// names, in the order they came. Every step that changes a folder also passes the hook of
// file_steps.h, and so does each entry put in the journal; every sync and every fchmod passes
// its deed. Include
// this header in one source file of a test program only.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "file_steps.h"

namespace syncorder {

struct Call {
    bool sync = false;  // else a rename
    std::string path;   // the file synced, or the rename's source
    std::string to;     // the rename's target
    long long length = -1;
    dev_t device = 0;   // the file synced or renamed: a file made without a name has no path
    ino_t inode = 0;    // to tell it by
};

inline std::mutex gLock;
inline std::vector<Call>* gCalls = nullptr;

// The name a path has now, links and "." resolved; for a path that does not exist yet its
// folder's resolved name and its own.
inline std::string resolved(const char* path) {
    char out[PATH_MAX];
    if (::realpath(path, out)) return out;
    const std::string p(path);
    const size_t slash = p.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : p.substr(0, slash + (slash == 0));
    if (!::realpath(folder.c_str(), out)) return p;
    return std::string(out) + (out[1] ? "/" : "") + p.substr(slash == std::string::npos ? 0 : slash + 1);
}

inline void noteSync(int fd, const char* call) {
    char link[64], path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    path[n > 0 ? n : 0] = '\0';
    filesteps::deed(call, path, "");
    std::lock_guard<std::mutex> hold(gLock);
    if (!gCalls) return;
    struct stat st {};
    Call c;
    c.sync = true;
    c.path = n > 0 ? std::string(path, size_t(n)) : std::string();
    if (::fstat(fd, &st) == 0) {
        c.length = static_cast<long long>(st.st_size);
        c.device = st.st_dev;
        c.inode = st.st_ino;
    }
    gCalls->push_back(c);
}

// follow: from names the file by a link to it (a link made of a file without a name).
inline void noteRename(const char* from, const char* to, bool follow = false) {
    std::lock_guard<std::mutex> hold(gLock);
    if (!gCalls) return;
    Call c;
    c.path = resolved(from);
    c.to = resolved(to);
    struct stat st {};
    if ((follow ? ::stat(from, &st) : ::lstat(from, &st)) == 0) {
        c.device = st.st_dev;
        c.inode = st.st_ino;
    }
    gCalls->push_back(c);
}

// The path a name relative to an open folder stands for.
inline std::string atPath(int folder, const char* name) {
    if (folder == AT_FDCWD || name[0] == '/') return name;
    char link[64], path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    return (n > 0 ? std::string(path, size_t(n)) : std::string()) + "/" + name;
}

template <class Fn> Fn next(const char* name) { return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name)); }

// Records while it lives.
class SyncLog {
public:
    SyncLog() {
        std::lock_guard<std::mutex> hold(gLock);
        gCalls = &calls_;
    }
    ~SyncLog() {
        std::lock_guard<std::mutex> hold(gLock);
        gCalls = nullptr;
    }
    SyncLog(const SyncLog&) = delete;
    SyncLog& operator=(const SyncLog&) = delete;

    // Empty when the last rename onto target (or link: a file without a name takes its first
    // name so) was of a file synced before it, at the length the target has now; else what
    // went wrong, with the calls seen.
    std::string whyNotSyncedBeforeRename(const std::string& target) const {
        std::vector<Call> calls;
        {
            std::lock_guard<std::mutex> hold(gLock);
            calls = calls_;
        }
        const std::string wanted = resolved(target.c_str());
        struct stat st {};
        const long long length = ::stat(wanted.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
        std::string seen;
        for (const Call& c : calls)
            seen += c.sync ? "\n  sync " + c.path + " at " + std::to_string(c.length) + " bytes"
                           : "\n  rename " + c.path + " -> " + c.to;
        for (size_t r = calls.size(); r-- > 0;) {
            if (calls[r].sync || calls[r].to != wanted) continue;
            for (size_t s = 0; s < r; ++s)
                if (calls[s].sync && calls[s].device == calls[r].device && calls[s].inode == calls[r].inode &&
                    calls[s].length == length)
                    return std::string();
            return "the file renamed onto " + wanted + " (" + std::to_string(length) +
                   " bytes) was not synced at that length before the rename:" + seen;
        }
        return "nothing was renamed onto " + wanted + ":" + seen;
    }

private:
    std::vector<Call> calls_;
};

}  // namespace syncorder

// Named by their symbols and visible to the shared libraries, as the C library's are.
#define SYNCORDER_EXPORT extern "C" __attribute__((visibility("default")))

SYNCORDER_EXPORT int fsync(int fd) {
    syncorder::noteSync(fd, "fsync");
    static const auto real = syncorder::next<int (*)(int)>("fsync");
    return real(fd);
}

SYNCORDER_EXPORT int fdatasync(int fd) {
    syncorder::noteSync(fd, "fdatasync");
    static const auto real = syncorder::next<int (*)(int)>("fdatasync");
    return real(fd);
}

SYNCORDER_EXPORT int rename(const char* from, const char* to) noexcept {
    if (const int refused = filesteps::before("rename", from, to)) {
        errno = refused;
        return -1;
    }
    syncorder::noteRename(from, to);
    static const auto real = syncorder::next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

SYNCORDER_EXPORT int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
    const std::string a = syncorder::atPath(fromFolder, from), b = syncorder::atPath(toFolder, to);
    if (const int refused = filesteps::before("rename", a.c_str(), b.c_str())) {
        errno = refused;
        return -1;
    }
    syncorder::noteRename(a.c_str(), b.c_str());
    static const auto real = syncorder::next<int (*)(int, const char*, int, const char*)>("renameat");
    return real(fromFolder, from, toFolder, to);
}

// An entry of the journal is a step too: killed before it, the file it would name has none.
SYNCORDER_EXPORT int symlinkat(const char* text, int folder, const char* name) noexcept {
    if (const int refused = filesteps::before("symlinkat", syncorder::atPath(folder, name).c_str())) {
        errno = refused;
        return -1;
    }
    static const auto real = syncorder::next<int (*)(const char*, int, const char*)>("symlinkat");
    return real(text, folder, name);
}

SYNCORDER_EXPORT int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) noexcept {
    const std::string a = syncorder::atPath(fromFolder, from), b = syncorder::atPath(toFolder, to);
    if (const int refused = filesteps::before(flags & RENAME_EXCHANGE ? "exchange" : "renameat2", a.c_str(), b.c_str())) {
        errno = refused;
        return -1;
    }
    // A rename that does not replace names a file too.
    if (!(flags & RENAME_EXCHANGE)) syncorder::noteRename(a.c_str(), b.c_str());
    static const auto real = syncorder::next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return real(fromFolder, from, toFolder, to, flags);
}

SYNCORDER_EXPORT int unlink(const char* path) noexcept {
    if (const int refused = filesteps::before("unlink", path)) {
        errno = refused;
        return -1;
    }
    static const auto real = syncorder::next<int (*)(const char*)>("unlink");
    return real(path);
}

SYNCORDER_EXPORT int unlinkat(int folder, const char* path, int flags) noexcept {
    if (const int refused = filesteps::before("unlinkat", syncorder::atPath(folder, path).c_str())) {
        errno = refused;
        return -1;
    }
    static const auto real = syncorder::next<int (*)(int, const char*, int)>("unlinkat");
    return real(folder, path, flags);
}

SYNCORDER_EXPORT int link(const char* from, const char* to) noexcept {
    if (const int refused = filesteps::before("link", from, to)) {
        errno = refused;
        return -1;
    }
    static const auto real = syncorder::next<int (*)(const char*, const char*)>("link");
    return real(from, to);
}

SYNCORDER_EXPORT int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
    const std::string a = syncorder::atPath(fromFolder, from), b = syncorder::atPath(toFolder, to);
    if (const int refused = filesteps::before("linkat", a.c_str(), b.c_str())) {
        errno = refused;
        return -1;
    }
    syncorder::noteRename(a.c_str(), b.c_str(), flags & AT_SYMLINK_FOLLOW);
    static const auto real = syncorder::next<int (*)(int, const char*, int, const char*, int)>("linkat");
    return real(fromFolder, from, toFolder, to, flags);
}

// A mode given to a file passes the deed, which may refuse it as a file system that keeps no
// modes does; it is no step to end a process at.
SYNCORDER_EXPORT int fchmod(int fd, mode_t mode) noexcept {
    char link[64], path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    path[n > 0 ? n : 0] = '\0';
    if (const int refused = filesteps::deed("fchmod", path, "")) {
        errno = refused;
        return -1;
    }
    static const auto real = syncorder::next<int (*)(int, mode_t)>("fchmod");
    return real(fd, mode);
}

// A mark set on a file of ours is a step too: killed before it, the file stays unmarked.
SYNCORDER_EXPORT int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) noexcept {
    char link[64], path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    path[n > 0 ? n : 0] = '\0';
    if (const int refused = filesteps::before("fsetxattr", path, name)) {
        errno = refused;
        return -1;
    }
    static const auto real = syncorder::next<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr");
    return real(fd, name, value, size, flags);
}
