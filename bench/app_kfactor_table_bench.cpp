// The k-factor table: opening a 1000-row CSV file into the editor (the table read and the
// first page shown), and resampling a 1000-row table into the graph and drawing it into a
// 640 x 480 picture. The CSV file read and written against plain C++ doing the same job
// (getline + strtod; printf into a temporary file renamed over the target).
#include "app_bench_main.h"
#include "paired_rounds.h"
#include "plain_csv.h"
#include "editors/editor_state.h"
#include "editors/kfactor_editor.h"
#include "editors/kfactor_table_model.h"
#include "instrument/file_kinds.h"
#include "screens/picture_box.h"
#include "screens/picture_box_drawing.h"
#include "screens/table_graph.h"
#include "screens/table_graph_drawing.h"
#include "screens/window_table.h"
#include "shell/text_service.h"

#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Builds the 1000-row CSV file once and returns its path, or an empty string if it could not be
// written. The folder is static, so the file stays for every benchmark in the run. Each row is the
// row number, then a frequency and two values; for i = 0 it reads "1, 20000000, 10.00, -1.00".
QString fullTableFile() {
    static QTemporaryDir dir;
    // The lambda runs only on the first call, so a failed write stays an empty path for the rest
    // of the run.
    static const QString path = [] {
        QByteArray bytes = "K-Factor Table Name,Bench\r\nDescription,1000 rows\r\n";
        for (int i = 0; i < 1000; ++i)
            bytes += QByteArray::number(i + 1) + ", " + QByteArray::number(20e6 + i * 3e6, 'f', 0) + ", " +
                     QByteArray::number(10 + 5 * std::sin(i / 40.0), 'f', 2) + ", " +
                     QByteArray::number(-3 + 2 * std::cos(i / 25.0), 'f', 2) + "\r\n";
        const QString file = dir.filePath("Bench.csv");
        QFile f(file);
        // A short write counts as a failure, so callers never read a cut-off table.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return QString();
        return file;
    }();
    return path;
}

// Times only load(): building the editor and destroying it happen with the timer paused.
void BM_OpenThousandRowCsvIntoEditor(benchmark::State& state) {
    EdReadValueLimits();
    EdSetEditorKind(filekind::Kfactor);
    const QString file = fullTableFile();
    if (file.isEmpty()) state.SkipWithError("no CSV file");
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = std::make_unique<FmEditorKfactor>();
        state.ResumeTiming();
        const bool ok = editor->load(file);
        state.PauseTiming();
        // Checked with the timer paused; a table short of 1000 rows stops the benchmark instead of
        // timing a partial read.
        if (!ok || editor->table().Count != 1000) {
            state.SkipWithError("the table did not open");
            break;
        }
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenThousandRowCsvIntoEditor)->Unit(benchmark::kMillisecond);

// Each round converts the same 1000-row table, sets the window to the picture's 640 x 480, lays
// the graph over the box's client area and draws it.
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
        // A false result stops the whole benchmark, because nothing after it would have data to
        // draw.
        if (!DvConvertMultiTraceData(*table)) {
            state.SkipWithError("the trace library is missing");
            break;
        }
        Windows[size_t(DvWindowIndex)].Width = 640;
        Windows[size_t(DvWindowIndex)].Height = 480;
        GraphLayout.Area = PbClientRect(box);
        GraphDraw(box, GraphLayout);
        // Frees the window record after each draw, so the next round converts from the table
        // again.
        WinFreeRecord(DvWindowIndex);
    }
}
BENCHMARK(BM_ResampleAndDrawThousandRows)->Unit(benchmark::kMillisecond);

struct PlainRow {
    double frequency, passive, active;
};

