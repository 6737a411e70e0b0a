#pragma once
// A file written from a download: the bytes go to a temporary file beside the target,
// every write and the close are checked, and the target is replaced only when all of it
// arrived. A failure leaves no partial file and the old target as it was.
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

class LocalFileWriter {
public:
    ~LocalFileWriter();
    // path is UTF-8. False when the temporary file cannot be created.
    bool open(const std::string& path);
    // Buffers and writes; a failure is remembered and later writes are dropped.
    void write(std::string_view bytes);
    bool ok() const { return fd_ >= 0 && !failed_; }
    // Flushes, closes and renames over the target; false (and nothing left) on any failure.
    bool commit();
    // Removes the temporary file.
    void discard();

private:
    bool flush();

    std::string target_, temp_;
    int fd_ = -1;
    bool failed_ = false;
    std::vector<char> buffer_;
};

}  // namespace ombrix
