// The correction set's data side: the set moves between its rows and the list library,
// which owns the one correction set and writes and reads its file.
#include "editors/correction_set_model.h"

#include "editors/editor_state.h"
#include "editors/list_errors.h"
#include "editors/list_library.h"
#include "editors/number_fields.h"
#include "shell/message_service.h"
#include "shell/value_format.h"
#include "text_ids.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

using namespace corrset;

// The correction-set exports return their code; an export that cannot be bound fails.
template <class Fn, class... Args>
int16_t corrsetCall(Fn fn, Args&&... args) {
    // Calling through a null pointer is avoided; the unbound code stands in as a failure.
    return fn ? fn(std::forward<Args>(args)...) : listlib::kUnbound;
}
// The comma before the arguments appears only when arguments are given.
#define CORRSET_CALL(name, ...) corrsetCall(LUMIVO_BIND(Dorvane, name) __VA_OPT__(, ) __VA_ARGS__)

// Record descriptions used to create the three record arrays. The k-factor and omniphase records
// list no fields, while the azimuth record lists its values member, by offset, as its one array
// field.
const oleaut::RecordInfo kKFactorRecord = {"CorrSet_KFactorType", sizeof(CorrSet_KFactorType), nullptr, 0};
const oleaut::RecordInfo kOmniPhaseRecord = {"CorrSet_OmniPhaseType", sizeof(CorrSet_OmniPhaseType), nullptr, 0};
const oleaut::RecordField kAzimuthFields[] = {{offsetof(CorrSet_AzimType, values), oleaut::FieldKind::Array}};
const oleaut::RecordInfo kAzimuthRecord = {"CorrSet_AzimType", sizeof(CorrSet_AzimType), kAzimuthFields, 1};

// The library's row count as far as the tables reach.
int16_t rowsReturned(int16_t n) { return int16_t(std::clamp<int>(n, 0, CorrSetTable::kRows)); }

QString rowText(int row) { return QString::number(row + 1); }

std::vector<double> valuesOf(const CorrSet_AzimType& r) {
    std::vector<double> values(oleaut::elementCount(r.values));
    for (size_t k = 0; k < values.size(); ++k)
        std::memcpy(&values[k], oleaut::element(r.values, uint32_t(k)), sizeof(double));
    return values;
}

// The record's values array made to hold exactly the values.
void setValues(CorrSet_AzimType& r, const std::vector<double>& values) {
    oleaut::SafeArray* fresh = oleaut::createVector(sizeof(double), uint32_t(values.size()));
    if (!fresh) throw std::bad_alloc();
    for (size_t k = 0; k < values.size(); ++k) std::memcpy(oleaut::element(fresh, uint32_t(k)), &values[k], sizeof(double));
    oleaut::destroy(r.values);
    r.values = fresh;
}

// Frequency of a used record of any of the three kinds.
template <class Record>
double frequencyOf(const Record& r) {
    if constexpr (std::is_same_v<Record, CorrSet_AzimType>) return r.freq;
    else return r.frequency;
}

void setText(BSTR& target, const QString& text) {
    // The new string is built from the text's UTF-16 units before the old one is freed. If
    // allocation fails, bad_alloc is thrown and target keeps its previous string.
    BSTR fresh = oleaut::allocUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
    if (!fresh) throw std::bad_alloc();
    oleaut::freeString(target);
    target = fresh;
}

}  // namespace

// The values are joined with " | ", so an empty list gives empty text and two values give "a | b".
QString AzimuthFormat(const std::vector<double>& values) {
    // Whole tables of angles are written at once: the pattern is read once per list.
    const NumberPattern pattern(kValuePattern);
    QString text;
    text.reserve(qsizetype(values.size()) * 10);
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += QLatin1String(" | ");
        pattern.append(text, values[i]);
    }
    return text;
}

// Empty text is a valid empty list, with count 0. Otherwise each piece between delimiters must
// parse within ±kMaxAngle. The first piece that fails returns false, leaving values partly filled
// and count at 0. On success count is the number of values, capped at INT16_MAX.
bool AzimuthParse(std::vector<double>& values, const QString& text, const QString& delimiter, int16_t& count) {
    count = 0;
    if (text.isEmpty()) {
        values.clear();
        return true;
    }
    values.clear();
    values.reserve(size_t(text.count(delimiter)) + 1);
    for (QStringView piece : QStringView(text).tokenize(delimiter)) {
        double v = 0;
        if (!EdParseClampedText(piece, v, -kMaxAngle, kMaxAngle)) return false;
        values.push_back(v);
    }
    count = int16_t(std::min<size_t>(values.size(), INT16_MAX));
    return true;
}

