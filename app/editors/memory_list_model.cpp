#include "editors/memory_list_model.h"

#include "editors/field_translation.h"
#include "editors/list_errors.h"
#include "editors/list_library.h"
#include "instrument/list_names.h"
#include "shell/message_service.h"
#include "shell/text_service.h"
#include "shell/value_format.h"
#include "text_ids.h"

#include <QFileInfo>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Status texts by code: each a run of the string table, translated through its table.
constexpr CodeTextTable kMemoryStatus{txt::StatusSuppressed, 2};
constexpr CodeTextTable kSquelch{txt::SquelchOff, 2};
constexpr CodeTextTable kAttenuator{txt::AttenuatorOff, 2};
constexpr CodeTextTable kAfc{txt::AfcOff, 2};
constexpr CodeTextTable kUsed{txt::NotUsed, 2};
constexpr CodeTextTable kDfSquelch{txt::DfSquelchOff, 3};
static_assert(txt::StatusActive == txt::StatusSuppressed + 1 && txt::SquelchOn == txt::SquelchOff + 1 &&
              txt::AttenuatorOn == txt::AttenuatorOff + 1 && txt::AfcOn == txt::AfcOff + 1 &&
              txt::Used == txt::NotUsed + 1 && txt::DfSquelchGate == txt::DfSquelchOff + 1 &&
              txt::DfSquelchNormal == txt::DfSquelchOff + 2);

// A code outside the table is an empty text; a text that matches none is -1.
QString statusToStr(const CodeTextTable& t, int16_t code) {
    if (code < 0 || code >= t.size) return QString();
    return SuCodeToStr(t, code);
}

int16_t strToStatus(const CodeTextTable& t, QAnyStringView text) {
    const int32_t code = SuStrToCode(t, text);
    return code == t.size ? int16_t(-1) : int16_t(code);
}

}  // namespace

QString MemoryStatusToStr(int16_t code) { return statusToStr(kMemoryStatus, code); }
int16_t StrToMemoryStatus(QAnyStringView text) { return strToStatus(kMemoryStatus, text); }
QString SquelchStatusToStr(int16_t code) { return statusToStr(kSquelch, code); }
int16_t StrToSquelchStatus(QAnyStringView text) { return strToStatus(kSquelch, text); }
QString AttenuatorStatusToStr(int16_t code) { return statusToStr(kAttenuator, code); }
int16_t StrToAttenuatorStatus(QAnyStringView text) { return strToStatus(kAttenuator, text); }
QString AFCStatusToStr(int16_t code) { return statusToStr(kAfc, code); }
int16_t StrToAFCStatus(QAnyStringView text) { return strToStatus(kAfc, text); }
QString UsedStatusToStr(int16_t code) { return statusToStr(kUsed, code != 0 ? 1 : 0); }
int16_t StrToUsedStatus(QAnyStringView text) { return strToStatus(kUsed, text); }
QString DFSquelchStatusToStr(int16_t code) { return statusToStr(kDfSquelch, code); }
int16_t StrToDFSquelchStatus(QAnyStringView text) { return strToStatus(kDfSquelch, text); }

