#include "editors/csv_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include <text/cp1252.h>

namespace {

// Opens a regular file for reading, -1 for anything else. O_NONBLOCK keeps a FIFO that
// takes the file's place between the two checks from blocking the open.
int openRegularFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QString fromAnsi(const char* bytes, size_t size) {
    // Windows-1252 is Latin-1 but for 0x80..0x9F: a line without those takes Qt's fast path.
    // Counted without a branch, so that the compiler checks many bytes at once.
    unsigned char outside = 0;
    for (size_t i = 0; i < size; ++i) outside |= (static_cast<unsigned char>(bytes[i]) & 0xE0u) == 0x80u;
    if (!outside) return QString::fromLatin1(bytes, qsizetype(size));
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int c = 0; c < 256; ++c) t[size_t(c)] = text::ansiCharToUtf16(static_cast<unsigned char>(c));
        return t;
    }();
    QString out(qsizetype(size), Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    for (size_t i = 0; i < size; ++i) d[i] = table[static_cast<unsigned char>(bytes[i])];
    return out;
}

class FileCloser {
public:
    explicit FileCloser(int fd) : fd_(fd) {}
    ~FileCloser() { ::close(fd_); }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    int fd_;
};

}  // namespace

bool CsvReadLines(const QString& path, QStringList& lines, qsizetype maxLines, bool* more, bool* tooLarge) {
    lines.clear();
    if (more) *more = false;
    if (tooLarge) *tooLarge = false;
    const int fd = openRegularFile(path);
    if (fd < 0) return false;
    FileCloser closer(fd);
    // A line too long among the first two is read past to its end: without a bound on the
    // file, one without line breaks would be read whole.
    const uint64_t largest = tooLarge ? uint64_t(CsvLargestFile(maxLines)) : UINT64_MAX;
    uint64_t total = 0;
    auto refuse = [&] {
        lines.clear();
        *tooLarge = true;
        return true;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    if (uint64_t(st.st_size) > largest) return refuse();
    constexpr size_t kChunk = 64 * 1024;
    constexpr size_t kLongest = size_t(kCsvMaxLineLength);
    std::string buf;      // bytes read and not yet taken as lines
    size_t start = 0;     // where the current line begins in buf
    size_t scanned = 0;   // how far buf has been searched for CR LF
    bool end = false;
    bool skipping = false;  // inside a header line too long, already kept cut
    // A line too long among the first two ends the reading only at its own end, and only
    // when more lines are wanted after it: a file of fewer than three lines (one whose lines
    // end in LF or CR alone) then still reads as one, which the header check tells apart.
    auto readsPast = [&] { return lines.size() <= 2 && lines.size() < maxLines; };
    for (;;) {
        const size_t cr = buf.find("\r\n", scanned);
        if (cr != std::string::npos) {
            if (skipping) {
                skipping = false;
                start = scanned = cr + 2;
                continue;
            }
            if (lines.size() >= maxLines) break;
            const size_t length = cr - start;
            lines.append(fromAnsi(buf.data() + start, std::min(length, kLongest + 1)));
            if (length > kLongest && !readsPast()) break;
            start = scanned = cr + 2;
            continue;
        }
        // A CR at the end may pair with an LF still to come: it is searched again.
        size_t pending = buf.size() - start;
        if (skipping) {
            // Only a last CR of what was passed over is kept.
            start = buf.size() - (pending > 0 && buf.back() == '\r' ? 1 : 0);
            pending = buf.size() - start;
        } else if (pending > kLongest + 1) {
            if (lines.size() < maxLines) lines.append(fromAnsi(buf.data() + start, kLongest + 1));
            if (!readsPast()) break;
            skipping = true;
            continue;
        }
        if (end) {
            if (skipping) return true;  // the line passed over was the last, kept cut
            if (!lines.isEmpty() || pending > 0) lines.append(fromAnsi(buf.data() + start, pending));
            return true;
        }
        buf.erase(0, start);
        start = 0;
        scanned = pending > 0 ? pending - 1 : 0;
        buf.resize(pending + kChunk);
        ssize_t n;
        do n = ::read(fd, buf.data() + pending, kChunk);
        while (n < 0 && errno == EINTR);
        if (n < 0) return false;
        total += uint64_t(n);
        if (total > largest) return refuse();
        buf.resize(pending + size_t(n));
        end = n == 0;
    }
    lines.append(QString());
    if (more) *more = true;
    return true;
}
