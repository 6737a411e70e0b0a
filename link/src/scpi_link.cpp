/*
 * Runs command exchanges over the line link. Each query goes out with the error query appended and
 * its answer line is cut back to the part before the last ";". Set commands are followed by a
 * separate error query whose code decides the status. A failed exchange clears the connected
 * state, so a late answer is never taken for a later command's.
 */
#include "scpi_link.h"

#include <algorithm>

#include "answer_line.h"

namespace {

// Appended to each query, so the answer line reads "answer;code".
constexpr std::string_view kErrorQuery = ";*WAI;:SYST:ERR:CODE?";

}  // namespace

void CScpi::Connect(ScpiStatus* status, const char* host, int16_t port, int32_t timeoutMs) {
    link_.connect(*status, host, port, timeoutMs);
}

bool CScpi::acceptsName(const char* name) { return name && ombrix::isSafeQuotedArgument(name); }

std::optional<std::string> CScpi::ReceiveLine(ScpiStatus& status, int32_t timeoutMs, bool query) {
    status = 1;
    std::string line;
    if (link_.readLine(line, timeoutMs, ombrix::kMaxLine, ombrix::LineLink::deadlineAfter(timeoutMs)) ==
        ombrix::LineLink::LineEnd::Failed)
        return std::nullopt;
    const size_t read = line.size();
    ombrix::dropLineEnds(line);
    if (query) {
        // read is measured before CR and LF are dropped, so a line that filled kMaxLine is refused
        // as cut off.
        if (line.empty() || read >= ombrix::kMaxLine) return std::nullopt;
        // The answer is the text before the last ";".
        line.resize(ombrix::splitAnswer(line).answer.size());
    }
    status = 0;
    return line;
}

std::optional<std::string> CScpi::Query(ScpiStatus& status, std::string_view command, int32_t timeoutMs) {
    SendLine(status, command, kErrorQuery);
    std::optional<std::string> answer;
    if (status == 0) answer = ReceiveLine(status, timeoutMs, true);
    // Only status 1, a failed send or read, drops the link.
    if (status == 1) link_.clearConnected();
    return answer;
}

int32_t CScpi::CheckError(ScpiStatus& status) {
    status = 1;
    if (!link_.connected()) return -1;
    SendLine(status, "SYST:ERR:CODE?");
    if (status != 0) return -1;
    return ReadErrorCode(status, link_.timeout());
}

int32_t CScpi::ReadErrorCode(ScpiStatus& status, int32_t timeoutMs) {
    status = 1;
    auto line = ReceiveLine(status, timeoutMs, false);
    if (status != 0 || !line) {
        status = 1;
        link_.clearConnected();
        return -1;
    }
    auto code = ombrix::errorCode(*line);
    if (!code) {
        status = 1;
        return -1;
    }
    // Clamps the 64-bit code into int32; for example 5000000000 gives INT32_MAX and then status 2.
    const int32_t value = *code < INT32_MIN ? INT32_MIN : *code > INT32_MAX ? INT32_MAX : int32_t(*code);
    status = value == 0 ? 0 : 2;
    return value;
}

void CScpi::SetCommand(ScpiStatus& status, std::string_view command) {
    status = 1;
    if (!link_.connected()) return;
    SendLine(status, command);
    // The set command's status is the status of the error check that follows it.
    if (status == 0) CheckError(status);
}
