#pragma once
// Sizes of picture files read from their headers.
#include <cstddef>
#include <cstdint>
#include <string>

namespace pixlor {

enum class PictureFormat : int32_t { Bmp = 1, Pcx = 2, Png = 3, Wmf = 4, Unknown = 5 };

// The format a file is read as, by its extension in any letter case.
PictureFormat formatOfPath(const std::string& path);

// Width and height in pixels of data of the format; false when the header is not sound or a
// side lies outside 1..maxSide.
bool pictureSize(PictureFormat format, const uint8_t* data, size_t size, int32_t maxSide, int32_t& width,
                 int32_t& height);

}  // namespace pixlor
