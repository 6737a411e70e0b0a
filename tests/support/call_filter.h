#pragma once
// Test support: a system call refused with an errno, as a sandbox's call filter or a file
// system without the call refuses it, for the calling process and the children it makes from
// then on. A filter cannot be taken off again: set it in a child of the test only.
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace callfilter {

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

// A file system without files that have no name: openat with O_TMPFILE is refused.
// (O_TMPFILE holds O_DIRECTORY's bit too, which every folder's opening has.)
inline bool refuseNamelessFiles() { return refuse(SYS_openat, 2, O_TMPFILE & ~O_DIRECTORY, Match::AnyBit, EOPNOTSUPP); }

// Open file locks refused, as where no lock service answers.
inline bool refuseFileLocks() { return refuse(SYS_fcntl, 1, F_OFD_SETLK, Match::Equal, ENOLCK); }

}  // namespace callfilter
