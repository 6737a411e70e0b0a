#pragma once
// A file written from a download: the bytes go to a file of ours beside the target (the one
// way a file is replaced: a link is written through, a read-only target is refused, the old
// file's owner and mode are kept), every write and the close are checked, and the target is
// replaced only when all of it arrived. A failure leaves no partial file and the old target
// as it was. Killed, it leaves its file in the journal for the next start to remove.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "downloads/replace_file.h"

namespace ombrix {

class LocalFileWriter {
public:
    // Every write but the last ends on a boundary of this size in the file: a file written
    // in unaligned pieces is cached by the kernel in small pages and costs far more to
    // write, and larger aligned writes measured faster still.
    static constexpr size_t kBlockSize = 1024 * 1024;
    // A large file's disk writes are started in pieces of this size while more arrives. Each
    // start is a disk request of its own: pieces of one block tripled the requests of the
    // sync at the end, and their cost with them.
    static constexpr uint64_t kWritebackPiece = 4 * 1024 * 1024;

    ~LocalFileWriter();
    // path is UTF-8. False when the temporary file cannot be created.
    bool open(const std::string& path);
    // The whole length of a file written in several pieces, taken at once before its data:
    // the pieces then need no room found for each of them, and a disk too full for the file
    // fails it before any of it is written. Smaller files and file systems that cannot
    // reserve are written as they come.
    void reserve(uint64_t length);
    // Buffers and writes; a failure is remembered and later writes are dropped.
    void write(std::string_view bytes);
    // The buffer's free room up to the next boundary, for bytes received straight into it
    // (no copy); wrote(n) then takes the first n of them as written.
    std::span<char> room();
    void wrote(size_t n);
    bool ok() const { return fd_ >= 0 && !failed_; }
    // Flushes, closes and renames over the target; false (and nothing left) on any failure.
    bool commit();
    // Removes the temporary file.
    void discard();

private:
    bool flush(bool wholeBlock);
    bool writeOut(std::string_view head, std::string_view tail, bool wholeBlocks);

    downloads::FileReplacement file_;
    int fd_ = -1;
    bool failed_ = false;
    // What follows the last boundary written: used_ bytes of kBlockSize.
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    uint64_t offset_ = 0;   // bytes written to the file
    uint64_t started_ = 0;  // bytes whose disk writes have been started
};

}  // namespace ombrix
