#pragma once
// The area (0, 0)-(width, height) of a device context encoded as a PNG or PCX file in
// memory. Where the context draws on an opaque 32-bit image that holds the area, the
// encoders read its rows in place; otherwise they read one 8-bit RGB copy of the area.
#include <cstdint>
#include <functional>

#include "gdi/gdi.h"
#include "png_codec.h"

namespace pixlor {

bool encodeDcAsPng(gdi::HDC dc, int32_t width, int32_t height, pxl_buffer& out);
// rowDone runs after each row.
bool encodeDcAsPcx(gdi::HDC dc, int32_t width, int32_t height, const std::function<void()>& rowDone,
                   pxl_buffer& out);

}  // namespace pixlor
