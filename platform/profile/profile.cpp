#include "profile/profile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>

namespace profile {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::string unquote(std::string_view v) {
    v = trim(v);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

bool readFile(const std::string& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Whole-file replace: a failed write leaves the old file untouched.
bool writeFileAtomically(const std::string& file, const std::string& bytes) {
    std::random_device rd;
    std::string tmp = file + ".tmp" + std::to_string(rd() % 1000000);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        done += size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

// The one open batch (the program writes one settings file at a time, on the GUI thread).
struct OpenBatch {
    std::string file;
    Document doc;
    bool dirty = false;
    bool active = false;
};
OpenBatch gBatch;

bool batched(const std::string& file) { return gBatch.active && gBatch.file == file; }

}  // namespace

bool isSafeEntryText(std::string_view text) {
    for (char c : text)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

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

Document Document::parse(std::string_view bytes) {
    Document doc;
    std::string current;
    size_t pos = 0;
    bool sawCrLf = false;
    while (pos < bytes.size()) {
        size_t nl = bytes.find('\n', pos);
        std::string_view raw = bytes.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? bytes.size() : nl + 1;
        if (!raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
            sawCrLf = true;
        }
        Line line;
        line.text = std::string(raw);
        std::string_view t = trim(raw);
        if (!t.empty() && t.front() == '[') {
            size_t close = t.find(']');
            std::string_view name = t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
            current = std::string(trim(name));
            line.header = true;
            line.section = current;
        } else if (!t.empty() && t.front() != ';') {
            size_t eq = t.find('=');
            if (eq != std::string_view::npos) {
                line.section = current;
                line.key = std::string(trim(t.substr(0, eq)));
            } else {
                line.section = current;
            }
        } else {
            line.section = current;
        }
        doc.lines_.push_back(std::move(line));
    }
    if (sawCrLf) doc.eol_ = "\r\n";
    return doc;
}

std::string Document::serialize() const {
    std::string out;
    for (const Line& l : lines_) {
        out += l.text;
        out += eol_;
    }
    return out;
}

bool Document::find(std::string_view section, std::string_view key, std::string& value) const {
    section = trim(section);
    key = trim(key);
    bool inSection = false;
    bool seenSection = false;
    for (const Line& l : lines_) {
        if (l.header) {
            // Only the first section of a name counts, as the profile functions read it.
            if (inSection) return false;
            inSection = !seenSection && equalNoCase(l.section, section);
            seenSection = seenSection || inSection;
            continue;
        }
        if (inSection && !l.key.empty() && equalNoCase(l.key, key)) {
            std::string_view t = l.text;
            value = unquote(t.substr(t.find('=') + 1));
            return true;
        }
    }
    return false;
}

bool Document::set(std::string_view section, std::string_view key, std::string_view value) {
    section = trim(section);
    key = trim(key);
    if (section.empty() || key.empty()) return false;
    if (!isSafeEntryText(section) || !isSafeEntryText(key) || !isSafeEntryText(value)) return false;
    if (section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
        key.front() == '[' || key.front() == ';')
        return false;

    std::string entry = std::string(key) + "=" + std::string(value);
    long header = -1;
    size_t lastEntry = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        if (l.header) {
            if (header >= 0) break;
            if (equalNoCase(l.section, section)) {
                header = long(i);
                lastEntry = i;
            }
            continue;
        }
        if (header < 0) continue;
        if (!l.key.empty() && equalNoCase(l.key, key)) {
            // Keep the stored spelling of the key; only the value changes.
            lines_[i].text = l.key + "=" + std::string(value);
            return true;
        }
        if (!trim(l.text).empty()) lastEntry = i;
    }
    Line line;
    line.text = entry;
    line.section = std::string(section);
    line.key = std::string(key);
    if (header >= 0) {
        lines_.insert(lines_.begin() + long(lastEntry) + 1, line);
        return true;
    }
    Line head;
    head.header = true;
    head.section = std::string(section);
    head.text = "[" + std::string(section) + "]";
    lines_.push_back(head);
    lines_.push_back(line);
    return true;
}

std::vector<std::string> Document::sections() const {
    std::vector<std::string> out;
    for (const Line& l : lines_)
        if (l.header) out.push_back(l.section);
    return out;
}

std::vector<std::string> Document::keys(std::string_view section) const {
    std::vector<std::string> out;
    bool in = false;
    for (const Line& l : lines_) {
        if (l.header) {
            in = equalNoCase(l.section, trim(section));
            continue;
        }
        if (in && !l.key.empty()) out.push_back(l.key);
    }
    return out;
}

Batch::Batch(const std::string& file) {
    if (gBatch.active) {  // inside an open batch: that one writes
        open_ = false;
        return;
    }
    std::string bytes;
    readFile(file, bytes);
    gBatch.file = file;
    gBatch.doc = Document::parse(bytes);
    gBatch.active = true;
}

Batch::~Batch() { close(); }

bool Batch::close() {
    if (!open_) return ok_;
    open_ = false;
    if (gBatch.active && gBatch.dirty) ok_ = writeFileAtomically(gBatch.file, gBatch.doc.serialize());
    gBatch = OpenBatch{};
    return ok_;
}

std::string getString(const std::string& file, std::string_view section, std::string_view key,
                      std::string_view def, size_t bufferSize) {
    std::string bytes, value;
    std::string result(def);
    if (batched(file)) {
        if (gBatch.doc.find(section, key, value)) result = value;
    } else if (readFile(file, bytes) && Document::parse(bytes).find(section, key, value)) {
        result = value;
    }
    size_t cap = bufferSize > 0 ? bufferSize - 1 : 0;
    if (result.size() > cap) result.resize(cap);
    return result;
}

int32_t getInt(const std::string& file, std::string_view section, std::string_view key, int32_t def) {
    std::string bytes, value;
    if (batched(file)) {
        if (!gBatch.doc.find(section, key, value)) return def;
    } else if (!readFile(file, bytes) || !Document::parse(bytes).find(section, key, value)) {
        return def;
    }
    return parseLeadingInt(value);
}

bool writeString(const std::string& file, std::string_view section, std::string_view key,
                 std::string_view value) {
    if (batched(file)) {
        if (!gBatch.doc.set(section, key, value)) return false;
        gBatch.dirty = true;
        return true;
    }
    std::string bytes;
    readFile(file, bytes);  // a missing file starts empty
    Document doc = Document::parse(bytes);
    if (!doc.set(section, key, value)) return false;
    return writeFileAtomically(file, doc.serialize());
}

}  // namespace profile
