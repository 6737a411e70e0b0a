// The bitmap reader on arbitrary bytes: refused or decoded within its bounds, never a fault.
#include <cstddef>
#include <cstdint>

#include "gdi/bitmap_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QImage picture;
    if (gdi::decodeBitmap(data, size, picture) &&
        (picture.isNull() || picture.width() > gdi::kBitmapMaxSide || picture.height() > gdi::kBitmapMaxSide))
        __builtin_trap();
    return 0;
}
