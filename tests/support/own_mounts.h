#pragma once
// Test support: a piece of a test run in a forked child with mounts of its own, so that what
// it mounts (a tmpfs over the user's home from the user database, say) vanishes with it and
// the machine's own folders stay untouched. Root gets a private mount namespace; another user
// a user namespace that maps the user to itself (its ids stay what they are) with a mount
// namespace it owns, where it may mount a tmpfs.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace ownmounts {

constexpr int kNone = 77;  // the system gives no child mounts of its own

inline bool writeText(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    return ::close(fd) == 0 && written;
}

// body's exit code, kNone where the child cannot have mounts of its own, -1 when it died.
// The child is the fork's one thread: it uses nothing another thread of the test may hold.
// further: more namespaces of the child's own (CLONE_NEWPID: its next child is the first
// process of a PID namespace).
inline int inOwnMounts(const std::function<int()>& body, int further = 0) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (uid == 0) {
            if (::unshare(CLONE_NEWNS | further) != 0) ::_exit(kNone);
        } else if (::unshare(CLONE_NEWUSER | CLONE_NEWNS | further) != 0 || !writeText("/proc/self/setgroups", "deny") ||
                   !writeText("/proc/self/uid_map", std::to_string(uid) + ' ' + std::to_string(uid) + " 1") ||
                   !writeText("/proc/self/gid_map", std::to_string(gid) + ' ' + std::to_string(gid) + " 1")) {
            ::_exit(kNone);
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(kNone);
        ::_exit(body());
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace ownmounts
