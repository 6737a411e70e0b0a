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
    if (errno != EINPROGRESS) return;
    while (!attempt->stop) {
        pollfd p{fd, POLLOUT, 0};
        int rc = ::poll(&p, 1, 10);
        if (rc < 0 && errno != EINTR) return;
        if (rc > 0) {
            int err = 0;
            socklen_t len = sizeof err;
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
    bool addressOk = ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) == 1;

    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return false;

    auto attempt = std::make_shared<Attempt>();
    std::thread worker;
    if (addressOk) worker = std::thread(connectWorker, attempt, fd, addr);

    const auto slice = std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs / 10 : 0);
    for (int round = 0; round < 10; ++round) {
        std::this_thread::sleep_for(slice);
        if (attempt->connected) break;
    }
    attempt->stop = true;
    if (worker.joinable()) worker.join();

    if (!attempt->connected) {
        ::close(fd);
        return false;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fd_ = fd;
    return true;
}

SendResult TcpSocket::sendAll(const void* data, size_t len, int32_t stallMs) {
    if (fd_ < 0) return SendResult::Failed;
    auto* p = static_cast<const char*>(data);
    while (len > 0) {
        ssize_t n = ::send(fd_, p, len, MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            len -= size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd pf{fd_, POLLOUT, 0};
            int rc = ::poll(&pf, 1, stallMs > 0 ? stallMs : 0);
            if (rc > 0) continue;
            if (rc < 0 && errno == EINTR) continue;
            return SendResult::Failed;
        }
        if (n < 0 && (errno == ECONNRESET || errno == EPIPE)) return SendResult::Reset;
        return SendResult::Failed;
    }
    return SendResult::Ok;
}

WaitResult TcpSocket::waitReadable(int32_t timeoutMs) {
    if (fd_ < 0) return WaitResult::Failed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        int rc = ::poll(&p, 1, left.count() > 0 ? int(left.count()) : 0);
        if (rc > 0) return WaitResult::Ready;
        if (rc == 0) return WaitResult::Timeout;
        if (errno != EINTR) return WaitResult::Failed;
    }
}

long TcpSocket::receive(void* buffer, size_t capacity) {
    if (fd_ < 0) return -1;
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, capacity, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return kNothingYet;
        return long(n);
    }
}

}  // namespace net
