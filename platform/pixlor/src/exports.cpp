// The exported calls: thin wrappers over the codecs and the device-context layer.
#include <QImage>

#include <cstring>
#include <vector>

#include "dc_writers.h"
#include "file_info.h"
#include "file_io.h"
#include "gdi/gdi.h"
#include "gdi/picture_io.h"
#include "pcx_codec.h"
#include "pixlor.h"
#include "png_codec.h"
#include "png_picture.h"

namespace {

using pixlor::PictureFormat;

// The one image of the last ImgPcxToMem, RGB rows.
struct MemoryImage {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
};
// Shared by ImgPcxToMem, which fills it, and ImgMemToDc, which draws it and then empties it; there
// is one per process, so each read replaces the last.
MemoryImage& memoryImage() {
    static MemoryImage image;
    return image;
}

// The sizes arrive as int16_t, which never exceeds 32767, so in practice only zero and negative
// sides are refused.
bool validSize(int32_t width, int32_t height) {
    return width >= 1 && height >= 1 && width <= kPixlorMaxSide && height <= kPixlorMaxSide;
}

void advance(int32_t* progress) {
    if (progress) ++*progress;
}

// Writes an encoded file by the one rule for picture files (gdi::replaceFile).
int16_t writeEncoded(const char* path, bool encoded, pxl_buffer& file) {
    // The buffer is freed whether or not the write ran, and a failed encoding and a failed write
    // give the same status.
    const bool written = encoded && gdi::replaceFile(pixlor::pathFromAnsi(path), file.data, file.size);
    pxl_buffer_free(&file);
    return written ? kPixlorOk : kPixlorWriteError;
}

}  // namespace

LUMIVO_EXPORT int16_t ImgGetFileInfo(const char* path, ImgFileInfo* info) {
    const std::string file = pixlor::pathFromAnsi(path);
    const PictureFormat format = pixlor::formatOfPath(file);
    // Each format's failure status is its own number: a .wmf file that fails gives 4,
    // kPixlorBadWmf, and an unknown extension gives 5, kPixlorUnknownType, even when info is null.
    const auto failure = int16_t(format);
    if (!info || format == PictureFormat::Unknown) return failure;
    pixlor::FileHead head;
    int32_t width = 0, height = 0;
    if (!pixlor::readFileHead(file, head) || !pixlor::pictureSize(format, head, kPixlorMaxSide, width, height))
        return failure;
    info->Format = int32_t(format);
    info->Width = width;
    info->Height = height;
    return kPixlorOk;
}

LUMIVO_EXPORT int16_t ImgPngToDc(const char* path, gdi::Dc* dc) {
    if (!dc) return kPixlorBadArgument;
    const gdi::RegularFile file(pixlor::pathFromAnsi(path));
    return pixlor::pngFileToDc(file, kPixlorMaxSide, dc) ? kPixlorOk : kPixlorBadPng;
}

LUMIVO_EXPORT int16_t ImgDcToPng(const char* path, gdi::Dc* dc, int16_t height, int16_t width) {
    if (!dc || !validSize(width, height)) return kPixlorBadArgument;
    pxl_buffer png{};
    return writeEncoded(path, pixlor::encodeDcAsPng(dc, width, height, png), png);
}

LUMIVO_EXPORT int16_t ImgPcxToMem(const char* path, int16_t* width, int16_t* height) {
    if (!width || !height) return kPixlorBadArgument;
    MemoryImage& image = memoryImage();
    image = MemoryImage{};  // a new read replaces the image, whether it succeeds or not
    pixlor::PcxHeader header;
    std::vector<uint8_t> rgb;
    const gdi::RegularFile file(pixlor::pathFromAnsi(path));
    if (!pixlor::pcxDecodeFile(file, kPixlorMaxSide, header, rgb)) return kPixlorBadPcx;
    // The decoder refuses sides above kPixlorMaxSide, 32767, so the int16_t copies below keep the
    // values.
    image.width = header.width;
    image.height = header.height;
    image.rgb = std::move(rgb);
    *width = int16_t(header.width);
    *height = int16_t(header.height);
    return kPixlorOk;
}

LUMIVO_EXPORT int16_t ImgMemToDc(gdi::Dc* dc, int16_t /*mode*/, int32_t* progress) {
    MemoryImage& image = memoryImage();
    if (!dc) return kPixlorBadArgument;
    // Empty after a failed read and after the image has been drawn once; a decoded picture has at
    // least one pixel, so it is never empty.
    if (image.rgb.empty()) return kPixlorNoImage;
    // Rows are packed, width * 3 bytes each: for width 100, row 2 starts at byte 600.
    const qsizetype stride = qsizetype(image.width) * 3;
    for (int32_t y = 0; y < image.height; ++y) {
        // Each row is wrapped without a copy and drawn on its own, so that progress can go up
        // after each one.
        const QImage row(image.rgb.data() + y * stride, image.width, 1, stride, QImage::Format_RGB888);
        gdi::drawImage(dc, 0, y, row);
        advance(progress);
    }
    // The picture now lives in the caller's device context: the library keeps no copy.
    image = MemoryImage{};
    return kPixlorOk;
}

LUMIVO_EXPORT int16_t ImgDcToPcx(const char* path, gdi::Dc* dc, int16_t width, int16_t height, int16_t /*mode*/,
                                 int32_t* progress) {
    if (!dc || !validSize(width, height)) return kPixlorBadArgument;
    pxl_buffer pcx{};
    // A null progress is allowed, because advance skips it.
    return writeEncoded(path, pixlor::encodeDcAsPcx(dc, width, height, [progress] { advance(progress); }, pcx), pcx);
}

// Called by the program's library check.
LUMIVO_EXPORT void VbLoad() {}
