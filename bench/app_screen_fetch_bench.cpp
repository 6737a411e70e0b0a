// Display Screen from a local simulated instrument against the C floor in interleaved rounds
// of one run. Ours: the query, the 642 x 442 PNG received as a block into the temporary
// file (written, synced and renamed as every download is), the window made, the picture
// decoded and drawn, the file deleted. The floor does the same file job as carefully: the
// query on a plain socket; the block received into memory, each whole MiB written as it
// fills (the link's write size), every write checked, the file synced, closed and renamed;
// the PNG decoded from memory by libpng into one RGBA buffer; the file deleted. The
// instrument's fixed pause before the answer is read (2 s) is set aside. The counter
// ours_per_c_floor is the median of the per-round ratios (ours / floor: below 1 ours is
// faster), ours_per_c_floor_cpu the same for this process's CPU time.
#include "app_bench_main.h"

#include <fcntl.h>
#include <png.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QMdiArea>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "../app/tests/sim_process.h"
#include "../tests/support/cpu_time.h"  // every thread of this process: the client, not the simulated instrument
#include "raw_socket.h"
#include "screen_picture.h"
#include "screens/screen_shot.h"
#include "screens/window_table.h"
#include "shell/link_calls.h"
#include "shell/startup.h"
#include "shell/test_seam.h"

namespace {

// The floor (see the top): the block ("#", a digit n, n length digits, the data, LF) received
// straight into memory after the header's own read, written to a temporary file beside the
// target in whole blocks as it fills, then synced, closed and renamed; decoded from memory.
bool floorFetch(int fd, const std::string& target, std::vector<unsigned char>& rgba) {
    constexpr size_t kBlock = 1024 * 1024;
    static std::vector<char> head(65536), png;
    if (!rawsock::sendText(fd, "DISP:WIND:FETC?\n")) return false;
    const std::string temp = target + ".part";
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) return false;
    std::string header;
    size_t length = 0, got = 0, written = 0;
    bool ok = false, inData = false;
    while (!inData) {
        const ssize_t n = ::recv(fd, head.data(), head.size(), 0);
        if (n <= 0) break;
        size_t i = 0;
        while (!inData && i < size_t(n)) {
            header += head[i++];
            if (header[0] != '#') break;
            inData = header.size() > 2 && header.size() == 2 + size_t(header[1] - '0');
        }
        if (!inData && header[0] != '#') break;
        if (inData) {
            length = std::strtoull(header.c_str() + 2, nullptr, 10);
            png.resize(length + 1);
            got = std::min(size_t(n) - i, length + 1);
            std::memcpy(png.data(), head.data() + i, got);
            ok = true;
        }
    }
    while (ok) {
        while (ok && got - written >= kBlock && written + kBlock <= length) {
            ok = rawsock::writeAll(out, png.data() + written, kBlock);
            written += kBlock;
        }
        if (!ok || got == length + 1) break;
        const ssize_t n = ::recv(fd, png.data() + got, std::min(length + 1, written + kBlock) - got, 0);
        ok = n > 0;
        if (ok) got += size_t(n);
    }
    ok = ok && png[length] == '\n' && rawsock::writeAll(out, png.data() + written, length - written) && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ok = png_image_begin_read_from_memory(&image, png.data(), length) != 0;
    if (ok) {
        image.format = PNG_FORMAT_RGBA;
        rgba.resize(PNG_IMAGE_SIZE(image));
        ok = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
    }
    return ::unlink(target.c_str()) == 0 && ok;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void BM_FetchScreenIntoShownWindowVsC(benchmark::State& state) {
    QTemporaryDir dir;
    const QString png = screenPng(dir);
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
    const std::string floorTarget = dir.filePath("floor.png").toStdString();
    std::vector<unsigned char> rgba;
    std::vector<double> ratios, cpuRatios, oursMs, floorMs;
    using Clock = std::chrono::steady_clock;
    bool oursFirst = true;
    for (auto _ : state) {
        double ours = 0, floor = 0, oursCpu = 0, floorCpu = 0;
        for (int pass = 0; pass < 2; ++pass) {
            const double c0 = processCpuSeconds();
            const auto t0 = Clock::now();
            if ((pass == 0) == oursFirst) {
                ScDisplayScreen();
                ours = std::chrono::duration<double>(Clock::now() - t0).count();
                oursCpu = processCpuSeconds() - c0;
            } else {
                if (!floorFetch(raw, floorTarget, rgba)) state.SkipWithError("the C floor failed");
                floor = std::chrono::duration<double>(Clock::now() - t0).count();
                floorCpu = processCpuSeconds() - c0;
            }
        }
        oursFirst = !oursFirst;
        ratios.push_back(ours / floor);
        cpuRatios.push_back(oursCpu / floorCpu);
        oursMs.push_back(ours * 1e3);
        floorMs.push_back(floor * 1e3);
        state.PauseTiming();
        const int16_t index = WinNextUsed(0);
        if (!WinIsDrawn(index)) state.SkipWithError("no window was shown");
        WinCloseWindow(index);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["ours_per_c_floor"] = median(ratios);
    state.counters["ours_per_c_floor_cpu"] = median(cpuRatios);
    state.counters["ours_ms"] = median(oursMs);
    state.counters["c_floor_ms"] = median(floorMs);
    state.counters["rounds"] = double(ratios.size());
    ::close(raw);
    ombrix::scpiDisconnect();
    WinSetMdiArea(nullptr);
}
BENCHMARK(BM_FetchScreenIntoShownWindowVsC)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) { return runAppBenchmarks(argc, argv); }
