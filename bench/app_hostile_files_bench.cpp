// Files from outside that the program reads before the user can do anything: the settings
// file at start-up and a CSV file named on the command line. Each run reports its time and
// how far the resident size rose above where it started (peak_MiB).
#include "editors/csv_recognition.h"
#include "shell/settings_file.h"

#include "app_bench_main.h"
#include "../app/tests/process_memory.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// A settings file as the program writes it: every section and key it reads, with values.
std::string writtenSettings() {
    std::string s = "[Lumivo]\nWinState=0\nWinLeft=1500\nWinTop=1500\nWinWidth=15000\nWinHeight=12000\n";
    s += "[File]\nPath=/home/user/lists/\nName=Day.memlst\n";
    for (const char* k : {"Al", "Kf", "Ml", "Sl", "Cs"})
        s += std::string("PcPath") + k + "=/home/user/lists\nInstrPath" + k + "=\\Public\\Lists\n";
    s += "[Print]\nPreview Width=0\nPreview Height=0\nPreview Maximized=0\nBorder=1\nTitle=1\n";
    for (int j = 0; j < 10; ++j)
        for (const char* k : {"Title", "Border", "Left", "Top", "Width", "Height", "Type", "Order"})
            s += "Pict" + std::to_string(j) + k + "=1\n";
    s += "[connection]\nConnected=0\n";
    for (int n = 0; n < 9; ++n) s += "ipAddressLan" + std::to_string(n) + "=Receiver " + std::to_string(n) + ",10.0.0.1\n";
    s += "[Screen]\nViewDescr=0\nColBg=16777215\nPalNr=0\n[Window]\nToolbar=1\nStatusbar=1\nAutoTile=0\n";
    return s;
}

enum SettingsShape { Written, BlankLines200K, BlankLines1M, OneLine50M };

void BM_ReadAllSettings(benchmark::State& state) {
    QTemporaryDir dir;
    IniSetAppFolder(dir.path() + "/");
    const std::string ini = IniFileName().toStdString();
    {
        std::ofstream out(ini, std::ios::binary);
        switch (SettingsShape(state.range(0))) {
            case Written: out << writtenSettings(); break;
            case BlankLines200K: out << writtenSettings() << std::string(200 * 1024, '\n'); break;
            case BlankLines1M: out << writtenSettings() << std::string(1000 * 1000, '\n'); break;
            case OneLine50M: out << writtenSettings() << std::string(50 << 20, 'x'); break;
        }
    }
    procmem::PeakMeter meter;
    for (auto _ : state) benchmark::DoNotOptimize(IniReadAll(nullptr));
    state.counters["peak_MiB"] = meter.grownMiB();
    IniSetAppFolder("");
}
BENCHMARK(BM_ReadAllSettings)
    ->ArgName("shape")  // 0 written, 1 +200 KiB blank lines, 2 +1 MB blank lines, 3 +50 MiB line
    ->DenseRange(Written, OneLine50M)
    ->Unit(benchmark::kMillisecond);

void BM_RecogniseLargeCsv(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.csv");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("Memory List Name;Day\r\n");
        f.resize(state.range(0) << 20);  // the rest a hole of zero bytes: large, but fast to make
    }
    procmem::PeakMeter meter;
    int kind = 0;
    for (auto _ : state) benchmark::DoNotOptimize(kind = CsvListKind(path));
    if (kind != 3) state.SkipWithError("not recognised as a memory list");
    state.counters["peak_MiB"] = meter.grownMiB();
}
BENCHMARK(BM_RecogniseLargeCsv)->ArgName("MiB")->Arg(1)->Arg(512)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runAppBenchmarks(argc, argv); }
