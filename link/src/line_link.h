#pragma once
// The line transport under CScpi and CPlainLink: one TCP socket, the host, port and
// time-out of the last connection attempt, the connected flag, and a receive buffer
// that lines and blocks are read from.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/tcp_socket.h"

namespace ombrix {

using ScpiStatus = int16_t;

class LineLink {
public:
    // Longest host text taken; longer ones are refused.
    static constexpr size_t kMaxHost = 127;

    // One connection attempt; status 0 when connected. Any socket held before is closed.
    void connect(ScpiStatus& status, const char* host, int16_t port, int32_t timeoutMs);
    // Closes the socket and clears the connected flag.
    void close();
    bool connected() const { return connected_; }
    void clearConnected() { connected_ = false; }
    int32_t timeout() const { return timeout_; }

    // Sends command, suffix and LF. A peer reset leads to one new connection and one resend;
    // any failure clears the connected flag.
    void sendLine(ScpiStatus& status, std::string_view command, std::string_view suffix = {});
    // Sends bytes as they are, without reconnecting.
    net::SendResult sendRaw(std::string_view bytes);

    using Deadline = std::chrono::steady_clock::time_point;
    static constexpr Deadline kNoDeadline = Deadline::max();
    // A peer that trickles its answer never waits a whole time-out between bytes, so every
    // read also ends at a deadline: this many time-outs after it began.
    static constexpr int64_t kDeadlineTimeouts = 3;
    // One time-out as a deadline counts it. A time-out under a second waits for no byte and
    // only takes what has arrived; it counts as a second, so that what has arrived is taken.
    static std::chrono::milliseconds deadlineUnit(int32_t timeoutMs) {
        return std::chrono::milliseconds(timeoutMs > 1000 ? timeoutMs : 1000);
    }
    static Deadline deadlineAfter(int32_t timeoutMs) {
        return std::chrono::steady_clock::now() + deadlineUnit(timeoutMs) * kDeadlineTimeouts;
    }

    enum class LineEnd { Lf, Full, Failed };
    // Appends bytes to line up to and including LF, or until maxBytes were read. Each wait
    // for a byte lasts timeoutMs cut to whole seconds, as the instrument protocol always had,
    // and never past deadline; a line not complete by then fails.
    LineEnd readLine(std::string& line, int32_t timeoutMs, size_t maxBytes, Deadline deadline);

    // Block reading: waits (whole seconds, and never past deadline) for more bytes when
    // none are buffered.
    bool fill(int32_t timeoutMs, Deadline deadline = kNoDeadline);
    std::string_view buffered() const { return {buf_.data() + pos_, end_ - pos_}; }
    // Block data straight into the caller's memory, when nothing is buffered: the same waits
    // as fill; the bytes received, 0 when none came or the link failed.
    size_t receiveInto(char* into, size_t capacity, int32_t timeoutMs, Deadline deadline = kNoDeadline);
    void consume(size_t n) { pos_ += n; }
    void dropBuffered() { pos_ = end_ = 0; }
    // Drops what the peer sent unasked (a late or surplus answer), without waiting, so that
    // the next answer read belongs to the next command.
    void dropUnasked();

    // Wait before each byte: the time-out in whole seconds.
    static int32_t wholeSeconds(int32_t timeoutMs) { return timeoutMs > 0 ? timeoutMs / 1000 * 1000 : 0; }

private:
    long receive(char* into, size_t capacity, int32_t timeoutMs, Deadline deadline);

    net::TcpSocket socket_;
    std::string host_;
    int32_t port_ = 0;
    int32_t timeout_ = 0;
    bool connected_ = false;
    std::vector<char> buf_ = std::vector<char>(64 * 1024);
    size_t pos_ = 0, end_ = 0;
    bool answerDue_ = false;  // a command went out and nothing was read since
    std::string out_;         // the line being sent, kept so that a command costs no allocation
};

}  // namespace ombrix
