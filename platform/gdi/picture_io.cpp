#include "gdi/picture_io.h"

#include "downloads/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace gdi {

RegularFile::RegularFile(const std::string& path) {
    struct stat info {};
    // A FIFO would block the open itself; a device is not opened at all.
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    // The name may have been replaced between the two looks: the open file decides.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    size_ = uint64_t(info.st_size);
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool RegularFile::readAt(uint64_t offset, size_t count, std::vector<uint8_t>& out) const {
    out.clear();
    if (fd_ < 0) return false;
    out.resize(count);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd_, out.data() + done, count - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        done += size_t(n);
    }
    out.resize(done);
    return true;
}

bool RegularFile::readInto(uint64_t offset, uint8_t* out, size_t count) const {
    if (fd_ < 0) return false;
    for (size_t done = 0; done < count;) {
        const ssize_t n = ::pread(fd_, out + done, count - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool RegularFile::readAll(uint64_t maxBytes, std::vector<uint8_t>& out) const {
    out.clear();
    // The size measured at the open bounds the read, whatever the file does meanwhile.
    return fd_ >= 0 && size_ <= maxBytes && readAt(0, size_t(size_), out) && out.size() == size_;
}

bool replaceFile(const std::string& path, const uint8_t* data, size_t size) {
    return downloads::replaceWhole(path, {reinterpret_cast<const char*>(data), size}) == downloads::Replaced::Done;
}

}  // namespace gdi
