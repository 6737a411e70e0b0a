#pragma once
// Test support: a system call refused with an errno, as a sandbox's call filter or a file
// system without the call refuses it, for the calling process and the children it makes from
// then on. A filter cannot be taken off again: set it in a child of the test only.
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>

namespace callfilter {

// body's answer from a forked child (where a filter is to be set).
inline std::string inChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no child";
    if (child == 0) {
        ::close(fds[0]);
        const std::string said = body();
        (void)!::write(fds[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : said + " (the child ended badly)";
}

// How an argument is matched: equal to the value, holding any of its bits, or not looked at
// (every call refused).
enum class Match { Equal, AnyBit, Always };

// Refuses the call numbered nr with error where its argument arg (its low 32 bits) matches
// value; true when the filter is in place.
inline bool refuse(long nr, unsigned arg, uint32_t value, Match match, int error) {
#if defined(__x86_64__)
    constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    const uint16_t test = match == Match::AnyBit ? BPF_JSET : BPF_JEQ;
    // Always: the call's number, looked at again, stands in for the argument.
    const bool always = match == Match::Always;
    const uint32_t at = always ? uint32_t(offsetof(seccomp_data, nr)) : uint32_t(offsetof(seccomp_data, args) + arg * sizeof(uint64_t));
    const uint32_t wanted = always ? uint32_t(nr) : value;
    sock_filter rules[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(nr), 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, at),
        BPF_JUMP(BPF_JMP | test | BPF_K, wanted, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (uint32_t(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(rules)), rules};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Pauses every call numbered nr made by the calling process and the children it makes from
// then on, each until the listener (returned; -1 where the system gives none) lets it go.
inline int pauseCalls(long nr) {
    sock_filter rules[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(nr), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(rules)), rules};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
    return int(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
}

// Waits for the next paused call at listener: its id, or 0 once the process of the pidfd
// process (from pidfd_open) ended, or none of the filter is left.
inline uint64_t nextPaused(int listener, int process = -1) {
    for (;;) {
        pollfd wait[2] = {{listener, POLLIN, 0}, {process, POLLIN, 0}};
        if (::poll(wait, process >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) return 0;
        if (wait[0].revents & POLLIN) {
            seccomp_notif call{};
            if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) == 0) return call.id;
            if (errno != EINTR && errno != ENOENT) return 0;
        } else if ((wait[0].revents & (POLLHUP | POLLERR | POLLNVAL)) || (process >= 0 && wait[1].revents)) {
            return 0;
        }
    }
}

// Lets the paused call id go on as it was made.
inline void letGo(int listener, uint64_t id) {
    seccomp_notif_resp answer{};
    answer.id = id;
    answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
}

// A file system without files that have no name: openat with O_TMPFILE is refused.
// (O_TMPFILE holds O_DIRECTORY's bit too, which every folder's opening has.)
inline bool refuseNamelessFiles() { return refuse(SYS_openat, 2, O_TMPFILE & ~O_DIRECTORY, Match::AnyBit, EOPNOTSUPP); }

// Open file locks refused, as where no lock service answers.
inline bool refuseFileLocks() { return refuse(SYS_fcntl, 1, F_OFD_SETLK, Match::Equal, ENOLCK); }

}  // namespace callfilter
