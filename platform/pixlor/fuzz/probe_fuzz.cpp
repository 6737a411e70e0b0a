// The picture size probe on arbitrary bytes read as each format: refused, or a size within
// the sides and the picture budget that every reader keeps, never a fault.
#include <cstddef>
#include <cstdint>

#include "file_info.h"
#include "gdi/picture_io.h"
#include "pixlor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using pixlor::PictureFormat;
    const pixlor::FileHead head = pixlor::headOf(data, size);
    for (PictureFormat format : {PictureFormat::Bmp, PictureFormat::Pcx, PictureFormat::Png, PictureFormat::Wmf}) {
        int32_t width = 0, height = 0;
        if (pixlor::pictureSize(format, head, kPixlorMaxSide, width, height) &&
            (width > kPixlorMaxSide || height > kPixlorMaxSide || !gdi::withinPictureBudget(width, height)))
            __builtin_trap();
    }
    return 0;
}
