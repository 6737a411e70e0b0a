#pragma once
// Whole files in and out. A written file goes to a temporary file beside the target first
// and is renamed over it only when complete, so a failed write leaves the old file alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pixlor {

// The path as a file name: the library's paths come as Windows-1252 text.
std::string pathFromAnsi(const char* ansi);
bool readWholeFile(const std::string& path, std::vector<uint8_t>& out);
bool writeFileReplacing(const std::string& path, const uint8_t* data, size_t size);

}  // namespace pixlor
