#pragma once
// The formatter of the look-ups: the platform's small printf dialect (no floating point).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace voxlin {

// The platform formatter writes into 1024 bytes with the terminator.
constexpr std::size_t kFormatLimit = 1023;

// Formats like the platform's wsprintfA: %% %c %C %d %i %u %x %X %s %S with the flags
// "-", "0", "#", a width, a precision and the size prefixes "h" and "l" ("%ls" and "%S"
// take UTF-16 text). Each specifier takes the next argument word: numbers use its low
// 32 bits, "%s" reads it as the address of an ANSI text ("(null)" for 0), and specifiers
// beyond the arguments given take 0. Any other character after "%" is copied as it is.
// The output stops at `limit` characters; caller texts are read no further than needed.
std::string formatAnsi(std::string_view format, std::span<const uintptr_t> args,
                       std::size_t limit = kFormatLimit);

}  // namespace voxlin
