#include "ftp_channel.h"

#include <unistd.h>

#include <atomic>

#include "answer_line.h"
#include "downloads/folder_steps.h"
#include "downloads/open_files.h"
#include "local_file.h"
#include "net/tcp_socket.h"
#include "text/cp1252.h"

namespace ombrix {
namespace {
std::atomic<uint16_t> gFtpPort{21};
}  // namespace

void setFtpPort(uint16_t port) { gFtpPort = port; }
uint16_t ftpPort() { return gFtpPort; }

}  // namespace ombrix

namespace {

ScpiStatus statusOf(bool ok) { return ok ? 0 : 1; }

constexpr uint64_t kMaxFileLength = 999999999;
// As many entries as a catalog of the SCPI link holds: 2000 files and 2000 folders.
constexpr size_t kMaxEntries = 2000;

void keepFirstEntries(std::vector<ftp::Entry>& entries) {
    size_t files = 0, folders = 0;
    std::vector<ftp::Entry> kept;
    for (auto& e : entries)
        if ((e.directory ? folders : files)++ < kMaxEntries) kept.push_back(std::move(e));
    entries = std::move(kept);
}

}  // namespace

void CFtp::Close() {
    session_.close();
    listing_.clear();
    next_ = 0;
    connected_ = false;
}

void CFtp::Connect(ScpiStatus* status, const char* host, int16_t, int32_t timeoutMs) {
    *status = 1;
    // A repeated connect ends the earlier session first.
    Close();
    if (!host || !net::isDottedIPv4(host)) return;
    if (!session_.open(host, ombrix::ftpPort(), timeoutMs)) return;
    connected_ = true;
    *status = 0;
}

BSTR CFtp::GetCurrentDirectory(ScpiStatus* status) {
    std::string folder;
    bool ok = connected_ && session_.currentDirectory(folder);
    *status = statusOf(ok);
    return ombrix::ansiToBstr(ok ? folder : std::string());
}

void CFtp::SetCurrentDirectory(ScpiStatus* status, const char* directory) {
    *status = statusOf(connected_ && directory && session_.changeDirectory(directory));
}

void CFtp::CreateDirectory(ScpiStatus* status, const char* directory) {
    *status = statusOf(connected_ && directory && session_.makeDirectory(directory));
}

void CFtp::RemoveDirectory(ScpiStatus* status, const char* directory) {
    *status = statusOf(connected_ && directory && session_.removeDirectory(directory));
}

void CFtp::Rename(ScpiStatus* status, const char* oldName, const char* newName) {
    *status = statusOf(connected_ && oldName && newName && session_.rename(oldName, newName));
}

void CFtp::GetFile(ScpiStatus* status, const char* instrumentFile, const char* localFile, int32_t) {
    *status = 1;
    // The same local file handling as a block download: all of it, or the old file kept.
    ombrix::LocalFileWriter file;
    if (!connected_ || !instrumentFile || !localFile || !file.open(text::ansiToUtf8(localFile))) return;
    // The server need not announce a size: a file longer than any block the link could
    // carry (nine length digits) is not taken.
    uint64_t received = 0;
    bool ok = session_.download(instrumentFile, [&file, &received](std::string_view bytes) {
        received += bytes.size();
        if (received > kMaxFileLength) return false;
        file.write(bytes);
        return file.ok();
    });
    *status = statusOf(ok && file.commit());
}

void CFtp::PutFile(ScpiStatus* status, const char* localFile, const char* instrumentFile, int32_t) {
    *status = 1;
    if (!connected_ || !instrumentFile || !localFile) return;
    // Opened as an upload of the other channel opens it (links judged as for a save), then
    // read by its descriptor's name.
    const int fd = downloads::openToRead(text::ansiToUtf8(localFile));
    if (fd < 0) return;
    *status = statusOf(session_.upload(downloads::selfPath(fd), instrumentFile));
    ::close(fd);
}

void CFtp::RemoveFile(ScpiStatus* status, const char* file) {
    *status = statusOf(connected_ && file && session_.removeFile(file));
}

int16_t CFtp::FindFile(ScpiStatus* status, const char* name, int16_t* directory) {
    *status = 1;
    *directory = 0;
    std::vector<ftp::Entry> entries;
    // A listing that fails is a failure, not "not found".
    if (!connected_ || !name || !session_.list(entries)) return 0;
    *status = 0;
    for (const auto& e : entries) {
        if (e.name == name) {
            *directory = e.directory ? 1 : 0;
            return 1;
        }
    }
    return 0;
}

void CFtp::StartFind(ScpiStatus* status, int16_t* noEntries, double* used, double* free) {
    *used = 0;
    *free = 0;
    *status = 1;
    // A listing that cannot be read has no entries to hand out.
    *noEntries = 1;
    listing_.clear();
    next_ = 0;
    std::string folder;
    if (!connected_ || !session_.currentDirectory(folder)) return;
    if (!session_.list(listing_)) return;
    keepFirstEntries(listing_);
    *status = 0;
    *noEntries = listing_.empty() ? 1 : 0;
}

BSTR CFtp::GetNextFile(ScpiStatus* status, int16_t* directory, int16_t* last, int16_t* year, int16_t* month,
                       int16_t* day, int16_t* hour, int16_t* minute, int16_t* second) {
    if (next_ >= listing_.size()) {
        *status = 1;
        return nullptr;
    }
    const ftp::Entry& e = listing_[next_++];
    *directory = e.directory ? 1 : 0;
    if (e.hasTime) {
        *year = int16_t(e.year);
        *month = int16_t(e.month);
        *day = int16_t(e.day);
        *hour = int16_t(e.hour);
        *minute = int16_t(e.minute);
        *second = int16_t(e.second);
    }
    *last = next_ == listing_.size() ? 1 : 0;
    *status = 0;
    return ombrix::ansiToBstr(e.name);
}
