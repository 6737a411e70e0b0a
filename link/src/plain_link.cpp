#include "plain_link.h"

#include "answer_line.h"

namespace {

// A device that never sends its "OK" is not followed past this many bytes of lines.
constexpr size_t kMaxCollected = 1024 * 1024;

}  // namespace

std::optional<std::string> CPlainLink::ReceiveLine(ScpiStatus& status, int32_t timeoutMs,
                                                   ombrix::LineLink::Deadline deadline) {
    status = 1;
    std::string line;
    if (link_.readLine(line, timeoutMs, ombrix::kMaxLine, deadline) == ombrix::LineLink::LineEnd::Failed)
        return std::nullopt;
    ombrix::dropLineEnds(line);
    status = 0;
    return line;
}

namespace ombrix {

BSTR runStartSequence(ScpiStatus& status, const char* host, int16_t port, int32_t timeoutMs) {
    status = 1;
    CPlainLink link;
    link.Connect(status, host, port, timeoutMs);
    if (status != 0) {
        link.Close();
        return nullptr;
    }
    // The whole exchange is one call and ends within its deadline, however the device
    // spreads its lines.
    const auto deadline = LineLink::deadlineAfter(timeoutMs);
    auto fail = [&]() -> BSTR {
        status = 1;
        link.Close();
        return nullptr;
    };

    size_t greeting = 0;
    for (;;) {
        auto line = link.ReceiveLine(status, timeoutMs, deadline);
        if (!line) return fail();
        if (*line == "OK") break;
        greeting += line->size() + 1;
        if (greeting > kMaxCollected) return fail();
    }
    link.SendLine(status, "scpi");
    if (status != 0 || !link.ReceiveLine(status, timeoutMs, deadline)) return fail();

    std::string collected;
    for (;;) {
        auto line = link.ReceiveLine(status, timeoutMs, deadline);
        if (!line) return fail();
        collected += ' ';
        collected += *line;
        if (*line == "OK") break;
        if (collected.size() > kMaxCollected) return fail();
    }
    link.Close();
    status = 0;
    return ansiToBstr(collected);
}

}  // namespace ombrix
