/*
 * Reads, edits and rewrites INI-style settings files. readFile takes at most kMaxFileSize bytes of
 * a regular file, and Document::parse keeps every line with its own ending and the offset of its
 * key. find answers from an index that is built lazily and covers only the first section of each
 * name; set edits or inserts lines and clears that index. writeDocument refuses files that were
 * not read whole, and serializeWithinLimit drops lines no look-up reads until the file fits. The
 * file-scope gBatch is shared by Batch, findValue and writeString: while it is active for a file,
 * reads and writes of that file go through its one Document, and it is written and reset only when
 * the Batch closes.
 */
#include "profile/profile.h"

#include <downloads/replace_file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <limits>
#include <unordered_set>

namespace profile {
namespace {

// '\n' is left out because lines are split on it before any trimming; a stray '\r' is trimmed like
// a blank.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Only ASCII A-Z are folded, so bytes above 0x7F match only exactly in names.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Trims first, then removes one pair of matching quotes: "\" a \"" gives " a ", while "\"a'" and a
// lone "\"" stay as they are.
std::string unquote(std::string_view v) {
    v = trim(v);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

// Whole-file replace the one way files are replaced: a failed write leaves the old file, a
// link stays a link, the file keeps its owner, group, permissions and access list (a private or group-shared
// file must not become anybody else's), and one the user made read-only, or this user may not
// write, is left alone.
WriteFailure replaceFile(const std::string& file, const std::string& bytes, int& systemError) {
    // Replaced::System, and any result not listed here, ends at the final return as
    // WriteFailure::System.
    switch (downloads::replaceWhole(file, bytes, &systemError)) {
    case downloads::Replaced::Done: return WriteFailure::None;
    case downloads::Replaced::ReadOnly: return WriteFailure::ReadOnly;
    case downloads::Replaced::NotAFile: return WriteFailure::NotAFile;
    case downloads::Replaced::OwnerNotKept: return WriteFailure::OwnerNotKept;
    case downloads::Replaced::AttributesNotKept: return WriteFailure::AttributesNotKept;
    case downloads::Replaced::System: break;
    }
    return WriteFailure::System;
}

// The one open batch (the program writes one settings file at a time, on the GUI thread).
struct OpenBatch {
    std::string file;
    Document doc;
    FileRead read = FileRead::Missing;
    int readError = 0;
    bool dirty = false;
    bool active = false;
};
// Reset to a default OpenBatch by Batch::close, so a finished batch leaves no state behind.
OpenBatch gBatch;

// File names are compared as strings, so another spelling of the same path bypasses the batch and
// reads the disk.
bool batched(const std::string& file) { return gBatch.active && gBatch.file == file; }

}  // namespace

FileRead readFile(const std::string& file, std::string& out, int* error) {
    out.clear();
    int ignored = 0;
    // Aliasing lets every path below set the error without checking for a null pointer.
    int& why = error ? *error : ignored;
    why = 0;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; fstat then rejects it as no
    // regular file.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return FileRead::Missing;
        why = errno;
        return FileRead::Unreadable;
    }
    struct stat info{};
    FileRead result = FileRead::Unreadable;
    if (::fstat(fd, &info) != 0) {
        why = errno;
    } else if (S_ISREG(info.st_mode)) {
        // One byte more than measured or allowed: a file that grew meanwhile is seen to be larger.
        out.resize(size_t(std::min<uint64_t>(uint64_t(info.st_size), kMaxFileSize)) + 1);
        size_t got = 0;
        bool failed = false;
        // Stops when the buffer is full, at end of file (n == 0) or on an error; EINTR retries.
        while (got < out.size()) {
            const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failed = n < 0;
                if (failed) why = errno;
                break;
            }
            got += size_t(n);
        }
        out.resize(got);
        if (failed) {
            out.clear();
        } else if (got <= kMaxFileSize && got <= uint64_t(info.st_size)) {
            result = FileRead::Whole;
        } else {
            // The lines that fit; a line cut at the limit is not read.
            const size_t end = out.find_last_of("\r\n", std::min(got, kMaxFileSize) - 1);
            out.resize(end == std::string::npos ? 0 : end + 1);
            result = FileRead::Partial;
        }
    }
    ::close(fd);
    return result;
}

