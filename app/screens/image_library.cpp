#include "screens/image_library.h"

#include "shell/library_bindings.h"

namespace pixlor_calls {

namespace {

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

}  // namespace pixlor_calls
