/*
 * Formats a printf-style text into a string of at most `limit` characters, taking argument words
 * in order. formatAnsi walks the format once. Plain characters go straight to an Output, and each
 * '%' is parsed into a Spec. The specifier then hands the next word to putInteger or to a text
 * reader, and both end in putPadded. Output is the only shared state: once it is full the walk
 * stops, and text readers get a cap so they read no more of a caller's text than can still be
 * written.
 */
#include "ansi_format.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "text/cp1252.h"

namespace voxlin {
namespace {

// Widths and precisions beyond the output limit change nothing; keep them small.
constexpr size_t kNumberCap = 1u << 16;

// Every write is cut to the room left, so the text never grows past limit_ and room() never
// underflows.
class Output {
public:
    explicit Output(size_t limit) : limit_(limit) {}
    bool full() const { return text_.size() >= limit_; }
    size_t room() const { return limit_ - text_.size(); }
    void put(char c) {
        if (!full()) text_.push_back(c);
    }
    void put(std::string_view s) { text_.append(s.substr(0, room())); }
    void fill(char c, size_t n) { text_.append(std::min(n, room()), c); }
    std::string take() { return std::move(text_); }

private:
    std::string text_;
    size_t limit_;
};

struct Spec {
    bool left = false;
    bool alternate = false;
    bool zero = false;
    size_t width = 0;
    std::optional<size_t> precision;
    char size = 0;  // 'h', 'l' or 0
};

size_t readNumber(std::string_view f, size_t& i) {
    size_t n = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
        // Saturates at kNumberCap, so "%99999999999999999999d" gives width 65536 rather than
        // wrapping, and the output limit still caps the padding.
        n = std::min(n * 10 + size_t(f[i] - '0'), kNumberCap);
        ++i;
    }
    return n;
}

// Puts `body` (already holding any sign or prefix in `prefix`) padded to the width.
void putPadded(Output& out, const Spec& spec, std::string_view prefix, std::string_view body,
               bool zeroAllowed) {
    size_t length = prefix.size() + body.size();
    size_t pad = spec.width > length ? spec.width - length : 0;
    if (spec.left) {
        out.put(prefix);
        out.put(body);
        out.fill(' ', pad);
    } else if (spec.zero && zeroAllowed) {
        out.put(prefix);
        out.fill('0', pad);
        out.put(body);
    } else {
        out.fill(' ', pad);
        out.put(prefix);
        out.put(body);
    }
}

void putInteger(Output& out, const Spec& spec, char type, uintptr_t arg) {
    uint32_t bits = static_cast<uint32_t>(arg);
    bool negative = false;
    uint32_t magnitude = bits;
    if (type == 'd' || type == 'i') {
        int32_t v = static_cast<int32_t>(bits);
        negative = v < 0;
        // 0u - bits takes the magnitude in unsigned arithmetic, so INT32_MIN gives 2147483648
        // without signed overflow.
        magnitude = negative ? 0u - bits : bits;
    }
    std::string digits;
    const char* set = type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    uint32_t base = (type == 'x' || type == 'X') ? 16 : 10;
    for (uint32_t m = magnitude; m != 0; m /= base) digits.push_back(set[m % base]);
    // A zero value with precision 0 prints no digits, so "%.0d" of 0 gives an empty field.
    if (digits.empty() && !(spec.precision && *spec.precision == 0)) digits = "0";
    if (spec.precision && digits.size() < *spec.precision)
        digits.append(std::min(*spec.precision, kNumberCap) - digits.size(), '0');
    std::reverse(digits.begin(), digits.end());
    std::string prefix;
    if (negative) prefix = "-";
    // Only a nonzero hex value gets the prefix, so "%#X" of 0 prints just "0".
    if (spec.alternate && base == 16 && magnitude != 0) prefix = type == 'X' ? "0X" : "0x";
    // Any precision turns off the "0" flag, so "%05.3d" of 7 pads with spaces to "  007".
    putPadded(out, spec, prefix, digits, !spec.precision);
}

// Reads at most `cap` characters of a caller's text: never past its end, never further
// than the output can take.
std::string narrowText(const char* p, size_t cap) {
    if (!p) p = "(null)";
    return std::string(p, strnlen(p, cap));
}

std::string wideText(const char16_t* p, size_t cap) {
    if (!p) return std::string("(null)").substr(0, cap);
    size_t n = 0;
    while (n < cap && p[n] != 0) ++n;
    return text::utf16ToAnsi(std::u16string_view(p, n));
}

}  // namespace

std::string formatAnsi(std::string_view f, std::span<const uintptr_t> args, size_t limit) {
    Output out(limit);
    size_t next = 0;
    // Specifiers past the last argument still advance next and get 0, which "%s" then shows as
    // "(null)".
    auto take = [&]() -> uintptr_t { return next < args.size() ? args[next++] : (++next, 0); };

    size_t i = 0;
    while (i < f.size() && !out.full()) {
        char c = f[i++];
        if (c != '%') {
            out.put(c);
            continue;
        }
        Spec spec;
        for (; i < f.size(); ++i) {
            if (f[i] == '-') spec.left = true;
            else if (f[i] == '#') spec.alternate = true;
            else if (f[i] == '0') spec.zero = true;
            else break;
        }
        spec.width = readNumber(f, i);
        if (i < f.size() && f[i] == '.') {
            ++i;
            spec.precision = readNumber(f, i);
        }
        if (i < f.size() && (f[i] == 'l' || f[i] == 'h')) spec.size = f[i++];
        if (i >= f.size()) break;  // a lone "%" at the end puts nothing
        char type = f[i++];
        // Text lengths needed: the precision, else enough to fill the output or the width.
        size_t cap = spec.precision ? *spec.precision : std::max(out.room(), spec.width);
        switch (type) {
        case 'd': case 'i': case 'u': case 'x': case 'X':
            putInteger(out, spec, type, take());
            break;
        case 'c': case 'C': {
            // 'l' forces UTF-16 and 'h' forces ANSI; without a size, "%C" and "%S" are UTF-16 and
            // "%c" and "%s" are ANSI.
            bool wide = spec.size == 'l' || (type == 'C' && spec.size != 'h');
            uintptr_t arg = take();
            char ch = wide ? text::utf16CharToAnsi(static_cast<char16_t>(arg)) : static_cast<char>(arg);
            // zeroAllowed is false, so the "0" flag never pads characters or texts with zeros,
            // only with spaces.
            putPadded(out, spec, {}, std::string_view(&ch, 1), false);
            break;
        }
        case 's': case 'S': {
            bool wide = spec.size == 'l' || (type == 'S' && spec.size != 'h');
            uintptr_t arg = take();
            std::string s = wide ? wideText(reinterpret_cast<const char16_t*>(arg), cap)
                                 : narrowText(reinterpret_cast<const char*>(arg), cap);
            putPadded(out, spec, {}, s, false);
            break;
        }
        default:
            out.put(type);  // "%%" and anything unknown
            break;
        }
    }
    return out.take();
}

}  // namespace voxlin
