#pragma once
// The text of the last caught failure, kept for GetExceptionStringQV.
#include <exception>
#include <string>

namespace dorvane {

// Replaces the buffer with at most 99 bytes of text (ANSI), as the code-7 handlers do.
void setLastExceptionText(const std::string& ansi);
void setLastExceptionText(const std::exception& e);
// The buffer's ANSI text.
std::string lastExceptionText();

}  // namespace dorvane
