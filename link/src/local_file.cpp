#include "local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ombrix {
namespace {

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
    if (file_.open(path) != downloads::Replaced::Done) return false;
    fd_ = file_.fd();
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBlockSize);
    used_ = 0;
    offset_ = started_ = 0;
    return true;
}

void LocalFileWriter::reserve(uint64_t length) {
    if (fd_ < 0 || failed_ || length <= kWritebackPiece) return;
    // The file's size still grows with what is written, so that it never shows bytes that
    // did not arrive.
    if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, off_t(length)) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
        failed_ = true;
}

bool LocalFileWriter::writeOut(std::string_view head, std::string_view tail, bool wholeBlocks) {
    if (!writeAll(fd_, head, tail)) return false;
    offset_ += head.size() + tail.size();
    // A large file's disk writes start piece by piece while more arrives, so that little is
    // left for the sync at the end; the last piece goes with that sync.
    if (wholeBlocks && offset_ - started_ >= kWritebackPiece) {
        ::sync_file_range(fd_, off_t(started_), off_t(offset_ - started_), SYNC_FILE_RANGE_WRITE);
        started_ = offset_;
    }
    return true;
}

bool LocalFileWriter::flush(bool wholeBlock) {
    if (used_ > 0 && !failed_ && !writeOut({buffer_.get(), used_}, {}, wholeBlock)) failed_ = true;
    used_ = 0;
    return !failed_;
}

void LocalFileWriter::write(std::string_view bytes) {
    if (fd_ < 0 || failed_) return;
    // Bytes that reach the next boundary go out with the buffer in one call, with every
    // whole block behind them; the rest is kept.
    const size_t room = kBlockSize - used_;
    if (bytes.size() < room) {
        std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
        return;
    }
    const size_t out = room + (bytes.size() - room) / kBlockSize * kBlockSize;
    if (!writeOut({buffer_.get(), used_}, bytes.substr(0, out), true)) {
        failed_ = true;
        return;
    }
    used_ = bytes.size() - out;
    std::memcpy(buffer_.get(), bytes.data() + out, used_);
}

std::span<char> LocalFileWriter::room() {
    if (!buffer_) return {};
    return {buffer_.get() + used_, kBlockSize - used_};
}

void LocalFileWriter::wrote(size_t n) {
    if (fd_ < 0 || failed_) {
        used_ = 0;
        return;
    }
    used_ += std::min(n, kBlockSize - used_);
    if (used_ == kBlockSize) flush(true);
}

bool LocalFileWriter::commit() {
    if (fd_ < 0) return false;
    const bool flushed = flush(false);
    fd_ = -1;
    if (flushed && file_.commit() == downloads::Replaced::Done) return true;
    file_.discard();
    return false;
}

void LocalFileWriter::discard() {
    fd_ = -1;
    file_.discard();
    used_ = 0;
}

}  // namespace ombrix
