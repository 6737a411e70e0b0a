/*
 * Wraps a POSIX IPv4 TCP client socket. connect() hands a non-blocking connect to a worker thread,
 * waits in ten sleeps on a shared Attempt, then makes the socket blocking. After that, sendAll and
 * receiveWaiting bound each blocking call with SO_SNDTIMEO or SO_RCVTIMEO, which setWait applies
 * only when the value changes. fd_ is -1 whenever no connection is held, and every I/O call checks
 * it first.
 */
#include "net/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace net {
namespace {

// What the connecting worker and the waiting caller share.
struct Attempt {
    std::atomic<bool> connected{false};
    std::atomic<bool> stop{false};
};

// The worker's step: a non-blocking connect() watched in short polls so that the caller
// can end it when its time-out has passed.
void connectWorker(std::shared_ptr<Attempt> attempt, int fd, sockaddr_in addr) {
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        attempt->connected = true;
        return;
    }
    // Any other error ends the worker with connected false, and the caller still sleeps out its
    // whole time-out.
    if (errno != EINPROGRESS) return;
    while (!attempt->stop) {
        pollfd p{fd, POLLOUT, 0};
        // Polling in 10 ms steps lets the worker see stop within about 10 ms of the caller setting
        // it.
        int rc = ::poll(&p, 1, 10);
        if (rc < 0 && errno != EINTR) return;
        if (rc > 0) {
            int err = 0;
            socklen_t len = sizeof err;
            // A writable socket only means the attempt has finished. SO_ERROR says whether it
            // succeeded, so a refused connection returns with connected false.
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
                attempt->connected = true;
            return;
        }
    }
}

}  // namespace

bool isDottedIPv4(const std::string& host) {
    in_addr a{};
    return ::inet_pton(AF_INET, host.c_str(), &a) == 1;
}

TcpSocket::~TcpSocket() { close(); }

void TcpSocket::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool TcpSocket::connect(const std::string& host, uint16_t port, int32_t timeoutMs) {
    close();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    // A host that is not a dotted IPv4 literal starts no worker, so the wait below runs out and
    // the call fails.
    bool addressOk = ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) == 1;

    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return false;

    auto attempt = std::make_shared<Attempt>();
    std::thread worker;
    if (addressOk) worker = std::thread(connectWorker, attempt, fd, addr);

    // The wait uses ten slices. With timeoutMs 1000 each is 100 ms, so a connection made at 130 ms
    // is seen after 200 ms. Below 10 ms, integer division leaves slices of zero.
    const auto slice = std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs / 10 : 0);
    for (int round = 0; round < 10; ++round) {
        std::this_thread::sleep_for(slice);
        if (attempt->connected) break;
    }
    attempt->stop = true;
    if (worker.joinable()) worker.join();

    // connected is read after the join, so a connection that finished just before stop still
    // counts. fd is also closed only once the worker no longer polls it.
    if (!attempt->connected) {
        ::close(fd);
        return false;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // From here on calls block, each bounded by the socket's time-outs, so that a wait and
    // the read or write after it are one system call.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    fd_ = fd;
    // No caller passes -1 to setWait, so the first wait value is always applied to the new socket.
    receiveWait_ = sendWait_ = -1;
    return true;
}

bool TcpSocket::setWait(int option, int32_t ms, int32_t& current) {
    if (ms == current) return true;
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    if (::setsockopt(fd_, SOL_SOCKET, option, &tv, sizeof tv) != 0) return false;
    current = ms;
    return true;
}

SendResult TcpSocket::sendAll(const void* data, size_t len, int32_t stallMs) {
    if (fd_ < 0) return SendResult::Failed;
    // A send that takes no byte for stallMs ends with EAGAIN; without a stall time it does
    // not wait at all.
    const bool waits = stallMs > 0;
    if (waits && !setWait(SO_SNDTIMEO, stallMs, sendWait_)) return SendResult::Failed;
    auto* p = static_cast<const char*>(data);
    while (len > 0) {
        // MSG_NOSIGNAL turns a broken pipe into EPIPE instead of SIGPIPE. A partial send advances
        // p and sends the rest.
        ssize_t n = ::send(fd_, p, len, MSG_NOSIGNAL | (waits ? 0 : MSG_DONTWAIT));
        if (n > 0) {
            p += n;
            len -= size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The stall time ran out, or, with no stall time, the buffer was full; any bytes already
        // sent stay sent.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return SendResult::Failed;
        if (n < 0 && (errno == ECONNRESET || errno == EPIPE)) return SendResult::Reset;
        return SendResult::Failed;
    }
    return SendResult::Ok;
}

long TcpSocket::receiveWaiting(void* buffer, size_t capacity, int32_t timeoutMs) {
    if (fd_ < 0) return -1;
    if (timeoutMs <= 0) return receive(buffer, capacity);
    if (!setWait(SO_RCVTIMEO, timeoutMs, receiveWait_)) return -1;
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, capacity, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return kNothingYet;
        return long(n);
    }
}

long TcpSocket::receive(void* buffer, size_t capacity) {
    if (fd_ < 0) return -1;
    for (;;) {
        // MSG_DONTWAIT keeps this one call from blocking even though the socket itself blocks.
        ssize_t n = ::recv(fd_, buffer, capacity, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return kNothingYet;
        return long(n);
    }
}

}  // namespace net
