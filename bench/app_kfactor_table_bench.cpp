// The k-factor table: opening a 1000-row CSV file into the editor (the table read and the
// first page shown), and resampling a 1000-row table into the graph and drawing it into a
// 640 x 480 picture.
#include "app_bench_main.h"
#include "editors/editor_state.h"
#include "editors/kfactor_editor.h"
#include "instrument/file_kinds.h"
#include "instrument/list_names.h"
#include "screens/picture_box.h"
#include "screens/picture_box_drawing.h"
#include "screens/table_graph.h"
#include "screens/table_graph_drawing.h"
#include "screens/window_table.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

QString fullTableFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        QByteArray bytes = "K-Factor Table Name,Bench\r\nDescription,1000 rows\r\n";
        for (int i = 0; i < 1000; ++i)
            bytes += QByteArray::number(i + 1) + ", " + QByteArray::number(20e6 + i * 3e6, 'f', 0) + ", " +
                     QByteArray::number(10 + 5 * std::sin(i / 40.0), 'f', 2) + ", " +
                     QByteArray::number(-3 + 2 * std::cos(i / 25.0), 'f', 2) + "\r\n";
        const QString file = dir.filePath("Bench.csv");
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return QString();
        return file;
    }();
    return path;
}

void BM_OpenThousandRowCsvIntoEditor(benchmark::State& state) {
    EdReadValueLimits();
    EdSetEditorKind(filekind::Kfactor);
    const QString file = fullTableFile();
    if (file.isEmpty()) state.SkipWithError("no CSV file");
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = std::make_unique<FmEditorKfactor>();
        EditorFilePath = file;
        state.ResumeTiming();
        const bool ok = editor->load();
        state.PauseTiming();
        if (!ok || EditorKFactorTable.Count != 1000) {
            state.SkipWithError("the table did not open");
            break;
        }
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenThousandRowCsvIntoEditor)->Unit(benchmark::kMillisecond);

void BM_ResampleAndDrawThousandRows(benchmark::State& state) {
    WinInitTable();
    auto table = std::make_unique<DvTable>();
    table->Name = "Bench";
    table->Tag = 10;
    table->YUnit = 25;
    table->Flag = 1;
    table->Count = 1000;
    table->SeriesCount = 2;
    for (int i = 0; i < 1000; ++i)
        table->Rows[size_t(i)] = {20e6 + i * 3e6, {10 + 5 * std::sin(i / 40.0), -3 + 2 * std::cos(i / 25.0), 0}};
    PictureBox box;
    box.setPixelSize(640, 480);
    for (auto _ : state) {
        if (!DvConvertMultiTraceData(*table)) {
            state.SkipWithError("the trace library is missing");
            break;
        }
        Windows[size_t(DvWindowIndex)].Width = 640;
        Windows[size_t(DvWindowIndex)].Height = 480;
        GraphLayout.Area = PbClientRect(box);
        GraphDraw(box, GraphLayout);
        WinFreeRecord(DvWindowIndex);
    }
}
BENCHMARK(BM_ResampleAndDrawThousandRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runAppBenchmarks(argc, argv); }