bool MemoryListModel::WriteMemoryListDll() {
    // Characters Windows-1252 cannot hold reach the library as "?", as they would read back.
    libs::AnsiText name(Name);
    libs::AnsiText description(Description);
    int16_t err = listlib::firstError([] { return LISTLIB_CALL(MemoryListClear); },
                             [&] { return LISTLIB_CALL(MemoryListSetName, name.arg()); },
                             [&] { return LISTLIB_CALL(MemoryListSetDescription, description.arg()); });
    if (err != 0) {
        EdShowListError(err, 0, true);
        return false;
    }
    RowCount = 0;
    for (int16_t i = 0; i < kMemoryCount; ++i) {
        const MemoryItemType& m = Items[size_t(i)];
        if (!m.Used) continue;
        libs::AnsiText text(m.Description);
        err = listlib::firstError([&] { return LISTLIB_CALL(MemorySetMemItemNumber, m.ItemNumber); },
                         [&] { return LISTLIB_CALL(MemorySetSuppressed, m.Suppressed); },
                         [&] { return LISTLIB_CALL(MemorySetFrequency, m.Frequency); },
                         [&] { return LISTLIB_CALL(MemorySetDemodulation, m.Demodulation); },
                         [&] { return LISTLIB_CALL(MemorySetBandWidth, m.Bandwidth); },
                         [&] { return LISTLIB_CALL(MemorySetSquelchLevel, m.SquelchLevel); },
                         [&] { return LISTLIB_CALL(MemorySetSquelchSetting, m.SquelchOn); },
                         [&] { return LISTLIB_CALL(MemorySetAntennaNumber, m.AntennaNumber); },
                         [&] { return LISTLIB_CALL(MemorySetAttenuatorSetting, m.Attenuator); },
                         [&] { return LISTLIB_CALL(MemorySetAFCSetting, m.Afc); },
                         [&] { return LISTLIB_CALL(MemorySetDescription, text.arg()); },
                         [&] { return LISTLIB_CALL(MemorySetDfSquelchSetting, m.DfSquelch); },
                         [&] { return LISTLIB_CALL(MemorySetDfSquelchLevel, m.DfSquelchLevel); },
                         [&] { return LISTLIB_CALL(MemorySetDfMeasurementTime, m.DfMeasTime); },
                         [&] { return LISTLIB_CALL(MemorySetFrequencySpan, m.FrequencySpan); },
                         [&] { return LISTLIB_CALL(MemorySetDfStep, m.DfStep); },
                         [&] { return LISTLIB_CALL(MemorySetReserved1, m.DfBandwidth); },
                         [&] { return LISTLIB_CALL(MemorySetReserved2, m.Reserved2); },
                         [&] { return LISTLIB_CALL(MemorySetReserved3, m.Reserved3); },
                         [&] { return LISTLIB_CALL(MemorySetData, m.ItemNumber); });
        if (err != 0) {
            EdShowListError(err, i, true);
            return false;
        }
        ++RowCount;
    }
    return true;
}

