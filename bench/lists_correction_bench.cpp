// Load and save of a full k-factor table (1000 rows) and of the example correction set,
// through the exported functions the program calls.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dorvane.h"

namespace {

// A scratch folder for the run, removed when the program ends.
struct ScratchFolder {
    // The process id in the folder name keeps runs of the benchmark on the same machine from
    // sharing files.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lumivo_bench_" + std::to_string(::getpid()));
    ScratchFolder() { std::filesystem::create_directories(dir); }
    ~ScratchFolder() {
        // The error_code overload stops remove_all from throwing in the destructor at program
        // exit; a failed removal is ignored.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

std::string Scratch(const char* name) {
    // A function-local static is built on the first call and destroyed after main returns, so
    // every benchmark shares one folder and it is removed once at the end.
    static const ScratchFolder folder;
    return (folder.dir / name).string();
}

// Builds a table of 1000 rows, each given a frequency, a passive value and an active value at
// index i, e.g. i = 0 gives 1e6, -49.5, 0 and i = 198 gives 20.8e6, 49.5, 12.75; passive stays
// within -49.5..49.5 and active within 0..24.
void FillKFactorTable() {
    int16_t err = 0;
    KfactorTableClear(&err);
    for (int16_t i = 0; i < 1000; ++i) {
        KfactorInsert(&err);
        KfactorSetFrequency(&err, i, 1e6 + i * 1e5);
        KfactorSetPassive(&err, i, (i % 199) * 0.5 - 49.5);
        KfactorSetActive(&err, i, (i % 97) * 0.25);
    }
}

// The table is filled before the timed loop, so each iteration times only the save, which rewrites
// the same file.
void BM_KFactorTableSave1000(benchmark::State& state) {
    FillKFactorTable();
    const std::string path = Scratch("table.kfctab");
    const char* p = path.c_str();
    int16_t err = 0;
    for (auto _ : state) {
        KfactorTableSaveFile(&err, &p);
        if (err != 0) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_KFactorTableSave1000);

void BM_KFactorTableLoad1000(benchmark::State& state) {
    FillKFactorTable();
    const std::string path = Scratch("table.kfctab");
    const char* p = path.c_str();
    int16_t err = 0;
    // Written once before timing so the file exists for every load.
    KfactorTableSaveFile(&err, &p);
    for (auto _ : state) {
        // Clearing inside the timed loop means each load starts from an empty table, and the clear
        // is counted in the time.
        KfactorTableClear(&err);
        KfactorTableLoadFile(&err, &p);
        if (err != 0) state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_KFactorTableLoad1000);

void BM_SampleCorrectionSetLoad(benchmark::State& state) {
    const std::string path = Scratch("sample.bin");
    const char* p = path.c_str();
    // The sample file is created once, outside the timed loop.
    AntCorrCreateSampleBin(&p);
    for (auto _ : state)
        if (AntCorrLoadFile(&p) != 0) state.SkipWithError("load failed");
}
BENCHMARK(BM_SampleCorrectionSetLoad);

void BM_SampleCorrectionSetSave(benchmark::State& state) {
    const std::string sample = Scratch("sample.bin");
    const std::string path = Scratch("saved.bin");
    const char* s = sample.c_str();
    const char* p = path.c_str();
    // A set is created and loaded first so that there is something to save, and it is saved to a
    // second file so the source is never overwritten.
    AntCorrCreateSampleBin(&s);
    AntCorrLoadFile(&s);
    for (auto _ : state)
        if (AntCorrSaveFile(&p) != 0) state.SkipWithError("save failed");
}
BENCHMARK(BM_SampleCorrectionSetSave);

}  // namespace

BENCHMARK_MAIN();
