#include "downloads/download_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string_view>

namespace downloads {
namespace {

constexpr std::string_view kPrefix = ".download-";
constexpr size_t kRandomLetters = 6;
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// The mark: what a clean-up does, the inode the mark was set on (a copy of the file is no
// left-over), and what the deed needs.
constexpr char kMark[] = "user.lumivo.leftover";
constexpr std::string_view kTemporary = "temporary";
constexpr std::string_view kTrash = "trash";
constexpr std::string_view kUnless = "unless";

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

int openFolder(const std::string& folder) {
    return ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int lock(int fd, int operation) {
    int r;
    do r = ::flock(fd, operation);
    while (r != 0 && errno == EINTR);
    return r;
}

std::string markText(std::string_view deed, ino_t inode, std::string_view rest = {}) {
    std::string text(deed);
    text += '\n';
    text += std::to_string(inode);
    text += '\n';
    text += rest;
    return text;
}

// The file a mark is found on: its deed and what follows its inode, when the mark was set on
// this very inode.
bool readMark(const std::string& path, ino_t inode, std::string& deed, std::string& rest) {
    char value[8192];
    const ssize_t n = ::lgetxattr(path.c_str(), kMark, value, sizeof value);
    if (n <= 0) return false;
    const std::string_view text(value, size_t(n));
    const size_t first = text.find('\n');
    const size_t second = first == std::string_view::npos ? first : text.find('\n', first + 1);
    if (second == std::string_view::npos || text.substr(first + 1, second - first - 1) != std::to_string(inode))
        return false;
    deed = text.substr(0, first);
    rest = text.substr(second + 1);
    return true;
}

std::string folderPath(const std::string& folder) {
    if (folder.empty()) return "./";
    return folder.back() == '/' ? folder : folder + '/';
}

// With the folder held alone: no writer of ours is running in it, so every marked file was
// left by one that ended without cleaning up.
int removeLeftoversIn(int folder, const std::string& path, const TrashFunction& toTrash) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return 0;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return 0;
    }
    const std::string base = folderPath(path);
    int handled = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
        const std::string name = entry->d_name;
        struct stat st{};
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        const std::string file = base + name;
        std::string deed, rest;
        if (!readMark(file, st.st_ino, deed, rest)) continue;
        if (deed == kTemporary) {
            if (isDownloadName(name) && ::unlinkat(folder, name.c_str(), 0) == 0) ++handled;
        } else if (deed == kTrash) {
            // A replaced file of the user goes where the replacing meant it to, and never
            // to nothing; only under the name it was to have in between.
            const size_t end = rest.find('\n');
            if (end == std::string::npos || rest.substr(0, end) != name || !isDownloadName(name) || !toTrash) continue;
            if (toTrash(file, rest.substr(end + 1))) ++handled;
        } else if (deed == kUnless) {
            struct stat partner{};
            if (::lstat(rest.c_str(), &partner) == 0) {
                ::lremovexattr(file.c_str(), kMark);
            } else if (errno == ENOENT && ::unlinkat(folder, name.c_str(), 0) == 0) {
                ++handled;
            }
        }
    }
    ::closedir(dir);
    return handled;
}

}  // namespace

bool isDownloadName(const std::string& name) {
    if (name.size() != kPrefix.size() + kRandomLetters || std::string_view(name).substr(0, kPrefix.size()) != kPrefix)
        return false;
    for (char c : std::string_view(name).substr(kPrefix.size()))
        if (!isLetter(c)) return false;
    return true;
}

DownloadFolder::DownloadFolder(const std::string& folder, const TrashFunction& toTrash) : fd_(openFolder(folder)) {
    if (fd_ < 0) return;
    if (lock(fd_, LOCK_EX | LOCK_NB) == 0) removeLeftoversIn(fd_, folder, toTrash);
    // From alone to shared: other writers may join, a removal of left-overs may not.
    if (lock(fd_, LOCK_SH) != 0) release();
}

DownloadFolder::~DownloadFolder() { release(); }

DownloadFolder::DownloadFolder(DownloadFolder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

DownloadFolder& DownloadFolder::operator=(DownloadFolder&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void DownloadFolder::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int createDownloadFile(const std::string& folder, std::string& path, mode_t mode) {
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder;
        path += kPrefix;
        for (size_t i = 0; i < kRandomLetters; ++i) path += kLetters[pick(random)];
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            // Killed before the mark, the file stays: a stray file of ours, never a user's lost.
            struct stat st{};
            if (::fstat(fd, &st) == 0) {
                const std::string mark = markText(kTemporary, st.st_ino);
                ::fsetxattr(fd, kMark, mark.data(), mark.size(), 0);
            }
            return fd;
        }
        if (errno != EEXIST) break;
    }
    path.clear();
    return -1;
}

bool markTemporary(const std::string& path) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return false;
    const std::string mark = markText(kTemporary, st.st_ino);
    return ::lsetxattr(path.c_str(), kMark, mark.data(), mark.size(), 0) == 0;
}

bool markForTrash(const std::string& path, const std::string& nameThen, const std::string& original) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return false;
    const std::string mark = markText(kTrash, st.st_ino, nameThen + '\n' + original);
    return ::lsetxattr(path.c_str(), kMark, mark.data(), mark.size(), 0) == 0;
}

bool markUnlessPartner(int fd, const std::string& partner) {
    struct stat st{};
    if (::fstat(fd, &st) != 0) return false;
    const std::string mark = markText(kUnless, st.st_ino, partner);
    return ::fsetxattr(fd, kMark, mark.data(), mark.size(), 0) == 0;
}

void unmark(const std::string& path) { ::lremovexattr(path.c_str(), kMark); }

int removeDownloadLeftovers(const std::string& folder, const TrashFunction& toTrash) {
    const int fd = openFolder(folder);
    if (fd < 0) return 0;
    const int removed = lock(fd, LOCK_EX | LOCK_NB) == 0 ? removeLeftoversIn(fd, folder, toTrash) : 0;
    ::close(fd);
    return removed;
}

}  // namespace downloads
