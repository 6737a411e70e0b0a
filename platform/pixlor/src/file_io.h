#pragma once
// The library's paths, and whole picture files read in. Files are written by gdi::replaceFile.
#include <cstdint>
#include <string>
#include <vector>

namespace pixlor {

// The path as a file name: the library's paths come as Windows-1252 text.
std::string pathFromAnsi(const char* ansi);
// The whole of a regular file; false for anything else.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out);

}  // namespace pixlor
