#pragma once
// The PCX format: run-length coded scan lines after a 128-byte header. Read: 8 bits per
// pixel in one plane with the 256-colour palette at the end of the file, or 8 bits in three
// planes (red, green, blue). Written: the three-plane form.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace pixlor {

struct PcxHeader {
    int32_t width = 0, height = 0;
    int32_t planes = 0, bytesPerLine = 0;
};

// The header of data of the given total size; false when it is no PCX that the decoder
// reads, or when its scan lines could not fit into the data at run-length coding's best
// ratio (so nothing is allocated for sizes the file cannot hold).
bool pcxReadHeader(const uint8_t* data, size_t size, int32_t maxSide, PcxHeader& out);

// Decodes into RGB rows (width * 3 bytes each, top row first); false for malformed data.
bool pcxDecode(const uint8_t* data, size_t size, int32_t maxSide, PcxHeader& header, std::vector<uint8_t>& rgb);

// Encodes RGB rows (stride bytes apart) as a 24-bit PCX; rowDone runs after each row.
std::vector<uint8_t> pcxEncode(const uint8_t* rgb, int32_t width, int32_t height, size_t stride,
                               const std::function<void()>& rowDone = {});

}  // namespace pixlor
