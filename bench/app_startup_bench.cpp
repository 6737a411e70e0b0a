// Start of the program to its main window shown: library check, settings, menus, toolbar
// layout, keyboard hook and the first refresh. The splash's five seconds are set aside.
#include "shell/main_window.h"
#include "shell/settings_file.h"
#include "shell/startup.h"

#include "app_bench_main.h"

#include <QApplication>
#include <QTemporaryDir>

namespace {

void BM_StartToMainWindowShown(benchmark::State& state) {
    QTemporaryDir settingsDir;
    IniSetAppFolder(settingsDir.path() + "/");
    PrjSetSplashInterval(0);
    for (auto _ : state) {
        auto* w = new MfMain;
        const bool shown = w->load() && w->isVisible();
        state.PauseTiming();
        if (!shown) state.SkipWithError("the main window was not shown (a library missing?)");
        delete w;
        QApplication::processEvents();
        state.ResumeTiming();
        if (!shown) break;
    }
}
BENCHMARK(BM_StartToMainWindowShown)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return runAppBenchmarks(argc, argv); }
