/*
 * Moves the k-factor table kept in EditorKFactorTable between files and the list library. CSV
 * reading clears the table, reads the header, then parses the data lines into consecutive entries.
 * List-file reading loads the file into the library and copies the library's table over entry by
 * entry. Writing takes the used entries in index order, either into CSV text written whole or into
 * the library's table, which then saves the list file. Failures are shown through the message
 * service and returned as false.
 */
#include "editors/kfactor_table_files.h"

#include "editors/csv_header.h"
#include "editors/csv_lines.h"
#include "editors/csv_recognition.h"
#include "editors/editor_window.h"
#include "editors/list_errors.h"
#include "editors/list_library.h"
#include "editors/memory_list_model.h"
#include "editors/number_fields.h"
#include "instrument/file_kinds.h"
#include "shell/file_menu.h"
#include "shell/message_service.h"
#include "shell/text_service.h"
#include "text_ids.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <string>


namespace {

// Message ids returned for a refused frequency, passive or active field.
constexpr int16_t kBadFrequency = txt::MsgCsvMemoryFrequency, kBadPassive = 12793, kBadActive = 12794;

void clearFrom(KFactorTableType& table, int first) {
    // A negative first counts as 0; a first of 1000 or more changes nothing.
    for (int i = std::max(first, 0); i < KFactorTableType::kMaxRows; ++i) table.Entries[size_t(i)] = KFactorEntryType{};
}

}  // namespace

