// The memory list editor with a full list: opening a list file into its rows and the first
// page, one Page Down with its repaint, and saving the list as a CSV file. The CSV file read
// and written against plain C++ doing the same job (getline + strtod, and a written
// temporary file renamed over the target; a save that replaces the file against a plain write,
// fdatasync and rename over it, also among 5,000 other files), and against Python's csv module (the script
// beside this file); opening the CSV file to its first painted page against a QTableView
// over the same file; a bound list library call against calling the export directly.
#include "editors/editor_state.h"
#include "editors/field_translation.h"
#include "editors/list_library.h"
#include "editors/memory_editor.h"
#include "instrument/file_kinds.h"
#include "shell/file_menu.h"
#include "shell/text_service.h"
#include "text_ids.h"

#include "app_bench_main.h"
#include "paired_rounds.h"
#include "plain_csv.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
        state.ResumeTiming();
        const bool ok = editor->load(file);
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
    FmEditorMemory editor;
    if (!editor.load(fullListFile())) state.SkipWithError("the list did not open");
    editor.show();
    QCoreApplication::processEvents();  // the first expose: before it a repaint draws nothing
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
    FmEditorMemory editor;
    if (!editor.load(fullListFile())) state.SkipWithError("the list did not open");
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

// The full list as the editor writes it as a CSV file.
QString fullCsvFile() {
    static const QString path = [] {
        prepare();
        FmEditorMemory editor;
        if (!editor.load(fullListFile())) return QString();
        const QString file = folder().filePath("Full.csv");
        return editor.model().WriteFile(file) ? file : QString();
    }();
    return path;
}

// What a plain C++ reader fills per line: every field, texts as their codes.
struct PlainMemory {
    int used, line, number, status;
    double frequency;
    int demodulation, bandwidth;
    double squelchLevel;
    int squelch, antenna, attenuator, afc;
    std::string description;
    int dfSquelch;
    double dfSquelchLevel, dfMeasTime;
    int span, step, dfBandwidth;
};

// The texts of the file's coded fields and their codes, as a plain reader would hold them.
struct PlainTexts {
    std::unordered_map<std::string, int> codes[9];
    PlainTexts() {
        const std::pair<uint32_t, int> runs[9] = {
            {txt::NotUsed, 2},        {txt::StatusSuppressed, 2},     {codetables::Demodulation.first, 8},
            {codetables::IfBandwidth.first, 16}, {txt::SquelchOff, 2}, {txt::AttenuatorOff, 2},
            {txt::AfcOff, 2},         {txt::DfSquelchOff, 3},         {codetables::FrequencySpan.first, 13}};
        for (int t = 0; t < 9; ++t)
            for (int c = 0; c < runs[t].second; ++c)
                codes[t].emplace(LangGetString(runs[t].first + uint32_t(c)).toStdString(), c);
        for (const CodeTextTable& table : {codetables::DfStep, codetables::DfBandwidth}) {
            auto& map = table.first == codetables::DfStep.first ? step : dfBandwidth;
            for (int c = 0; c < table.size; ++c) map.emplace(LangGetString(table.first + uint32_t(c)).toStdString(), c);
        }
    }
    std::unordered_map<std::string, int> step, dfBandwidth;
};

int codeOf(const std::unordered_map<std::string, int>& map, std::string_view text) {
    const auto it = map.find(std::string(text));
    return it == map.end() ? -1 : it->second;
}

