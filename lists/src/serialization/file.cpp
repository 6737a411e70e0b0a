#include "serialization/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "serialization/errors.h"

#include <downloads/open_files.h>

namespace Sys::Serialization {

int OpenRegularFile(const std::string& path) {
    if (path.empty()) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

namespace {

// Reads an open descriptor without a buffer of its own: the list reader takes its bytes in
// large chunks already. Seeks serve the reader's look at the file's size.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : fd_(fd) {}
    ~DescriptorBuffer() override { ::close(fd_); }
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

protected:
    std::streamsize xsgetn(char* s, std::streamsize n) override {
        std::streamsize got = 0;
        if (n > 0 && gptr() < egptr()) {
            *s = *gptr();
            gbump(1);
            got = 1;
        }
        while (got < n) {
            const ssize_t r = ::read(fd_, s + got, static_cast<size_t>(n - got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += r;
        }
        return got;
    }
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (xsgetn(&one_, 1) != 1) return traits_type::eof();
        setg(&one_, &one_, &one_ + 1);
        return traits_type::to_int_type(one_);
    }
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
        // A byte taken ahead by underflow is not read yet.
        if (dir == std::ios_base::cur) off -= egptr() - gptr();
        setg(nullptr, nullptr, nullptr);
        const int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
        const off_t at = ::lseek(fd_, static_cast<off_t>(off), whence);
        return at < 0 ? pos_type(off_type(-1)) : pos_type(static_cast<off_type>(at));
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }

private:
    int fd_;
    char one_ = 0;
};

}  // namespace

FileSourceBase::FileSourceBase(const std::string& path) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) throw ReadError(Text::OpenForReading);
    buffer_ = std::make_unique<DescriptorBuffer>(fd);
    file_.rdbuf(buffer_.get());
}

FileSource::FileSource(const std::string& path) : FileSourceBase(path), StreamSource(file_) {}

FileDestinationBase::FileDestinationBase(const std::string& path) {
    // The one way a file of the user is replaced: a link is written through, a read-only file
    // (owner-write bit clear) is kept so, the old file's owner, group and mode are kept.
    if (replacement_.open(path) != downloads::Replaced::Done) throw WriteError(Text::OpenForWriting);
    // Through the open file, not its name: in a folder another may write, the name can stand
    // for a link to someone else's file by now.
    file_.open(downloads::selfPath(replacement_.fd()), std::ios::out | std::ios::binary | std::ios::trunc);
    if (!file_.is_open()) throw WriteError(Text::OpenForWriting);
}

FileDestinationBase::~FileDestinationBase() = default;

void FileDestinationBase::commitFile() {
    file_.flush();
    bool written = static_cast<bool>(file_);
    file_.close();
    // Every byte on the disk before the rename, so that a late write error keeps the old file.
    written = written && !file_.fail() && replacement_.close() == downloads::Replaced::Done;
    if (!written) throw WriteError(Text::WritingStream);
    if (replacement_.commit() != downloads::Replaced::Done) throw WriteError(Text::OpenForWriting);
}

FileDestination::FileDestination(const std::string& path)
    : FileDestinationBase(path), StreamDestination(file_) {}

}  // namespace Sys::Serialization
