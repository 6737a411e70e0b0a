#include "downloads/download_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string_view>

namespace downloads {
namespace {

constexpr std::string_view kPrefix = ".download-";
constexpr size_t kRandomLetters = 6;
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kRecordSuffix = ".trashinfo";
// The mark: what a clean-up does, the inode the mark was set on (a copy of the file is no
// left-over), and what the deed needs.
constexpr char kMark[] = "user.lumivo.leftover";
constexpr std::string_view kTemporary = "temporary";
constexpr std::string_view kRecord = "record";

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool isRecordName(std::string_view name) {
    return name.size() > kRecordSuffix.size() && name.substr(name.size() - kRecordSuffix.size()) == kRecordSuffix;
}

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

// The mark found on a file: its deed and what follows its inode, when the mark was set on
// this very inode.
bool readMark(const std::string& file, ino_t inode, std::string& deed, std::string& rest) {
    char value[8192];
    const ssize_t n = ::lgetxattr(file.c_str(), kMark, value, sizeof value);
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

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa{}, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A record of a trash: name is "<entry>.trashinfo" in the folder "<trash>/info/", its file is
// "<trash>/files/<entry>".
bool removeRecordLeftover(int folder, const std::string& base, const std::string& name, const struct stat& st) {
    const std::string entry = base + "../files/" + name.substr(0, name.size() - kRecordSuffix.size());
    struct stat partner{};
    const bool entryThere = ::lstat(entry.c_str(), &partner) == 0;
    if (!entryThere && errno != ENOENT) return false;
    std::string deed, rest;
    if (!readMark(base + name, st.st_ino, deed, rest)) {
        // Killed between making the record and marking it: an empty record with no file.
        return st.st_size == 0 && !entryThere && ::unlinkat(folder, name.c_str(), 0) == 0;
    }
    if (deed != kRecord) return false;
    const size_t end = rest.find('\n');
    const std::string spare = rest.substr(0, end);
    const std::string target = end == std::string::npos ? std::string() : rest.substr(end + 1);
    struct stat waiting{};
    const bool undone = !spare.empty() && (::lstat(spare.c_str(), &waiting) == 0 || (entryThere && sameFile(entry, target)));
    if (entryThere && !undone) {
        ::removexattr((base + name).c_str(), kMark);
        return false;
    }
    // The replacing never happened: the old file still stands under its name, so what the
    // trash holds of it goes with its record.
    if (entryThere && ::unlink(entry.c_str()) != 0) return false;
    return ::unlinkat(folder, name.c_str(), 0) == 0;
}

// With the folder held alone: no writer of ours is running in it, so every marked file was
// left by one that ended without cleaning up. Only names a file of ours can have are looked at.
int removeLeftoversIn(int folder, const std::string& path) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return 0;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return 0;
    }
    const std::string base = folderPath(path);
    const uid_t me = ::geteuid();
    int handled = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
        const std::string name = entry->d_name;
        const bool download = isDownloadName(name);
        if (!download && !isRecordName(name)) continue;
        struct stat st{};
        // A mark on a file of another user is none of ours: anyone who may write a file may mark it.
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me)
            continue;
        if (!download) {
            if (removeRecordLeftover(folder, base, name, st)) ++handled;
            continue;
        }
        std::string deed, rest;
        const bool marked = readMark(base + name, st.st_ino, deed, rest);
        // Unmarked and empty: made by a writer killed before it could mark it (where files
        // cannot be made without a name); nothing of anyone's is in it.
        if ((marked ? deed == kTemporary : st.st_size == 0) && ::unlinkat(folder, name.c_str(), 0) == 0) ++handled;
    }
    ::closedir(dir);
    return handled;
}

std::string randomName(const std::string& folder) {
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string path = folder;
    path += kPrefix;
    for (size_t i = 0; i < kRandomLetters; ++i) path += kLetters[pick(random)];
    return path;
}

void markTemporary(int fd) {
    struct stat st{};
    if (::fstat(fd, &st) != 0) return;
    const std::string mark = markText(kTemporary, st.st_ino);
    ::fsetxattr(fd, kMark, mark.data(), mark.size(), 0);
}

// A file without a name in folder, marked, then named: -2 where the file system has no such
// files (or the name cannot be given that way).
int createNamedLate(const std::string& folder, std::string& path, mode_t mode) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0) return errno == EISDIR || errno == EOPNOTSUPP || errno == EINVAL ? -2 : -1;
    markTemporary(fd);
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = randomName(folder);
        if (::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return fd;
        if (errno != EEXIST) break;
    }
    const int error = errno;
    ::close(fd);
    path.clear();
    errno = error;
    return error == ENOENT || error == EPERM || error == EOPNOTSUPP ? -2 : -1;
}

}  // namespace

bool isDownloadName(const std::string& name) {
    if (name.size() != kPrefix.size() + kRandomLetters || std::string_view(name).substr(0, kPrefix.size()) != kPrefix)
        return false;
    for (char c : std::string_view(name).substr(kPrefix.size()))
        if (!isLetter(c)) return false;
    return true;
}

DownloadFolder::DownloadFolder(const std::string& folder) : fd_(openFolder(folder)) {
    if (fd_ < 0) return;
    if (lock(fd_, LOCK_EX | LOCK_NB) == 0) removeLeftoversIn(fd_, folder);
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
    if (const int fd = createNamedLate(folder, path, mode); fd != -2) return fd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = randomName(folder);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            // Killed before the mark, the file stays empty: the clean-up takes it for ours.
            markTemporary(fd);
            return fd;
        }
        if (errno != EEXIST) break;
    }
    path.clear();
    return -1;
}

bool markRecord(int fd, const std::string& spare, const std::string& target) {
    struct stat st{};
    if (::fstat(fd, &st) != 0) return false;
    const std::string mark = markText(kRecord, st.st_ino, spare + '\n' + target);
    return ::fsetxattr(fd, kMark, mark.data(), mark.size(), 0) == 0;
}

void unmark(const std::string& path) { ::lremovexattr(path.c_str(), kMark); }

int removeDownloadLeftovers(const std::string& folder) {
    const int fd = openFolder(folder);
    if (fd < 0) return 0;
    const int removed = lock(fd, LOCK_EX | LOCK_NB) == 0 ? removeLeftoversIn(fd, folder) : 0;
    ::close(fd);
    return removed;
}

}  // namespace downloads
