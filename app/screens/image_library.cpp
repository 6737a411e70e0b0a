#include "screens/image_library.h"

#include "dynlib/dynlib.h"
#include "text/cp1252.h"

namespace pixlor_calls {

namespace {

template <class Fn>
Fn bound(const char* name) {
    return dynlib::bind<Fn>(kLibraryFile, name);
}

std::string ansi(const QString& path) { return text::utf16ToAnsi(path.toStdU16String()); }

constexpr int16_t kMissing = -1;

}  // namespace

int16_t getFileInfo(const QString& path, ImgFileInfo& info) {
    static const auto fn = bound<decltype(&::ImgGetFileInfo)>("ImgGetFileInfo");
    return fn ? fn(ansi(path).c_str(), &info) : kMissing;
}

int16_t pngToDc(const QString& path, gdi::HDC dc) {
    static const auto fn = bound<decltype(&::ImgPngToDc)>("ImgPngToDc");
    return fn ? fn(ansi(path).c_str(), dc) : kMissing;
}

}  // namespace pixlor_calls
