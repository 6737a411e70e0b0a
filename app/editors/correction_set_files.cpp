// The correction set editor's data side: the set moves between the grids and the list
// library, which owns the one correction set and writes and reads its file. Tables are
// checked whole (complete rows, numbers, at least two rows, no equal frequencies) before the
// library takes them; it sorts them and hands them back.
#include "editors/correction_set_editor.h"

#include "editors/editor_frame.h"
#include "editors/editor_state.h"
#include "editors/editor_window.h"
#include "editors/list_errors.h"
#include "editors/list_library.h"
#include "editors/number_fields.h"
#include "instrument/file_kinds.h"
#include "instrument/list_names.h"
#include "screens/table_graph.h"
#include "shell/message_service.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "shell/utilities.h"
#include "shell/value_format.h"
#include "text_ids.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

using namespace corrset;

// Message text ids for the table checks below. The too-few-rows message is shown without an
// argument, the equal-frequency message with two row texts, and the rest with one.
constexpr int16_t kTooFewRows = 12772;
constexpr int16_t kNotNumericAtRow = 12892;
constexpr int16_t kAzimuthNotParsed = 12893;
constexpr int16_t kIncompleteRow = 12894;
constexpr int16_t kEqualFrequency = 12895;
// Unit codes passed to the table graph: the first is used for the k-factor table and the second
// for the omniphase table.
constexpr uint8_t kUnitDb = 25;
constexpr uint8_t kUnitDegree = 11;

// The correction-set exports return their code; an export that cannot be bound fails.
template <class Fn, class... Args>
int16_t corrsetCall(Fn fn, Args&&... args) {
    // A null export is never called. It yields listlib::kUnbound instead, so every caller sees an
    // ordinary nonzero code and takes its usual failure path.
    return fn ? fn(std::forward<Args>(args)...) : listlib::kUnbound;
}
// __VA_OPT__ emits the comma only when arguments follow, so the macro also expands correctly for
// an export called with none.
#define CORRSET_CALL(name, ...) corrsetCall(LUMIVO_BIND(Dorvane, name) __VA_OPT__(, ) __VA_ARGS__)

// The library's row count as far as the grids reach.
int16_t rowsReturned(int16_t n) { return int16_t(std::clamp<int>(n, 0, CorrSetGrid::kRows)); }

// Row numbers reach the user 1-based, so index 0 is reported as "1".
QString rowText(int row) { return QString::number(row + 1); }

// Each double is copied out of the record's array with memcpy. An array whose element count is
// zero gives an empty vector.
std::vector<double> valuesOf(const CorrSet_AzimType& r) {
    std::vector<double> values(oleaut::elementCount(r.values));
    for (size_t k = 0; k < values.size(); ++k)
        std::memcpy(&values[k], oleaut::element(r.values, uint32_t(k)), sizeof(double));
    return values;
}

// The record's values array made to hold exactly the values.
void setValues(CorrSet_AzimType& r, const std::vector<double>& values) {
    // The new array is created and filled before the old one is destroyed. If creation fails,
    // bad_alloc is thrown and the record keeps its previous values.
    oleaut::SafeArray* fresh = oleaut::createVector(sizeof(double), uint32_t(values.size()));
    if (!fresh) throw std::bad_alloc();
    for (size_t k = 0; k < values.size(); ++k) std::memcpy(oleaut::element(fresh, uint32_t(k)), &values[k], sizeof(double));
    oleaut::destroy(r.values);
    r.values = fresh;
}

// Frequency of a used record of any of the three kinds.
template <class Record>
double frequencyOf(const Record& r) {
    // if constexpr picks the member at compile time, because azimuth records call it freq and the
    // other two call it frequency.
    if constexpr (std::is_same_v<Record, CorrSet_AzimType>) return r.freq;
    else return r.frequency;
}

}  // namespace

// Start and stop frequencies are divided by kMHz before regional formatting, so the boxes show
// them in that scale.
void FmEditorCorrectionSet::showHeader() {
    const CorrSet_HeaderType& h = Header.h;
    TbAntName->setText(CorrSetText(h.antennaName));
    TbAntCode->setText(QString::number(h.antennaCode));
    TbStartFreq->setText(EdRegionalText(h.startFreq / kMHz));
    TbStopFreq->setText(EdRegionalText(h.stopFreq / kMHz));
    TbManufacturerName->setText(CorrSetText(h.manufacturerName));
}