// Construction goes through erase, so every instance starts with an array of kRows fresh records.
CorrSetRecords::CorrSetRecords(const oleaut::RecordInfo& info) : info_(info) { erase(); }

CorrSetRecords::~CorrSetRecords() { oleaut::destroy(array_); }

// The old array is destroyed and replaced by one of kRows fresh records; a failed creation throws
// bad_alloc.
void CorrSetRecords::erase() {
    oleaut::destroy(array_);
    array_ = oleaut::createRecordVector(info_, CorrSetTable::kRows);
    if (!array_) throw std::bad_alloc();
}

uint32_t CorrSetRecords::count() const { return oleaut::elementCount(array_); }

// The header's two strings are freed here.
CorrSetHeader::~CorrSetHeader() {
    oleaut::freeString(h.antennaName);
    oleaut::freeString(h.manufacturerName);
}

CorrSetModIdent::~CorrSetModIdent() { oleaut::freeString(m.name); }

// Each table's column count is fixed here; the column kinds and limits are set later by Clear.
CorrectionSetModel::CorrectionSetModel()
    : KFactorRows(std::make_unique<CorrSetRecords>(kKFactorRecord)),
      OmniPhaseRows(std::make_unique<CorrSetRecords>(kOmniPhaseRecord)),
      AzimuthRows(std::make_unique<CorrSetRecords>(kAzimuthRecord)) {
    Tables[KFactor].ColumnCount = 3;
    Tables[OmniPhase].ColumnCount = 2;
    Tables[Azimuth].ColumnCount = 2;
}

CorrectionSetModel::~CorrectionSetModel() = default;

CorrSetRecords& CorrectionSetModel::records(int table) const {
    return table == KFactor ? *KFactorRows : table == OmniPhase ? *OmniPhaseRows : *AzimuthRows;
}

void CorrectionSetModel::EraseRecords() {
    KFactorRows->erase();
    OmniPhaseRows->erase();
    AzimuthRows->erase();
}

// The limits are read from ValueLimits at each Clear, so new limits apply from the next Clear on.
// The two header strings are freed before the header is value-reset, then the type and date fields
// get fixed defaults.
void CorrectionSetModel::Clear() {
    EraseRecords();
    const ValueLimitsType& lim = ValueLimits;
    const CorrSetTable::Column frequency{GridColumnKind::Frequency, lim.MinFrequencyApplication, lim.MaxFrequencyApplication};
    Tables[KFactor].Columns = {frequency,
                               {GridColumnKind::Level, lim.MinKFactorLevel, lim.MaxKFactorLevel},
                               {GridColumnKind::Level, lim.MinKFactorLevel, lim.MaxKFactorLevel}};
    Tables[OmniPhase].Columns = {frequency, CorrSetTable::Column{GridColumnKind::Angle, -kMaxAngle, kMaxAngle}, {}};
    Tables[Azimuth].Columns = {frequency, CorrSetTable::Column{GridColumnKind::AzimuthList, -kMaxAngle, kMaxAngle}, {}};
    for (CorrSetTable& t : Tables) {
        std::fill(t.Rows.begin(), t.Rows.end(), GridRow{});
        t.RowCount = 0;
    }
    SetFileName.clear();
    oleaut::freeString(Header.h.antennaName);
    oleaut::freeString(Header.h.manufacturerName);
    Header.h = CorrSet_HeaderType{};
    Header.h.antennaType = 1;
    Header.h.year = 2012;
    Header.h.month = 1;
    Header.h.day = 1;
}

bool CorrectionSetModel::LoadFile(const QString& path) {
    // A path Windows-1252 cannot hold would name another file: it is not handed over.
    libs::AnsiText file(path);
    // A path that cannot be converted fails without calling the library.
    if (!file) return false;
    // The library keeps its set as it was when it refuses the file.
    return CORRSET_CALL(AntCorrLoadFile, file.arg()) == 0;
}

