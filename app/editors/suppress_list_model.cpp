// The suppress list editor's document: its rows, their transfers through the list library,
// binary suppress list files through the library and CSV files written and read here.
#include "editors/suppress_list_model.h"

#include "editors/csv_header.h"
#include "editors/csv_lines.h"
#include "editors/csv_recognition.h"
#include "editors/editor_state.h"
#include "editors/editor_window.h"
#include "editors/list_errors.h"
#include "editors/list_library.h"
#include "editors/memory_list_model.h"
#include "editors/number_fields.h"
#include "instrument/file_kinds.h"
#include "instrument/list_names.h"
#include "shell/file_menu.h"
#include "shell/message_service.h"
#include "shell/text_service.h"
#include "text_ids.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A later line may overwrite a row, so the rows bound no count of lines; as many as the
// longest list holds are read, and a file that goes on is refused past them.
constexpr qsizetype kCsvMaxDataLines = MemoryListModel::kMemoryCount;

}  // namespace

QString IncludeToStr(int16_t include) {
    if (include == 0) return LangGetString(txt::IncludeOff);
    if (include == 1) return LangGetString(txt::IncludeOn);
    return QString();
}

uint8_t IncludeStrToStatus(const QString& text) {
    if (text == LangGetString(txt::IncludeOff)) return 0;
    if (text == LangGetString(txt::IncludeOn)) return 1;
    return 255;
}

void SuppressListModel::ClearSuppressItems() { Items.fill(SuppressItemType{}); }

bool SuppressListModel::WriteSuppressListDll() {
    libs::AnsiText name(Name);
    libs::AnsiText description(Description);
    int16_t err = listlib::clearList(kKind);
    if (err == 0) err = listlib::setListName(kKind, name.arg());
    if (err == 0) err = LISTLIB_CALL(SuppressListSetDescription, description.arg());
    if (err != 0) {
        EdShowListError(err, -1, true);
        return false;
    }
    for (int16_t i = 0; i < kRowCount; ++i) {
        const SuppressItemType& s = Items[size_t(i)];
        if (s.Used == 0) continue;
        libs::AnsiText text(s.Description);
        err = LISTLIB_CALL(SuppressSetInclude, s.Include);
        if (err == 0) err = LISTLIB_CALL(SuppressSetStartFrequency, s.StartFrequency);
        if (err == 0) err = LISTLIB_CALL(SuppressSetStopFrequency, s.StopFrequency);
        if (err == 0) err = LISTLIB_CALL(SuppressSetDescription, text.arg());
        if (err == 0) err = LISTLIB_CALL(SuppressSetData, i);
        if (err != 0) {
            EdShowListError(err, i, true);
            return false;
        }
    }
    return true;
}

bool SuppressListModel::ReadSuppressListDll() {
    int16_t err = 0;
    ListName = LISTLIB_TEXT(err, SuppressListGetName);
    if (err == 0) ListDescription = LISTLIB_TEXT(err, SuppressListGetDescription);
    int16_t n = 0;
    if (err == 0) err = LISTLIB_CALL(SuppressListGetMaxNumberOfItems, &n);
    if (err != 0) {
        EdShowListError(err, -1, true);
        return false;
    }
    Name = ListName;
    Description = ListDescription;
    // The library's count never indexes past the editor's rows.
    n = std::clamp<int16_t>(n, 0, kRowCount);
    for (int16_t i = 0; i < n; ++i) {
        SuppressItemType& s = Items[size_t(i)];
        int16_t used = 0, include = 0;
        err = LISTLIB_CALL(SuppressIsInUse, i, &used);
        if (err == 0) err = LISTLIB_CALL(SuppressGetInclude, i, &include);
        if (err == 0) err = LISTLIB_CALL(SuppressGetStartFrequency, i, &s.StartFrequency);
        if (err == 0) err = LISTLIB_CALL(SuppressGetStopFrequency, i, &s.StopFrequency);
        QString text;
        if (err == 0) text = LISTLIB_TEXT(err, SuppressGetDescription, i);
        if (err != 0) {
            EdShowListError(err, i, true);
            return false;
        }
        s.Used = used ? -1 : 0;
        s.Include = include;
        s.Description = text;
    }
    return true;
}

bool SuppressListModel::SortSuppressList() {
    return WriteSuppressListDll() && LISTLIB_CALL(SuppressListSort) == 0 && ReadSuppressListDll();
}

bool SuppressListModel::SortAndMergeSuppressList() {
    if (!WriteSuppressListDll()) return false;
    const int16_t err = LISTLIB_CALL(SuppressListSortAndMerge);
    if (err != 0) {
        EdShowListError(err, -1, true);
        return false;
    }
    return ReadSuppressListDll();
}

bool SuppressListModel::WriteSuppressListFile(const QString& path) {
    return EdWriteListFile(path, {[this] { return WriteSuppressListDll(); }, [this] { return ReadSuppressListDll(); },
                                  [this](const QString& p) { return WriteSuppressListCSVFile(p); },
                                  [this](const QString& p) { return WriteSuppressListNKFile(p); }});
}

