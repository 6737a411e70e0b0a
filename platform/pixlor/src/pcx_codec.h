#pragma once
// The PCX format: run-length coded scan lines after a 128-byte header. Read: 8 bits per
// pixel in one plane with the 256-colour palette at the end of the file, or 8 bits in three
// planes (red, green, blue). Written: the three-plane form.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "gdi/picture_io.h"
#include "png_codec.h"

namespace pixlor {

struct PcxHeader {
    int32_t width = 0, height = 0;
    int32_t planes = 0, bytesPerLine = 0;
};

inline constexpr size_t kPcxHeaderSize = 128;
inline constexpr size_t kPcxPaletteSize = 769;  // marker 0x0C and 256 RGB triples

// The 128-byte header of a file of fileSize bytes whose byte at fileSize - 769 (where a
// one-plane picture's palette starts) is paletteMarker, -1 when the file is too short.
// False when it is no PCX that the decoder reads, when the picture or its scan lines as
// stored lie beyond maxSide or the picture budget, when its scan lines could not fit into the
// file at run-length coding's best ratio (so nothing is allocated for sizes the file cannot
// hold), or when the file is larger than its lines could make it at worst.
bool pcxCheckHeader(const uint8_t* header, uint64_t fileSize, int paletteMarker, int32_t maxSide, PcxHeader& out);
// The same for the whole file in memory.
bool pcxReadHeader(const uint8_t* data, size_t size, int32_t maxSide, PcxHeader& out);

// Decodes into RGB rows (width * 3 bytes each, top row first); false for malformed data.
bool pcxDecode(const uint8_t* data, size_t size, int32_t maxSide, PcxHeader& header, std::vector<uint8_t>& rgb);
// The same for a file, read in pieces: the file is never held whole.
bool pcxDecodeFile(const gdi::RegularFile& file, int32_t maxSide, PcxHeader& header, std::vector<uint8_t>& rgb);

// Encodes rows (stride bytes apart) of 8-bit R, G, B bytes, or with bgrx of 32-bit B, G, R, X
// pixels, as a 24-bit PCX into out, allocated once at its largest possible size; rowDone runs
// after each row. False when the memory cannot be had.
bool pcxEncode(const uint8_t* rows, size_t stride, bool bgrx, int32_t width, int32_t height, pxl_buffer& out,
               const std::function<void()>& rowDone = {});

}  // namespace pixlor
