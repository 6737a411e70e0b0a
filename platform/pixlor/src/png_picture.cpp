#include "png_picture.h"

#include "gdi/picture_io.h"
#include "png_codec.h"

namespace pixlor {

namespace {

struct PngTarget {
    QImage image;
    static int begin(void* context, uint32_t width, uint32_t height) noexcept {
        auto* t = static_cast<PngTarget*>(context);
        if (!gdi::withinPictureBudget(width, height)) return 1;
        t->image = QImage(int(width), int(height), QImage::Format_RGBA8888);
        if (t->image.isNull()) return 1;
        t->image.fill(Qt::transparent);
        return 0;
    }
    static uint8_t* row(void* context, uint32_t y) noexcept {
        auto* t = static_cast<PngTarget*>(context);
        return y < uint32_t(t->image.height()) ? t->image.scanLine(int(y)) : nullptr;
    }
};

}  // namespace

bool pngToImage(const uint8_t* data, size_t size, int32_t maxSide, QImage& out) {
    PngTarget target;
    const pxl_png_reader reader{&target, &PngTarget::begin, &PngTarget::row};
    if (maxSide < 1 || pxl_png_decode(data, size, uint32_t(maxSide), &reader) != 0) return false;
    out = std::move(target.image);
    return true;
}

}  // namespace pixlor
