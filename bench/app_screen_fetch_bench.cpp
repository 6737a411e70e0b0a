// Display Screen from a local simulated instrument: the query, the 642 x 442 PNG received
// as a block into the temporary file, the window made, the picture decoded and drawn, the
// file deleted. The instrument's fixed pause before the answer is read (2 s) is set aside.
#include "app_bench_main.h"

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QTemporaryDir>

#include <random>

#include "../app/tests/sim_process.h"
#include "screens/screen_shot.h"
#include "screens/window_table.h"
#include "shell/link_calls.h"
#include "shell/startup.h"
#include "shell/test_seam.h"

namespace {

void BM_FetchScreenIntoShownWindow(benchmark::State& state) {
    QTemporaryDir dir;
    QImage screen(642, 442, QImage::Format_RGB32);
    std::mt19937 random(4);
    for (int y = 0; y < 442; ++y)
        for (int x = 0; x < 642; ++x)
            screen.setPixel(x, y, y < 60 ? qRgb(0, 0, 150) : (random() & 3) ? qRgb(206, 207, 206) : qRgb(x & 0xFF, y & 0xFF, 0));
    const QString png = dir.filePath("screen.png");
    screen.save(png);
    simproc::SimProcess sim({"--screen", png});
    int16_t status = 1;
    if (sim.port() > 0) ombrix::scpiConnect(status, 1, "127.0.0.1", int16_t(sim.port()), 3000);
    if (status != 0) {
        state.SkipWithError("no simulated instrument");
        return;
    }
    QMdiArea area;
    area.resize(1200, 900);
    area.show();
    WinSetMdiArea(&area);
    WinInitTable();
    AppInfo.AppFolder = dir.path() + "/";
    ScSetFetchPause(0);
    seam::activate();
    for (auto _ : state) {
        ScDisplayScreen();
        state.PauseTiming();
        const int16_t index = WinNextUsed(0);
        if (!WinIsDrawn(index)) state.SkipWithError("no window was shown");
        WinCloseWindow(index);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    ombrix::scpiDisconnect();
    WinSetMdiArea(nullptr);
}
BENCHMARK(BM_FetchScreenIntoShownWindow)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) { return runAppBenchmarks(argc, argv); }
