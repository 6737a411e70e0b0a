#pragma once
// A scripted TCP peer on 127.0.0.1 for the socket-level tests: each accepted connection
// is handed to the next handler in turn, on a thread of its own.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class Peer {
public:
    using Handler = std::function<void(int fd)>;

    explicit Peer(std::vector<Handler> handlers) : handlers_(std::move(handlers)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 4);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            for (auto& h : handlers_) {
                pollfd p{listener_, POLLIN, 0};
                if (::poll(&p, 1, 10000) <= 0) return;
                int fd = ::accept(listener_, nullptr, nullptr);
                if (fd < 0) return;
                h(fd);
                ::close(fd);
            }
        });
    }

    ~Peer() {
        if (thread_.joinable()) thread_.join();
        closeListener();
    }

    void closeListener() {
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
    }
    void join() {
        if (thread_.joinable()) thread_.join();
    }

    uint16_t port() const { return port_; }

    // Reads up to and including LF (or until the peer closes), bounded by a time-out that
    // guards against a hang; a line that comes only after the client's own long work (a
    // large block received and written) needs a longer one.
    static std::string readLine(int fd, int timeoutMs = 5000) {
        std::string line;
        char c;
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, timeoutMs) > 0 && ::read(fd, &c, 1) == 1) {
            line += c;
            if (c == '\n') break;
        }
        return line;
    }

    static void send(int fd, const std::string& s) { ::send(fd, s.data(), s.size(), MSG_NOSIGNAL); }

    // Sends and returns once the client's side has taken every byte (nothing is left unsent
    // or unacknowledged), so the bytes lie in the client's socket when it next looks.
    static void sendDelivered(int fd, const std::string& s) {
        send(fd, s);
        for (int round = 0; round < 5000; ++round) {
            int queued = 0;
            if (::ioctl(fd, SIOCOUTQ, &queued) != 0 || queued == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Closes with a TCP reset, at once: the reset has gone out when this returns. The
    // number stays taken (by /dev/null) until the peer closes it after the handler.
    static void reset(int fd) {
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, fd);
            ::close(null);
        }
    }

private:
    std::vector<Handler> handlers_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};
