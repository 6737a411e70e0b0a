/*
 * Parses a text such as " +7 ,\t-8, 9" into up to four 32-bit integers. readInteger is called once
 * per value, and parseCtrlSizes steps over the blanks and commas in between, both moving the
 * shared index i.
 */
#include "ctrl_sizes.h"

#include <cstdint>
#include <limits>

namespace voxlin {
namespace {

// Space plus the control characters tab through carriage return (0x09 to 0x0D).
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void skipBlanks(std::string_view text, size_t& i) {
    while (i < text.size() && isBlank(text[i])) ++i;
}

bool readInteger(std::string_view text, size_t& i, int32_t& value) {
    skipBlanks(text, i);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // A sign must be followed directly by a digit, so "- 3" reads nothing.
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    // Accumulate the magnitude in 64 bits and clamp, so a long run of digits cannot overflow.
    constexpr int64_t kCap = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    int64_t magnitude = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (magnitude < kCap) magnitude = magnitude * 10 + (text[i] - '0');
        ++i;
    }
    // "2147483648" stops at kCap; positive, it is lowered below to INT32_MAX, and negated it is
    // exactly INT32_MIN.
    if (magnitude > kCap) magnitude = kCap;
    int64_t v = negative ? -magnitude : magnitude;
    if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
    value = static_cast<int32_t>(v);
    return true;
}

}  // namespace

int parseCtrlSizes(std::string_view text, int32_t out[4]) {
    size_t i = 0;
    int count = 0;
    while (count < 4) {
        int32_t value;
        if (!readInteger(text, i, value)) break;
        out[count++] = value;
        skipBlanks(text, i);
        // A missing comma ends the list, so "1 2" yields one value; "4," also yields one, because
        // the next readInteger finds no digit.
        if (i >= text.size() || text[i] != ',') break;
        ++i;
    }
    return count;
}

}  // namespace voxlin
