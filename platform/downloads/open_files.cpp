#include "downloads/open_files.h"

#include <limits.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace downloads {

std::string selfPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

int placeOf(int folder, std::string& path) {
    char text[PATH_MAX];
    const ssize_t n = ::readlink(selfPath(folder).c_str(), text, sizeof text);
    if (n < 0) return procFailure(errno);
    if (size_t(n) == sizeof text) return ENAMETOOLONG;
    if (n == 0 || text[0] != '/') return ENOENT;
    path.assign(text, size_t(n));
    if (path.back() != '/') path += '/';
    return 0;
}

std::string placeOf(int folder) {
    std::string path;
    return placeOf(folder, path) == 0 ? path : std::string();
}

bool fileGeneration(int fd, uint32_t& generation) {
    // The request is sized as a long, and a file system in user space may write all of it, even
    // where it then refuses the call; ext4 and its kind write only an int at its start. The
    // buffer holds the whole request, and the number is its first 32 bits, zeroed beforehand.
    unsigned char told[_IOC_SIZE(FS_IOC_GETVERSION)] = {};
    if (::ioctl(fd, FS_IOC_GETVERSION, told) != 0) return false;
    std::memcpy(&generation, told, sizeof generation);
    return true;
}

int writeAll(int fd, std::string_view bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0 ? EIO : errno;
        done += size_t(n);
    }
    return 0;
}

namespace {

struct Note {
    int error = 0;
    std::string why;
};

thread_local Note lastNote;

}  // namespace

void noteFailure(int error, std::string why) { lastNote = {error, std::move(why)}; }

void clearFailureNote() { lastNote = {}; }

std::string failureNote(int error) { return error != 0 && lastNote.error == error ? lastNote.why : std::string(); }

std::string failureText(int error) {
    std::string text = std::strerror(error);
    if (const std::string why = failureNote(error); !why.empty()) text += " (" + why + ")";
    return text;
}

int procFailure(int error) {
    // Open files and folders are reached by their /proc/self/fd names: without /proc, every
    // such step fails as a file that is not there.
    if (error == ENOENT && ::access("/proc/self/fd", F_OK) != 0)
        noteFailure(error, "/proc is missing: files are saved through /proc/self/fd, which this system does not mount");
    return error;
}

}  // namespace downloads
