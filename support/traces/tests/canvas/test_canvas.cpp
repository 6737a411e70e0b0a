// Test canvas: a device context over a white QImage that a test from outside C++ draws
// into through Trazel and then saves as PNG for an outside judge.
#include <QImage>

#include <cstdint>
#include <map>
#include <memory>

#include "gdi/gdi.h"
#include "lumivo_export.h"

namespace {

std::map<gdi::HDC, std::unique_ptr<QImage>>& canvases() {
    static std::map<gdi::HDC, std::unique_ptr<QImage>> m;
    return m;
}

}  // namespace

LUMIVO_EXPORT gdi::HDC TestCanvasCreate(int32_t width, int32_t height) {
    auto image = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
    image->fill(Qt::white);
    gdi::HDC dc = gdi::createDc(image.get());
    if (dc) canvases()[dc] = std::move(image);
    return dc;
}

// Ends drawing, writes the PNG and forgets the canvas: 0, or -1 when it cannot.
LUMIVO_EXPORT int32_t TestCanvasSavePng(gdi::HDC dc, const char* path) {
    auto it = canvases().find(dc);
    if (it == canvases().end()) return -1;
    gdi::deleteDc(dc);
    bool saved = it->second->save(QString::fromUtf8(path), "PNG");
    canvases().erase(it);
    return saved ? 0 : -1;
}