bool isSafeEntryText(std::string_view text) {
    for (char c : text)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

// Examples: " +12abc" gives 12, "0x1F" gives 31, "-0x10" gives -16, and "0x" alone gives 0 because
// the prefix needs a character after it.
int32_t parseLeadingInt(std::string_view s) {
    s = trim(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    // Accumulate in 64 bits and saturate: a long digit string must not wrap around.
    const int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    int64_t value = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else break;
        value = value * base + d;
        if (value > limit) value = limit;
    }
    if (negative) return int32_t(-value);
    return value > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                       : int32_t(value);
}

// Splits on '\n'. A header's name is the trimmed text between '[' and the first ']' (or the line's
// end), and every header adds to names_, even a repeated name. Lines starting with ';' are
// comments, and lines before the first header have kNoSection.
Document Document::parse(std::string_view bytes) {
    Document doc;
    uint32_t current = kNoSection;
    size_t pos = 0;
    bool sawCrLf = false;
    while (pos < bytes.size()) {
        size_t nl = bytes.find('\n', pos);
        std::string_view raw = bytes.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? bytes.size() : nl + 1;
        Line line;
        if (nl != std::string_view::npos) line.end = Line::Lf;
        // '\r' is removed only before a '\n'; a last line ending in "\r" keeps it in text, and
        // trim hides it.
        if (line.end == Line::Lf && !raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
            line.end = Line::CrLf;
            sawCrLf = true;
        }
        line.text = std::string(raw);
        std::string_view t = trim(line.text);
        if (!t.empty() && t.front() == '[') {
            size_t close = t.find(']');
            std::string_view name = t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
            doc.names_.emplace_back(trim(name));
            current = uint32_t(doc.names_.size() - 1);
            line.header = true;
        } else if (!t.empty() && t.front() != ';') {
            size_t eq = t.find('=');
            if (eq != std::string_view::npos) {
                std::string_view key = trim(t.substr(0, eq));
                // Stored as an offset, not a view, so it stays valid after the string is moved
                // into lines_. An empty key ("=x") leaves keyLength 0 and the line is no entry.
                line.keyBegin = uint32_t(key.data() - line.text.data());
                line.keyLength = uint32_t(key.size());
            }
        }
        line.section = current;
        doc.lines_.push_back(std::move(line));
    }
    // One CR LF anywhere makes eol_ CR LF for new lines and for a last line read without an end;
    // serialize then gives that last line an end too.
    if (sawCrLf) doc.eol_ = "\r\n";
    return doc;
}

std::string Document::serialize() const {
    std::string out;
    for (const Line& l : lines_) {
        out += l.text;
        // A line keeps the end it was read with: a file of LF lines with one CR LF among them
        // must not double in size at its first rewrite.
        out += l.end == Line::CrLf ? "\r\n" : l.end == Line::Lf ? "\n" : eol_;
    }
    return out;
}

const std::string& Document::sectionOf(const Line& l) const {
    static const std::string none;
    return l.section == kNoSection ? none : names_[l.section];
}

namespace {
std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}
// The '\n' separator cannot be ambiguous: parsed lines never contain it and set refuses it.
std::string indexKey(std::string_view section, std::string_view key) {
    return lowered(section) + '\n' + lowered(key);
}
}  // namespace

void Document::buildIndex() const {
    // Only the first section of a name counts, and in it the first entry of a key, as the
    // profile functions read them.
    index_.clear();
    std::unordered_set<std::string> seen;
    bool counting = false;
    std::string section;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        if (l.header) {
            section = sectionOf(l);
            counting = seen.insert(lowered(section)).second;
        } else if (counting && l.keyLength > 0) {
            // emplace does not replace an existing key, so a later duplicate in the same section
            // is ignored.
            index_.emplace(indexKey(section, l.key()), i);
        }
    }
    indexed_ = true;
}

// Header lines are marked even though index_ holds only entries, because dropping a read header
// would move its entries into the previous section.
std::vector<bool> Document::readLines() const {
    if (!indexed_) buildIndex();
    std::vector<bool> read(lines_.size(), false);
    for (const auto& entry : index_) read[entry.second] = true;
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].header && seen.insert(lowered(sectionOf(lines_[i]))).second) read[i] = true;
    return read;
}

