// The PNG reader on arbitrary bytes: refused or decoded, never a fault or an unbounded
// allocation, whether into a picture of its own or straight into a context's image (one that
// still owes its image the background).
#include <QImage>

#include <cstddef>
#include <cstdint>

#include "gdi/gdi.h"
#include "pixlor.h"
#include "png_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QImage image;
    if (pixlor::pngToImage(data, size, kPixlorMaxSide, image) && (image.width() < 1 || image.height() < 1))
        __builtin_trap();
    static QImage canvas(64, 64, QImage::Format_RGB32);
    const gdi::HDC dc = gdi::createDc(&canvas, 0x808080);
    pixlor::pngToDc(data, size, kPixlorMaxSide, dc);
    gdi::deleteDc(dc);
    return 0;
}
