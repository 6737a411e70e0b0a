#pragma once
// Pixlor, the image library: picture file sizes (BMP, WMF, PNG, PCX), PNG and PCX pictures
// read into and written from device contexts. Paths are Windows-1252 text; every call
// answers 0 for success. Sizes are 16-bit: pictures wider or higher than 32767 pixels, or of
// more pixels than the picture budget (gdi/picture_io.h), are refused before anything is
// allocated for them. Only regular files are read.
#include <cstdint>

#include "lumivo_export.h"

namespace gdi {
struct Dc;
}

// Failure statuses of ImgGetFileInfo name the format the file was read as (by its
// extension), so that the caller can say which kind of file failed.
enum PixlorStatus : int16_t {
    kPixlorOk = 0,
    kPixlorBadBmp = 1,
    kPixlorBadPcx = 2,
    kPixlorBadPng = 3,
    kPixlorBadWmf = 4,
    kPixlorUnknownType = 5,
    kPixlorNoImage = 6,      // ImgMemToDc before a successful ImgPcxToMem
    kPixlorBadArgument = 7,  // no device context, or a size outside 1..32767
    kPixlorWriteError = 8,
};

inline constexpr int32_t kPixlorMaxSide = 32767;

#pragma pack(push, 4)
struct ImgFileInfo {
    int32_t Format;  // 1 BMP, 2 PCX, 3 PNG, 4 WMF
    int32_t Width;
    int32_t Height;
};
#pragma pack(pop)
static_assert(sizeof(ImgFileInfo) == 12);

LUMIVO_EXPORT int16_t ImgGetFileInfo(const char* path, ImgFileInfo* info);
// Draws the PNG at (0, 0) at its natural size.
LUMIVO_EXPORT int16_t ImgPngToDc(const char* path, gdi::Dc* dc);
// Writes the area (0, 0)-(width, height) of the context as a true-colour PNG.
LUMIVO_EXPORT int16_t ImgDcToPng(const char* path, gdi::Dc* dc, int16_t height, int16_t width);
// Reads the PCX into the library's one image and gives its size.
LUMIVO_EXPORT int16_t ImgPcxToMem(const char* path, int16_t* width, int16_t* height);
// Draws the image of the last ImgPcxToMem at (0, 0); *progress goes up by one per row.
LUMIVO_EXPORT int16_t ImgMemToDc(gdi::Dc* dc, int16_t mode, int32_t* progress);
// Writes the area (0, 0)-(width, height) as a 24-bit PCX (three planes); *progress goes up
// by one per row.
LUMIVO_EXPORT int16_t ImgDcToPcx(const char* path, gdi::Dc* dc, int16_t width, int16_t height, int16_t mode,
                                 int32_t* progress);
LUMIVO_EXPORT void VbLoad();