bool Document::serializeWithinLimit(std::string& out, size_t* dropped) const {
    if (dropped) *dropped = 0;
    out = serialize();
    if (out.size() <= kMaxFileSize) return true;
    // What the program saves must be read at the next start: lines no look-up reads give way
    // to it, the longest first (a long comment near the limit, say), and nothing that is read.
    // A hidden section's header goes only once every line no look-up reads has gone: its
    // entries would otherwise join the section before it and be read there.
    const std::vector<bool> read = readLines();
    std::vector<size_t> candidates, headers;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (!read[i]) (lines_[i].header ? headers : candidates).push_back(i);
    auto longestFirst = [&](size_t a, size_t b) {
        const size_t la = lines_[a].text.size(), lb = lines_[b].text.size();
        // Equal lengths drop the later line first, so the order is deterministic.
        return la != lb ? la > lb : a > b;
    };
    std::sort(candidates.begin(), candidates.end(), longestFirst);
    std::sort(headers.begin(), headers.end(), longestFirst);
    // Headers come after every other candidate, so one is removed only when all the rest are gone
    // and the file is still too large.
    candidates.insert(candidates.end(), headers.begin(), headers.end());

    auto endSize = [&](const Line& l) {
        // Must match the endings that serialize writes, or the running size drifts from the real
        // output.
        return l.end == Line::CrLf ? size_t(2) : l.end == Line::Lf ? size_t(1) : eol_.size();
    };
    std::vector<bool> keep(lines_.size(), true);
    size_t size = out.size(), gone = 0;
    for (size_t i : candidates) {
        if (size <= kMaxFileSize) break;
        keep[i] = false;
        // Example: output 262150 bytes; dropping a 40-character comment with LF subtracts 41,
        // giving 262109 ≤ 262144, and the loop stops.
        size -= lines_[i].text.size() + endSize(lines_[i]);
        ++gone;
    }
    if (size > kMaxFileSize) return false;
    Document kept;
    // All names are copied, so the section indices in the kept lines stay valid even when a header
    // is dropped.
    kept.names_ = names_;
    kept.eol_ = eol_;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (keep[i]) kept.lines_.push_back(lines_[i]);
    out = kept.serialize();
    if (dropped) *dropped = gone;
    return true;
}

bool Document::find(std::string_view section, std::string_view key, std::string& value) const {
    if (!indexed_) buildIndex();
    auto it = index_.find(indexKey(trim(section), trim(key)));
    if (it == index_.end()) return false;
    std::string_view t = lines_[it->second].text;
    // The first '=' is the key's end, because a key is the text before it; anything after it, more
    // '=' included, is the value.
    value = unquote(t.substr(t.find('=') + 1));
    return true;
}

bool Document::set(std::string_view section, std::string_view key, std::string_view value) {
    section = trim(section);
    key = trim(key);
    if (section.empty() || key.empty()) return false;
    if (!isSafeEntryText(section) || !isSafeEntryText(key) || !isSafeEntryText(value)) return false;
    // A ']' would end a header early, an '=' would split the key, and a key starting with '[' or
    // ';' would reparse as a header or a comment.
    if (section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
        key.front() == '[' || key.front() == ';')
        return false;

    // Cleared before any change so the next find rebuilds; a refused call returns earlier and
    // keeps the index.
    indexed_ = false;
    long header = -1;
    size_t lastEntry = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
        Line& l = lines_[i];
        if (l.header) {
            // Stops at the next header after the first match, so only the first section of the
            // name is searched, as buildIndex reads.
            if (header >= 0) break;
            if (equalNoCase(sectionOf(l), section)) {
                header = long(i);
                lastEntry = i;
            }
            continue;
        }
        if (header < 0) continue;
        if (l.keyLength > 0 && equalNoCase(l.key(), key)) {
            // Keep the stored spelling of the key; only the value changes.
            std::string stored(l.key());
            // The line is rebuilt as key=value, dropping its original spacing; keyLength stays
            // right because the stored spelling is reused.
            l.text = stored + "=" + std::string(value);
            l.keyBegin = 0;
            return true;
        }
        // Tracks the last non-blank line, so a new key goes after the section's content and before
        // the blank lines that separate it from the next header.
        if (!trim(l.text).empty()) lastEntry = i;
    }
    Line line;
    line.text = std::string(key) + "=" + std::string(value);
    line.keyLength = uint32_t(key.size());
    if (header >= 0) {
        line.section = lines_[size_t(header)].section;
        // Example: in "[A]\nx=1\n\n[B]", setting A/y inserts after "x=1" at index 2. The new line
        // has FileEnd and is written with eol_.
        lines_.insert(lines_.begin() + long(lastEntry) + 1, std::move(line));
        return true;
    }
    // The section is not present, so a header and the entry are appended at the file's end.
    names_.emplace_back(section);
    Line head;
    head.header = true;
    head.section = uint32_t(names_.size() - 1);
    head.text = "[" + std::string(section) + "]";
    line.section = head.section;
    lines_.push_back(std::move(head));
    lines_.push_back(std::move(line));
    return true;
}

// Lists every header in file order, including repeated names.
std::vector<std::string> Document::sections() const {
    std::vector<std::string> out;
    for (const Line& l : lines_)
        if (l.header) out.push_back(sectionOf(l));
    return out;
}

