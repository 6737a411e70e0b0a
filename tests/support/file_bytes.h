#pragma once
// The bytes of a file, read in one go: through a character iterator, megabytes take seconds
// in the sanitized build. Empty when the file cannot be read.
#include <fstream>
#include <string>

namespace testfiles {

inline std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::string bytes(size_t(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

}  // namespace testfiles
