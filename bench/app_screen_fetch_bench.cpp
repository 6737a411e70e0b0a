// Display Screen from a local simulated instrument against the C floor in interleaved rounds
// of one run. Ours: the query, the 642 x 442 PNG received as a block into the temporary
// file, the window made, the picture decoded and drawn, the file deleted. The floor: the
// query on a plain socket, the block read into memory, the PNG decoded by libpng into one
// RGBA buffer. The instrument's fixed pause before the answer is read (2 s) is set aside.
// The counter ours_per_c_floor is the median of the per-round ratios (ours / floor: below 1
// ours is faster).
#include "app_bench_main.h"

#include <png.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "../app/tests/sim_process.h"
#include "raw_socket.h"
#include "screens/screen_shot.h"
#include "screens/window_table.h"
#include "shell/link_calls.h"
#include "shell/startup.h"
#include "shell/test_seam.h"

namespace {

// The floor: the fetch query, the block into memory, libpng's simplified reader into RGBA.
bool floorFetch(int fd, std::vector<unsigned char>& rgba) {
    static std::vector<char> buf(65536);
    std::string png;
    if (!rawsock::sendText(fd, "DISP:WIND:FETC?\n") ||
        !rawsock::readBlock(fd, buf, [&png](const char* data, size_t n) {
            png.append(data, n);
            return true;
        }))
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return false;
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void BM_FetchScreenIntoShownWindowVsC(benchmark::State& state) {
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
    const int raw = sim.port() > 0 ? rawsock::connectLoopback(uint16_t(sim.port())) : -1;
    if (status != 0 || raw < 0) {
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
    std::vector<unsigned char> rgba;
    std::vector<double> ratios;
    using Clock = std::chrono::steady_clock;
    bool oursFirst = true;
    for (auto _ : state) {
        double ours = 0, floor = 0;
        for (int pass = 0; pass < 2; ++pass) {
            const auto t0 = Clock::now();
            if ((pass == 0) == oursFirst) {
                ScDisplayScreen();
                ours = std::chrono::duration<double>(Clock::now() - t0).count();
            } else {
                if (!floorFetch(raw, rgba)) state.SkipWithError("the C floor failed");
                floor = std::chrono::duration<double>(Clock::now() - t0).count();
            }
        }
        oursFirst = !oursFirst;
        ratios.push_back(ours / floor);
        state.PauseTiming();
        const int16_t index = WinNextUsed(0);
        if (!WinIsDrawn(index)) state.SkipWithError("no window was shown");
        WinCloseWindow(index);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["ours_per_c_floor"] = median(ratios);
    state.counters["rounds"] = double(ratios.size());
    ::close(raw);
    ombrix::scpiDisconnect();
    WinSetMdiArea(nullptr);
}
BENCHMARK(BM_FetchScreenIntoShownWindowVsC)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) { return runAppBenchmarks(argc, argv); }
