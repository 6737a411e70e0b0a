/*
 * Implements KFactorTableModel: the table's reset, its reading from CSV or through the list
 * library, its writing as CSV or a list file, and sorting. Sorting writes the used entries into
 * the library's k-factor table, has the library sort them and reads them back. Reading a file
 * always empties the table first. CSV parsing fills consecutive entries and counts them in Count,
 * and a bad line refuses the whole file. The writers take the name and description from the
 * caller, and UsedCount and HasEqualFrequencies look at each entry's Used flag rather than at
 * Count.
 */
#include "editors/kfactor_table_model.h"

#include "editors/csv_header.h"
#include "editors/csv_lines.h"
#include "editors/csv_recognition.h"
#include "editors/editor_state.h"
#include "editors/editor_window.h"
#include "editors/list_errors.h"
#include "editors/list_library.h"
#include "editors/number_fields.h"
#include "instrument/file_kinds.h"
#include "shell/file_menu.h"
#include "shell/list_kinds.h"
#include "shell/message_service.h"
#include "shell/text_service.h"
#include "text_ids.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

namespace {

// Message ids returned for a refused frequency, passive or active field.
constexpr int16_t kBadFrequency = txt::MsgCsvMemoryFrequency, kBadPassive = txt::MsgCsvKfactorPassive,
                  kBadActive = txt::MsgCsvKfactorActive;

// A negative first counts as 0; a first of 1000 or more changes nothing.
void clearFrom(KFactorTableModel& table, int first) {
    for (int i = std::max(first, 0); i < KFactorTableModel::kMaxRows; ++i) table.Entries[size_t(i)] = KFactorEntryType{};
}

}  // namespace

// Rows are numbered 1, 2 and so on by how many have been stored. Once 1000 are stored, a further
// line with two or more fields stops with too-many-lines, while a shorter line ends the reading
// quietly.
KFactorCsvStop KFactorCsvParseRows(const QStringList& lines, const QString& separator, int16_t first,
                                   KFactorTableModel& table) {
    const ValueLimitsType& lim = ValueLimits;
    table.Count = 0;
    QList<QStringView> f;
    // The remainder after the final CR LF (or a last line without one) is not read.
    for (qsizetype li = std::max<qsizetype>(first, 0); li < lines.size() - 1; ++li) {
        EdCsvFieldViews(lines[li], separator, f);
        if (table.Count >= KFactorTableModel::kMaxRows) {
            if (f.size() >= 2) return {txt::MsgCsvTooManyLines, -1};
            return {};
        }
        const int16_t line = int16_t(table.Count + 1);
        if (CsvLineTooLong(lines[li])) return {txt::MsgCsvLineFormat, line};
        double number = 0;
        if (f.size() != 4 || !EdTryParseNumber(f[0], number) || std::nearbyint(number) != line)
            return {txt::MsgCsvLineFormat, line};
        // A row counts only once all three of its values have been read.
        KFactorEntryType e{true, 0, 0, 0};
        // The first value refused for its column's limits stops parsing with that column's message
        // and this line's number.
        if (!EdParseClampedText(f[1], e.Frequency, lim.MinFrequencyApplication, lim.MaxFrequencyApplication))
            return {kBadFrequency, line};
        if (!EdParseClampedText(f[2], e.Passive, lim.MinKFactorLevel, lim.MaxKFactorLevel)) return {kBadPassive, line};
        if (!EdParseClampedText(f[3], e.Active, lim.MinKFactorLevel, lim.MaxKFactorLevel)) return {kBadActive, line};
        table.Entries[size_t(table.Count)] = e;
        ++table.Count;
    }
    return {};
}

// Unlike a reading, Clear also resets Checked.
void KFactorTableModel::Clear() {
    Name.clear();
    Description.clear();
    Count = 0;
    Checked = false;
    clearFrom(*this, 0);
}

bool KFactorTableModel::ReadCsvFile(const QString& path) {
    // Nothing of a table read before survives a reading.
    Name.clear();
    Description.clear();
    Count = 0;
    clearFrom(*this, 0);
    // The lambda parses the data lines of the header it is given; its false makes the whole
    // reading fail.
    return EdReadCsvListFile(path, kMaxRows, Name, Description, [this](const EdCsvHead& head) {
        const KFactorCsvStop stop = KFactorCsvParseRows(head.lines, head.separator, head.first, *this);
        // A file is read whole or not at all: a bad line refuses it.
        if (stop.messageId != 0) {
            if (stop.number >= 0) MsgShowNum(stop.messageId, stop.number);
            else MsgShow(stop.messageId);
            return false;
        }
        return true;
    });
}

bool KFactorTableModel::ReadListFile(const QString& path) {
    // The library table is copied only after the file has loaded into the library.
    return EdLoadListFileIntoLibrary(path, filekind::Kfactor) && ReadFromLibrary();
}

