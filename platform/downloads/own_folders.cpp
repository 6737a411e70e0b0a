#include "downloads/own_folders.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <tuple>
#include <vector>

namespace downloads {
namespace {

constexpr int kPlace = O_PATH | O_DIRECTORY | O_CLOEXEC;
constexpr int kMostLinks = 40;  // as the kernel allows

// Whose a level may be: the system's or the user's (above the home), or the user's alone.
enum class Owner { SystemOrUser, User };

// The id every owner this user namespace does not map shows as, where it does not map the
// system's root (a sandbox, or a namespace whose root is a user outside): the system's folders
// show so there. 0 elsewhere. Read anew for every walk: a process may enter a namespace after
// its first walk.
uid_t unmappedShowsAs() {
    char text[4096] = {};
    int fd = ::open("/proc/self/uid_map", O_RDONLY | O_CLOEXEC);
    const ssize_t n = fd < 0 ? -1 : ::read(fd, text, sizeof text - 1);
    if (fd >= 0) ::close(fd);
    if (n <= 0) return 0;
    for (const char* line = text; line && *line;) {
        unsigned long inside = 0, outside = 0, count = 0;
        if (std::sscanf(line, "%lu %lu %lu", &inside, &outside, &count) == 3 && outside == 0 && count > 0) return 0;
        line = std::strchr(line, '\n');
        if (line) ++line;
    }
    fd = ::open("/proc/sys/kernel/overflowuid", O_RDONLY | O_CLOEXEC);
    char number[32] = {};
    const ssize_t m = fd < 0 ? -1 : ::read(fd, number, sizeof number - 1);
    if (fd >= 0) ::close(fd);
    return m > 0 ? uid_t(std::strtoul(number, nullptr, 10)) : 0;
}

struct Walk {
    int links = 0;
    std::string* failed = nullptr;
    int* reached = nullptr;
    uid_t system = unmappedShowsAs();  // shows as the system's, besides root
};

bool fits(uid_t owner, Owner rule, const Walk& walk) {
    return owner == ::geteuid() || (rule == Owner::SystemOrUser && (owner == 0 || owner == walk.system));
}

// Fails the walk at level (path) with error; folder, the deepest level open, goes to
// reached where the caller wants it, else is closed.
int failAt(Walk& walk, int folder, const std::string& level, int error) {
    if (walk.failed && walk.failed->empty()) *walk.failed = level.empty() ? "/" : level;
    if (walk.reached && *walk.reached < 0) *walk.reached = folder;
    else if (folder >= 0) ::close(folder);
    errno = error;
    return -1;
}

// Walks path from folder (taken; at: its path, for failed), one name at a time: each level on
// the way must be middle's, the last last's. A link is followed, by its text from its folder
// (or from "/"), only where it is the system's or the user's; what it leads to is judged as
// the level it stands for. lastLink false: the last level is to be no link. make: a missing
// level is made private in the folder above it (only where every level is the user's). The
// last level open as a place, or -1 with errno.
int step(int folder, std::string at, std::string_view path, Owner middle, Owner last, bool lastLink, bool make, Walk& walk) {
    if (!path.empty() && path[0] == '/') {
        ::close(folder);
        folder = ::open("/", kPlace);
        if (folder < 0) return failAt(walk, -1, "/", errno);
        at.clear();
    }
    std::vector<std::string> names;
    for (size_t from = 0; from <= path.size();) {
        const size_t end = std::min(path.find('/', from), path.size());
        if (const std::string_view name = path.substr(from, end - from); !name.empty() && name != ".") names.emplace_back(name);
        from = end + 1;
    }
    if (names.empty()) {
        // The folder itself is the last level ("/", say).
        struct stat st{};
        if (::fstat(folder, &st) != 0) return failAt(walk, folder, at, errno);
        if (!fits(st.st_uid, last, walk)) return failAt(walk, folder, at, EACCES);
        return folder;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const bool isLast = i + 1 == names.size();
        const Owner rule = isLast ? last : middle;
        const std::string& name = names[i];
        const std::string here = at + "/" + name;
        int next = ::openat(folder, name.c_str(), kPlace | O_NOFOLLOW);
        if (next < 0 && errno == ENOENT && make && rule == Owner::User) {
            if (::mkdirat(folder, name.c_str(), 0700) != 0 && errno != EEXIST) return failAt(walk, folder, here, errno);
            next = ::openat(folder, name.c_str(), kPlace | O_NOFOLLOW);
        }
        if (next < 0) {
            const int error = errno;
            struct stat link{};
            if ((error != ELOOP && error != ENOTDIR) || ::fstatat(folder, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISLNK(link.st_mode))
                return failAt(walk, folder, here, error);
            if (isLast && !lastLink) return failAt(walk, folder, here, ELOOP);
            if (!fits(link.st_uid, Owner::SystemOrUser, walk)) return failAt(walk, folder, here, EACCES);
            if (++walk.links > kMostLinks) return failAt(walk, folder, here, ELOOP);
            char text[PATH_MAX];
            const ssize_t n = ::readlinkat(folder, name.c_str(), text, sizeof text);
            if (n < 0 || size_t(n) == sizeof text) return failAt(walk, folder, here, n < 0 ? errno : ENAMETOOLONG);
            const int from = ::openat(folder, ".", kPlace);
            if (from < 0) return failAt(walk, folder, here, errno);
            // The levels of its text on the way are judged as levels above a home: the link's
            // owner chose them. What it leads to must be what the link stands for.
            next = step(from, at, std::string_view(text, size_t(n)), Owner::SystemOrUser, rule, true, false, walk);
            if (next < 0) {
                const int failure = errno;
                ::close(folder);
                errno = failure;
                return -1;
            }
        } else {
            struct stat st{};
            if (const int error = ::fstat(next, &st) != 0 ? errno : fits(st.st_uid, rule, walk) ? 0 : EACCES; error != 0) {
                ::close(next);
                return failAt(walk, folder, here, error);
            }
        }
        ::close(folder);
        folder = next;
        at = here;
    }
    return folder;
}

struct Base {
    // The base is below under top. top is the home, or, where the home (the folder an XDG
    // variable names) is still to be made, the folder it is to be made in.
    std::string top, below;
    bool topIsHome = true;
};

// path walked from "/": the levels on the way the system's or the user's, the last last's.
int openFromRoot(const std::string& path, Owner last, Walk& walk) {
    const int root = ::open("/", kPlace);
    if (root < 0) return -1;
    return step(root, "", path, Owner::SystemOrUser, last, true, false, walk);
}

std::string trimmed(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Whether path is the home of a user other than the effective one in the user database: a
// folder made there would be made for them.
bool anothersHome(const std::string& path) {
    bool found = false;
    ::setpwent();
    struct passwd entry{}, *next = nullptr;
    char buffer[4096];
    while (!found && ::getpwent_r(&entry, buffer, sizeof buffer, &next) == 0 && next)
        found = next->pw_uid != ::geteuid() && next->pw_dir && trimmed(next->pw_dir) == path;
    ::endpwent();
    return found;
}

// The base of a kind, as ownBaseFolder describes it.
Base chooseBase(const char* variable, const std::string& belowHome) {
    Base named;
    bool fromVariable = false;
    if (const char* value = std::getenv(variable); value && value[0] == '/') {
        named = {trimmed(value), ""};
        fromVariable = true;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        named = {trimmed(home), belowHome};
    }
    // Asked once per environment and user: callers ask for every file they keep.
    static std::mutex lock;
    static std::tuple<std::string, std::string, uid_t> asked;
    static Base answer;
    const std::lock_guard hold(lock);
    const auto question = std::make_tuple(std::string(variable) + '\n' + belowHome, named.top, ::geteuid());
    if (question == asked && !answer.top.empty()) return answer;
    asked = question;
    bool usable = false;
    if (!named.top.empty()) {
        std::string failed;
        Walk walk{0, &failed, nullptr};
        int fd = openFromRoot(named.top, Owner::User, walk);
        // The folder a variable names is made where missing, as the desktop's rules have it,
        // in a folder that is there and no other user's own home: never a home, and never
        // anything for another user.
        const size_t slash = named.top.rfind('/');
        const std::string name = named.top.substr(slash + 1);
        if (fd < 0 && errno == ENOENT && fromVariable && failed == named.top && name != ".." && !anothersHome(named.top)) {
            Walk above;
            fd = openFromRoot(slash == 0 ? "/" : named.top.substr(0, slash), Owner::SystemOrUser, above);
            if (fd >= 0) named = {slash == 0 ? "/" : named.top.substr(0, slash), "/" + name, false};
        }
        usable = fd >= 0;
        if (fd >= 0) ::close(fd);
    }
    if (!usable) {
        struct passwd entry{}, *found = nullptr;
        char buffer[4096];
        named = ::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
                        found->pw_dir[0] == '/'
                    ? Base{trimmed(found->pw_dir), belowHome}
                    : Base{};
    }
    answer = named;
    return answer;
}

}  // namespace

std::string ownBaseFolder(const char* variable, const std::string& belowHome) {
    const Base base = chooseBase(variable, belowHome);
    return base.top.empty() ? std::string() : (base.top == "/" ? std::string() : base.top) + base.below;
}

int openOwnFolder(const char* variable, const std::string& belowHome, const std::string& sub, bool make, std::string* path,
                  std::string* failed, int* reached) {
    if (failed) failed->clear();
    if (reached) *reached = -1;
    const Base base = chooseBase(variable, belowHome);
    const std::string top = base.top == "/" ? std::string() : base.top;
    if (path) *path = base.top.empty() ? std::string() : top + base.below + sub;
    if (base.top.empty()) {
        errno = ENOENT;
        return -1;
    }
    Walk walk{0, failed, reached};
    const int from = openFromRoot(base.top, base.topIsHome ? Owner::User : Owner::SystemOrUser, walk);
    if (from < 0) return -1;
    // Below: its names from the open folder, never from "/".
    std::string below = base.below + sub;
    below.erase(0, std::min(below.find_first_not_of('/'), below.size()));
    return step(from, top, below, Owner::User, Owner::User, false, make, walk);
}

int openOwnLevel(int folder, const std::string& name, bool make) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        errno = EINVAL;
        return -1;
    }
    const int from = ::openat(folder, ".", kPlace);
    if (from < 0) return -1;
    Walk walk;
    return step(from, "", name, Owner::User, Owner::User, false, make, walk);
}

}  // namespace downloads
