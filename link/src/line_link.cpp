#include "line_link.h"

#include <algorithm>
#include <cstring>

namespace ombrix {
namespace {

// Sends wait this long each time the peer stops taking bytes.
int32_t sendStall(int32_t timeoutMs) { return std::max<int32_t>(timeoutMs, 1000); }

}  // namespace

void LineLink::connect(ScpiStatus& status, const char* host, int16_t port, int32_t timeoutMs) {
    status = 1;
    connected_ = false;
    close();
    if (!host || std::strlen(host) > kMaxHost) return;
    host_ = host;
    port_ = port;
    timeout_ = timeoutMs;
    if (socket_.connect(host_, static_cast<uint16_t>(port), timeoutMs)) {
        connected_ = true;
        status = 0;
    }
}

void LineLink::close() {
    socket_.close();
    connected_ = false;
    dropBuffered();
}

net::SendResult LineLink::sendRaw(std::string_view bytes) {
    answerDue_ = true;
    return socket_.sendAll(bytes.data(), bytes.size(), sendStall(timeout_));
}

void LineLink::sendLine(ScpiStatus& status, std::string_view command, std::string_view suffix) {
    status = 1;
    if (!connected_ || !socket_.valid()) {
        connected_ = false;
        return;
    }
    out_.assign(command);
    out_ += suffix;
    out_ += '\n';
    const std::string_view line = out_;
    net::SendResult r = sendRaw(line);
    if (r == net::SendResult::Ok) {
        status = 0;
        return;
    }
    if (r == net::SendResult::Reset) {
        std::string host = host_;
        ScpiStatus again = 1;
        connect(again, host.c_str(), static_cast<int16_t>(port_), timeout_);
        if (again == 0 && sendRaw(line) == net::SendResult::Ok) {
            status = 0;
            return;
        }
    }
    connected_ = false;
}

bool LineLink::fill(int32_t timeoutMs, Deadline deadline) {
    if (pos_ < end_) return true;
    pos_ = end_ = 0;
    const long n = receive(buf_.data(), buf_.size(), timeoutMs, deadline);
    if (n < 1) return false;
    end_ = size_t(n);
    return true;
}

size_t LineLink::receiveInto(char* into, size_t capacity, int32_t timeoutMs, Deadline deadline) {
    if (pos_ < end_ || capacity == 0) return 0;
    const long n = receive(into, capacity, timeoutMs, deadline);
    return n < 1 ? 0 : size_t(n);
}

long LineLink::receive(char* into, size_t capacity, int32_t timeoutMs, Deadline deadline) {
    // One reading of the clock serves the deadline and the bound of the wait: nothing is
    // taken once the deadline has passed, even bytes that are there.
    int32_t wait = wholeSeconds(timeoutMs);
    if (deadline != kNoDeadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return -1;
        wait = int32_t(std::min<int64_t>(wait, left.count()));
    }
    // Bytes already there are taken without a wait first: a block arriving in many chunks
    // costs one call per chunk, and the wait is only for a link that is quiet. Right after
    // a command its answer cannot be there yet, so the wait comes first.
    long n = answerDue_ ? net::TcpSocket::kNothingYet : socket_.receive(into, capacity);
    answerDue_ = false;
    if (n == net::TcpSocket::kNothingYet) n = socket_.receiveWaiting(into, capacity, wait);
    return n;
}

void LineLink::dropUnasked() {
    // Always looked for, however soon the command follows an answer: a line the peer sends
    // right behind its answer would otherwise be taken for the next one.
    dropBuffered();
    // Bounded, so that a peer that never stops sending cannot hold the caller here.
    for (int round = 0; round < 64; ++round)
        if (socket_.receive(buf_.data(), buf_.size()) <= 0) break;
}

LineLink::LineEnd LineLink::readLine(std::string& line, int32_t timeoutMs, size_t maxBytes, Deadline deadline) {
    size_t count = 0;
    while (count < maxBytes) {
        if (!fill(timeoutMs, deadline)) return LineEnd::Failed;
        // What is buffered is taken up to its first LF at once.
        const char* start = buf_.data() + pos_;
        const size_t span = std::min(end_ - pos_, maxBytes - count);
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', span));
        const size_t taken = lf ? size_t(lf - start) + 1 : span;
        line.append(start, taken);
        pos_ += taken;
        count += taken;
        if (lf) return LineEnd::Lf;
    }
    return LineEnd::Full;
}

}  // namespace ombrix
