#pragma once
// The library's paths. Files are read through gdi::RegularFile and written by gdi::replaceFile.
#include <cstdint>
#include <string>

namespace pixlor {

// The path as a file name: the library's paths come as Windows-1252 text.
std::string pathFromAnsi(const char* ansi);

}  // namespace pixlor
