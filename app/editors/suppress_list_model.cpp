// The suppress list editor's rows and their transfers through the list library.
#include "editors/suppress_list_model.h"

#include "editors/list_errors.h"
#include "editors/list_library.h"
#include "editors/memory_list_model.h"
#include "instrument/list_names.h"
#include "shell/message_service.h"
#include "shell/text_service.h"
#include "text_ids.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint32_t kOn = 10860;
constexpr uint32_t kOff = 10861;

}  // namespace

QString IncludeToStr(int16_t include) {
    if (include == 0) return LangGetString(kOff);
    if (include == 1) return LangGetString(kOn);
    return QString();
}

uint8_t IncludeStrToStatus(const QString& text) {
    if (text == LangGetString(kOff)) return 0;
    if (text == LangGetString(kOn)) return 1;
    return 255;
}

void SuppressListModel::ClearSuppressItems() { Items.fill(SuppressItemType{}); }

bool SuppressListModel::WriteSuppressListDll() {
    libs::AnsiText name(Name);
    libs::AnsiText description(Description);
    int16_t err = LISTLIB_CALL(SuppressListClear);
    if (err == 0) err = LISTLIB_CALL(SuppressListSetName, name.arg());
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
    if (!WriteSuppressListDll() || !ReadSuppressListDll()) {
        MsgShow1(txt::MsgWriteError, path);
        return false;
    }
    return EdIsCsvPath(path) ? WriteSuppressListCSVFile(path) : WriteSuppressListNKFile(path);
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
