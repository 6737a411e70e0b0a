#include "local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ombrix {
namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr size_t kDirectWrite = 8 * 1024;

bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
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
    // A short name of its own in the same folder, so that the rename stays on one file system
    // and a long target name still leaves room for it.
    size_t slash = path.rfind('/');
    temp_ = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".download-XXXXXX";
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0) {
        temp_.clear();
        return false;
    }
    // mkstemp creates 0600; a download gets the permissions any new file gets.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
    buffer_.clear();
    buffer_.reserve(kBufferSize);
    return true;
}

bool LocalFileWriter::flush() {
    if (!buffer_.empty() && !failed_ && !writeAll(fd_, buffer_.data(), buffer_.size())) failed_ = true;
    buffer_.clear();
    return !failed_;
}

void LocalFileWriter::write(std::string_view bytes) {
    if (fd_ < 0 || failed_) return;
    // Large pieces go straight to the file; small ones are gathered first.
    if (bytes.size() >= kDirectWrite || buffer_.size() + bytes.size() > kBufferSize) {
        if (!flush()) return;
        if (bytes.size() >= kDirectWrite) {
            if (!writeAll(fd_, bytes.data(), bytes.size())) failed_ = true;
            return;
        }
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

bool LocalFileWriter::commit() {
    if (fd_ < 0) return false;
    bool good = flush();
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
