#include "scpi_link.h"

#include "answer_line.h"

namespace {

constexpr std::string_view kErrorQuery = ";*WAI;:SYST:ERR:CODE?";
constexpr size_t kMaxLine = 1024;

}  // namespace

void CScpi::Connect(ScpiStatus* status, const char* host, int16_t port, int32_t timeoutMs) {
    link_.connect(*status, host, port, timeoutMs);
}

bool CScpi::acceptsName(const char* name) { return name && ombrix::isSafeQuotedArgument(name); }

std::optional<std::string> CScpi::ReceiveLine(ScpiStatus& status, int32_t timeoutMs, bool query) {
    status = 1;
    std::string raw;
    if (link_.readLine(raw, timeoutMs, kMaxLine) == ombrix::LineLink::LineEnd::Failed) return std::nullopt;
    std::string line;
    line.reserve(raw.size());
    for (char c : raw)
        if (c != '\r' && c != '\n') line += c;
    if (query) {
        if (line.empty() || raw.size() >= kMaxLine) return std::nullopt;
        line = std::string(ombrix::splitAnswer(line).answer);
    }
    status = 0;
    return line;
}

std::optional<std::string> CScpi::Query(ScpiStatus& status, std::string_view command, int32_t timeoutMs) {
    std::string line(command);
    line += kErrorQuery;
    SendLine(status, line);
    std::optional<std::string> answer;
    if (status == 0) answer = ReceiveLine(status, timeoutMs, true);
    if (status == 1) link_.clearConnected();
    return answer;
}

int32_t CScpi::CheckError(ScpiStatus& status) {
    status = 1;
    if (!link_.connected()) return -1;
    ScpiStatus sent = 1;
    SendLine(sent, "SYST:ERR:CODE?");
    if (sent != 0) return -1;
    ScpiStatus read = 1;
    auto line = ReceiveLine(read, link_.timeout(), false);
    if (read != 0 || !line) return -1;
    int64_t code = ombrix::leadingInteger(*line);
    if (code < INT32_MIN || code > INT32_MAX) code = -1;
    if (code == 0) status = 0;
    return int32_t(code);
}

void CScpi::SetCommand(ScpiStatus& status, std::string_view command) {
    status = 1;
    if (!link_.connected()) return;
    SendLine(status, command);
    if (status != 0) return;
    ScpiStatus check = 1;
    if (CheckError(check) != 0) status = 2;
}
