// Files moved as definite-length blocks on the SCPI link: downloads into a local file,
// uploads behind a command header with the error query after them.
#include <sys/stat.h>

#include <atomic>
#include <cstdio>

#include "answer_line.h"
#include "block_reader.h"
#include "scpi_link.h"
#include "text/cp1252.h"

namespace ombrix {
namespace {

std::atomic<int32_t> gPutFileProgress{0};

constexpr size_t kUploadChunk = 1024;
// The header is composed as it always was in a 200-byte buffer; longer ones are refused.
constexpr size_t kMaxHeader = 199;
// Nine length digits at most.
constexpr uint64_t kMaxUpload = 999999999;

bool readWholeFile(const char* ansiPath, std::string& out) {
    std::string path = text::ansiToUtf8(ansiPath);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    struct stat st{};
    bool ok = ::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= kMaxUpload;
    if (ok) {
        out.resize(size_t(st.st_size));
        ok = std::fread(out.data(), 1, out.size(), f) == out.size();
        // A file that grew meanwhile is sent as it was measured.
    }
    std::fclose(f);
    return ok;
}

}  // namespace

int32_t putFileProgress() { return gPutFileProgress; }

}  // namespace ombrix

void CScpi::ReceiveBlockInto(ScpiStatus& status, ombrix::LocalFileWriter* file, int32_t timeoutMs) {
    status = 1;
    ombrix::BlockReader reader([file](std::string_view data) {
        if (file) file->write(data);
    });
    bool wireOk = true;
    while (!reader.done()) {
        if (reader.failed() || !link_.fill(timeoutMs)) {
            wireOk = false;
            break;
        }
        link_.consume(reader.feed(link_.buffered()));
    }
    // Whatever came in behind the terminator with the block is not part of any answer.
    link_.dropBuffered();
    if (!wireOk) {
        link_.clearConnected();
        if (file) file->discard();
        return;
    }
    if (file && file->commit()) status = 0;
}

void CScpi::ReceiveBlock(ScpiStatus& status, const char* localFile, int32_t timeoutMs) {
    ombrix::LocalFileWriter file;
    bool fileOk = localFile && file.open(text::ansiToUtf8(localFile));
    // A file that cannot be created still has its block read off the link, which stays usable.
    ReceiveBlockInto(status, fileOk ? &file : nullptr, timeoutMs);
}

void CScpi::GetListFile(ScpiStatus& status, std::string_view command, const char* name, const char* localFile,
                        int32_t timeoutMs) {
    status = 1;
    if (!link_.connected()) return;
    if ((name && !acceptsName(name)) || !localFile) return;
    ombrix::LocalFileWriter file;
    if (!file.open(text::ansiToUtf8(localFile))) return;
    std::string line(command);
    if (name) line += std::string(" \"") + name + "\"";
    SendLine(status, line);
    if (status != 0) return;
    ReceiveBlockInto(status, &file, timeoutMs);
}

void CScpi::SendBlock(ScpiStatus& status, std::string_view command, const char* localFile, const char* name,
                      int32_t timeoutMs) {
    status = 1;
    if (!link_.connected()) return;
    if ((name && !acceptsName(name)) || !localFile) return;
    std::string data;
    if (!ombrix::readWholeFile(localFile, data)) return;

    std::string length = std::to_string(data.size());
    std::string header(command);
    header += ' ';
    if (name) header += std::string("\"") + name + "\", ";
    header += '#';
    header += std::to_string(length.size());
    header += length;
    if (header.size() > ombrix::kMaxHeader) return;

    bool complete = false;
    if (link_.sendRaw(header) == net::SendResult::Ok) {
        const uint64_t total = data.size();
        uint64_t sent = 0;
        for (;;) {
            size_t chunk = size_t(std::min<uint64_t>(ombrix::kUploadChunk, total - sent));
            if (chunk > 0 && link_.sendRaw(std::string_view(data).substr(size_t(sent), chunk)) != net::SendResult::Ok)
                break;
            sent += chunk;
            ombrix::gPutFileProgress = total == 0 ? 100 : int32_t(sent * 100 / total);
            if (chunk < ombrix::kUploadChunk) {
                complete = true;
                break;
            }
        }
    }
    link_.sendRaw(";*WAI;:SYST:ERR:CODE?\n");

    ScpiStatus read = 1;
    auto line = ReceiveLine(read, timeoutMs, false);
    if (read != 0 || !line)
        status = 1;
    else if (ombrix::leadingInteger(*line) != 0)
        status = 2;
    else
        status = complete ? 0 : 1;
}

void CScpi::GetFile(ScpiStatus* status, const char* instrumentFile, const char* localFile, int32_t timeoutMs) {
    if (!instrumentFile) {
        *status = 1;
        return;
    }
    GetListFile(*status, "MMEM:FILE?", instrumentFile, localFile, timeoutMs);
}

void CScpi::PutFile(ScpiStatus* status, const char* localFile, const char* instrumentFile, int32_t timeoutMs) {
    if (!instrumentFile) {
        *status = 1;
        return;
    }
    SendBlock(*status, "MMEM:FILE", localFile, instrumentFile, timeoutMs);
}
