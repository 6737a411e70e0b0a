// The version reader over any bytes taken as a file: it stays inside them and never asks for
// more than its bounds allow.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "desktop/file_version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint64_t asked = 0;
    const desktop::ByteSource read = [&](uint64_t offset, size_t n, void* destination) {
        asked += n;
        if (offset > size || n > size - offset) return false;
        std::memcpy(destination, data + offset, n);
        return true;
    };
    desktop::FileVersion v;
    desktop::parseFileVersion(read, v);
    // The section table, its names and the blob: never more than these bounds.
    if (asked > 64 + 4096 * 64 + 64 * 1024 + 32) __builtin_trap();
    return 0;
}
