// Files moved as definite-length blocks on the SCPI link: downloads into a local file,
// uploads behind a command header with the error query after them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string_view>

#include "answer_line.h"
#include "downloads/folder_steps.h"
#include "block_reader.h"
#include "scpi_link.h"
#include "text/cp1252.h"

namespace ombrix {
namespace {

std::atomic<int32_t> gPutFileProgress{0};

// The file goes out in large pieces: the bytes on the wire are the same whatever the size of
// each send, and small sends cost a system call and a segment each.
constexpr size_t kUploadChunk = 1024 * 1024;
// The header is composed as it always was in a 200-byte buffer; longer ones are refused.
constexpr size_t kMaxHeader = 199;
// Nine length digits at most.
constexpr uint64_t kMaxUpload = 999999999;

// Largest announcement of a block. A block that trickles in never waits a whole time-out
// between bytes, so it also ends at a deadline: three time-outs from its request, whatever
// it holds, since every kind is bounded by the largest file of its kind.
uint64_t maxLengthOf(CScpi::BlockKind kind) {
    switch (kind) {
    case CScpi::BlockKind::Screen: return BlockReader::kMaxScreenLength;
    case CScpi::BlockKind::List: return BlockReader::kMaxListLength;
    case CScpi::BlockKind::File: break;
    }
    return BlockReader::kMaxLength;
}

// The local file of an upload, read in chunks as it is sent. Its length is measured once;
// a file that then ends early, grows or is rewritten fails the upload.
class UploadSource {
public:
    explicit UploadSource(const char* ansiPath) {
        // A link on the way is followed only as for a save: no other user's link sends the
        // instrument a file that user does not own.
        fd_ = downloads::openToRead(text::ansiToUtf8(ansiPath));
        if (fd_ < 0) return;
        if (::fstat(fd_, &measured_) != 0 || !S_ISREG(measured_.st_mode) || uint64_t(measured_.st_size) > kMaxUpload) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~UploadSource() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    uint64_t length() const { return uint64_t(measured_.st_size); }
    // The next piece of up to kUploadChunk bytes, in a buffer kept for the whole upload;
    // false when the file ended before its measured length or failed.
    bool next(std::string_view& chunk, uint64_t sent) {
        const size_t want = size_t(std::min<uint64_t>(kUploadChunk, length() - sent));
        if (!buffer_ && want > 0)
            buffer_ = std::make_unique_for_overwrite<char[]>(size_t(std::min<uint64_t>(kUploadChunk, length())));
        size_t got = 0;
        while (got < want) {
            ssize_t n = ::read(fd_, buffer_.get() + got, want - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            got += size_t(n);
        }
        chunk = {buffer_.get(), want};
        return true;
    }
    // After the measured length: nothing more to read, and the same size and time.
    bool unchanged() const {
        char extra;
        ssize_t n;
        do n = ::read(fd_, &extra, 1);
        while (n < 0 && errno == EINTR);
        struct stat now{};
        return n == 0 && ::fstat(fd_, &now) == 0 && now.st_size == measured_.st_size &&
               now.st_mtim.tv_sec == measured_.st_mtim.tv_sec && now.st_mtim.tv_nsec == measured_.st_mtim.tv_nsec;
    }

private:
    int fd_ = -1;
    struct stat measured_{};
    std::unique_ptr<char[]> buffer_;
};

}  // namespace

int32_t putFileProgress() { return gPutFileProgress; }

}  // namespace ombrix

void CScpi::ReceiveBlockInto(ScpiStatus& status, ombrix::LocalFileWriter* file, int32_t timeoutMs, BlockKind kind) {
    status = 1;
    ombrix::BlockReader reader(
        [file](std::string_view data) {
            if (file) file->write(data);
        },
        ombrix::maxLengthOf(kind));
    using Clock = std::chrono::steady_clock;
    const auto end = ombrix::LineLink::deadlineAfter(timeoutMs);
    bool announced = false;  // the length has been read
    bool wireOk = true;
    while (!reader.done()) {
        if (reader.failed() || Clock::now() >= end) {
            wireOk = false;
            break;
        }
        if (!announced && (reader.state() == ombrix::BlockReader::State::Data ||
                           reader.state() == ombrix::BlockReader::State::End)) {
            announced = true;
            if (file) file->reserve(reader.length());
        }
        // Data with nothing buffered is received straight into the file's buffer, up to its
        // next boundary: no copy, and calls as large as the socket has bytes for.
        if (file && reader.dataLeft() > 0 && link_.buffered().empty()) {
            const std::span<char> room = file->room();
            const size_t n = link_.receiveInto(room.data(), size_t(std::min<uint64_t>(room.size(), reader.dataLeft())),
                                               timeoutMs, end);
            if (n == 0) {
                wireOk = false;
                break;
            }
            file->wrote(n);
            reader.tookData(n);
            continue;
        }
        if (!link_.fill(timeoutMs, end)) {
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
    ReceiveBlockInto(status, fileOk ? &file : nullptr, timeoutMs, BlockKind::Screen);
}

void CScpi::GetListFile(ScpiStatus& status, std::string_view command, const char* name, const char* localFile,
                        int32_t timeoutMs) {
    FetchBlock(status, command, name, localFile, timeoutMs, BlockKind::List);
}

void CScpi::FetchBlock(ScpiStatus& status, std::string_view command, const char* name, const char* localFile,
                       int32_t timeoutMs, BlockKind kind) {
    status = 1;
    if (!link_.connected()) return;
    if ((name && !acceptsName(name)) || !localFile) return;
    ombrix::LocalFileWriter file;
    if (!file.open(text::ansiToUtf8(localFile))) return;
    std::string line(command);
    if (name) line += std::string(" \"") + name + "\"";
    SendLine(status, line);
    if (status != 0) return;
    ReceiveBlockInto(status, &file, timeoutMs, kind);
}

void CScpi::SendBlock(ScpiStatus& status, std::string_view command, const char* localFile, const char* name,
                      int32_t timeoutMs) {
    status = 1;
    if (!link_.connected()) return;
    if ((name && !acceptsName(name)) || !localFile) return;
    ombrix::UploadSource source(localFile);
    if (!source.ok()) return;

    const uint64_t total = source.length();
    std::string length = std::to_string(total);
    std::string header(command);
    header += ' ';
    if (name) header += std::string("\"") + name + "\", ";
    header += '#';
    header += std::to_string(length.size());
    header += length;
    if (header.size() > ombrix::kMaxHeader) return;

    // Whole: every announced byte went out; intact: and they were the file as measured.
    bool whole = false, intact = false;
    link_.dropUnasked();
    if (link_.sendRaw(header) == net::SendResult::Ok) {
        uint64_t sent = 0;
        std::string_view chunk;
        for (;;) {
            if (!source.next(chunk, sent)) break;
            if (!chunk.empty() && link_.sendRaw(chunk) != net::SendResult::Ok) break;
            sent += chunk.size();
            ombrix::gPutFileProgress = total == 0 ? 100 : int32_t(sent * 100 / total);
            if (chunk.size() < ombrix::kUploadChunk) {
                whole = true;
                intact = source.unchanged();
                break;
            }
        }
    }
    if (!whole) {
        // The instrument still waits for block data: the error query would become part of it.
        link_.clearConnected();
        return;
    }
    link_.sendRaw(";*WAI;:SYST:ERR:CODE?\n");
    ReadErrorCode(status, timeoutMs);
    if (status == 0 && !intact) status = 1;
}

void CScpi::GetFile(ScpiStatus* status, const char* instrumentFile, const char* localFile, int32_t timeoutMs) {
    if (!instrumentFile) {
        *status = 1;
        return;
    }
    FetchBlock(*status, "MMEM:FILE?", instrumentFile, localFile, timeoutMs, BlockKind::File);
}

void CScpi::PutFile(ScpiStatus* status, const char* localFile, const char* instrumentFile, int32_t timeoutMs) {
    if (!instrumentFile) {
        *status = 1;
        return;
    }
    SendBlock(*status, "MMEM:FILE", localFile, instrumentFile, timeoutMs);
}
