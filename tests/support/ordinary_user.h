#pragma once
// An ordinary user for the tests of what file permissions stop, where a test runs as root (or
// as root in a user namespace of its own, root_namespace.h), which writes a read-only file all
// the same. A child process of such a test drops to this user between its fork and its exec,
// before it runs anything of the test.
#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

namespace ordinaryuser {

struct User {
    uid_t uid;
    gid_t gid;
    gid_t alsoIn = 0;  // a further group the user belongs to (0: none)
};

// "nobody" for a root process; a process that is no root keeps its own user.
inline User pick() {
    if (::geteuid() != 0) return {::geteuid(), ::getegid()};
    if (const passwd* pw = ::getpwnam("nobody")) return {pw->pw_uid, pw->pw_gid};
    return {65534, 65534};
}

// For a forked child before its exec: only calls that are safe there. A child that cannot
// drop ends at once, so that no test runs as root believing it runs as a user.
inline void become(const User& user) {
    if (::geteuid() != 0) return;
    const gid_t groups[] = {user.alsoIn};
    if (::setgroups(user.alsoIn ? 1 : 0, groups) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) ::_exit(126);
}

}  // namespace ordinaryuser