bool SuppressListModel::ReadSuppressListFile(const QString& path, bool& isCsv) {
    isCsv = EdIsCsvPath(path);
    return isCsv ? ReadSuppressListCSVFile(path) : ReadSuppressListNKFile(path);
}

int SuppressListModel::CsvDelimiterRow() const {
    for (int i = 0; i < kRowCount; ++i)
        if (Items[size_t(i)].Used != 0 && !CgIsFreeOfCsvDelimiters(Items[size_t(i)].Description)) return i;
    return -1;
}

QByteArray SuppressListModel::CsvBytes() const {
    EdCsvComposer csv(kRowCount * 64);
    csv.header(Name, Description);
    for (int i = 0; i < kRowCount; ++i) {
        const SuppressItemType& s = Items[size_t(i)];
        if (s.Used == 0) continue;
        csv.integer(i);
        csv.text(IncludeToStr(s.Include));
        csv.number(s.StartFrequency);
        csv.number(s.StopFrequency);
        csv.text(s.Description);
        csv.endLine();
    }
    return csv.take();
}

bool SuppressListModel::WriteSuppressListCSVFile(const QString& path) {
    if (!EdMayReplaceFile(path)) return false;
    // Written beside the target and renamed over it: a failed write keeps the old file.
    if (!FileWriteWhole(path, CsvBytes())) {
        MsgShow1(txt::MsgWriteError, path);
        return false;
    }
    return true;
}

bool SuppressListModel::WriteSuppressListNKFile(const QString& path) {
    if (!EdMayReplaceFile(path)) return false;
    return EdSaveLibraryListFile(path, kKind, -1);
}

bool SuppressListModel::ReadSuppressListNKFile(const QString& path) {
    return EdLoadListFileIntoLibrary(path, kKind) && ReadSuppressListDll();
}

bool SuppressListModel::ReadSuppressListCSVFile(const QString& path) {
    // A file that is missing or whose header is refused was not read: the caller learns it.
    return EdReadCsvListFile(path, kCsvMaxDataLines, Name, Description, [this](const EdCsvHead& head) {
        // The reader holds one data line past the maximum: the lines up to the maximum are
        // read, and that one only tells that the file goes on.
        const qsizetype last = std::min<qsizetype>(head.lines.size() - 1, head.first + kCsvMaxDataLines);
        const bool tooMany = head.more || last < head.lines.size() - 1;
        QStringList lines = head.lines.first(std::max<qsizetype>(last, 0));
        lines.append(QString());
        const SuppressCsvStop stop = ParseSuppressCsvLines(lines, head.separator, head.first, Items);
        // A file is read whole or not at all: a bad data line or one too many refuses it.
        if (stop.messageId != 0) {
            MsgShow1(stop.messageId, stop.number);
            return false;
        }
        if (tooMany) {
            MsgShow(txt::MsgCsvTooManyLines);
            return false;
        }
        return true;
    });
}

SuppressCsvStop ParseSuppressCsvLines(const QStringList& lines, const QString& separator, int16_t first,
                                      SuppressListModel::Rows& items) {
    items.fill(SuppressItemType{});
    const ValueLimitsType& lim = ValueLimits;
    // The remainder after the final CR LF (or a last line without one) is not read.
    for (qsizetype li = std::max<qsizetype>(first, 0); li < lines.size() - 1; ++li) {
        // Messages name the data line by its number from 1.
        const QString shown = QString::number(li - std::max<qsizetype>(first, 0) + 1);
        if (CsvLineTooLong(lines[li])) return {txt::MsgCsvLineFormat, shown};
        const QStringList f = EdCsvFields(lines[li], separator);
        double number = 0;
        if (f.size() < 5 || !EdTryParseNumber(f[0], number)) return {txt::MsgCsvLineFormat, shown};
        // The row number is range-checked before it is narrowed or indexes the rows.
        const double rounded = std::nearbyint(number);
        if (!(rounded >= 0 && rounded < SuppressListModel::kRowCount)) return {txt::MsgCsvWrongNumber, shown};
        SuppressItemType& s = items[size_t(rounded)];
        s.Used = -1;
        const uint8_t include = IncludeStrToStatus(f[1]);
        if (include == 255) {
            s.Include = 0;
            return {txt::MsgCsvWrongInclude, shown};
        }
        s.Include = include;
        double value = 0;
        if (!EdParseClampedText(f[2], value, lim.MinFrequencyApplication, lim.MaxFrequencyApplication))
            return {txt::MsgCsvWrongStart, shown};
        s.StartFrequency = value;
        if (!EdParseClampedText(f[3], value, lim.MinFrequencyApplication, lim.MaxFrequencyApplication))
            return {txt::MsgCsvWrongStop, shown};
        s.StopFrequency = value;
        if (!CgIsFreeOfCsvDelimiters(f[4]) || !EdIsWholeLibraryText(f[4])) return {txt::MsgCsvMemoryDescription, shown};
        s.Description = f[4];
        if (s.StopFrequency < s.StartFrequency) return {txt::MsgCsvStartAboveStop, shown};
    }
    return {};
}
