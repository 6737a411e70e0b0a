#pragma once
// Small text rules shared by the SCPI side of the link.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using BSTR = char16_t*;

namespace ombrix {

// The longest line the link reads from the instrument in one piece.
inline constexpr size_t kMaxLine = 1024;

// A line as read (ending at its only LF, if any) without its CR and LF; a CR is rare.
inline void dropLineEnds(std::string& line) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (line.find('\r') != std::string::npos) line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
}

// An answer line "answer;code" split at its last ";". Without ";" the answer is empty
// and the whole line is the code.
struct SplitAnswer {
    std::string_view answer;
    std::string_view code;
};
SplitAnswer splitAnswer(std::string_view line);

// The leading decimal integer of text as atoi reads it (blanks, sign, digits), saturated.
int64_t leadingInteger(std::string_view text);
// The instrument's answer to the error query: its leading integer, or nothing when the
// answer does not start with one (blanks, an optional sign, then at least one digit).
std::optional<int64_t> errorCode(std::string_view text);

// False when text would change the command it is quoted into: a double quote, ";", CR, LF
// or NUL ends the quoted name or adds a command.
bool isSafeQuotedArgument(std::string_view text);

// Lower case of Windows-1252 text, letter by letter.
std::string lowerAnsi(std::string_view text);

// New UTF-16 BSTR of ANSI text.
BSTR ansiToBstr(std::string_view ansi);

}  // namespace ombrix