// To be called after LoadFile has succeeded. It stops at the first getter that fails, possibly
// with some tables already replaced. path changes, and rows are rebuilt for every table, only when
// all getters succeed.
bool CorrectionSetModel::ReadFromLibrary(QString& path) {
    if (CORRSET_CALL(AntCorrGetHeader, &Header.h) != 0 || CORRSET_CALL(AntCorrGetModIdent, &ModIdent.m) != 0)
        return false;
    int16_t n = 0;
    if (CORRSET_CALL(AntCorrGetKFactor, KFactorRows->slot(), &n) != 0) return false;
    Tables[KFactor].RowCount = rowsReturned(n);
    if (CORRSET_CALL(AntCorrGetOmniphase, OmniPhaseRows->slot(), &n) != 0) return false;
    Tables[OmniPhase].RowCount = rowsReturned(n);
    if (CORRSET_CALL(AntCorrGetAzimuth, AzimuthRows->slot(), &n) != 0) return false;
    Tables[Azimuth].RowCount = rowsReturned(n);
    BSTR name = nullptr;
    const int16_t err = CORRSET_CALL(AntCorrGetFileName, &name);
    const QString reported = libs::takeUtf16(name);
    if (err != 0) return false;
    path = reported;
    for (int t = 0; t < kTables; ++t) RecordsToRows(t);
    return true;
}

// The library writes its own copy. RowsToRecords, SortInLibrary and WriteHeaderToLibrary must run
// first for edits to reach the file.
bool CorrectionSetModel::WriteFile(const QString& path) {
    libs::AnsiText file(path);
    return file && CORRSET_CALL(AntCorrSaveFile, file.arg()) == 0;
}

bool CorrectionSetModel::WriteHeaderToLibrary() { return CORRSET_CALL(AntCorrSetHeader, &Header.h) == 0; }

