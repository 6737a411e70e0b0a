#include "downloads/open_files.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>

namespace downloads {

std::string selfPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

int placeOf(int folder, std::string& path) {
    char text[PATH_MAX];
    const ssize_t n = ::readlink(selfPath(folder).c_str(), text, sizeof text);
    if (n < 0) return errno;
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

int writeAll(int fd, std::string_view bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0 ? EIO : errno;
        done += size_t(n);
    }
    return 0;
}

}  // namespace downloads
