// The PNG reader on arbitrary bytes: refused or decoded, never a fault or an unbounded allocation.
#include <QImage>

#include <cstddef>
#include <cstdint>

#include "pixlor.h"
#include "png_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QImage image;
    if (pixlor::pngToImage(data, size, kPixlorMaxSide, image) && (image.width() < 1 || image.height() < 1))
        __builtin_trap();
    return 0;
}