bool KFactorTableModel::ReadFromLibrary() {
    // A failure while fetching the name or description leaves the table untouched. After that,
    // each entry is marked used before its values are fetched, so on an error the entries from
    // Count on, including a half-filled one, are reset.
    int16_t err = 0;
    const QString name = LISTLIB_TEXT(err, KfactorTableGetName);
    QString description;
    if (err == 0) description = LISTLIB_TEXT(err, KfactorTableGetDescription);
    if (err != 0) {
        EdShowListError(err, -1, true);
        return false;
    }
    Name = name;
    Description = description;
    Count = 0;
    int16_t n = 0;
    err = LISTLIB_CALL(KfactorTableGetNumberOfKFactors, &n);
    if (err != 0) {
        EdShowListError(err, -1, true);
        clearFrom(*this, 0);
        return false;
    }
    // The library's count is checked before it indexes the entries: 1000 at most come over.
    if (n > kMaxRows) {
        MsgShow(txt::MsgCsvTooManyLines);
        n = kMaxRows;
    }
    for (int16_t i = 0; i < n; ++i) {
        KFactorEntryType& e = Entries[size_t(i)];
        e.Used = true;
        err = LISTLIB_CALL(KfactorGetFrequency, i, &e.Frequency);
        if (err == 0) err = LISTLIB_CALL(KfactorGetPassive, i, &e.Passive);
        if (err == 0) err = LISTLIB_CALL(KfactorGetActive, i, &e.Active);
        if (err != 0) {
            EdShowListError(err, i, true);
            clearFrom(*this, Count);
            return false;
        }
        ++Count;
    }
    // Resetting past the copied rows removes what remains of a longer earlier table.
    clearFrom(*this, Count);
    return true;
}

bool KFactorTableModel::ReadFile(const QString& path, bool& isCsv) {
    // isCsv is set before reading, so the caller has it even when the reading fails.
    isCsv = EdIsCsvPath(path);
    return isCsv ? ReadCsvFile(path) : ReadListFile(path);
}

// Rows are numbered by entry index + 1, so a gap of unused entries keeps its numbers in the file.
QByteArray KFactorTableModel::CsvBytes(const QString& name, const QString& description) const {
    EdCsvComposer csv(kMaxRows * 64);
    csv.header(name, description);
    for (int i = 0; i < kMaxRows; ++i) {
        const KFactorEntryType& e = Entries[size_t(i)];
        if (!e.Used) continue;
        csv.integer(i + 1);
        csv.number(e.Frequency);
        csv.number(e.Passive);
        csv.number(e.Active);
        csv.endLine();
    }
    return csv.take();
}

bool KFactorTableModel::WriteCsvFile(const QString& path, const QString& name, const QString& description) const {
    if (!EdMayReplaceFile(path)) return false;
    // Written beside the target and renamed over it: a failed write keeps the old file.
    if (!FileWriteWhole(path, CsvBytes(name, description))) {
        MsgShow1(txt::MsgWriteError, path);
        return false;
    }
    return true;
}

// The library's k-factor table is emptied before it is filled, and one row is inserted per used
// entry. row counts the inserted rows, while an error reports i + 1.
bool KFactorTableModel::WriteToLibrary(const QString& name, const QString& description) const {
    libs::AnsiText nameText(name);
    libs::AnsiText descriptionText(description);
    int16_t err = listlib::clearList(filekind::Kfactor);
    if (err == 0) err = listlib::setListName(filekind::Kfactor, nameText.arg());
    if (err == 0) err = LISTLIB_CALL(KfactorTableSetDescription, descriptionText.arg());
    if (err != 0) {
        EdShowListError(err, -1, true);
        return false;
    }
    int16_t row = 0;
    for (int i = 0; i < kMaxRows; ++i) {
        const KFactorEntryType& e = Entries[size_t(i)];
        if (!e.Used) continue;
        err = LISTLIB_CALL(KfactorInsert);
        if (err == 0) err = LISTLIB_CALL(KfactorSetFrequency, row, e.Frequency);
        if (err == 0) err = LISTLIB_CALL(KfactorSetPassive, row, e.Passive);
        if (err == 0) err = LISTLIB_CALL(KfactorSetActive, row, e.Active);
        if (err != 0) {
            EdShowListError(err, int16_t(i + 1), true);
            return false;
        }
        ++row;
    }
    return true;
}

bool KFactorTableModel::WriteListFile(const QString& path, const QString& name, const QString& description) const {
    // Permission to replace the file, then filling the library, then saving; a refusal at any step
    // stops before the next.
    if (!EdMayReplaceFile(path)) return false;
    if (!WriteToLibrary(name, description)) return false;
    return EdSaveLibraryListFile(path, filekind::Kfactor, -1);
}

bool KFactorTableModel::WriteFile(const QString& path, const QString& name, const QString& description) const {
    return EdIsCsvPath(path) ? WriteCsvFile(path, name, description) : WriteListFile(path, name, description);
}

// The library's table is overwritten and sorted, and ReadFromLibrary then replaces Name,
// Description and all entries, leaving the unused entries at the end.
bool KFactorTableModel::Sort(const QString& name, const QString& description) {
    if (!WriteToLibrary(name, description)) return false;
    const int16_t err = LISTLIB_CALL(KfactorTableSort);
    if (err != 0) {
        EdShowListError(err, -1, true);
        return false;
    }
    return ReadFromLibrary();
}

int KFactorTableModel::UsedCount() const {
    // All 1000 entries are counted, so used rows past Count count too.
    return int(std::count_if(Entries.begin(), Entries.end(), [](const KFactorEntryType& e) { return e.Used; }));
}

bool KFactorTableModel::HasEqualFrequencies() const {
    // Exact double equality is used: 100.0 and 100.0000001 are different frequencies.
    std::unordered_set<double> seen;
    for (const KFactorEntryType& e : Entries)
        if (e.Used && !seen.insert(e.Frequency).second) return true;
    return false;
}

bool KFactorTableModel::FirstFrequency(double& frequency) const {
    // Entry 0 is the first row only while the rows are consecutive from 0, as after a reading or
    // Sort.
    if (Count <= 0) return false;
    frequency = Entries[0].Frequency;
    return true;
}

bool KFactorTableModel::LastFrequency(double& frequency) const {
    if (Count <= 0) return false;
    // A count read from a file never indexes past the table.
    frequency = Entries[size_t(std::min<int>(Count, kMaxRows) - 1)].Frequency;
    return true;
}
