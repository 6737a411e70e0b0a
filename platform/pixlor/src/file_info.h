#pragma once
// Sizes of picture files read from their headers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pixlor {

enum class PictureFormat : int32_t { Bmp = 1, Pcx = 2, Png = 3, Wmf = 4, Unknown = 5 };

// The format a file is read as, by its extension in any letter case.
PictureFormat formatOfPath(const std::string& path);

// What the size of a picture is read from: the file's first bytes (every header fits), its
// size, and the byte where the palette of a one-plane PCX would start (-1 when the file is
// too short to hold one).
struct FileHead {
    std::vector<uint8_t> bytes;
    uint64_t size = 0;
    int paletteMarker = -1;
};

// Reads only that much of a regular file; false for anything else or a read error.
bool readFileHead(const std::string& path, FileHead& out);
// The same of a file held in memory.
FileHead headOf(const uint8_t* data, size_t size);

// Width and height in pixels of a file of the format; false when the header is not sound,
// a side lies outside 1..maxSide or the picture is beyond the picture budget.
bool pictureSize(PictureFormat format, const FileHead& head, int32_t maxSide, int32_t& width, int32_t& height);

}  // namespace pixlor