// Header lines, then four fields a line: the row number and three numbers.
int plainRead(const std::string& path, std::array<PlainRow, 1000>& rows) {
    std::ifstream in(path, std::ios::binary);
    std::string line, name, description;
    if (!std::getline(in, name) || !std::getline(in, description)) return -1;
    int count = 0;
    while (count < 1000 && std::getline(in, line)) {
        char* p = line.data();
        const long number = std::strtol(p, &p, 10);
        if (number != count + 1 || *p != ',') return -1;
        PlainRow& r = rows[size_t(count)];
        r.frequency = std::strtod(p + 1, &p);
        if (*p != ',') return -1;
        r.passive = std::strtod(p + 1, &p);
        if (*p != ',') return -1;
        r.active = std::strtod(p + 1, &p);
        ++count;
    }
    return count;
}

// Each paired round reads the same file into one table model and into one plain row array.
void BM_ReadKFactorCsvAgainstPlainCpp(benchmark::State& state) {
    EdReadValueLimits();
    EdSetEditorKind(filekind::Kfactor);
    const QString file = fullTableFile();
    // SkipWithError returns void, so the benchmark skips and returns in one statement.
    if (file.isEmpty()) return state.SkipWithError("no CSV file");
    const std::string path = file.toStdString();
    auto rows = std::make_unique<std::array<PlainRow, 1000>>();
    auto table = std::make_unique<KFactorTableModel>();
    runPairedRounds(
        state, "ours_per_plain_cpp",
        [&] {
            if (!table->ReadCsvFile(file) || table->Count != 1000) state.SkipWithError("ours failed");
        },
        [&] {
            if (plainRead(path, *rows) != 1000) state.SkipWithError("the plain reader failed");
        });
}
BENCHMARK(BM_ReadKFactorCsvAgainstPlainCpp)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Writes the same two header lines that CsvBytes is given below, then one line for each used
// entry. A row's number is its slot index plus one, not its place among the used rows. 64 bytes
// are reserved per row.
std::string plainCsvText(const std::string& nameLabel, const KFactorTableModel& table) {
    std::string out;
    out.reserve(1000 * 64);
    out += nameLabel;
    out += ",Bench\r\nDescription,1000 rows\r\n";
    for (int i = 0; i < KFactorTableModel::kMaxRows; ++i) {
        const KFactorEntryType& e = table.Entries[size_t(i)];
        if (!e.Used) continue;
        plainInteger(out, i + 1);
        out += ",";
        plainNumber(out, e.Frequency);
        out += ",";
        plainNumber(out, e.Passive);
        out += ",";
        plainNumber(out, e.Active);
        out += "\r\n";
    }
    return out;
}

void BM_WriteKFactorCsvAgainstPlainCpp(benchmark::State& state) {
    EdReadValueLimits();
    EdSetEditorKind(filekind::Kfactor);
    auto table = std::make_unique<KFactorTableModel>();
    if (!table->ReadCsvFile(fullTableFile())) return state.SkipWithError("no table");
    // Static, so both output files sit in one folder for the whole run.
    static QTemporaryDir dir;
    const QString ours = dir.filePath("Ours.csv");
    const std::string plain = dir.filePath("Plain.csv").toStdString();
    const std::string nameLabel = LangGetString(ModelInfo.NameLabel).toStdString();
    // Both writers must make byte-identical files before any timing. If they differ, the
    // comparison would not be of the same job.
    if (table->CsvBytes("Bench", "1000 rows").toStdString() != plainCsvText(nameLabel, *table))
        return state.SkipWithError("the peer writes other bytes");
    runPairedRounds(
        state, "ours_per_plain_cpp",
        [&] {
            // Each writer deletes its previous file first, so both create a new file every round.
            QFile::remove(ours);
            if (!table->WriteCsvFile(ours, "Bench", "1000 rows")) state.SkipWithError("ours failed");
        },
        [&] {
            std::remove(plain.c_str());
            if (!plainWrite(plain, plainCsvText(nameLabel, *table))) state.SkipWithError("the plain writer failed");
        });
}
BENCHMARK(BM_WriteKFactorCsvAgainstPlainCpp)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) { return runAppBenchmarks(argc, argv); }
