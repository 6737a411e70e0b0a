#pragma once
// A PNG decoded into an RGBA image, or into a device context, allocated only once its header
// passed the size checks and the picture budget.
#include <QImage>

#include <cstddef>
#include <cstdint>

#include "gdi/gdi.h"
#include "gdi/picture_io.h"

namespace pixlor {

bool pngToImage(const uint8_t* data, size_t size, int32_t maxSide, QImage& out);

// Draws the PNG at (0, 0) of the context, as gdi::drawImage would draw the decoded picture.
// An opaque picture that fits a 32-bit image the painter would copy it to unchanged is
// decoded straight into that image's rows, without a picture of its own; a picture that fails
// half-way may then leave the rows read so far.
bool pngToDc(const uint8_t* data, size_t size, int32_t maxSide, gdi::HDC dc);
// The same for a file, read piece by piece as the decoder needs it, never held whole.
bool pngFileToDc(const gdi::RegularFile& file, int32_t maxSide, gdi::HDC dc);

}  // namespace pixlor
