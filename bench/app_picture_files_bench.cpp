// Picture files: a 642 x 442 PNG opened into a shown window (header, window, decode,
// drawing), and that window saved as a placeable metafile.
#include "app_bench_main.h"

#include <QApplication>
#include <QMdiArea>
#include <QTemporaryDir>

#include "screen_picture.h"
#include "screens/picture_files.h"
#include "screens/window_table.h"
#include "shell/test_seam.h"

namespace {

// Fixture for both benchmarks: it shows a 1200 x 900 MDI area, registers it as the place for
// windows, clears the window table and activates the seam; the destructor clears the table again
// before unregistering the area.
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
        // Only the open is timed; closing the first used window and handling the pending events
        // stay outside, so each round starts without the window opened before.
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
    // The window is opened once before the loop, so every round saves that same window index to
    // the same path.
    const int16_t index = WinNextUsed(0);
    const QString wmf = dir.filePath("screen.wmf");
    for (auto _ : state)
        if (!ImgSaveWmf(wmf, index)) state.SkipWithError("not saved");
}
BENCHMARK(BM_SaveWindowAsWmf)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) { return runAppBenchmarks(argc, argv); }