bool plainRead(const std::string& path, const PlainTexts& t, std::vector<PlainMemory>& rows) {
    rows.clear();
    std::ifstream in(path, std::ios::binary);
    std::string line, name, description;
    if (!std::getline(in, name) || !std::getline(in, description)) return false;
    std::vector<std::string_view> f;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        f.clear();
        for (size_t start = 0;;) {
            const size_t comma = line.find(',', start);
            f.emplace_back(std::string_view(line).substr(start, comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (f.size() < 19) return false;
        auto num = [&](size_t i) { return std::strtod(line.c_str() + (f[i].data() - line.data()), nullptr); };
        rows.push_back({codeOf(t.codes[0], f[0]), int(num(1)), int(num(2)), codeOf(t.codes[1], f[3]), num(4),
                        codeOf(t.codes[2], f[5]), codeOf(t.codes[3], f[6]), num(7), codeOf(t.codes[4], f[8]),
                        int(num(9)), codeOf(t.codes[5], f[10]), codeOf(t.codes[6], f[11]), std::string(f[12]),
                        codeOf(t.codes[7], f[13]), num(14), num(15), codeOf(t.codes[8], f[16]),
                        codeOf(t.step, f[17]), codeOf(t.dfBandwidth, f[18])});
    }
    return rows.size() == 1024;
}

// The lines a plain writer composes: every field appended in place to one reserved string,
// numbers with printf, texts from the held tables.
std::string plainCsvText(const MemoryListModel& m) {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out(11000);
        for (uint32_t id = 10700; id < 11000; ++id) out[id] = LangGetString(id).toStdString();
        return out;
    }();
    std::string out;
    out.reserve(1024 * 120);
    auto text = [&](uint32_t id) {
        out += texts[id];
        out += ',';
    };
    auto integer = [&](int v) {
        plainInteger(out, v);
        out += ',';
    };
    auto number = [&](double v) {
        plainNumber(out, v);
        out += ',';
    };
    text(ModelInfo.NameLabel);
    out += m.Name.toStdString();
    out += "\r\n";
    text(txt::LabelDescription);
    out += m.Description.toStdString();
    out += "\r\n";
    for (int i = 0; i < MemoryListModel::kMemoryCount; ++i) {
        const MemoryItemType& it = m.Items[size_t(i)];
        text(it.Used ? txt::Used : txt::NotUsed);
        integer(i);
        integer(it.ItemNumber);
        text(txt::StatusSuppressed + uint32_t(it.Suppressed));
        number(it.Frequency);
        text(codetables::Demodulation.first + uint32_t(it.Demodulation));
        text(codetables::IfBandwidth.first + uint32_t(it.Bandwidth));
        number(it.SquelchLevel);
        text(txt::SquelchOff + uint32_t(it.SquelchOn));
        integer(it.AntennaNumber);
        text(txt::AttenuatorOff + uint32_t(it.Attenuator));
        text(txt::AfcOff + uint32_t(it.Afc));
        out += it.Description.toStdString();
        out += ',';
        text(txt::DfSquelchOff + uint32_t(it.DfSquelch));
        number(it.DfSquelchLevel);
        number(it.DfMeasTime);
        text(codetables::FrequencySpan.first + uint32_t(it.FrequencySpan));
        text(codetables::DfStep.first + uint32_t(it.DfStep));
        out += texts[codetables::DfBandwidth.first + uint32_t(it.DfBandwidth)];
        out += "\r\n";
    }
    return out;
}

void BM_ReadMemoryCsvAgainstPlainCpp(benchmark::State& state) {
    prepare();
    const QString file = fullCsvFile();
    if (file.isEmpty()) return state.SkipWithError("no CSV file");
    const std::string path = file.toStdString();
    const PlainTexts texts;
    std::vector<PlainMemory> rows;
    MemoryListModel model;
    runPairedRounds(
        state, "ours_per_plain_cpp",
        [&] {
            if (!model.ReadMemoryListCSVFile(file) || model.RowCount != 1024) state.SkipWithError("ours failed");
        },
        [&] {
            if (!plainRead(path, texts, rows)) state.SkipWithError("the plain reader failed");
        });
}
BENCHMARK(BM_ReadMemoryCsvAgainstPlainCpp)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Python's csv module reads the same file the same way (texts to codes, numbers to
// floats); the script reports its median time of a read, ours is the median of as many.
void BM_ReadMemoryCsvAgainstPythonCsv(benchmark::State& state) {
    prepare();
    const QString file = fullCsvFile();
    if (file.isEmpty()) return state.SkipWithError("no CSV file");
    // This file's name is relative to the build folder, the one above the programs' folder.
    const QString source = QDir(QCoreApplication::applicationDirPath() + "/..").filePath(QStringLiteral(__FILE__));
    const QString script = QFileInfo(source).dir().filePath("memory_csv_python.py");
    QStringList texts;
    // The runs of the coded fields, one text a line.
    for (uint32_t id = txt::StatusSuppressed; id <= codetables::DfBandwidth.first + 32; ++id)
        texts << QString::number(id) + "=" + LangGetString(id);
    const QString textFile = folder().filePath("texts.txt");
    {
        QFile f(textFile);
        f.open(QIODevice::WriteOnly);
        f.write(texts.join("\n").toUtf8());
    }
    MemoryListModel model;
    std::vector<double> ours, ratios;
    for (auto _ : state) {
        QProcess python;
        python.start("python3", {script, file, textFile, "20"});
        python.waitForFinished(120000);
        const double pythonSeconds = python.readAllStandardOutput().trimmed().toDouble();
        if (pythonSeconds <= 0) {
            std::fprintf(stderr, "%s\n", python.readAllStandardError().constData());
            return state.SkipWithError("the Python reader failed");
        }
        ours.clear();
        for (int i = 0; i < 20; ++i) {
            const auto start = std::chrono::steady_clock::now();
            model.ReadMemoryListCSVFile(file);
            ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::nth_element(ours.begin(), ours.begin() + 10, ours.end());
        ratios.push_back(ours[10] / pythonSeconds);
    }
    std::nth_element(ratios.begin(), ratios.begin() + ptrdiff_t(ratios.size() / 2), ratios.end());
    state.counters["ours_per_python_csv"] = ratios[ratios.size() / 2];
    state.counters["rounds"] = double(ratios.size() * 20);
}
BENCHMARK(BM_ReadMemoryCsvAgainstPythonCsv)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WriteMemoryCsvAgainstPlainCpp(benchmark::State& state) {
    prepare();
    FmEditorMemory editor;
    if (!editor.load(fullListFile())) return state.SkipWithError("the list did not open");
    const MemoryListModel& model = editor.model();
    const QString ours = folder().filePath("Ours.csv");
    const std::string plain = folder().filePath("Plain.csv").toStdString();
    runPairedRounds(
        state, "ours_per_plain_cpp",
        [&] {
            QFile::remove(ours);
            if (!const_cast<MemoryListModel&>(model).WriteMemoryListCSVFile(ours)) state.SkipWithError("ours failed");
        },
        [&] {
            std::remove(plain.c_str());
            if (!plainWrite(plain, plainCsvText(model))) state.SkipWithError("the plain writer failed");
        });
}
BENCHMARK(BM_WriteMemoryCsvAgainstPlainCpp)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A save that replaces the list's CSV file, its bytes composed: the program's whole-file
// writer (the list save's) against a plain write, fdatasync and rename over the file, each
// replacing its own file in a folder of state.range(0) other files.
void BM_ReplaceMemoryCsvAgainstPlainWrite(benchmark::State& state) {
    prepare();
    FmEditorMemory editor;
    if (!editor.load(fullListFile())) return state.SkipWithError("the list did not open");
    const QByteArray bytes = editor.model().CsvBytes();
    const std::string plainBytes = bytes.toStdString();
    QTemporaryDir place;
    for (int64_t i = 0; i < state.range(0); ++i) std::ofstream(place.filePath(QString("other%1.csv").arg(i)).toStdString()) << i;
    const QString ours = place.filePath("Ours.csv");
    const std::string plain = place.filePath("Plain.csv").toStdString();
    if (!FileWriteWhole(ours, bytes) || !plainWrite(plain, plainBytes)) return state.SkipWithError("the first write failed");
    runPairedRounds(
        state, "ours_per_plain_write",
        [&] {
            if (!FileWriteWhole(ours, bytes)) state.SkipWithError("ours failed");
        },
        [&] {
            if (!plainWrite(plain, plainBytes)) state.SkipWithError("the plain writer failed");
        });
}
BENCHMARK(BM_ReplaceMemoryCsvAgainstPlainWrite)->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The bytes alone, without the disk: composing the file's text.
void BM_ComposeMemoryCsvAgainstPlainCpp(benchmark::State& state) {
    prepare();
    FmEditorMemory editor;
    if (!editor.load(fullListFile())) return state.SkipWithError("the list did not open");
    const MemoryListModel& model = editor.model();
    const std::string ours = model.CsvBytes().toStdString(), plain = plainCsvText(model);
    if (ours != plain) {
        const size_t at = size_t(std::mismatch(ours.begin(), ours.end(), plain.begin(), plain.end()).first - ours.begin());
        std::fprintf(stderr, "ours:  %s\npeer:  %s\n", ours.substr(at > 40 ? at - 40 : 0, 80).c_str(),
                     plain.substr(at > 40 ? at - 40 : 0, 80).c_str());
        return state.SkipWithError("the peer writes other bytes");
    }
    runPairedRounds(
        state, "ours_per_plain_cpp", [&] { benchmark::DoNotOptimize(model.CsvBytes()); },
        [&] { benchmark::DoNotOptimize(plainCsvText(model)); });
}
BENCHMARK(BM_ComposeMemoryCsvAgainstPlainCpp)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The peer: the file's lines split at the separator, shown by a table view.
class CsvTableModel : public QAbstractTableModel {
public:
    explicit CsvTableModel(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return;
        while (!f.atEnd()) {
            QByteArray line = f.readLine();
            if (line.endsWith("\r\n")) line.chop(2);
            rows_.push_back(QString::fromLatin1(line).split(QLatin1Char(',')));
        }
    }
    int rowCount(const QModelIndex& = {}) const override { return int(rows_.size()); }
    int columnCount(const QModelIndex& = {}) const override { return 19; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return rows_[size_t(index.row())].value(index.column());
    }

private:
    std::vector<QStringList> rows_;
};

// Counts the paint events of the widget it watches.
class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Both windows are shown and the events that follow are handled, the window's first expose
// among them, which paints it: a shown window is not painted before. The last line of the
// page (ours) and the table's viewport (the peer's) must have been painted.
void BM_OpenCsvToFirstPageAgainstTableView(benchmark::State& state) {
    prepare();
    const QString file = fullCsvFile();
    if (file.isEmpty()) return state.SkipWithError("no CSV file");
    runPairedRounds(
        state, "ours_per_table_view",
        [&] {
            FmEditorMemory editor;
            if (!editor.load(file)) state.SkipWithError("the CSV file did not open");
            PaintCount painted;
            editor.grid()->editCell(FmEditorMemory::kVisibleRows - 1, FmEditorMemory::ColDescription)
                ->installEventFilter(&painted);
            editor.show();
            QCoreApplication::processEvents();
            if (painted.paints == 0) state.SkipWithError("the page was not painted");
        },
        [&] {
            CsvTableModel model(file);
            QTableView view;
            view.resize(900, 600);
            view.setModel(&model);
            PaintCount painted;
            view.viewport()->installEventFilter(&painted);
            view.show();
            QCoreApplication::processEvents();
            if (painted.paints == 0) state.SkipWithError("the table was not painted");
        });
}
BENCHMARK(BM_OpenCsvToFirstPageAgainstTableView)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One list library call through the program's binding against the export called directly.
void BM_BoundCallAgainstDirectCall(benchmark::State& state) {
    int16_t bandwidth = 8, demodulation = 1;
    int sum = 0;
    runPairedRounds(
        state, "ours_per_direct",
        [&] {
            for (int i = 0; i < 10000; ++i) sum += LISTLIB_PLAIN(CheckBandwidthAndDemodulation, bandwidth, demodulation);
        },
        [&] {
            for (int i = 0; i < 10000; ++i) sum += ::CheckBandwidthAndDemodulation(bandwidth, demodulation);
        });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_BoundCallAgainstDirectCall)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return runAppBenchmarks(argc, argv); }
