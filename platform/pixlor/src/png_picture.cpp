/*
 * Decodes PNG bytes or a file through the C codec's callbacks, which PngTarget supplies. begin
 * picks where rows go once the header is known, and row hands out each destination scanline. An
 * opaque picture drawn to a context goes straight into the image gdi::opaqueCopyTarget returns.
 * Anything else lands in an RGBA QImage, which drawPng draws at (0, 0) or pngToImage hands back.
 */
#include "png_picture.h"

#include "gdi/picture_io.h"
#include "png_codec.h"

namespace pixlor {

namespace {

// The decoded rows: in the device's own image when it can take them as they are, else in an
// RGBA picture of their own.
struct PngTarget {
    gdi::HDC dc = nullptr;
    QImage* device = nullptr;
    QImage image;

    // Runs inside libpng's reading, so it refuses with -1 instead of throwing; a size past the
    // picture budget is refused before anything is allocated.
    static int begin(void* context, uint32_t width, uint32_t height, int transparent) noexcept {
        auto* t = static_cast<PngTarget*>(context);
        if (!gdi::withinPictureBudget(width, height)) return -1;
        // Only opaque pictures may go in place, since XRGB32 keeps no alpha; a null result falls
        // through to the RGBA image.
        if (t->dc && !transparent) t->device = gdi::opaqueCopyTarget(t->dc, int32_t(width), int32_t(height));
        if (t->device) return PXL_PNG_XRGB32;
        t->image = QImage(int(width), int(height), QImage::Format_RGBA8888);
        if (t->image.isNull()) return -1;
        // Rows the decoding never reaches stay transparent.
        t->image.fill(Qt::transparent);
        return PXL_PNG_RGBA;
    }
    static uint8_t* row(void* context, uint32_t y) noexcept {
        auto* t = static_cast<PngTarget*>(context);
        QImage& rows = t->device ? *t->device : t->image;
        return y < uint32_t(rows.height()) ? rows.scanLine(int(y)) : nullptr;
    }
    bool decode(const uint8_t* data, size_t size, int32_t maxSide) {
        const pxl_png_reader reader{this, &PngTarget::begin, &PngTarget::row};
        // A maxSide below 1 is refused before the cast to uint32_t could make it huge.
        return maxSide >= 1 && pxl_png_decode(data, size, uint32_t(maxSide), &reader) == 0;
    }
    bool decode(const gdi::RegularFile& file, int32_t maxSide) {
        const pxl_png_reader reader{this, &PngTarget::begin, &PngTarget::row};
        const pxl_png_stream stream{const_cast<gdi::RegularFile*>(&file), &PngTarget::read, file.size()};
        return maxSide >= 1 && file.isOpen() && pxl_png_decode_stream(&stream, uint32_t(maxSide), &reader) == 0;
    }
    static int read(void* context, uint64_t offset, uint8_t* out, size_t count) noexcept {
        return static_cast<const gdi::RegularFile*>(context)->readInto(offset, out, count) ? 0 : 1;
    }
};

// Decodes with decode(target) and draws the result at (0, 0) of dc.
template <class Decode>
bool drawPng(gdi::HDC dc, const Decode& decode) {
    if (!dc) return false;
    PngTarget target;
    target.dc = dc;
    if (!decode(target)) return false;
    // Rows decoded in place are already in the device, so nothing is drawn.
    return target.device || gdi::drawImage(dc, 0, 0, target.image);
}

}  // namespace

bool pngToImage(const uint8_t* data, size_t size, int32_t maxSide, QImage& out) {
    PngTarget target;
    if (!target.decode(data, size, maxSide)) return false;
    out = std::move(target.image);
    return true;
}

bool pngToDc(const uint8_t* data, size_t size, int32_t maxSide, gdi::HDC dc) {
    return drawPng(dc, [&](PngTarget& t) { return t.decode(data, size, maxSide); });
}

bool pngFileToDc(const gdi::RegularFile& file, int32_t maxSide, gdi::HDC dc) {
    return drawPng(dc, [&](PngTarget& t) { return t.decode(file, maxSide); });
}

}  // namespace pixlor
