/*
 * Text rules for SCPI answer lines: splitting an answer from its trailing code, reading a leading
 * integer the way atoi does but saturated, checking a quoted argument, lower-casing Windows-1252
 * bytes and turning ANSI text into a BSTR. errorCode puts a digit check in front of
 * leadingInteger, so text without a number gives no code at all instead of zero.
 */
#include "answer_line.h"

#include <limits>

#include "oleaut/bstr.h"
#include "text/cp1252.h"

namespace ombrix {

SplitAnswer splitAnswer(std::string_view line) {
    // The last ";" is taken, so "a;b;0" splits into answer "a;b" and code "0".
    size_t semi = line.rfind(';');
    if (semi == std::string_view::npos) return {std::string_view(), line};
    return {line.substr(0, semi), line.substr(semi + 1)};
}

int64_t leadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int digit = text[i] - '0';
        // The test is value * 10 + digit > kMax rearranged so that it cannot overflow; once
        // saturated, the value stays at kMax for any further digits.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    // A saturated negative comes out as -kMax, never below it, so the negation cannot overflow.
    return negative ? -value : value;
}

std::optional<int64_t> errorCode(std::string_view text) {
    size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string_view::npos) return std::nullopt;
    if (text[i] == '+' || text[i] == '-') ++i;
    // Without this check "abc" or a lone "-" would read as 0, the same as a real code of zero.
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    return leadingInteger(text);
}

bool isSafeQuotedArgument(std::string_view text) {
    // The explicit length 5 keeps the NUL in the set; a plain literal would end before it.
    return text.find_first_of(std::string_view("\";\r\n\0", 5)) == std::string_view::npos;
}

std::string lowerAnsi(std::string_view text) {
    std::string out(text);
    for (auto& ch : out) {
        auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            c = static_cast<unsigned char>(c + 0x20);
        else if (c == 0x8A || c == 0x8C || c == 0x8E)
            c = static_cast<unsigned char>(c + 0x10);
        else if (c == 0x9F)
            c = 0xFF;
        ch = static_cast<char>(c);
    }
    return out;
}

BSTR ansiToBstr(std::string_view ansi) { return oleaut::allocUtf16(text::ansiToUtf16(ansi)); }

}  // namespace ombrix
