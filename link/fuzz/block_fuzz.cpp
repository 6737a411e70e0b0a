// Definite-length block reader: any bytes, fed in pieces whose sizes come from the input,
// under the limit of list files or (top bit of the first byte) that of a screen picture.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "block_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t step = data[0] % 17 + 1;
    std::string_view wire(reinterpret_cast<const char*>(data) + 1, size - 1);
    uint64_t sunk = 0;
    const uint64_t max = data[0] & 0x80 ? ombrix::BlockReader::kMaxScreenLength : ombrix::BlockReader::kMaxLength;
    ombrix::BlockReader reader([&](std::string_view d) { sunk += d.size(); }, max);
    for (size_t i = 0; i < wire.size() && !reader.done() && !reader.failed();) {
        size_t n = std::min(step, wire.size() - i);
        size_t used = reader.feed(wire.substr(i, n));
        if (used > n) __builtin_trap();
        i += used;
        if (used < n && !reader.done() && !reader.failed()) __builtin_trap();
    }
    if (sunk != reader.written() || reader.written() > reader.length()) __builtin_trap();
    if (!reader.failed() && reader.length() > max) __builtin_trap();
    return 0;
}
