// The PCX reader on arbitrary bytes: refused or decoded, never a fault or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pcx_codec.h"
#include "pixlor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pixlor::PcxHeader header;
    std::vector<uint8_t> rgb;
    if (pixlor::pcxDecode(data, size, kPixlorMaxSide, header, rgb) &&
        rgb.size() != size_t(header.width) * size_t(header.height) * 3)
        __builtin_trap();
    return 0;
}