// The library loads the file first. Only then is the editor cleared and the header, module
// identity, three tables and file name pulled back, in that order. Each step returns false at its
// first failure, so once the library has taken the file, a later failure leaves a cleared or
// partly filled editor. path gets the library's reported name only when every step succeeded.
bool FmEditorCorrectionSet::LoadSet(QString& path) {
    // A path Windows-1252 cannot hold would name another file: it is not handed over.
    libs::AnsiText file(path);
    if (!file || CORRSET_CALL(AntCorrLoadFile, file.arg()) != 0) return false;
    InitEditor();
    if (CORRSET_CALL(AntCorrGetHeader, &Header.h) != 0 || CORRSET_CALL(AntCorrGetModIdent, &ModIdent.m) != 0)
        return false;
    int16_t n = 0;
    if (CORRSET_CALL(AntCorrGetKFactor, KFactorRows->slot(), &n) != 0) return false;
    // Clamping the library's count to 0..kRows keeps a negative or oversized count from indexing
    // past the grid.
    Grids[KFactor].RowCount = rowsReturned(n);
    if (CORRSET_CALL(AntCorrGetOmniphase, OmniPhaseRows->slot(), &n) != 0) return false;
    Grids[OmniPhase].RowCount = rowsReturned(n);
    if (CORRSET_CALL(AntCorrGetAzimuth, AzimuthRows->slot(), &n) != 0) return false;
    Grids[Azimuth].RowCount = rowsReturned(n);
    BSTR name = nullptr;
    const int16_t err = CORRSET_CALL(AntCorrGetFileName, &name);
    // The name is converted before err is tested, so whatever the library put into name is taken
    // on the failure path too.
    const QString reported = libs::takeUtf16(name);
    if (err != 0) return false;
    path = reported;
    showHeader();
    TbFileName->setText(QFileInfo(path).completeBaseName());
    // For each of the three tables, the grid is invalidated and scrolled to the top, then its rows
    // are rebuilt from the records and shown.
    for (int g = 0; g < 3; ++g) {
        Grids[size_t(g)].Grid->invalidate();
        Grids[size_t(g)].Grid->scrollTo(0);
        RecordsToRows(g);
        ShowGrid(g);
    }
    // A freshly loaded set counts as unchanged.
    EditorDataChanged = false;
    return true;
}

bool FmEditorCorrectionSet::WriteSetFile(const QString& path) {
    libs::AnsiText file(path);
    // Only the path goes to the library, so it writes its own copy of the set. Grid edits reach
    // the file only after they have been pushed and sorted, as checkDocument does.
    if (!file || CORRSET_CALL(AntCorrSaveFile, file.arg()) != 0) return false;
    EditorDataChanged = false;
    return true;
}

// The frequency is scaled by kMHz with the MHz pattern, and the other values are formatted
// unscaled. Omniphase and azimuth rows leave their third text empty, and unused records give empty
// rows.
void FmEditorCorrectionSet::RecordsToRows(int g) {
    CorrSetGrid& t = Grids[size_t(g)];
    CorrSetRecords& records = g == KFactor ? *KFactorRows : g == OmniPhase ? *OmniPhaseRows : *AzimuthRows;
    // Records past the grid's rows, should the library have made more, are not shown.
    const uint32_t n = std::min<uint32_t>(records.count(), CorrSetGrid::kRows);
    // Every one of the kRows rows is reset, not just the first n, so no row from an earlier set
    // survives.
    for (uint32_t i = 0; i < uint32_t(CorrSetGrid::kRows); ++i) {
        GridRow& r = t.Rows[i];
        r = GridRow{};
        if (i >= n) continue;
        switch (g) {
        case KFactor: {
            const auto& rec = *records.at<CorrSet_KFactorType>(i);
            r.Used = rec.used != 0;
            if (r.Used)
                r.Text = {EdFormatScaled(rec.frequency, kMHz, kMHzPattern), EdFormatScaled(rec.passive, 1, kValuePattern),
                          EdFormatScaled(rec.active, 1, kValuePattern)};
            break;
        }
        case OmniPhase: {
            const auto& rec = *records.at<CorrSet_OmniPhaseType>(i);
            r.Used = rec.used != 0;
            if (r.Used)
                r.Text = {EdFormatScaled(rec.frequency, kMHz, kMHzPattern), EdFormatScaled(rec.value, 1, kValuePattern),
                          QString()};
            break;
        }
        default: {
            const auto& rec = *records.at<CorrSet_AzimType>(i);
            r.Used = rec.used != 0;
            if (r.Used) r.Text = {EdFormatScaled(rec.freq, kMHz, kMHzPattern), AzimuthFormat(valuesOf(rec)), QString()};
            break;
        }
        }
    }
}

