#pragma once
// The plain socket client that the link and the screen fetch are measured against: what code
// without the link library does to reach a peer on this machine, send a line and read a
// definite-length block ("#", a digit n, n length digits, the data, LF).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace rawsock {

// Writes all n bytes to a file or socket, retrying short and interrupted writes.
inline bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

// A socket connected to 127.0.0.1:port with Nagle's delay off, or -1.
inline int connectLoopback(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return fd;
    }
    if (fd >= 0) ::close(fd);
    return -1;
}

inline bool sendText(int fd, std::string_view text) {
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
}

// Reads one block with recv() into buf, handing the data to sink(pointer, size) as it comes;
// false when the link fails, the sink refuses or the block is malformed.
template <class Sink>
bool readBlock(int fd, std::vector<char>& buf, Sink&& sink) {
    std::string header;
    size_t length = 0, written = 0;
    bool inData = false;
    for (;;) {
        const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
        if (n <= 0) return false;
        size_t i = 0;
        while (!inData && i < size_t(n)) {
            header += buf[size_t(i++)];
            if (header[0] != '#') return false;
            if (header.size() >= 2 && header.size() == 2 + size_t(header[1] - '0')) {
                length = std::strtoull(header.c_str() + 2, nullptr, 10);
                inData = true;
            }
        }
        const size_t data = std::min(size_t(n) - i, length - written);
        if (data > 0 && !sink(buf.data() + i, data)) return false;
        written += data;
        i += data;
        if (inData && written == length && i < size_t(n)) return buf[i] == '\n';
    }
}

}  // namespace rawsock
