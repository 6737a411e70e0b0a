#pragma once
// CPlainLink: a short-lived line link for the device's start sequence, before SCPI is
// spoken: wait for "OK", send "scpi", collect the lines up to the next "OK".
#include <cstdint>
#include <optional>
#include <string>

#include "com_channel.h"
#include "line_link.h"

class CPlainLink {
public:
    void Connect(ScpiStatus& status, const char* host, int16_t port, int32_t timeoutMs) {
        link_.connect(status, host, port, timeoutMs);
    }
    void SendLine(ScpiStatus& status, const std::string& command) { link_.sendLine(status, command); }
    // One line without CR and LF, complete by deadline.
    std::optional<std::string> ReceiveLine(ScpiStatus& status, int32_t timeoutMs, ombrix::LineLink::Deadline deadline);
    void Close() { link_.close(); }

private:
    ombrix::LineLink link_;
};

namespace ombrix {
// The whole sequence; the collected lines, each behind a blank, or null with status 1.
BSTR runStartSequence(ScpiStatus& status, const char* host, int16_t port, int32_t timeoutMs);
}  // namespace ombrix
