#pragma once
// A TCP client socket as the instrument link needs it: a connection attempt that keeps
// its time-out, sends that never raise SIGPIPE and always write everything, and waits
// bounded by poll(). The only code of the link that talks to the operating system.
#include <cstddef>
#include <cstdint>
#include <string>

namespace net {

enum class SendResult { Ok, Reset, Failed };

// True for a dotted IPv4 literal such as "192.168.0.10" (no host names, no short forms).
bool isDottedIPv4(const std::string& host);

class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // One attempt to reach host:port. connect() runs in a short-lived worker thread while
    // the caller sleeps in ten slices of timeoutMs / 10 and looks at the outcome after each
    // one: success ends the wait at the end of its slice, failure always lasts the whole
    // time-out. Any socket held before is closed first.
    bool connect(const std::string& host, uint16_t port, int32_t timeoutMs);

    bool valid() const { return fd_ >= 0; }
    void close();

    // Writes all of data, waiting at most stallMs each time the peer stops taking bytes.
    // (The connected socket blocks; its waits are bounded by the socket's time-outs.)
    // A reset or broken pipe is Reset; SIGPIPE is never raised.
    SendResult sendAll(const void* data, size_t len, int32_t stallMs);

    // Reads what is there without waiting: >0 bytes, 0 when the peer closed, kNothingYet
    // when no bytes are there, -1 on error.
    static constexpr long kNothingYet = -2;
    long receive(void* buffer, size_t capacity);
    // The same, waiting up to timeoutMs for the first byte; kNothingYet when none came.
    // One call where a wait and a read would be two.
    long receiveWaiting(void* buffer, size_t capacity, int32_t timeoutMs);

    int fd() const { return fd_; }

private:
    // Sets SO_RCVTIMEO or SO_SNDTIMEO when it differs from the value set last.
    bool setWait(int option, int32_t ms, int32_t& current);

    int fd_ = -1;
    int32_t receiveWait_ = -1, sendWait_ = -1;
};

}  // namespace net
