#include "serialization/file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "serialization/errors.h"

namespace Sys::Serialization {

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

FileSourceBase::FileSourceBase(const std::string& path) {
    if (IsRegularFile(path)) file_.open(path, std::ios::in | std::ios::binary);
    if (!file_.is_open()) throw ReadError(Text::OpenForReading);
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