// All kRows rows are reset first, so rows past the record count, or from unused records, come out
// empty. Frequencies are shown scaled by kMHz.
void CorrectionSetModel::RecordsToRows(int g) {
    CorrSetTable& t = Tables[size_t(g)];
    const CorrSetRecords& records = this->records(g);
    // Records past the table's rows, should the library have made more, are not shown.
    const uint32_t n = std::min<uint32_t>(records.count(), CorrSetTable::kRows);
    for (uint32_t i = 0; i < uint32_t(CorrSetTable::kRows); ++i) {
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

// Any cell flagged in error fails first, and that cell comes back in row and column. Then the
// first n records are rewritten one by one, so a parse failure leaves earlier records already
// updated.
bool CorrectionSetModel::RowsToRecords(int g, int& row, int& column) {
    const CorrSetTable& t = Tables[size_t(g)];
    for (int r = 0; r < CorrSetTable::kRows; ++r)
        for (int c = 0; c < t.ColumnCount; ++c)
            if (t.Rows[size_t(r)].CellError[size_t(c)]) {
                MsgShow1(txt::MsgRowIncomplete, rowText(r));
                row = r;
                column = c;
                return false;
            }
    const CorrSetRecords& records = this->records(g);
    auto notNumeric = [&](int r, int c) {
        MsgShow1(txt::MsgRowNotNumeric, rowText(r));
        row = r;
        column = c;
        return false;
    };
    const uint32_t n = std::min<uint32_t>(records.count(), CorrSetTable::kRows);
    for (uint32_t i = 0; i < n; ++i) {
        const GridRow& r = t.Rows[i];
        const int ri = int(i);
        double frequency = 0;
        if (r.Used && !EdParseScaledText(r.Text[0], frequency, t.Columns[0].Min, t.Columns[0].Max, kMHz))
            return notNumeric(ri, 0);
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
            if (!AzimuthParse(values, r.Text[1], kAzimuthDelimiter, count)) {
                MsgShow1(txt::MsgRowAzimuthList, rowText(ri));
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

// Duplicates are found by exact frequency equality, and row is set to the earlier of the two rows.
// A single used record fails and points at row 0, column 0.
bool CorrectionSetModel::CheckRecords(int g, int& row, int& column) const {
    const CorrSetRecords& records = this->records(g);
    const uint32_t n = std::min<uint32_t>(records.count(), CorrSetTable::kRows);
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
        MsgShow(txt::MsgTooFewValues);
        row = 0;
        column = 0;
        return false;
    }
    // The first row (in row order) whose frequency an earlier row has, against the first such row.
    std::unordered_map<double, int> first;
    for (const auto& [i, f] : used) {
        const auto [at, fresh] = first.emplace(f, i);
        if (fresh) continue;
        MsgShow2(txt::MsgRowsEqualFrequency, rowText(at->second), rowText(i));
        row = at->second;
        column = 0;
        return false;
    }
    return true;
}


// The records must already have been pushed with RowsToRecords and passed CheckRecords. On error
// the library's code is returned unchanged for the caller to report, and the rows stay as they
// were. On success the clamped count is stored and the rows are rebuilt from the sorted records.
int16_t CorrectionSetModel::SortInLibrary(int g) {
    int16_t n = 0;
    const int16_t err = g == KFactor     ? CORRSET_CALL(AntCorrSortKFactor, KFactorRows->slot(), &n)
                        : g == OmniPhase ? CORRSET_CALL(AntCorrSortOmniphase, OmniPhaseRows->slot(), &n)
                                         : CORRSET_CALL(AntCorrSortAzimuth, AzimuthRows->slot(), &n);
    if (err != 0) return err;
    Tables[size_t(g)].RowCount = rowsReturned(n);
    RecordsToRows(g);
    return 0;
}

// The new text is stored and the non-empty cells among the table's columns are counted. Example: a
// k-factor row with frequency and passive filled but active empty gives filled 2 < 3, so active is
// flagged. An all-empty row clears its flags. A full row keeps its flags until CheckCell clears
// them. The return value tells whether the row is now used.
bool CorrectionSetModel::CellChanged(int g, int row, int column, const QString& text) {
    CorrSetTable& t = Tables[size_t(g)];
    GridRow& r = t.Rows[size_t(row)];
    r.Text[size_t(column)] = text;
    int filled = 0;
    for (int c = 0; c < t.ColumnCount; ++c) filled += r.Text[size_t(c)].isEmpty() ? 0 : 1;
    if (filled == 0) {
        r.CellError = {};
    } else if (filled < t.ColumnCount) {
        for (int c = 0; c < t.ColumnCount; ++c)
            if (r.Text[size_t(c)].isEmpty()) r.CellError[size_t(c)] = true;
    }
    r.Used = filled > 0;
    return r.Used;
}

// A cell outside the table, or in an unused row, passes, and the unused row's flag is cleared. An
// empty cell in a used row fails. Otherwise the text is checked by column kind. On success the
// cell text is replaced by its reformatted form; on failure the text stays and the cell is
// flagged.
bool CorrectionSetModel::CheckCell(int g, int column, int row) {
    CorrSetTable& t = Tables[size_t(g)];
    if (row < 0 || row >= CorrSetTable::kRows || column < 0 || column >= t.ColumnCount) return true;
    GridRow& r = t.Rows[size_t(row)];
    QString& text = r.Text[size_t(column)];
    if (!r.Used) {
        r.CellError[size_t(column)] = false;
        return true;
    }
    if (text.isEmpty()) {
        r.CellError[size_t(column)] = true;
        return false;
    }
    const CorrSetTable::Column& col = t.Columns[size_t(column)];
    double value = 0;
    QString shown;
    bool ok = true;
    switch (col.Kind) {
    case GridColumnKind::Frequency:
        ok = EdCheckNumberText(text, value, col.Min, col.Max, kMHz, NumberShow::Pattern, kMHzPattern, false, false, shown);
        break;
    case GridColumnKind::Level:
    case GridColumnKind::Angle:
        ok = EdCheckNumberText(text, value, col.Min, col.Max, 1, NumberShow::Pattern, kValuePattern, false, false, shown);
        break;
    case GridColumnKind::AzimuthList: {
        std::vector<double> values;
        int16_t count = 0;
        ok = AzimuthParse(values, text, kAzimuthDelimiter, count);
        if (ok) shown = AzimuthFormat(values);
        break;
    }
    }
    if (ok) text = shown;
    r.CellError[size_t(column)] = !ok;
    return ok;
}

// Texts, the used mark and error flags are all reset. The library's records change only at the
// next RowsToRecords.
void CorrectionSetModel::DeleteRow(int g, int row) {
    if (row < 0 || row >= CorrSetTable::kRows) return;
    Tables[size_t(g)].Rows[size_t(row)] = GridRow{};
}

// The previous antenna name string is freed and replaced by the new text.
void CorrectionSetModel::SetAntennaName(const QString& text) { setText(Header.h.antennaName, text); }

// The manufacturer name is replaced the same way.
void CorrectionSetModel::SetManufacturerName(const QString& text) { setText(Header.h.manufacturerName, text); }
