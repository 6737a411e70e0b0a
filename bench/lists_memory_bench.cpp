// A full memory list through the exported functions: 1024 entries validated and stored,
// saved as a list file, loaded back. Target: all three together well under 5 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "dorvane.h"

namespace {

// One file per process, shared by the three benchmarks that write it; each removes it when it
// ends.
std::string benchFile() {
    return "/tmp/lumivo_bench_" + std::to_string(::getpid()) + ".memlst";
}

// Stores 1024 entries; frequencies run from 9000 (i = 0) up to 1.023009e9 (i = 1023), demodulation
// cycles 0..8, bandwidth 3..6 and antenna 0..99.
void fillAll() {
    int16_t err = 0;
    const char* name = "Bench memory";
    for (int16_t i = 0; i < 1024; ++i) {
        MemorySetFrequency(&err, 9000.0 + i * 1.0e6);
        MemorySetDemodulation(&err, static_cast<int16_t>(i % 9));
        MemorySetBandWidth(&err, static_cast<int16_t>(3 + i % 4));
        MemorySetSquelchLevel(&err, -10.0);
        MemorySetAntennaNumber(&err, static_cast<int16_t>(i % 100));
        MemorySetDfSquelchLevel(&err, 20.0);
        MemorySetDfMeasurementTime(&err, 1.0);
        MemorySetFrequencySpan(&err, 12);
        MemorySetDfStep(&err, 25);
        MemorySetDescription(&err, &name);
        MemorySetData(&err, i);
        // The status is checked once per entry, after all its setters, and any failure ends the
        // whole run.
        if (err != 0) std::abort();
    }
}

void BM_ValidateFullMemoryList(benchmark::State& state) {
    int16_t err;
    // The list is cleared only once, so later iterations store into a list that still holds the
    // previous iteration's entries.
    MemoryListClear(&err);
    for (auto _ : state) fillAll();
}
BENCHMARK(BM_ValidateFullMemoryList)->Unit(benchmark::kMicrosecond);

void BM_SaveFullMemoryList(benchmark::State& state) {
    int16_t err;
    // Filled before timing, so only the save is measured.
    fillAll();
    std::string file = benchFile();
    const char* path = file.c_str();
    for (auto _ : state) {
        MemoryListSaveFile(&err, &path);
        if (err != 0) std::abort();
    }
    std::remove(path);
}
BENCHMARK(BM_SaveFullMemoryList)->Unit(benchmark::kMicrosecond);

void BM_LoadFullMemoryList(benchmark::State& state) {
    int16_t err;
    fillAll();
    std::string file = benchFile();
    const char* path = file.c_str();
    // Saved once before timing; the loads then repeat on the same file without clearing the list
    // between them.
    MemoryListSaveFile(&err, &path);
    for (auto _ : state) {
        MemoryListLoadFile(&err, &path);
        if (err != 0) std::abort();
    }
    std::remove(path);
}
BENCHMARK(BM_LoadFullMemoryList)->Unit(benchmark::kMicrosecond);

// The editor's whole round: clear, store every entry, save, clear, load.
void BM_ValidateSaveLoadFullMemoryList(benchmark::State& state) {
    int16_t err;
    std::string file = benchFile();
    const char* path = file.c_str();
    for (auto _ : state) {
        // Clearing first makes each round start from an empty list, as the editor does.
        MemoryListClear(&err);
        fillAll();
        MemoryListSaveFile(&err, &path);
        // Clearing before the load keeps the loaded list from being the one fillAll just left in
        // memory.
        MemoryListClear(&err);
        MemoryListLoadFile(&err, &path);
        if (err != 0) std::abort();
    }
    std::remove(path);
}
BENCHMARK(BM_ValidateSaveLoadFullMemoryList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
