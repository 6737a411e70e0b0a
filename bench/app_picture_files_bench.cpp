// Picture files: a 642 x 442 PNG opened into a shown window (header, window, decode,
// drawing), and that window saved as a placeable metafile.
#include "app_bench_main.h"

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QTemporaryDir>

#include <random>

#include "screens/picture_files.h"
#include "screens/window_table.h"
#include "shell/test_seam.h"

namespace {

QString screenPng(const QTemporaryDir& dir) {
    QImage screen(642, 442, QImage::Format_RGB32);
    std::mt19937 random(4);
    for (int y = 0; y < 442; ++y)
        for (int x = 0; x < 642; ++x)
            screen.setPixel(x, y, y < 60 ? qRgb(0, 0, 150) : (random() & 3) ? qRgb(206, 207, 206) : qRgb(x & 0xFF, y & 0xFF, 0));
    const QString png = dir.filePath("screen.png");
    screen.save(png);
    return png;
}

struct Area {
    Area() {
        area.resize(1200, 900);
        area.show();
        WinSetMdiArea(&area);
        WinInitTable();
        seam::activate();
    }
    ~Area() {
        WinInitTable();
        WinSetMdiArea(nullptr);
    }
    QMdiArea area;
};

void BM_OpenPngIntoWindow(benchmark::State& state) {
    QTemporaryDir dir;
    const QString png = screenPng(dir);
    Area area;
    for (auto _ : state) {
        if (!ImgLoadPng(png, SubKindPicture)) state.SkipWithError("not opened");
        state.PauseTiming();
        WinCloseWindow(WinNextUsed(0));
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPngIntoWindow)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_SaveWindowAsWmf(benchmark::State& state) {
    QTemporaryDir dir;
    const QString png = screenPng(dir);
    Area area;
    if (!ImgLoadPng(png, SubKindPicture)) {
        state.SkipWithError("not opened");
        return;
    }
    const int16_t index = WinNextUsed(0);
    const QString wmf = dir.filePath("screen.wmf");
    for (auto _ : state)
        if (!ImgSaveWmf(wmf, index)) state.SkipWithError("not saved");
}
BENCHMARK(BM_SaveWindowAsWmf)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) { return runAppBenchmarks(argc, argv); }
