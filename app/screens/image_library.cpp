#include "screens/image_library.h"

#include "shell/library_bindings.h"
#include "text/cp1252.h"

namespace pixlor_calls {

namespace {

std::string ansi(const QString& path) { return text::utf16ToAnsi(path.toStdU16String()); }

constexpr int16_t kMissing = -1;

}  // namespace

int16_t getFileInfo(const QString& path, ImgFileInfo& info) {
    auto fn = LUMIVO_BIND(Pixlor, ImgGetFileInfo);
    return fn ? fn(ansi(path).c_str(), &info) : kMissing;
}

int16_t pngToDc(const QString& path, gdi::HDC dc) {
    auto fn = LUMIVO_BIND(Pixlor, ImgPngToDc);
    return fn ? fn(ansi(path).c_str(), dc) : kMissing;
}

}  // namespace pixlor_calls
