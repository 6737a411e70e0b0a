#include "downloads/download_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string_view>

namespace downloads {
namespace {

constexpr std::string_view kPrefix = ".download-";
constexpr size_t kRandomLetters = 6;
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Exactly the names createDownloadFile gives.
bool isDownloadName(std::string_view name) {
    if (name.size() != kPrefix.size() + kRandomLetters || name.substr(0, kPrefix.size()) != kPrefix) return false;
    for (char c : name.substr(kPrefix.size()))
        if (!isLetter(c)) return false;
    return true;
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

// With the folder held alone: no download is running in it, so every file of a download name
// was left by one that ended without cleaning up.
int removeLeftoversIn(int folder) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return 0;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return 0;
    }
    int removed = 0;
    const uid_t self = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
        if (!isDownloadName(entry->d_name)) continue;
        struct stat st{};
        if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != self) continue;
        if (::unlinkat(folder, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace

DownloadFolder::DownloadFolder(const std::string& folder) : fd_(openFolder(folder)) {
    if (fd_ < 0) return;
    if (lock(fd_, LOCK_EX | LOCK_NB) == 0) removeLeftoversIn(fd_);
    // From alone to shared: other downloads may join, a removal of left-overs may not.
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
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    path.clear();
    return -1;
}

int removeDownloadLeftovers(const std::string& folder) {
    const int fd = openFolder(folder);
    if (fd < 0) return 0;
    const int removed = lock(fd, LOCK_EX | LOCK_NB) == 0 ? removeLeftoversIn(fd) : 0;
    ::close(fd);
    return removed;
}

}  // namespace downloads
