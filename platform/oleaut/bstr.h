#pragma once
// Length-prefixed strings as the libraries hand them to the program: a 4-byte byte
// count stands before the text, two zero bytes follow it. The list and link libraries
// fill them with UTF-16 text, the support libraries with ANSI bytes.
#include <cstdint>
#include <string>
#include <string_view>

using BSTR = char16_t*;

namespace oleaut {

// New string holding len UTF-16 units of s (zeros when s is null).
BSTR allocUtf16(const char16_t* s, uint32_t len);
BSTR allocUtf16(std::u16string_view s);
// New string holding the raw bytes.
BSTR allocBytes(std::string_view bytes);
// Frees a string from any of the alloc functions; null is fine.
void freeString(BSTR s);
// Byte count stored before the text; 0 for null.
uint32_t byteLength(BSTR s);
// UTF-16 unit count; 0 for null.
uint32_t length(BSTR s);
std::u16string_view utf16View(BSTR s);
std::string_view byteView(BSTR s);

}  // namespace oleaut
