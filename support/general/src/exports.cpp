// Fennick's exported functions: thin wrappers over the units of this library, each
// catching everything so that no exception crosses into a caller.
#include "fennick.h"

#include <sys/stat.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPoint>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

#include "element_blocks.h"
#include "ole_date.h"
#include "oleaut/bstr.h"
#include "save_as_dialog.h"
#include "split_path.h"
#include "text/cp1252.h"

using namespace fennick;

namespace {

// Status values returned by most exports; GenVbStrToGlobal returns 0 and 1 instead.
constexpr int16_t kOk = 0;
constexpr int16_t kFailed = -1;

// A null pointer becomes an empty view, so the text converters never measure a null string.
std::string_view view(const char* s) { return s ? std::string_view(s) : std::string_view(); }

QString fromAnsi(const char* s) { return QString::fromStdString(text::ansiToUtf8(view(s))); }

// Element i of size bytes as a byte offset, or nothing when it lies outside the block.
bool elementInBlock(BlockId id, int32_t index, uint64_t size, uint64_t* offset) {
    // A negative index is refused before the multiplication.
    if (index < 0) return false;
    // The product is taken in 64 bits; with size 8 and a 16-byte block, index 1 gives offset 8 and
    // passes (8+8 = 16), while index 2 gives 24 and fails. An unknown id has size 0, so every
    // index fails.
    uint64_t at = uint64_t(index) * size;
    if (at + size > blockSize(id)) return false;
    *offset = at;
    return true;
}

template <class T>
T getElement(GenElemsHandle* ph, int32_t index) {
    uint64_t at = 0;
    // The bounds check and the lock take the table mutex separately. Any failure returns T{}, so a
    // caller cannot tell a stored zero from an error.
    if (!ph || !elementInBlock(*ph, index, sizeof(T), &at)) return T{};
    auto* base = static_cast<unsigned char*>(lockBlock(*ph));
    if (!base) return T{};
    T v;
    // memcpy reads the element whatever the alignment of its offset.
    std::memcpy(&v, base + at, sizeof(T));
    unlockBlock(*ph);
    return v;
}

template <class T>
int16_t setElement(GenElemsHandle* ph, int32_t index, T value) {
    uint64_t at = 0;
    if (!ph || !elementInBlock(*ph, index, sizeof(T), &at)) return kFailed;
    auto* base = static_cast<unsigned char*>(lockBlock(*ph));
    if (!base) return kFailed;
    std::memcpy(base + at, &value, sizeof(T));
    unlockBlock(*ph);
    return kOk;
}

BSTR ansiBstr(const std::string& s) { return oleaut::allocBytes(s); }

// Copies text and its terminator into buf of size bytes, cut short to fit.
int32_t putText(const std::string& s, char* buf, int32_t size) {
    // Returns the characters copied, not counting the terminator; "12/05/99" into a 5-byte buffer
    // becomes "12/0" and returns 4.
    if (!buf || size <= 0) return 0;
    size_t n = std::min(s.size(), size_t(size) - 1);
    std::memcpy(buf, s.data(), n);
    buf[n] = '\0';
    return int32_t(n);
}

std::string strftimeOf(double date, const char* format) {
    DateParts p = partsFromDate(date);
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    // strftime returns 0 when the result does not fit in 128 bytes, which yields an empty string.
    char out[128];
    size_t n = std::strftime(out, sizeof out, format, &tm);
    return std::string(out, n);
}

uint64_t readBigEndian(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    // The first byte is the most significant; bytes 01 02 give 258.
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

std::string floatText(const uint8_t* p) {
    // Three bytes: a signed big-endian 16-bit mantissa, then a signed exponent byte. Mantissa 100
    // with exponent byte 0xFE gives "100E-2", which strtod reads as 1.0.
    auto mantissa = int16_t(uint16_t(readBigEndian(p, 2)));
    auto exponent = int8_t(p[2]);
    return std::to_string(mantissa) + "E" + std::to_string(exponent);
}

double strToDate(const char* date, const char* time) {
    int32_t d[3], t[3];
    readDigitRuns(view(date), d, 3);
    readDigitRuns(view(time), t, 3);
    // The date runs are read as year, month, day and the time runs as hour, minute, second, so
    // "99/12/31" is 31 December 1999. Runs that are missing read as 0.
    return dateFromParts(d[2], d[1], fullYear(d[0]), t[0], t[1], t[2]);
}

}  // namespace

// ---- movable element blocks ----

LUMIVO_EXPORT int16_t GenElemsAlloc(GenElemsHandle* ph, int32_t count, int16_t size, int16_t realloc) {
    // A count below 1 is treated as 1; for example, count 100 with size 8 is 800 bytes, rounded to
    // 1024.
    if (!ph || size <= 0) return kFailed;
    // 64 bits: count * size can pass 2^32 long before the size limit is checked.
    uint64_t bytes = roundedBlockSize(uint64_t(std::max<int32_t>(count, 1)) * uint64_t(size));
    if (bytes == 0) return kFailed;
    // Resizing keeps the contents only when the handle names a live block. A stale id falls
    // through, the freeBlock below fails without effect, and a new block is made.
    if (realloc && *ph != 0 && blockSize(*ph) != 0) return reallocBlock(*ph, bytes) ? kOk : kFailed;
    if (*ph != 0) {
        // A block that already has the rounded size is kept as it is, with its contents not
        // cleared.
        if (blockSize(*ph) == bytes) return kOk;
        freeBlock(*ph);
        *ph = 0;
    }
    *ph = allocBlock(bytes);
    return *ph ? kOk : kFailed;
}

LUMIVO_EXPORT int16_t GenElemsAllocDbl(GenElemsHandle* ph, int32_t count, int16_t realloc) {
    return GenElemsAlloc(ph, count, sizeof(double), realloc);
}

LUMIVO_EXPORT int16_t GenElemsFree(GenElemsHandle* ph) {
    if (!ph) return kFailed;
    // A zero handle counts as already freed. Any other handle is zeroed, even when its id was
    // unknown.
    if (*ph == 0) return kOk;
    bool freed = freeBlock(*ph);
    *ph = 0;
    return freed ? kOk : kFailed;
}

// Every successful lock must be matched by GenElemsUnlock; while any lock is open the block cannot
// be resized.
LUMIVO_EXPORT void* GenElemsLock(GenElemsHandle* ph) { return ph ? lockBlock(*ph) : nullptr; }

LUMIVO_EXPORT int16_t GenElemsUnlock(GenElemsHandle* ph) { return ph && unlockBlock(*ph) ? kOk : kFailed; }

LUMIVO_EXPORT int16_t GenElemsCopy(GenElemsHandle* src, GenElemsHandle* dst, int32_t count, int16_t size) {
    // Negative counts and counts of 2^30 or more are refused before the product is formed; both
    // blocks must hold the whole byte count.
    if (!src || !dst || count < 0 || count >= (1 << 30) || size < 0) return kFailed;
    uint64_t bytes = uint64_t(count) * uint64_t(size);
    if (bytes > blockSize(*src) || bytes > blockSize(*dst)) return kFailed;
    void* from = lockBlock(*src);
    if (!from) return kFailed;
    void* to = lockBlock(*dst);
    if (!to) {
        // Releases the source lock so the counts stay balanced when the second lock fails.
        unlockBlock(*src);
        return kFailed;
    }
    // memmove, so copying a handle onto itself is also handled.
    std::memmove(to, from, bytes);
    unlockBlock(*dst);
    unlockBlock(*src);
    return kOk;
}

LUMIVO_EXPORT int32_t GenElemsLongGet(GenElemsHandle* ph, int32_t index) { return getElement<int32_t>(ph, index); }

LUMIVO_EXPORT int16_t GenElemsLongSet(GenElemsHandle* ph, int32_t index, int32_t value) {
    return setElement(ph, index, value);
}

LUMIVO_EXPORT double GenElemsDblGet(GenElemsHandle* ph, int32_t index) { return getElement<double>(ph, index); }

LUMIVO_EXPORT int16_t GenElemsDblSet(GenElemsHandle* ph, int32_t index, double value) {
    return setElement(ph, index, value);
}

// ---- text marshalling ----

LUMIVO_EXPORT BSTR GenCtoBstr(const char* text, BSTR* var, int16_t unicode) {
    size_t n = text ? std::strlen(text) : 0;
    // Longer texts cannot be passed as an int32 length.
    if (n > size_t(std::numeric_limits<int32_t>::max())) return nullptr;
    return GenCtoBstrLen(text, var, int32_t(n), unicode);
}

LUMIVO_EXPORT BSTR GenCtoBstrLen(const char* text, BSTR* var, int32_t byteLen, int16_t unicode) {
    try {
        std::string_view bytes = text && byteLen > 0 ? std::string_view(text, size_t(byteLen)) : std::string_view();
        // A nonzero unicode converts the bytes to UTF-16; zero stores the bytes unchanged.
        BSTR s = unicode ? oleaut::allocUtf16(text::ansiToUtf16(bytes)) : oleaut::allocBytes(bytes);
        if (var) {
            // The string *var held before is freed and replaced. The returned BSTR is the same one
            // now stored in *var, so only one of them may be freed.
            oleaut::freeString(*var);
            *var = s;
        }
        return s;
    } catch (...) {
        return nullptr;
    }
}

LUMIVO_EXPORT char* GenBtoCstr(BSTR s, char* dest, int16_t unicode) {
    try {
        std::string out = unicode ? text::utf16ToAnsi(oleaut::utf16View(s)) : std::string(oleaut::byteView(s));
        // Without dest the result goes into a malloc buffer that the caller releases with
        // GenCstrFree. A given dest receives out.size()+1 bytes with no size check, so the caller
        // must size it.
        if (!dest) dest = static_cast<char*>(std::malloc(out.size() + 1));
        if (!dest) return nullptr;
        std::memcpy(dest, out.c_str(), out.size() + 1);
        return dest;
    } catch (...) {
        return nullptr;
    }
}

LUMIVO_EXPORT void GenCstrFree(char* s) { std::free(s); }

LUMIVO_EXPORT int16_t GenVbStrToGlobal(GenElemsHandle h, int32_t offset, const void* src, int32_t len) {
    // Returns 0 on success and 1 on failure. With a 1024-byte block, offset 1000 and len 24 fit,
    // while len 25 fails.
    if (h == 0 || offset < 0 || len < 0 || (len > 0 && !src)) return 1;
    uint64_t size = blockSize(h);
    if (size == 0 || size < uint64_t(offset) + uint64_t(len)) return 1;
    auto* base = static_cast<unsigned char*>(lockBlock(h));
    if (!base) return 1;
    if (len > 0) std::memcpy(base + offset, src, size_t(len));
    unlockBlock(h);
    return 0;
}

// ---- files and paths ----

LUMIVO_EXPORT void GenSplitPath(BSTR path, BSTR* drive, BSTR* dir, BSTR* name, BSTR* ext) {
    try {
        // Null output pointers are skipped. If an exception occurs, outputs already written keep
        // their new strings.
        PathParts p = splitPath(oleaut::byteView(path));
        if (drive) *drive = ansiBstr(p.drive);
        if (dir) *dir = ansiBstr(p.dir);
        if (name) *name = ansiBstr(p.name);
        if (ext) *ext = ansiBstr(p.ext);
    } catch (...) {
    }
}

LUMIVO_EXPORT int16_t GenFileDateAndTime(const char* path, int16_t* year, int16_t* month, int16_t* day,
                                         int16_t* hour, int16_t* minute, int16_t* second) {
    try {
        if (!path) return kFailed;
        struct stat st {};
        // The path is converted from ANSI to UTF-8 for stat, and the modification time is split in
        // local time.
        if (::stat(text::ansiToUtf8(path).c_str(), &st) != 0) return kFailed;
        std::tm tm{};
        if (!localtime_r(&st.st_mtime, &tm)) return kFailed;
        if (year) *year = int16_t(tm.tm_year + 1900);
        if (month) *month = int16_t(tm.tm_mon + 1);
        if (day) *day = int16_t(tm.tm_mday);
        if (hour) *hour = int16_t(tm.tm_hour);
        if (minute) *minute = int16_t(tm.tm_min);
        if (second) *second = int16_t(tm.tm_sec);
        return kOk;
    } catch (...) {
        return kFailed;
    }
}

// ---- dates ----

LUMIVO_EXPORT double GenCDTTD(int32_t day, int32_t month, int32_t year, int32_t hour, int32_t minute,
                              int32_t second) {
    // No range check is made; (30, 12, 1899, 0, 0, 0) gives 0.
    return dateFromParts(day, month, year, hour, minute, second);
}

LUMIVO_EXPORT double GenStrToDate(const char* date, const char* time) { return strToDate(date, time); }

// Identical to GenStrToDate; both read the date runs as year, month, day.
LUMIVO_EXPORT double GenStrToDateC(const char* date, const char* time) { return strToDate(date, time); }

LUMIVO_EXPORT double GenPngStrToDateC(const char* text) {
    int32_t v[6];
    readDigitRuns(view(text), v, 6);
    // Unlike strToDate, the runs here are day, month, year, hour, minute, second; "31.12.99
    // 23:59:58" is 31 December 1999 at 23:59:58.
    return dateFromParts(v[0], v[1], fullYear(v[2]), v[3], v[4], v[5]);
}

LUMIVO_EXPORT int32_t GenDateShortDate(double date, char* buf, int32_t size) {
    try {
        // %x and %X are the current C locale's date and time forms.
        return putText(strftimeOf(date, "%x"), buf, size);
    } catch (...) {
        return 0;
    }
}

LUMIVO_EXPORT int32_t GenDateLongTime(double date, char* buf, int32_t size) {
    try {
        return putText(strftimeOf(date, "%X"), buf, size);
    } catch (...) {
        return 0;
    }
}

LUMIVO_EXPORT int32_t GenDate_HHMMSS(double date, char* buf) {
    if (!buf) return 0;
    DateParts p = partsFromDate(date);
    // Size 7 holds six digits and the terminator; clamped date parts keep each field at two
    // digits, so this returns 6.
    return std::snprintf(buf, 7, "%02d%02d%02d", p.hour, p.minute, p.second);
}

LUMIVO_EXPORT int32_t GenDate_YYYYMMDD(double date, char* buf) {
    if (!buf) return 0;
    DateParts p = partsFromDate(date);  // years 0..9999: always eight digits
    return std::snprintf(buf, 9, "%04d%02d%02d", p.year, p.month, p.day);
}

// ---- big-endian readers ----

LUMIVO_EXPORT int16_t GenGetUnsigned1Byte(const uint8_t** cursor) { return int16_t(*(*cursor)++); }

// Each reader advances the cursor by the bytes it consumed and checks no bounds; the caller must
// guarantee the bytes exist.
LUMIVO_EXPORT int16_t GenGetSigned1Byte(const uint8_t** cursor) { return int16_t(int8_t(*(*cursor)++)); }

LUMIVO_EXPORT uint16_t GenGetUnsigned2Byte(const uint8_t** cursor) {
    auto v = uint16_t(readBigEndian(*cursor, 2));
    *cursor += 2;
    return v;
}

// The 16 bits are reread as signed, so bytes FF FE give -2.
LUMIVO_EXPORT int16_t GenGetSigned2Byte(const uint8_t** cursor) { return int16_t(GenGetUnsigned2Byte(cursor)); }

LUMIVO_EXPORT uint32_t GenGetUnsigned4Byte(const uint8_t** cursor) {
    auto v = uint32_t(readBigEndian(*cursor, 4));
    *cursor += 4;
    return v;
}

LUMIVO_EXPORT int32_t GenGetSigned4Byte(const uint8_t** cursor) { return int32_t(GenGetUnsigned4Byte(cursor)); }

LUMIVO_EXPORT double GenGetDouble8Byte(const uint8_t** cursor) {
    uint64_t bits = readBigEndian(*cursor, 8);
    *cursor += 8;
    double v;
    // The eight big-endian bytes are taken as the bit pattern of an IEEE double.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

LUMIVO_EXPORT int32_t GenGetFloatString(const uint8_t** cursor, char* out) {
    std::string s = floatText(*cursor);
    *cursor += 3;
    // 12 bytes fit the longest text, "-32768E-128" (11 characters) plus the terminator.
    return putText(s, out, 12);
}

LUMIVO_EXPORT double GenGetDouble(const uint8_t** cursor) {
    std::string s = floatText(*cursor);
    *cursor += 3;
    return std::strtod(s.c_str(), nullptr);
}

LUMIVO_EXPORT int32_t GenGetDigits(const uint8_t** cursor, char* buf, int32_t n) {
    if (n <= 0) return 0;
    // n raw bytes are copied with no terminator added, and 0 is always returned.
    std::memcpy(buf, *cursor, size_t(n));
    *cursor += n;
    return 0;
}

// These readers take a plain pointer and move no cursor.
LUMIVO_EXPORT uint8_t GenBinStrToByte(const uint8_t* p) { return p[0]; }

LUMIVO_EXPORT uint16_t GenBinStrToUint(const uint8_t* p) { return uint16_t(readBigEndian(p, 2)); }

LUMIVO_EXPORT uint32_t GenBinStrToUlong(const uint8_t* p) { return uint32_t(readBigEndian(p, 4)); }

LUMIVO_EXPORT float GenBinStrToSingle(const uint8_t* p) {
    return float(std::strtod(floatText(p).c_str(), nullptr));
}

// ---- window helpers ----

LUMIVO_EXPORT int32_t GenDoEvents() {
    if (!QCoreApplication::instance()) return 0;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // Processes the pending events once; returns 1 when any were processed, and 0 also when no
    // application exists.
    return dispatcher && dispatcher->processEvents(QEventLoop::AllEvents) ? 1 : 0;
}

LUMIVO_EXPORT void* GenWindowFromPoint(int32_t x, int32_t y) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    // Returns the top-level QWindow at that screen point, or null when there is none or no GUI
    // application.
    return QGuiApplication::topLevelAt(QPoint(x, y));
}

LUMIVO_EXPORT int32_t GenSwapBits(int32_t value) {
    // Reverses the low 8 bits and drops the rest; 0x01 gives 0x80 and 0x06 gives 0x60.
    uint32_t in = uint32_t(value) & 0xFF, out = 0;
    for (int i = 0; i < 8; ++i)
        if (in & (1u << i)) out |= 0x80u >> i;
    return int32_t(out);
}

LUMIVO_EXPORT double GenMultiple(double a, double b) {
    if (b == 0) return 0.0;
    // Nearest multiple of |b| to |a|, with halves rounding up; a=7, b=5 gives 5, a=7.5 gives 10,
    // and a=-7 gives -5 because the signs differ.
    double m = std::fabs(b) * std::floor((std::fabs(a) + std::fabs(b) / 2) / std::fabs(b));
    bool positive = (a > 0) == (b > 0);
    return positive ? m : -m;
}

LUMIVO_EXPORT void VbLoad() {}

// ---- Save As dialog ----

LUMIVO_EXPORT BSTR GenFileSaveDlg(void* owner, const char* title, const char* filter, int16_t filterIndex,
                                  int32_t flags, const char* helpFile, int16_t helpContext,
                                  const char* initialFolder, const char* initialFile) {
    try {
        SaveAsRequest r;
        // owner must be a QWidget or null.
        r.owner = static_cast<QWidget*>(owner);
        r.title = fromAnsi(title);
        r.filter = text::ansiToUtf8(view(filter));
        r.filterIndex = filterIndex;
        r.flags = flags;
        r.helpFile = text::ansiToUtf8(view(helpFile));
        r.helpContext = helpContext;
        r.initialFolder = fromAnsi(initialFolder);
        r.initialFile = fromAnsi(initialFile);
        // Empty when the user cancels, when a Save As dialog is already open or when no widget
        // application runs; each of these returns null.
        std::optional<QString> path = runSaveAsDialog(r);
        if (!path) return nullptr;
        // The chosen path goes from UTF-8 back to ANSI bytes for the caller.
        return ansiBstr(text::utf8ToAnsi(path->toStdString()));
    } catch (...) {
        return nullptr;
    }
}
