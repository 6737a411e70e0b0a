/*
 * Wraps six image-library exports. Each call binds its export by name through LUMIVO_BIND and,
 * when it takes a path, wraps the path in libs::AnsiText. If binding yields nothing or the path
 * can't be converted, the call returns kMissing without reaching the library; otherwise the
 * library's own status comes back.
 */
#include "screens/image_library.h"

#include "shell/library_bindings.h"

namespace pixlor_calls {

namespace {

// -1, the status every wrapper returns when it can't call the library.
constexpr int16_t kMissing = -1;

}  // namespace

int16_t getFileInfo(const QString& path, ImgFileInfo& info) {
    auto fn = LUMIVO_BIND(Pixlor, ImgGetFileInfo);
    const libs::AnsiText file(path);
    return fn && file ? fn(file.c_str(), &info) : kMissing;
}

int16_t pngToDc(const QString& path, gdi::HDC dc) {
    auto fn = LUMIVO_BIND(Pixlor, ImgPngToDc);
    const libs::AnsiText file(path);
    return fn && file ? fn(file.c_str(), dc) : kMissing;
}

int16_t dcToPng(const QString& path, gdi::HDC dc, int16_t height, int16_t width) {
    auto fn = LUMIVO_BIND(Pixlor, ImgDcToPng);
    const libs::AnsiText file(path);
    return fn && file ? fn(file.c_str(), dc, height, width) : kMissing;
}

int16_t pcxToMem(const QString& path, int16_t& width, int16_t& height) {
    auto fn = LUMIVO_BIND(Pixlor, ImgPcxToMem);
    const libs::AnsiText file(path);
    return fn && file ? fn(file.c_str(), &width, &height) : kMissing;
}

int16_t memToDc(gdi::HDC dc, int16_t mode, int32_t* progress) {
    auto fn = LUMIVO_BIND(Pixlor, ImgMemToDc);
    return fn ? fn(dc, mode, progress) : kMissing;
}

int16_t dcToPcx(const QString& path, gdi::HDC dc, int16_t width, int16_t height, int16_t mode, int32_t* progress) {
    auto fn = LUMIVO_BIND(Pixlor, ImgDcToPcx);
    const libs::AnsiText file(path);
    return fn && file ? fn(file.c_str(), dc, width, height, mode, progress) : kMissing;
}

}  // namespace pixlor_calls
