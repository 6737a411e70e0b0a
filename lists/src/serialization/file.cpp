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

namespace {

// The process umask, read without changing it (setting it to read it races with other threads).
mode_t currentUmask() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 022;
    char line[256];
    unsigned mask = 022;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
    std::fclose(status);
    return static_cast<mode_t>(mask & 0777);
}

// Mode for the new file: the old file's, or what a plain create would give under the umask.
mode_t modeFor(const std::string& target) {
    struct stat info;
    if (::stat(target.c_str(), &info) == 0) return info.st_mode & 07777;
    return 0666 & ~currentUmask();
}

}  // namespace

FileDestinationBase::FileDestinationBase(const std::string& path) : target_(path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (path.empty() || fs::is_directory(path, ec)) throw WriteError(Text::OpenForWriting);
    // A link is written through, as opening it would: the file it names gets replaced.
    if (fs::is_symlink(path, ec)) {
        fs::path real = fs::canonical(path, ec);
        if (!ec) target_ = real.string();
    }
    // A read-only file (owner-write bit clear) could not be opened for writing: keep it so.
    struct stat info;
    if (::stat(target_.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0) throw WriteError(Text::OpenForWriting);
    // A short name beside the target: a target whose name is near the length limit still saves.
    std::string folder = fs::path(target_).parent_path().string();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::string pattern = folder + ".dorvane-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) throw WriteError(Text::OpenForWriting);
    temporary_.assign(name.data());
    ::fchmod(fd, modeFor(target_));
    // Kept open to sync the file at the commit: the stream has no descriptor to give.
    syncFd_ = fd;
    file_.open(temporary_, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!file_.is_open()) {
        ::close(syncFd_);
        std::remove(temporary_.c_str());
        throw WriteError(Text::OpenForWriting);
    }
}

FileDestinationBase::~FileDestinationBase() {
    if (syncFd_ >= 0) ::close(syncFd_);
    if (committed_) return;
    file_.close();
    std::remove(temporary_.c_str());
}

void FileDestinationBase::commitFile() {
    file_.flush();
    bool written = static_cast<bool>(file_);
    file_.close();
    // Every byte on the disk before the rename, so that a late write error keeps the old file.
    written = written && !file_.fail() && ::fsync(syncFd_) == 0;
    if (!written) throw WriteError(Text::WritingStream);
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) throw WriteError(Text::OpenForWriting);
    committed_ = true;
}

FileDestination::FileDestination(const std::string& path)
    : FileDestinationBase(path), StreamDestination(file_) {}

}  // namespace Sys::Serialization
