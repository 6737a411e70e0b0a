#pragma once
// Private-profile (INI) files as the program's settings code expects them: section and
// key names compare without letter case, a write updates the entry where it stands and
// rewrites the whole file through a file beside it (a symbolic link is written through
// to its file, which keeps its owner, group and permissions), reads are capped like a fixed
// buffer, and nothing is ever reported as an error to the reader (missing file or key gives
// the default). Text is handled as raw ANSI bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace profile {

// The most of a settings file that is read: a larger file is no file the program wrote.
constexpr size_t kMaxFileSize = 256 * 1024;

// What readFile found. Only a missing file or one read whole may be rewritten: rewriting
// any other would lose what could not be read.
enum class FileRead { Missing, Whole, Partial, Unreadable };

// The bytes of a settings file. A larger file than kMaxFileSize gives its whole lines within
// that size (Partial); anything but a regular file, or one that cannot be read, gives none
// (Unreadable, with error the errno of the failure, or 0 for what is no regular file); a
// FIFO or a device is never opened for a wait or an endless read.
FileRead readFile(const std::string& file, std::string& out, int* error = nullptr);

// Why a file was not written.
enum class WriteFailure {
    None,
    FileTooLarge,     // the file is larger than is read: rewriting it would lose its end
    NotAFile,         // the name is a FIFO, a device or a folder
    ContentTooLarge,  // the entries alone would make the file larger than is read
    ReadOnly,         // the file is read-only, or this user may not write it
    OwnerNotKept,     // the file belongs to a user or group this user cannot give it to
    AttributesNotKept,  // an extended attribute of the file (its access list) cannot be given to another
    System,           // the system refused to read or write it (errno in systemError)
};

// One parsed file. Lines are kept as read so that a rewrite changes only what was set.
class Document {
public:
    static Document parse(std::string_view bytes);
    std::string serialize() const;
    // The bytes to write, never more than kMaxFileSize: as serialize() when that fits, else
    // without as few of the lines no look-up reads (comments, blank and stray lines, entries
    // and sections hidden behind earlier ones of their name) as make it fit, the longest
    // first; dropped counts them. False when even dropping them all does not make it fit.
    bool serializeWithinLimit(std::string& out, size_t* dropped = nullptr) const;

    // Value of the first matching key in the first matching section, trimmed and
    // without one pair of surrounding quotes; false when absent.
    bool find(std::string_view section, std::string_view key, std::string& value) const;
    // Replaces the value in place, or appends the key to its section, or the section
    // to the end. Refuses (false) names or values that would add lines or entries.
    bool set(std::string_view section, std::string_view key, std::string_view value);

    // Section names and, per section, key names in file order (tests and tools).
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;

private:
    static constexpr uint32_t kNoSection = UINT32_MAX;
    struct Line {
        std::string text;
        uint32_t section = kNoSection;  // index in names_ of the section it belongs to or opens
        uint32_t keyBegin = 0, keyLength = 0;  // the key inside text; length 0: no key line
        bool header = false;
        enum End : uint8_t { FileEnd, Lf, CrLf };
        End end = FileEnd;  // as read; FileEnd (new lines, a last line without end) writes eol_
        std::string_view key() const { return std::string_view(text).substr(keyBegin, keyLength); }
    };
    const std::string& sectionOf(const Line& l) const;
    // Look-ups by section and key, built on the first find after a change.
    void buildIndex() const;
    // The lines a look-up can read: the first header of each name and the entries in index_.
    std::vector<bool> readLines() const;

    std::vector<Line> lines_;
    std::vector<std::string> names_;  // one per header, in file order
    std::string eol_ = "\n";
    mutable std::unordered_map<std::string, size_t> index_;  // lower "section\nkey" -> line
    mutable bool indexed_ = false;
};

// GetPrivateProfileString: at most bufferSize - 1 characters of the value, else def.
std::string getString(const std::string& file, std::string_view section, std::string_view key,
                      std::string_view def, size_t bufferSize = 255);
// GetPrivateProfileInt: the leading integer of the value (0 when it has none), the
// default when the key is absent; out-of-range values saturate instead of wrapping.
int32_t getInt(const std::string& file, std::string_view section, std::string_view key, int32_t def);
// WritePrivateProfileString: creates the file on first write; false on refusal or I/O failure,
// or when the file could not be read whole, is read-only, or the result would be larger than
// is read, in which case the old file stays as it was.
bool writeString(const std::string& file, std::string_view section, std::string_view key,
                 std::string_view value);

// While a batch is open for a file, reads and writes of that file work on one parsed copy
// and the file is written once, when the batch closes (a whole-file save of many keys).
class Batch {
public:
    explicit Batch(const std::string& file);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    bool close();
    // Why the closing write was not made, once close() returned false.
    WriteFailure failure() const { return failure_; }
    int systemError() const { return systemError_; }
    // The lines no look-up reads that the closing write left out to stay within kMaxFileSize.
    size_t droppedLines() const { return droppedLines_; }

private:
    bool ok_ = true;
    bool open_ = true;
    WriteFailure failure_ = WriteFailure::None;
    int systemError_ = 0;
    size_t droppedLines_ = 0;
};

// True when text may stand in a profile entry (no CR, LF or NUL).
bool isSafeEntryText(std::string_view text);
// Leading integer as the profile functions read it: blanks, sign, decimal or 0x-hex digits.
int32_t parseLeadingInt(std::string_view text);

}  // namespace profile