// There are two passes. First, any cell flagged in error anywhere in the table stops everything,
// and that cell comes back in row and column. Then each of the first n records is overwritten from
// its row. Records before a failing row have already been written when false is returned.
bool FmEditorCorrectionSet::RowsToRecords(int g, int& row, int& column) {
    CorrSetGrid& t = Grids[size_t(g)];
    for (int r = 0; r < CorrSetGrid::kRows; ++r)
        for (int c = 0; c < t.ColumnCount; ++c)
            if (t.Rows[size_t(r)].CellError[size_t(c)]) {
                MsgShow1(kIncompleteRow, rowText(r));
                row = r;
                column = c;
                return false;
            }
    CorrSetRecords& records = g == KFactor ? *KFactorRows : g == OmniPhase ? *OmniPhaseRows : *AzimuthRows;
    auto notNumeric = [&](int r, int c) {
        MsgShow1(kNotNumericAtRow, rowText(r));
        row = r;
        column = c;
        return false;
    };
    const uint32_t n = std::min<uint32_t>(records.count(), CorrSetGrid::kRows);
    for (uint32_t i = 0; i < n; ++i) {
        const GridRow& r = t.Rows[i];
        const int ri = int(i);
        double frequency = 0;
        // Only used rows are parsed. The frequency is read scaled by kMHz and limited by the
        // frequency column's Min and Max.
        if (r.Used && !EdParseScaledText(r.Text[0], frequency, t.Columns[0].Min, t.Columns[0].Max, kMHz))
            return notNumeric(ri, 0);
        // -1 marks a used record and 0 an unused one; checkRecords counts any nonzero value as
        // used.
        const int32_t used = r.Used ? -1 : 0;
        switch (g) {
        case KFactor: {
            auto& rec = *records.at<CorrSet_KFactorType>(i);
            rec.used = used;
            if (!r.Used) break;
            double passive = 0, active = 0;
            if (!EdParseClampedText(r.Text[1], passive, t.Columns[1].Min, t.Columns[1].Max)) return notNumeric(ri, 1);
            if (!EdParseClampedText(r.Text[2], active, t.Columns[2].Min, t.Columns[2].Max)) return notNumeric(ri, 2);
            rec.frequency = frequency;
            rec.passive = passive;
            rec.active = active;
            break;
        }
        case OmniPhase: {
            auto& rec = *records.at<CorrSet_OmniPhaseType>(i);
            rec.used = used;
            if (!r.Used) break;
            double value = 0;
            if (!EdParseClampedText(r.Text[1], value, t.Columns[1].Min, t.Columns[1].Max)) return notNumeric(ri, 1);
            rec.frequency = frequency;
            rec.value = value;
            break;
        }
        default: {
            auto& rec = *records.at<CorrSet_AzimType>(i);
            rec.used = used;
            if (!r.Used) break;
            std::vector<double> values;
            int16_t count = 0;
            // The azimuth text must split into angles within ±kMaxAngle. The record's array is
            // then replaced so that it holds exactly those values.
            if (!AzimuthParse(values, r.Text[1], kAzimuthDelimiter, count)) {
                MsgShow1(kAzimuthNotParsed, rowText(ri));
                row = ri;
                column = 1;
                return false;
            }
            rec.freq = frequency;
            setValues(rec, values);
            break;
        }
        }
    }
    return true;
}

// The row and frequency of every used record are gathered in row order. No used rows passes, and
// exactly one fails with the focus at row 0, column 0. Otherwise the first repeated frequency
// fails. Example: frequencies 10, 20, 10 in rows 0–2 report rows "1" and "3", and row is set to 0.
bool FmEditorCorrectionSet::checkRecords(int g, int& row, int& column) {
    CorrSetRecords& records = g == KFactor ? *KFactorRows : g == OmniPhase ? *OmniPhaseRows : *AzimuthRows;
    const uint32_t n = std::min<uint32_t>(records.count(), CorrSetGrid::kRows);
    std::vector<std::pair<int, double>> used;
    for (uint32_t i = 0; i < n; ++i) {
        switch (g) {
        case KFactor: {
            const auto& rec = *records.at<CorrSet_KFactorType>(i);
            if (rec.used) used.emplace_back(int(i), frequencyOf(rec));
            break;
        }
        case OmniPhase: {
            const auto& rec = *records.at<CorrSet_OmniPhaseType>(i);
            if (rec.used) used.emplace_back(int(i), frequencyOf(rec));
            break;
        }
        default: {
            const auto& rec = *records.at<CorrSet_AzimType>(i);
            if (rec.used) used.emplace_back(int(i), frequencyOf(rec));
            break;
        }
        }
    }
    if (used.empty()) return true;
    if (used.size() == 1) {
        MsgShow(kTooFewRows);
        row = 0;
        column = 0;
        return false;
    }
    // The first row (in row order) whose frequency an earlier row has, against the first such row.
    std::unordered_map<double, int> first;
    for (const auto& [i, f] : used) {
        const auto [at, fresh] = first.emplace(f, i);
        if (fresh) continue;
        MsgShow2(kEqualFrequency, rowText(at->second), rowText(i));
        row = at->second;
        column = 0;
        return false;
    }
    return true;
}

