#include "downloads/folder_steps.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <pwd.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "downloads/download_files.h"
#include "downloads/open_files.h"

namespace downloads {
namespace {

constexpr int kPlace = O_PATH | O_DIRECTORY | O_CLOEXEC;
constexpr int kMostLinks = 40;  // as the kernel allows
constexpr std::string_view kOpenFolder = "/proc/self/fd/";

std::string userName(uid_t uid) {
    struct passwd entry{}, *found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found) return found->pw_name;
    return "user " + std::to_string(uid);
}

// Whether the link name in folder (link: its own status) may lead to what reached is: a link of
// this user or of the system leads anywhere; one of another user only to what that user owns,
// never to the system's things or this user's own. A volume in user space (FUSE) shows the
// owners its daemon says (bindfs --force-user shows every file as one user's): a link there
// that leads off the volume leads only to what the owner it shows owns, and never to the
// system's things, whoever it shows. 0, or EACCES with a note that names the link and why.
int mayLead(int folder, const std::string& name, const struct stat& link, const struct stat& reached) {
    struct statfs volume{};
    const bool offItsVolume = reached.st_dev != link.st_dev && ::fstatfs(folder, &volume) == 0 &&
                              volume.f_type == FUSE_SUPER_MAGIC;
    const bool trusted = link.st_uid == ::geteuid() || link.st_uid == 0;
    if (!offItsVolume && (trusted || reached.st_uid == link.st_uid)) return 0;
    if (offItsVolume && reached.st_uid == link.st_uid && link.st_uid != 0) return 0;
    std::string place;
    if (placeOf(folder, place) != 0) place.clear();
    noteFailure(EACCES, "the link " + place + name + " is " + userName(link.st_uid) + "'s and leads to " +
                            userName(reached.st_uid) + "'s" +
                            (offItsVolume ? " off its volume, whose owners are only what its file system shows" : "") +
                            ": a link of another user is followed only to what that user owns");
    return EACCES;
}

// The text of the link name in folder; false with errno.
bool linkText(int folder, const std::string& name, std::string& text) {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlinkat(folder, name.c_str(), buffer, sizeof buffer);
    if (n < 0) return false;
    if (size_t(n) == sizeof buffer) {
        errno = ENAMETOOLONG;
        return false;
    }
    text.assign(buffer, size_t(n));
    return true;
}

// The text of the link name in folder, one more of links: 0, or the errno that stops it.
int follow(int folder, const std::string& name, int& links, std::string& text) {
    if (++links > kMostLinks) return ELOOP;
    return linkText(folder, name, text) ? 0 : errno;
}

// The first folder of a path: "/", the folder open as N for "/proc/self/fd/N", or from (a
// path without a leading "/"; AT_FDCWD for the current folder). rest gets what follows it.
// -1 with errno.
int startOf(int from, std::string_view& rest) {
    if (rest.empty() || rest[0] != '/') return ::openat(from, ".", kPlace);
    if (rest.substr(0, kOpenFolder.size()) == kOpenFolder) {
        std::string_view digits = rest.substr(kOpenFolder.size());
        const size_t end = std::min(digits.find('/'), digits.size());
        digits = digits.substr(0, end);
        int fd = 0;
        bool number = !digits.empty() && digits.size() < 10;
        for (const char c : digits) {
            number = number && c >= '0' && c <= '9';
            fd = fd * 10 + (c - '0');
        }
        if (number) {
            rest.remove_prefix(kOpenFolder.size() + end);
            return ::openat(fd, ".", kPlace);
        }
    }
    return ::open("/", kPlace);
}

// The folder path names from folder (taken, closed whatever comes; AT_FDCWD for the current
// one), links counted in links: -1 with errno.
int walk(int folder, std::string_view path, int& links);

// Splits a path into its folder's part and its last name.
void split(std::string_view path, std::string& folder, std::string& name) {
    const size_t slash = path.rfind('/');
    folder = slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
    name = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
    if (name.empty()) name = ".";
}

// The one judge of a link, for every walk: the link name in folder (link: its own status),
// met on the way (last false: it stands for a folder) or under a path's last name, is followed
// by its text from the folder it stands in, and judged by what it leads to (mayLead): a folder
// on the way by the folder; a last name by the file of the name it gives there (a link again
// is judged in turn), or by that name's folder while the name is free. The folder reached,
// open, with the last name there in there; -1 with errno.
int throughLink(int folder, const std::string& name, const struct stat& link, bool last, int& links, std::string& there) {
    std::string text;
    if (const int refused = follow(folder, name, links, text); refused != 0) {
        errno = refused;
        return -1;
    }
    std::string where = text;
    if (last) split(text, where, there);
    const int from = ::openat(folder, ".", kPlace);
    const int next = from < 0 ? -1 : walk(from, where, links);
    if (next < 0) return -1;
    struct stat reached{};
    const bool file = last && ::fstatat(next, there.c_str(), &reached, AT_SYMLINK_NOFOLLOW) == 0;
    int refused = file || ::fstat(next, &reached) == 0 ? 0 : errno;
    if (refused == 0) refused = mayLead(folder, name, link, reached);
    if (refused != 0) {
        ::close(next);
        errno = refused;
        return -1;
    }
    return next;
}

int walk(int folder, std::string_view path, int& links) {
    // A path without links is opened in one call where the kernel can refuse every link on
    // the way; one with links is walked name by name.
    if (path.empty()) path = ".";
    if (path.substr(0, kOpenFolder.size()) != kOpenFolder) {
        const std::string text(path);
        open_how how{};
        how.flags = kPlace;
        how.resolve = RESOLVE_NO_SYMLINKS;
        const int fd = int(::syscall(SYS_openat2, folder, text.c_str(), &how, sizeof how));
        const int error = errno;
        if (fd >= 0 || (error != ELOOP && error != ENOSYS && error != EPERM && error != EINVAL && error != E2BIG)) {
            if (folder != AT_FDCWD) ::close(folder);
            errno = error;
            return fd;
        }
    }
    const int start = startOf(folder, path);
    const int error = errno;
    if (folder != AT_FDCWD) ::close(folder);
    if (start < 0) {
        errno = error;
        return -1;
    }
    folder = start;
    while (!path.empty()) {
        const size_t slash = std::min(path.find('/'), path.size());
        const std::string step(path.substr(0, slash));
        path.remove_prefix(std::min(slash + 1, path.size()));
        if (step.empty() || step == ".") continue;
        int next = ::openat(folder, step.c_str(), kPlace | O_NOFOLLOW);
        if (next < 0) {
            const int failure = errno;
            struct stat st{};
            if (::fstatat(folder, step.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) {
                ::close(folder);
                errno = failure;
                return -1;
            }
            std::string there;
            next = throughLink(folder, step, st, false, links, there);
        }
        const int failure = errno;
        ::close(folder);
        if (next < 0) {
            errno = failure;
            return -1;
        }
        folder = next;
    }
    return folder;
}

}  // namespace

int openFolder(const std::string& path) {
    clearFailureNote();
    int links = 0;
    return walk(AT_FDCWD, path, links);
}

int openToRead(const std::string& path) {
    Spot spot;
    if (const int error = spot.find(path); error != 0) {
        errno = error;
        return -1;
    }
    return ::openat(spot.folder(), spot.name().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

Spot::~Spot() {
    if (folder_ >= 0) ::close(folder_);
}

int Spot::find(const std::string& path) {
    if (folder_ >= 0) ::close(folder_);
    folder_ = -1;
    clearFailureNote();
    std::string where;
    split(path, where, name_);
    int links = 0;
    int folder = walk(AT_FDCWD, where, links);
    for (;;) {
        if (folder < 0) return errno;
        struct stat st{};
        if (::fstatat(folder, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode) ||
            isDownloadName(name_))
            break;
        const std::string link = name_;
        const int next = throughLink(folder, link, st, true, links, name_);
        const int error = errno;
        ::close(folder);
        folder = next;
        errno = error;
    }
    struct stat st{};
    if (::fstat(folder, &st) != 0) {
        const int error = errno;
        ::close(folder);
        return error;
    }
    folder_ = folder;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    followed_ = links > 0;
    return 0;
}

bool Spot::stillAt(const std::string& path) const {
    if (folder_ < 0) return false;
    Spot now;
    if (followed_) return now.find(path) == 0 && now.name_ == name_ && now.device_ == device_ && now.inode_ == inode_;
    // No link was on the way: none may be now.
    std::string where, name;
    split(path, where, name);
    int links = kMostLinks;  // a link on the way fails the walk
    const int folder = walk(AT_FDCWD, where, links);
    struct stat st{};
    const bool same = folder >= 0 && ::fstat(folder, &st) == 0 && st.st_dev == device_ && st.st_ino == inode_;
    if (folder >= 0) ::close(folder);
    return same && name == name_;
}

}  // namespace downloads
