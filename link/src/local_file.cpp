#include "local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace ombrix {
namespace {

// Every write but the last ends on a boundary of this size in the file: a file written in
// unaligned pieces is cached by the kernel in small pages and costs far more to write.
constexpr size_t kBufferSize = 64 * 1024;

// Writes head, then tail, completely.
bool writeAll(int fd, std::string_view head, std::string_view tail = {}) {
    while (!head.empty() || !tail.empty()) {
        iovec parts[2] = {{const_cast<char*>(head.data()), head.size()}, {const_cast<char*>(tail.data()), tail.size()}};
        ssize_t w = ::writev(fd, parts, 2);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        size_t n = size_t(w);
        const size_t fromHead = std::min(n, head.size());
        head.remove_prefix(fromHead);
        tail.remove_prefix(n - fromHead);
    }
    return true;
}

}  // namespace

LocalFileWriter::~LocalFileWriter() { discard(); }

bool LocalFileWriter::open(const std::string& path) {
    discard();
    failed_ = false;
    if (path.empty() || path.back() == '/') return false;
    target_ = path;
    // The rules of the list library's files: a link is written through (the file it names
    // is replaced), a read-only target is refused, and a replaced file keeps its mode.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        struct stat link{};
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) target_ = real;
        std::free(real);
    }
    struct stat old{};
    const bool replaces = ::stat(target_.c_str(), &old) == 0;
    if (replaces && (S_ISDIR(old.st_mode) || (old.st_mode & S_IWUSR) == 0)) return false;
    // A short name of its own in the same folder, so that the rename stays on one file system
    // and a long target name still leaves room for it. It is created with the mode any new
    // file gets under the umask, without touching the process-wide umask.
    size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = folder + ".download-";
        for (int i = 0; i < 6; ++i) temp_ += kLetters[pick(random)];
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        temp_.clear();
        return false;
    }
    if (replaces) ::fchmod(fd_, old.st_mode & 07777);
    buffer_.clear();
    buffer_.reserve(kBufferSize);
    return true;
}

bool LocalFileWriter::flush() {
    if (!buffer_.empty() && !failed_ && !writeAll(fd_, {buffer_.data(), buffer_.size()})) failed_ = true;
    buffer_.clear();
    return !failed_;
}

void LocalFileWriter::write(std::string_view bytes) {
    if (fd_ < 0 || failed_) return;
    // The buffer holds what follows the last boundary written. Bytes that reach the next
    // boundary go out with it in one call, with every whole block behind them; the rest
    // is kept.
    const size_t room = kBufferSize - buffer_.size();
    if (bytes.size() < room) {
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
        return;
    }
    const size_t out = room + (bytes.size() - room) / kBufferSize * kBufferSize;
    if (!writeAll(fd_, {buffer_.data(), buffer_.size()}, bytes.substr(0, out))) {
        failed_ = true;
        return;
    }
    buffer_.assign(bytes.begin() + std::ptrdiff_t(out), bytes.end());
}

bool LocalFileWriter::commit() {
    if (fd_ < 0) return false;
    // The data reaches the disk before the name: a late write error keeps the old file.
    bool good = flush() && ::fsync(fd_) == 0;
    good = (::close(fd_) == 0) && good;
    fd_ = -1;
    if (good) good = ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!good) ::unlink(temp_.c_str());
    temp_.clear();
    return good;
}

void LocalFileWriter::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    buffer_.clear();
}

}  // namespace ombrix