bool MemoryListModel::ReadMemoryListDll() {
    int16_t err = 0;
    int16_t line = 0;
    auto fail = [&] {
        EdShowListError(err, line, true);
        return false;
    };
    ListName = LISTLIB_TEXT(err, MemoryListGetName);
    if (err != 0) return fail();
    ListDescription = LISTLIB_TEXT(err, MemoryListGetDescription);
    if (err != 0) return fail();
    Name = ListName;
    Description = ListDescription;

    int16_t n = 0;
    if ((err = LISTLIB_CALL(MemoryListGetMaxNumberOfItems, &n)) != 0) return fail();
    // The library's count never indexes past the rows.
    n = std::clamp<int16_t>(n, 0, kMemoryCount);
    RowCount = 0;
    for (line = 0; line < n; ++line) {
        MemoryItemType& m = Items[size_t(line)];
        int16_t num = 0, inUse = 0;
        if ((err = LISTLIB_CALL(MemoryGetMemItemNumber, line, &num)) != 0) return fail();
        m.ItemNumber = num;
        if ((err = LISTLIB_CALL(MemoryListItemIsInUse, num, &inUse)) != 0) return fail();
        m.Used = inUse != 0;
        err = listlib::firstError([&] { return LISTLIB_CALL(MemoryGetFrequency, num, &m.Frequency); },
                         [&] { return LISTLIB_CALL(MemoryGetDemodulation, num, &m.Demodulation); },
                         [&] { return LISTLIB_CALL(MemoryGetBandWidth, num, &m.Bandwidth); },
                         [&] { return LISTLIB_CALL(MemoryGetSquelchLevel, num, &m.SquelchLevel); },
                         [&] { return LISTLIB_CALL(MemoryGetSquelchSetting, num, &m.SquelchOn); },
                         [&] { return LISTLIB_CALL(MemoryGetAntennaNumber, num, &m.AntennaNumber); },
                         [&] { return LISTLIB_CALL(MemoryGetAttenuatorSetting, num, &m.Attenuator); },
                         [&] { return LISTLIB_CALL(MemoryGetAFCSetting, num, &m.Afc); },
                         [&] { return LISTLIB_TEXT_INTO(m.Description, MemoryGetDescription, num); },
                         [&] { return LISTLIB_CALL(MemoryGetSuppressed, num, &m.Suppressed); },
                         [&] { return LISTLIB_CALL(MemoryGetDfSquelchSetting, num, &m.DfSquelch); },
                         [&] { return LISTLIB_CALL(MemoryGetDfSquelchLevel, num, &m.DfSquelchLevel); },
                         [&] { return LISTLIB_CALL(MemoryGetDfMeasurementTime, num, &m.DfMeasTime); },
                         [&] { return LISTLIB_CALL(MemoryGetFrequencySpan, num, &m.FrequencySpan); },
                         [&] { return LISTLIB_CALL(MemoryGetDfStep, num, &m.DfStep); },
                         [&] { return LISTLIB_CALL(MemoryGetReserved1, num, &m.DfBandwidth); },
                         [&] { return LISTLIB_CALL(MemoryGetReserved2, num, &m.Reserved2); },
                         [&] { return LISTLIB_CALL(MemoryGetReserved3, num, &m.Reserved3); });
        if (err != 0) return fail();
        ++RowCount;
    }
    for (int i = n; i < kMemoryCount; ++i) Items[size_t(i)].Used = false;
    return true;
}

bool MemoryListModel::Clear() {
    const int16_t err = LISTLIB_CALL(MemoryListClear);
    if (err != 0) {
        EdShowListError(err, 0, true);
        return false;
    }
    return ReadMemoryListDll();
}

bool MemoryListModel::Sort(int16_t type) {
    if (!WriteMemoryListDll()) return false;
    const int16_t err = LISTLIB_CALL(MemoryListSort, type);
    if (err != 0) {
        EdShowListError(err, -1, true);
        return false;
    }
    return ReadMemoryListDll();
}

bool MemoryListModel::WriteFile(const QString& path) {
    if (!WriteMemoryListDll() || !ReadMemoryListDll()) {
        MsgShow1(txt::MsgWriteError, path);
        return false;
    }
    return EdIsCsvPath(path) ? WriteMemoryListCSVFile(path) : WriteMemoryListNKFile(path);
}

bool MemoryListModel::OpenFile(const QString& path, bool& isCsv) {
    isCsv = QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
    if (isCsv ? ReadMemoryListCSVFile(path) : ReadMemoryListNKFile(path)) return true;
    Clear();
    Name.clear();
    Description.clear();
    return false;
}

int MemoryListModel::CsvDelimiterRow() const {
    for (int i = 0; i < kMemoryCount; ++i)
        if (Items[size_t(i)].Used && !CgIsFreeOfCsvDelimiters(Items[size_t(i)].Description)) return i;
    return -1;
}

void MemoryListModel::NumberUnreadRows() {
    std::array<bool, kMemoryCount> held{};
    std::vector<size_t> clashing;
    for (size_t i = 0; i < Items.size(); ++i) {
        // A number outside the list cannot clash: the reader keeps them inside.
        const int16_t n = Items[i].ItemNumber;
        if (n < 0 || n >= kMemoryCount) continue;
        if (held[size_t(n)] && i >= size_t(std::max<int16_t>(RowCount, 0))) clashing.push_back(i);
        else held[size_t(n)] = true;
    }
    size_t free = 0;
    for (size_t i : clashing) {
        while (held[free]) ++free;
        held[free] = true;
        Items[i].ItemNumber = int16_t(free);
    }
}
