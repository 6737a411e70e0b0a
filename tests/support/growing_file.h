#pragma once
// Test support: a file that grows while it is read. The C library's read is interposed for the
// whole test program and passes every call through unchanged until growth is armed for a
// file; then each read of that file first appends a block to it, until the file has reached
// the size given. A reader that takes the file's size before it reads meets, at every read,
// more than the size said. Include this header in one source file of a test program only.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace growingfile {

inline std::atomic<bool> gArmed{false};
inline dev_t gDevice = 0;
inline ino_t gInode = 0;
inline int gAppender = -1;
inline off_t gUpTo = 0;
inline std::atomic<int> gGrowths{0};

constexpr size_t kBlock = 4096;

// Each read of the file at path appends up to kBlock bytes of 'x' to it first, until it holds
// upTo bytes. False when the file cannot be opened.
inline bool arm(const char* path, off_t upTo) {
    gAppender = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
    struct stat st {};
    if (gAppender < 0 || ::fstat(gAppender, &st) != 0) return false;
    gDevice = st.st_dev;
    gInode = st.st_ino;
    gUpTo = upTo;
    gGrowths = 0;
    gArmed = true;
    return true;
}

// Ends the growth; how many reads grew the file.
inline int disarm() {
    gArmed = false;
    ::close(gAppender);
    gAppender = -1;
    return gGrowths;
}

inline void growIfArmed(int fd) {
    struct stat st {};
    if (!gArmed.load() || ::fstat(fd, &st) != 0 || st.st_dev != gDevice || st.st_ino != gInode) return;
    if (st.st_size >= gUpTo) return;
    char block[kBlock];
    std::memset(block, 'x', sizeof block);
    const size_t n = std::min<size_t>(kBlock, size_t(gUpTo - st.st_size));
    if (::write(gAppender, block, n) == ssize_t(n)) ++gGrowths;
}

}  // namespace growingfile

// Named by its symbol and visible to the shared libraries, as in fifo_swap.h.
extern "C" __attribute__((visibility("default"))) ssize_t growingfile_read(int fd, void* buf, size_t n) __asm__("read");

extern "C" ssize_t growingfile_read(int fd, void* buf, size_t n) {
    growingfile::growIfArmed(fd);
    static const auto real = reinterpret_cast<ssize_t (*)(int, void*, size_t)>(::dlsym(RTLD_NEXT, "read"));
    return real(fd, buf, n);
}