bool FmEditorCorrectionSet::CheckKFactorRecords(int& row, int& column) { return checkRecords(KFactor, row, column); }
bool FmEditorCorrectionSet::CheckOmniPhaseRecords(int& row, int& column) { return checkRecords(OmniPhase, row, column); }
bool FmEditorCorrectionSet::CheckAzimuthRecords(int& row, int& column) { return checkRecords(Azimuth, row, column); }

// The rows must be pushed and pass the checks before the library sorts; any failure moves the
// focus to the reported cell. On success the grid is rebuilt from the sorted records with the
// library's count, and the set counts as changed.
bool FmEditorCorrectionSet::sortTable(int g) {
    int row = 0, column = 0;
    if (!RowsToRecords(g, row, column) || !checkRecords(g, row, column)) {
        FocusCell(g, column, row);
        return false;
    }
    // The previous busy state is saved and restored, so a sort run inside another busy section
    // leaves it busy.
    const bool busy = StatusSetBusy(true);
    MouseUpdate();
    int16_t n = 0;
    const int16_t err = g == KFactor     ? CORRSET_CALL(AntCorrSortKFactor, KFactorRows->slot(), &n)
                        : g == OmniPhase ? CORRSET_CALL(AntCorrSortOmniphase, OmniPhaseRows->slot(), &n)
                                         : CORRSET_CALL(AntCorrSortAzimuth, AzimuthRows->slot(), &n);
    if (err != 0) {
        EdShowListError(err, -1, true);
    } else {
        CorrSetGrid& t = Grids[size_t(g)];
        t.RowCount = rowsReturned(n);
        RecordsToRows(g);
        t.Grid->invalidate();
        t.Grid->scrollTo(0);
        ShowGrid(g);
        EditorDataChanged = true;
    }
    StatusSetBusy(busy);
    MouseUpdate();
    return err == 0;
}

bool FmEditorCorrectionSet::SortKFactorTable() { return sortTable(KFactor); }
bool FmEditorCorrectionSet::SortOmniPhaseTable() { return sortTable(OmniPhase); }
bool FmEditorCorrectionSet::SortAzimuthTable() { return sortTable(Azimuth); }

// Only the k-factor and omniphase tables have a graph. The table is sorted first, which also
// checks it, and then its first RowCount records are handed over. Slots a table does not fill are
// 0.
void FmEditorCorrectionSet::ViewTable(int g) {
    if (g != KFactor && g != OmniPhase) return;
    if (!sortTable(g)) return;
    std::vector<DvRow> rows;
    for (uint32_t i = 0; i < uint32_t(Grids[size_t(g)].RowCount); ++i) {
        if (g == KFactor) {
            const auto& rec = *KFactorRows->at<CorrSet_KFactorType>(i);
            rows.push_back(DvRow{rec.frequency, {rec.passive, rec.active, 0}});
        } else {
            const auto& rec = *OmniPhaseRows->at<CorrSet_OmniPhaseType>(i);
            rows.push_back(DvRow{rec.frequency, {rec.value, 0, 0}});
        }
    }
    EdShowTableGraph(windowTitle(), g == KFactor ? kUnitDb : kUnitDegree, rows);
}

// The header is checked first. The tables are then sorted in turn, stopping at the first that
// fails, so later tables are not pushed. Only after that does the header go to the library.
bool FmEditorCorrectionSet::checkDocument() {
    if (!CheckHeader()) return false;
    if (!SortKFactorTable() || !SortOmniPhaseTable() || !SortAzimuthTable()) return false;
    if (CORRSET_CALL(AntCorrSetHeader, &Header.h) != 0) {
        MsgShowText(QStringLiteral("Error setting header"), 0);
        return false;
    }
    return true;
}

bool FmEditorCorrectionSet::writeDocument(const QString& path) {
    // An existing set is replaced only when the user agrees; a failed write is reported.
    if (!EdMayReplaceFile(path)) return false;
    if (!WriteSetFile(path)) {
        MsgShow1(txt::MsgWriteError, path);
        return false;
    }
    return true;
}