// Unlike find, this collects keys from every section of the name, duplicates included.
std::vector<std::string> Document::keys(std::string_view section) const {
    std::vector<std::string> out;
    bool in = false;
    for (const Line& l : lines_) {
        if (l.header) {
            in = equalNoCase(sectionOf(l), trim(section));
            continue;
        }
        if (in && l.keyLength > 0) out.emplace_back(l.key());
    }
    return out;
}

namespace {

// Writes doc over a file that was found as read (with readError); the failure, or None.
WriteFailure writeDocument(const std::string& file, const Document& doc, FileRead read, int readError,
                           int& systemError, size_t* dropped = nullptr) {
    systemError = 0;
    // Partial and Unreadable are refused so a rewrite never loses unread content; Missing and
    // Whole go on to be written.
    if (read == FileRead::Partial) return WriteFailure::FileTooLarge;
    if (read == FileRead::Unreadable) {
        systemError = readError;
        // readError 0 marks something that opened but is no regular file.
        return readError == 0 ? WriteFailure::NotAFile : WriteFailure::System;
    }
    std::string bytes;
    size_t gone = 0;
    if (!doc.serializeWithinLimit(bytes, &gone)) return WriteFailure::ContentTooLarge;
    const WriteFailure failure = replaceFile(file, bytes, systemError);
    // The dropped count is reported only when the file was actually replaced.
    if (dropped && failure == WriteFailure::None) *dropped = gone;
    return failure;
}

}  // namespace

// Reads and parses once; a missing or unreadable file parses as empty, and the read result is kept
// for the write at close.
Batch::Batch(const std::string& file) {
    if (gBatch.active) {  // inside an open batch: that one writes
        open_ = false;
        return;
    }
    std::string bytes;
    gBatch.read = readFile(file, bytes, &gBatch.readError);
    gBatch.file = file;
    gBatch.doc = Document::parse(bytes);
    gBatch.active = true;
}

Batch::~Batch() { close(); }

bool Batch::close() {
    // Makes close idempotent, so the destructor after an explicit close does nothing. A nested
    // Batch starts closed and returns true without writing.
    if (!open_) return ok_;
    open_ = false;
    // Nothing is written unless a set succeeded during the batch.
    if (gBatch.active && gBatch.dirty) {
        failure_ = writeDocument(gBatch.file, gBatch.doc, gBatch.read, gBatch.readError, systemError_,
                                 &droppedLines_);
        ok_ = failure_ == WriteFailure::None;
    }
    gBatch = OpenBatch{};
    return ok_;
}

namespace {

// The key's value from the open batch, or from whatever of the file could be read.
bool findValue(const std::string& file, std::string_view section, std::string_view key, std::string& value) {
    // Outside a batch, each look-up rereads and reparses the file. Read errors are ignored: the
    // lines that fit are searched, and an unreadable file finds nothing.
    if (batched(file)) return gBatch.doc.find(section, key, value);
    std::string bytes;
    readFile(file, bytes);
    return Document::parse(bytes).find(section, key, value);
}

}  // namespace

std::string getString(const std::string& file, std::string_view section, std::string_view key,
                      std::string_view def, size_t bufferSize) {
    std::string value;
    std::string result(def);
    if (findValue(file, section, key, value)) result = value;
    // bufferSize 0 gives an empty string, and the default is cut too. Example: bufferSize 4 with
    // "abcdef" gives "abc".
    size_t cap = bufferSize > 0 ? bufferSize - 1 : 0;
    if (result.size() > cap) result.resize(cap);
    return result;
}

int32_t getInt(const std::string& file, std::string_view section, std::string_view key, int32_t def) {
    std::string value;
    if (!findValue(file, section, key, value)) return def;
    // A present key without leading digits gives 0, not def.
    return parseLeadingInt(value);
}

bool writeString(const std::string& file, std::string_view section, std::string_view key,
                 std::string_view value) {
    // Inside a batch, a write only edits the shared Document and marks it dirty; any I/O failure
    // surfaces at Batch::close.
    if (batched(file)) {
        if (!gBatch.doc.set(section, key, value)) return false;
        gBatch.dirty = true;
        return true;
    }
    std::string bytes;
    int readError = 0;
    const FileRead read = readFile(file, bytes, &readError);  // a missing file starts empty
    Document doc = Document::parse(bytes);
    if (!doc.set(section, key, value)) return false;
    int systemError = 0;
    return writeDocument(file, doc, read, readError, systemError) == WriteFailure::None;
}

}  // namespace profile
