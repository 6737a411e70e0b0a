#pragma once
// The system's "ANSI" text is Windows-1252, whatever the locale: library text
// arguments, CSV files and the settings file all go through these conversions.
#include <string>
#include <string_view>

namespace text {

std::u16string ansiToUtf16(std::string_view ansi);
// Characters outside Windows-1252 become '?', as the ANSI code page conversion does.
std::string utf16ToAnsi(std::u16string_view utf16);
std::string ansiToUtf8(std::string_view ansi);
std::string utf8ToAnsi(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);
std::u16string utf8ToUtf16(std::string_view utf8);

// One character each way; returns '?' for a code point Windows-1252 cannot hold.
char16_t ansiCharToUtf16(unsigned char c);
char utf16CharToAnsi(char32_t cp);

}  // namespace text
