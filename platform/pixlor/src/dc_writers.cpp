/*
 * Encodes an area of a device context by choosing its rows with AreaRows, then handing the first
 * row, the stride and the pixel layout to pxl_png_encode or pcxEncode. The rows lie in the
 * context's own image or in a copy that AreaRows owns, so they last only as long as it does.
 */
#include "dc_writers.h"

#include <QImage>

#include "pcx_codec.h"

namespace pixlor {

namespace {

// In place, an RGB32 word 0xFFRRGGBB is stored as the bytes B, G, R, X, which is what bgrx tells
// the encoders.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "32-bit pixels are read as B, G, R, X bytes");

// The rows of the area, in place or from a copy.
struct AreaRows {
    QImage copy;
    const uint8_t* first = nullptr;
    size_t stride = 0;
    bool bgrx = false;

    AreaRows(gdi::HDC dc, int32_t width, int32_t height) {
        const QImage* image = gdi::deviceImage(dc);
        if (image && image->format() == QImage::Format_RGB32 && width <= image->width() &&
            height <= image->height()) {
            first = image->constBits();
            stride = size_t(image->bytesPerLine());
            bgrx = true;
        } else if (gdi::readImage(dc, width, height, copy)) {
            first = copy.constBits();
            stride = size_t(copy.bytesPerLine());
        }
    }
};

}  // namespace

bool encodeDcAsPng(gdi::HDC dc, int32_t width, int32_t height, pxl_buffer& out) {
    const AreaRows area(dc, width, height);
    return area.first && pxl_png_encode(area.first, uint32_t(width), uint32_t(height), area.stride, area.bgrx, &out) == 0;
}

bool encodeDcAsPcx(gdi::HDC dc, int32_t width, int32_t height, const std::function<void()>& rowDone,
                   pxl_buffer& out) {
    const AreaRows area(dc, width, height);
    return area.first && pcxEncode(area.first, area.stride, area.bgrx, width, height, out, rowDone);
}

}  // namespace pixlor
