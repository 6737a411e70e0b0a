/*
 * Converts between Windows-1252 bytes, UTF-16 and UTF-8. Only bytes 0x80..0x9F differ from their
 * code points, and those are looked up in a 32-entry table. Each conversion decodes one code point
 * at a time with nextUtf8 or nextUtf16, then encodes it with appendUtf8, appendUtf16 or
 * utf16CharToAnsi. Malformed input becomes U+FFFD, and characters outside the code page become
 * '?', instead of raising errors.
 */
#include "text/cp1252.h"

#include <array>

namespace text {
namespace {

// 0x80..0x9F; the five holes keep their C1 control values, as the system's table does.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes one code point from UTF-8; malformed input yields U+FFFD and advances one byte.
char32_t nextUtf8(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) { ++i; return c; }
    // The lead byte's top bits give the continuation count: 110xxxxx gives 1, 1110xxxx gives 2 and
    // 11110xxx gives 3. A stray continuation byte or a byte of 0xF8 and up gives -1.
    int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // All continuation bytes must lie before the end. For "\xC3" alone, size - i is 1, which is
    // not more than 1, so one byte is skipped.
    if (extra < 0 || s.size() - i <= static_cast<size_t>(extra)) { ++i; return 0xFFFD; }
    // 0x3F >> extra keeps 5, 4 or 3 payload bits of the lead byte.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        // Only the lead byte is skipped, so the following byte is decoded afresh.
        if ((cc & 0xC0) != 0x80) { ++i; return 0xFFFD; }
        // Example: E2 82 AC starts with cp = 0x2, becomes 0x82 after the second byte, then 0x20AC
        // after the third.
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += extra + 1;
    return cp;
}

char32_t nextUtf16(std::u16string_view s, size_t& i) {
    char16_t c = s[i++];
    // A high surrogate followed by a low one is combined; an unpaired unit is returned as it is.
    if (c >= 0xD800 && c < 0xDC00 && i < s.size() && s[i] >= 0xDC00 && s[i] < 0xE000) {
        // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[i]) - 0xDC00);
        ++i;
        return cp;
    }
    return c;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Code points from 0x10000 upward take four bytes.
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // Example: 0x1F600 becomes 0xF600, which splits into 0xD83D and 0xDE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

}  // namespace

char16_t ansiCharToUtf16(unsigned char c) {
    return (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : static_cast<char16_t>(c);
}

char utf16CharToAnsi(char32_t cp) {
    // Values below 0x80 and in 0xA0..0xFF are the same byte. Others are searched in the table, so
    // a hole value such as 0x0081 maps back to 0x81.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (size_t k = 0; k < kHigh.size(); ++k)
        if (kHigh[k] == cp) return static_cast<char>(0x80 + k);
    // U+FFFD from malformed UTF-8 also ends here as '?'.
    return '?';
}

std::u16string ansiToUtf16(std::string_view ansi) {
    std::u16string out;
    // Each byte becomes exactly one UTF-16 unit.
    out.reserve(ansi.size());
    for (char c : ansi) out += ansiCharToUtf16(static_cast<unsigned char>(c));
    return out;
}

std::string utf16ToAnsi(std::u16string_view utf16) {
    std::string out;
    // Each unit or surrogate pair becomes at most one byte.
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size();) out += utf16CharToAnsi(nextUtf16(utf16, i));
    return out;
}

std::string ansiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (char c : ansi) appendUtf8(out, ansiCharToUtf16(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8ToAnsi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) out += utf16CharToAnsi(nextUtf8(utf8, i));
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size();) appendUtf8(out, nextUtf16(utf16, i));
    return out;
}

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) appendUtf16(out, nextUtf8(utf8, i));
    return out;
}

}  // namespace text
