// The metafile reader on arbitrary bytes: refused or decoded within its bounds, never a fault.
#include <cstddef>
#include <cstdint>

#include "gdi/metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QImage picture;
    if (gdi::decodeMetafile(data, size, picture) &&
        (picture.isNull() || picture.width() > gdi::kMetafileMaxSide || picture.height() > gdi::kMetafileMaxSide))
        __builtin_trap();
    return 0;
}
