// Writing a 642 x 442 instrument screen from a device context as PNG and as PCX, the
// sizes a fetched screen has.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>

#include <random>
#include <string>

#include "gdi/gdi.h"
#include "pixlor.h"

namespace {

// Flat areas, a trace-like gradient band and a noisy band, like a receiver's display.
QImage screen() {
    QImage image(642, 442, QImage::Format_RGB32);
    std::mt19937 random(3);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb c = qRgb(206, 207, 206);
            if (y < 40) c = qRgb(0, 0, 160);
            else if (y > 300 && y < 340) c = qRgb(x & 0xFF, 255 - (x & 0xFF), 64);
            else if (y > 380) c = (random() & 7) ? qRgb(20, 20, 20) : qRgb(255, 255, 0);
            image.setPixel(x, y, c);
        }
    return image;
}

struct Fixture {
    QImage image = screen();
    gdi::HDC dc = gdi::createDc(&image);
    QTemporaryDir dir;
    ~Fixture() { gdi::deleteDc(dc); }
    std::string path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }
};

void BM_PngWrite(benchmark::State& state) {
    Fixture f;
    const std::string path = f.path("screen.png");
    for (auto _ : state)
        if (ImgDcToPng(path.c_str(), f.dc, 442, 642) != kPixlorOk) state.SkipWithError("write failed");
}
BENCHMARK(BM_PngWrite)->Unit(benchmark::kMillisecond);

void BM_PcxWrite(benchmark::State& state) {
    Fixture f;
    const std::string path = f.path("screen.pcx");
    int32_t progress = 0;
    for (auto _ : state)
        if (ImgDcToPcx(path.c_str(), f.dc, 642, 442, 1, &progress) != kPixlorOk) state.SkipWithError("write failed");
}
BENCHMARK(BM_PcxWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
