#include "downloads/own_folders.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

bool fits(uid_t owner, Owner rule) { return owner == ::geteuid() || (rule == Owner::SystemOrUser && owner == 0); }

struct Walk {
    int links = 0;
    std::string* failed = nullptr;
    int* reached = nullptr;
};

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
        if (!fits(st.st_uid, last)) return failAt(walk, folder, at, EACCES);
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
            if (!fits(link.st_uid, Owner::SystemOrUser)) return failAt(walk, folder, here, EACCES);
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
            if (const int error = ::fstat(next, &st) != 0 ? errno : fits(st.st_uid, rule) ? 0 : EACCES; error != 0) {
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
    std::string home, below;  // the base is below under home
};

// The home walked from "/": the levels above it the system's or the user's, itself the user's.
int openHome(const std::string& home, Walk& walk) {
    const int root = ::open("/", kPlace);
    if (root < 0) return -1;
    return step(root, "", home, Owner::SystemOrUser, Owner::User, true, false, walk);
}

std::string trimmed(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The base of a kind, as ownBaseFolder describes it.
Base chooseBase(const char* variable, const std::string& belowHome) {
    Base named;
    if (const char* value = std::getenv(variable); value && value[0] == '/') {
        named = {trimmed(value), ""};
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        named = {trimmed(home), belowHome};
    }
    // Asked once per environment and user: callers ask for every file they keep.
    static std::mutex lock;
    static std::tuple<std::string, std::string, uid_t> asked;
    static Base answer;
    const std::lock_guard hold(lock);
    const auto question = std::make_tuple(std::string(variable) + '\n' + belowHome, named.home, ::geteuid());
    if (question == asked && !answer.home.empty()) return answer;
    asked = question;
    bool usable = false;
    if (!named.home.empty()) {
        Walk walk;
        const int fd = openHome(named.home, walk);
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
    return base.home.empty() ? std::string() : (base.home == "/" ? std::string() : base.home) + base.below;
}

int openOwnFolder(const char* variable, const std::string& belowHome, const std::string& sub, bool make, std::string* path,
                  std::string* failed, int* reached) {
    if (failed) failed->clear();
    if (reached) *reached = -1;
    const Base base = chooseBase(variable, belowHome);
    const std::string home = base.home == "/" ? std::string() : base.home;
    if (path) *path = base.home.empty() ? std::string() : home + base.below + sub;
    if (base.home.empty()) {
        errno = ENOENT;
        return -1;
    }
    Walk walk{0, failed, reached};
    const int top = openHome(base.home, walk);
    if (top < 0) return -1;
    // Below the home: its names from the open home, never from "/".
    std::string below = base.below + sub;
    below.erase(0, below.find_first_not_of('/') == std::string::npos ? below.size() : below.find_first_not_of('/'));
    return step(top, home, below, Owner::User, Owner::User, false, make, walk);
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