KFactorCsvStop KFactorCsvParseRows(const QStringList& lines, const QString& separator, int16_t first,
                                   KFactorTableType& table) {
    const ValueLimitsType& lim = ValueLimits;
    table.Count = 0;
    QList<QStringView> f;
    // The remainder after the final CR LF (or a last line without one) is not read.
    for (qsizetype li = std::max<qsizetype>(first, 0); li < lines.size() - 1; ++li) {
        EdCsvFieldViews(lines[li], separator, f);
        if (table.Count >= KFactorTableType::kMaxRows) {
            if (f.size() >= 2) return {txt::MsgCsvTooManyLines, -1};
            return {};
        }
        const int16_t line = int16_t(table.Count + 1);
        if (CsvLineTooLong(lines[li])) return {txt::MsgCsvLineFormat, line};
        double number = 0;
        // A first field that cannot be parsed throws rather than returning a stop;
        // EdReadKFactorCsvFile turns the throw into the read-error message.
        if (!EdTryParseNumber(EdCsvField(f, 0), number)) throw CsvLineFailure("row number is no number");
        if (f.size() != 4 || std::nearbyint(number) != line) return {txt::MsgCsvLineFormat, line};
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

// After a stop in the data lines, the rows before it stay, the message is shown and the result is
// still true. Only a missing file, a refused header or a thrown failure give false.
bool EdReadKFactorCsvFile(const QString& path) {
    KFactorTableType& table = EditorKFactorTable;
    // Nothing of a table read before survives a reading.
    table.Name.clear();
    table.Description.clear();
    table.Count = 0;
    clearFrom(table, 0);
    if (!QFileInfo::exists(path)) {
        MsgShow(txt::MsgFileMissing);
        return false;
    }
    try {
        EdCsvHead head;
        if (!EdReadCsvHead(path, head, KFactorTableType::kMaxRows)) return false;
        table.Name = head.name;
        table.Description = head.description;
        const KFactorCsvStop stop = KFactorCsvParseRows(head.lines, head.separator, head.first, table);
        if (stop.messageId != 0) {
            // A stop without a line number, such as too many lines, shows its message alone.
            if (stop.number >= 0) MsgShowNum(stop.messageId, stop.number);
            else MsgShow(stop.messageId);
        }
        return true;
    } catch (const CsvLineFailure&) {
        MsgShow1(txt::MsgCsvReadError, QFileInfo(path).fileName());
        return false;
    }
}

bool EdLoadKFactorListFile(const QString& path) {
    if (!EdLoadListFileIntoLibrary(path, filekind::Kfactor)) return false;
    EdKFactorTableFromLibrary();
    return true;
}

// A failure while fetching the name or description leaves the table untouched. After that, each
// entry is marked used before its values are fetched, so on an error the entries from Count on,
// including a half-filled one, are reset.
bool EdKFactorTableFromLibrary() {
    KFactorTableType& table = EditorKFactorTable;
    int16_t err = 0;
    const QString name = LISTLIB_TEXT(err, KfactorTableGetName);
    QString description;
    if (err == 0) description = LISTLIB_TEXT(err, KfactorTableGetDescription);
    if (err != 0) {
        EdShowListError(err, -1, true);
        return false;
    }
    table.Name = name;
    table.Description = description;
    table.Count = 0;
    int16_t n = 0;
    err = LISTLIB_CALL(KfactorTableGetNumberOfKFactors, &n);
    if (err != 0) {
        EdShowListError(err, -1, true);
        clearFrom(table, 0);
        return false;
    }
    // The library's count is checked before it indexes the entries: 1000 at most come over.
    if (n > KFactorTableType::kMaxRows) {
        MsgShow(txt::MsgCsvTooManyLines);
        n = KFactorTableType::kMaxRows;
    }
    for (int16_t i = 0; i < n; ++i) {
        KFactorEntryType& e = table.Entries[size_t(i)];
        e.Used = true;
        err = LISTLIB_CALL(KfactorGetFrequency, i, &e.Frequency);
        if (err == 0) err = LISTLIB_CALL(KfactorGetPassive, i, &e.Passive);
        if (err == 0) err = LISTLIB_CALL(KfactorGetActive, i, &e.Active);
        if (err != 0) {
            EdShowListError(err, i, true);
            clearFrom(table, table.Count);
            return false;
        }
        ++table.Count;
    }
    // Resetting past the copied rows removes what remains of a longer earlier table.
    clearFrom(table, table.Count);
    return true;
}

bool EdLoadKFactorTable(const QString& path, int16_t& fileType) {
    if (EdIsCsvPath(path)) {
        // fileType is set before reading, so it holds even when the reading fails.
        fileType = 1;
        return EdReadKFactorCsvFile(path);
    }
    fileType = 0;
    return EdLoadKFactorListFile(path);
}

// Two header lines come first, then one line per used entry numbered by its index + 1, so gaps
// keep their numbers: with entries 0 and 2 used, the lines are numbered 1 and 3. Fields are
// comma-separated and lines end in CR LF.
QByteArray KFactorCsvBytes(const QString& name, const QString& description, const KFactorTableType& table) {
    const QString eol = QStringLiteral("\r\n");
    const QChar sep = QLatin1Char(',');
    QString out;
    out += LangGetString(ModelInfo.NameLabel) + sep + name + eol;
    out += LangGetString(txt::LabelDescription) + sep + description + eol;
    for (int i = 0; i < KFactorTableType::kMaxRows; ++i) {
        const KFactorEntryType& e = table.Entries[size_t(i)];
        if (!e.Used) continue;
        out += QString::number(i + 1) + sep + ModNumberToText(e.Frequency, false) + sep +
               ModNumberToText(e.Passive, false) + sep + ModNumberToText(e.Active, false) + eol;
    }
    return EdCsvAnsiBytes(out);
}

bool WriteKFactorCSVFile(const QString& path, const QString& name, const QString& description) {
    if (!EdMayReplaceFile(path)) return false;
    // Written beside the target and renamed over it: a failed write keeps the old file.
    if (!FileWriteWhole(path, KFactorCsvBytes(name, description, EditorKFactorTable))) {
        MsgShow1(txt::MsgWriteError, path);
        return false;
    }
    return true;
}

// Clears the library's table and sets its name and description, then inserts one library row per
// used entry. row counts only inserted rows, so entry 5 may become library row 2, while an error
// reports i + 1.
bool WriteKFactorDll(const QString& name, const QString& description) {
    libs::AnsiText nameText(name);
    libs::AnsiText descriptionText(description);
    int16_t err = LISTLIB_CALL(KfactorTableClear);
    if (err == 0) err = LISTLIB_CALL(KfactorTableSetName, nameText.arg());
    if (err == 0) err = LISTLIB_CALL(KfactorTableSetDescription, descriptionText.arg());
    if (err != 0) {
        EdShowListError(err, -1, true);
        return false;
    }
    int16_t row = 0;
    for (int i = 0; i < KFactorTableType::kMaxRows; ++i) {
        const KFactorEntryType& e = EditorKFactorTable.Entries[size_t(i)];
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

// Permission to replace the file, then filling the library, then saving; a refusal at any step
// stops before the next.
bool WriteKFactorNKFile(const QString& path, const QString& name, const QString& description) {
    if (!EdMayReplaceFile(path)) return false;
    if (!WriteKFactorDll(name, description)) return false;
    return EdSaveLibraryListFile(path, filekind::Kfactor, -1);
}
