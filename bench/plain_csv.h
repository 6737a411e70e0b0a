#pragma once
// What plain C++ does for the editors' CSV files, the peers of their benchmarks: a number
// written as the files hold it (printf's %.15G, a blank for the missing sign, no "0" before
// the point), an integer, and bytes written the safe way the program writes every file.
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

inline void plainNumber(std::string& out, double v) {
    char buf[40];
    // printf's %.15G without printf's format parsing and locale: to_chars gives the same
    // digits, with a small "e".
    char* end = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::general, 15).ptr;
    for (char* p = buf; p < end; ++p)
        if (*p == 'e') *p = 'E';
    const bool noZero = buf[0] == '0' && buf[1] == '.';
    out += v < 0 ? '-' : ' ';
    out.append(buf + noZero, size_t(end - buf) - noZero);
}

inline void plainInteger(std::string& out, long v) {
    char buf[24];
    out.append(buf, size_t(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
}

// The same bytes written the same safe way: a temporary file beside the target, its data
// flushed to the disk (fdatasync, as the program's save does), then renamed over it.
inline bool plainWrite(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && ::fdatasync(fd) == 0;
    ::close(fd);
    return ok && std::rename(temporary.c_str(), path.c_str()) == 0;
}
