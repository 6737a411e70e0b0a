// The memory list editor with a full list: opening a list file into its rows and the first
// page, one Page Down with its repaint, and saving the list as a CSV file.
#include "editors/editor_state.h"
#include "editors/memory_editor.h"
#include "instrument/file_kinds.h"
#include "instrument/list_names.h"

#include "app_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// A list file with all 1024 memories used.
QString fullListFile() {
    static const QString path = [] {
        MemoryListModel m;
        m.Clear();
        m.Name = "Bench";
        for (int i = 0; i < MemoryListModel::kMemoryCount; ++i) {
            MemoryItemType& it = m.Items[size_t(i)];
            it.Used = true;
            it.ItemNumber = int16_t(i);
            it.Frequency = 100e6 + i * 25e3;
            it.Demodulation = 1;
            it.Bandwidth = 8;
            it.Description = QString("Memory %1").arg(i);
        }
        const QString file = folder().filePath("Bench.memlst");
        return m.WriteFile(file) ? file : QString();
    }();
    return path;
}

void prepare() {
    EdReadValueLimits();
    EdSetEditorKind(filekind::Memory);
}

void BM_OpenFullListToFirstPage(benchmark::State& state) {
    prepare();
    const QString file = fullListFile();
    if (file.isEmpty()) state.SkipWithError("no list file (list library missing?)");
    for (auto _ : state) {
        state.PauseTiming();
        auto* editor = new FmEditorMemory;
        EditorFilePath = file;
        state.ResumeTiming();
        const bool ok = editor->load();
        state.PauseTiming();
        if (!ok) state.SkipWithError("the list did not open");
        delete editor;
        state.ResumeTiming();
        if (!ok) break;
    }
}
BENCHMARK(BM_OpenFullListToFirstPage)->Unit(benchmark::kMillisecond);

void BM_PageDownRepaint(benchmark::State& state) {
    prepare();
    EditorFilePath = fullListFile();
    FmEditorMemory editor;
    if (!editor.load()) state.SkipWithError("the list did not open");
    editor.show();
    PagedGrid* grid = editor.grid();
    grid->setCellFocus(0, FmEditorMemory::ColFrequency);
    int step = grid->visibleRows();
    for (auto _ : state) {
        if (grid->currentRow() + step > MemoryListModel::kMemoryCount - 1 || grid->currentRow() + step < 0) step = -step;
        grid->moveBy(step, FmEditorMemory::ColFrequency);
        grid->repaint();
    }
}
BENCHMARK(BM_PageDownRepaint)->Unit(benchmark::kMicrosecond);

void BM_SaveFullListAsCsv(benchmark::State& state) {
    prepare();
    EditorFilePath = fullListFile();
    FmEditorMemory editor;
    if (!editor.load()) state.SkipWithError("the list did not open");
    const QString csv = folder().filePath("Bench.csv");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(csv);
        state.ResumeTiming();
        if (!editor.model().WriteFile(csv)) {
            state.SkipWithError("the CSV file was not written");
            break;
        }
    }
}
BENCHMARK(BM_SaveFullListAsCsv)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runAppBenchmarks(argc, argv); }
