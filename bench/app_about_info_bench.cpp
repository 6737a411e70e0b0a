// Help > About > Version Info: the versions of every program file beside the program, read
// as the dialog reads them. The counter gives the median time of one reading of all files.
#include "app_bench_main.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "dynlib/dynlib.h"
#include "shell/about_box.h"

namespace {

void BM_VersionInfoOfAllProgramFiles(benchmark::State& state) {
    const QString folder = QString::fromStdString(dynlib::programFolder());
    std::vector<double> ms;
    qsizetype found = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const QList<InfoRow> rows = InfoRows(folder);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        found = std::count_if(rows.begin(), rows.end(), [](const InfoRow& r) { return !r.fileVersion.startsWith('?'); });
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters["rows_with_version"] = double(found);
    state.counters["rounds"] = double(ms.size());
}
BENCHMARK(BM_VersionInfoOfAllProgramFiles)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) { return runAppBenchmarks(argc, argv); }
