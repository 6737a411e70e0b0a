// The memory list editor's document: its rows, their transfers through the list library,
// binary list files through the library and CSV files written and read here.
#include "editors/memory_list_model.h"

#include "editors/csv_header.h"
#include "editors/csv_lines.h"
#include "editors/csv_recognition.h"
#include "editors/editor_window.h"
#include "editors/field_translation.h"
#include "editors/list_errors.h"
#include "editors/list_library.h"
#include "editors/number_fields.h"
#include "instrument/file_kinds.h"
#include "instrument/list_names.h"
#include "shell/file_menu.h"
#include "shell/message_service.h"
#include "shell/text_service.h"
#include "shell/value_format.h"
#include "text_ids.h"


#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Status texts by code: each a run of the string table, translated through its table.
constexpr CodeTextTable kMemoryStatus{txt::StatusSuppressed, 2};
constexpr CodeTextTable kSquelch{txt::SquelchOff, 2};
constexpr CodeTextTable kAttenuator{txt::AttenuatorOff, 2};
constexpr CodeTextTable kAfc{txt::AfcOff, 2};
constexpr CodeTextTable kUsed{txt::NotUsed, 2};
// The DF squelch table has three codes, unlike the two-code tables above.
constexpr CodeTextTable kDfSquelch{txt::DfSquelchOff, 3};
// Each table maps codes to consecutive text ids from its first entry. If the text ids are
// reordered, the build fails here instead of printing wrong texts.
static_assert(txt::StatusActive == txt::StatusSuppressed + 1 && txt::SquelchOn == txt::SquelchOff + 1 &&
              txt::AttenuatorOn == txt::AttenuatorOff + 1 && txt::AfcOn == txt::AfcOff + 1 &&
              txt::Used == txt::NotUsed + 1 && txt::DfSquelchGate == txt::DfSquelchOff + 1 &&
              txt::DfSquelchNormal == txt::DfSquelchOff + 2);

// A code outside the table is an empty text; a text that matches none is -1.
QString statusToStr(const CodeTextTable& t, int16_t code) {
    // A code at or past the table size, such as 2 for a two-entry table, gives an empty text that
    // the reader will not match.
    if (code < 0 || code >= t.size) return QString();
    return SuCodeToStr(t, code);
}

int16_t strToStatus(const CodeTextTable& t, QAnyStringView text) {
    const int32_t code = SuStrToCode(t, text);
    // SuStrToCode answers with the table size for a text that matches none. For kSquelch an
    // unknown text gives 2, which becomes -1.
    return code == t.size ? int16_t(-1) : int16_t(code);
}

// A converter's texts for the rows of a file: each code of its table asked of it once, a code
// outside the table every time it comes.
template <class Code> class ConvertedTexts {
public:
    // Each code of the table is converted once, up front, so writing many rows asks the converter
    // only for codes outside it.
    ConvertedTexts(QString (*toStr)(Code), const CodeTextTable& table) : toStr_(toStr) {
        for (int32_t code = 0; code < table.size; ++code) texts_ << toStr(Code(code));
    }
    const QString& operator()(int32_t code) const {
        // In-range codes return the cached text; the reference stays valid for the object's
        // lifetime.
        if (code >= 0 && code < texts_.size()) return texts_[code];
        // An outside code is converted again on every call. The returned reference is overwritten
        // by the next outside call, so the caller must use it before asking again.
        outside_ = toStr_(Code(code));
        return outside_;
    }

private:
    QString (*toStr_)(Code);
    QStringList texts_;
    mutable QString outside_;
};

}  // namespace

QString MemoryStatusToStr(int16_t code) { return statusToStr(kMemoryStatus, code); }
int16_t StrToMemoryStatus(QAnyStringView text) { return strToStatus(kMemoryStatus, text); }
QString SquelchStatusToStr(int16_t code) { return statusToStr(kSquelch, code); }
int16_t StrToSquelchStatus(QAnyStringView text) { return strToStatus(kSquelch, text); }
QString AttenuatorStatusToStr(int16_t code) { return statusToStr(kAttenuator, code); }
int16_t StrToAttenuatorStatus(QAnyStringView text) { return strToStatus(kAttenuator, text); }
QString AFCStatusToStr(int16_t code) { return statusToStr(kAfc, code); }
int16_t StrToAFCStatus(QAnyStringView text) { return strToStatus(kAfc, text); }
// Any nonzero code writes the "used" text, so the used column has exactly two spellings.
QString UsedStatusToStr(int16_t code) { return statusToStr(kUsed, code != 0 ? 1 : 0); }
int16_t StrToUsedStatus(QAnyStringView text) { return strToStatus(kUsed, text); }
QString DFSquelchStatusToStr(int16_t code) { return statusToStr(kDfSquelch, code); }
int16_t StrToDFSquelchStatus(QAnyStringView text) { return strToStatus(kDfSquelch, text); }

bool MemoryListModel::WriteMemoryListDll() {
    // Characters Windows-1252 cannot hold reach the library as "?", as they would read back.
    libs::AnsiText name(Name);
    libs::AnsiText description(Description);
    int16_t err = listlib::firstError([] { return listlib::clearList(kKind); },
                             [&] { return listlib::setListName(kKind, name.arg()); },
                             [&] { return LISTLIB_CALL(MemoryListSetDescription, description.arg()); });
    // A failure while clearing or naming the list is shown against row 0, and no memory is
    // written.
    if (err != 0) {
        EdShowListError(err, 0, true);
        return false;
    }
    // RowCount counts memories handed to the library. Unused rows are skipped, so the library
    // holds only used memories.
    RowCount = 0;
    for (int16_t i = 0; i < kMemoryCount; ++i) {
        const MemoryItemType& m = Items[size_t(i)];
        if (!m.Used) continue;
        libs::AnsiText text(m.Description);
        // All fields of a memory are set before MemorySetData is called with its item number.
        // DfBandwidth travels in the library's first reserved slot, and ReadMemoryListDll reads it
        // back from there.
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
            // The error names the row index i, not the memory's item number.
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
    // Each failure shows the current position line. Rows read before the failure stay in Items,
    // and RowCount counts them.
    auto fail = [&] {
        EdShowListError(err, line, true);
        return false;
    };
    ListName = LISTLIB_TEXT(err, MemoryListGetName);
    if (err != 0) return fail();
    ListDescription = LISTLIB_TEXT(err, MemoryListGetDescription);
    if (err != 0) return fail();
    // The library's name and description are kept in ListName and ListDescription and also become
    // the document's editable Name and Description.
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
        // Position line gives the item number; every other field is then fetched by that number,
        // not by position.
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
    // Rows past the library's count are only marked unused; their other fields keep whatever they
    // held.
    for (int i = n; i < kMemoryCount; ++i) Items[size_t(i)].Used = false;
    return true;
}

bool MemoryListModel::Clear() {
    // The rows are not reset here: they are read back from the emptied library list, so Items
    // always reflect the library.
    const int16_t err = listlib::clearList(kKind);
    if (err != 0) {
        EdShowListError(err, 0, true);
        return false;
    }
    return ReadMemoryListDll();
}

bool MemoryListModel::Sort(int16_t type) {
    // Sorting happens inside the library: the rows are written out, sorted there, and read back. A
    // write failure leaves the rows as they were.
    if (!WriteMemoryListDll()) return false;
    const int16_t err = LISTLIB_CALL(MemoryListSort, type);
    if (err != 0) {
        EdShowListError(err, -1, true);
        return false;
    }
    return ReadMemoryListDll();
}

bool MemoryListModel::WriteFile(const QString& path) {
    // EdWriteListFile receives the library transfers both ways and both file writers, and chooses
    // among them.
    return EdWriteListFile(path, {[this] { return WriteMemoryListDll(); }, [this] { return ReadMemoryListDll(); },
                                  [this](const QString& p) { return WriteMemoryListCSVFile(p); },
                                  [this](const QString& p) { return WriteMemoryListNKFile(p); }});
}

bool MemoryListModel::OpenFile(const QString& path, bool& isCsv) {
    isCsv = EdIsCsvPath(path);
    // The path alone decides between the CSV reader and the binary reader; isCsv is set even when
    // reading fails.
    if (isCsv ? ReadMemoryListCSVFile(path) : ReadMemoryListNKFile(path)) return true;
    // After any failed read the library and rows are emptied and the name and description blanked,
    // so a half-read file never stays open. The result of Clear is not checked.
    Clear();
    Name.clear();
    Description.clear();
    return false;
}

int MemoryListModel::CsvDelimiterRow() const {
    // Unused rows are ignored. The answer is the first used row whose description holds a CSV
    // delimiter, or -1 if there is none.
    for (int i = 0; i < kMemoryCount; ++i)
        if (Items[size_t(i)].Used && !CgIsFreeOfCsvDelimiters(Items[size_t(i)].Description)) return i;
    return -1;
}

// Rows at index RowCount or later whose item number an earlier row already holds get the lowest
// free number. For example, with RowCount 2, rows 0 and 1 numbered 5 and 0, and row 2 still
// holding 5, row 2 becomes 1.
void MemoryListModel::NumberUnreadRows() {
    std::array<bool, kMemoryCount> held{};
    std::vector<size_t> clashing;
    for (size_t i = 0; i < Items.size(); ++i) {
        // A number outside the list cannot clash: the reader keeps them inside.
        const int16_t n = Items[i].ItemNumber;
        if (n < 0 || n >= kMemoryCount) continue;
        // RowCount can be negative (a binary save sets -2), so it is clamped to 0 first. Read rows
        // come first and therefore always keep their numbers.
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

bool MemoryListModel::ReadMemoryListNKFile(const QString& path) {
    // The library load runs first; the rows are read from the library only if it succeeded.
    return EdLoadListFileIntoLibrary(path, kKind) && ReadMemoryListDll();
}

bool MemoryListModel::WriteMemoryListNKFile(const QString& path) {
    // RowCount is set before the replace check, so it holds -2 even when replacing is refused; the
    // save call then gets RowCount.
    RowCount = -2;
    if (!EdMayReplaceFile(path)) return false;
    return EdSaveLibraryListFile(path, kKind, RowCount);
}

QByteArray MemoryListModel::CsvBytes() const {
    // The code texts asked once for all rows; a status code outside its table writes nothing.
    const ConvertedTexts<int16_t> used(UsedStatusToStr, kUsed), status(MemoryStatusToStr, kMemoryStatus),
        squelch(SquelchStatusToStr, kSquelch), attenuator(AttenuatorStatusToStr, kAttenuator),
        afc(AFCStatusToStr, kAfc), dfSquelch(DFSquelchStatusToStr, kDfSquelch),
        demodulation(SuDemodulationToStr, codetables::Demodulation), bandwidth(SuBandwidthToStr, codetables::IfBandwidth),
        span(SuFrequencySpanToStr, codetables::FrequencySpan), step(SuDfStepToStr, codetables::DfStep);
    // The DF bandwidth converter takes a 32-bit code, so it gets its own cache type.
    const ConvertedTexts<int32_t> dfBandwidth(SuDfBandwidthToStr, codetables::DfBandwidth);
    // Room for lines of about the usual length, below the size that the allocator maps afresh
    // on every call.
    EdCsvComposer csv(kMemoryCount * 112);
    // The header carries the name and description lines before the memory lines.
    csv.header(Name, Description);
    for (int i = 0; i < kMemoryCount; ++i) {
        const MemoryItemType& m = Items[size_t(i)];
        // The bool becomes 0 or 1, both inside the used table.
        csv.text(used(m.Used));
        // Column 1 is the row index that the reader checks against each line's place.
        csv.integer(i);
        csv.integer(m.ItemNumber);
        csv.text(status(m.Suppressed));
        csv.number(m.Frequency);
        csv.text(demodulation(m.Demodulation));
        csv.text(bandwidth(m.Bandwidth));
        csv.number(m.SquelchLevel);
        csv.text(squelch(m.SquelchOn));
        csv.integer(m.AntennaNumber);
        csv.text(attenuator(m.Attenuator));
        csv.text(afc(m.Afc));
        // The description is written as it stands; CsvDelimiterRow is how a caller finds a text
        // that would split this line.
        csv.text(m.Description);
        csv.text(dfSquelch(m.DfSquelch));
        csv.number(m.DfSquelchLevel);
        csv.number(m.DfMeasTime);
        csv.text(span(m.FrequencySpan));
        csv.text(step(m.DfStep));
        csv.text(dfBandwidth(m.DfBandwidth));
        csv.endLine();
    }
    return csv.take();
}

bool MemoryListModel::WriteMemoryListCSVFile(const QString& path) {
    if (!EdMayReplaceFile(path)) return false;
    const QByteArray bytes = CsvBytes();
    // Two header lines plus one line per memory. It is set before the write, whether or not the
    // write succeeds.
    RowCount = kMemoryCount + 2;
    // Written beside the target and renamed over it: a failed write keeps the old file.
    if (!FileWriteWhole(path, bytes)) {
        MsgShow1(txt::MsgWriteError, path);
        return false;
    }
    return true;
}

bool MemoryListModel::ReadMemoryListCSVFile(const QString& path) {
    // The library list and rows are emptied first, so a refused file leaves nothing of the earlier
    // list.
    if (!Clear()) return false;
    // Name and Description are filled from the header, and the callback reads the data lines from
    // head.first on.
    return EdReadCsvListFile(path, kMemoryCount, Name, Description, [this](const EdCsvHead& head) {
        return ReadMemoryListCSVData(head.lines, head.separator, head.first);
    });
}

MemoryCsvStop MemoryCsvParseData(const QStringList& lines, const QString& separator, int16_t first,
                                 MemoryListModel::Rows& items, int16_t& rowCount) {
    const ValueLimitsType& lim = ValueLimits;
    // Memory numbers index the seen table: keep them inside the list whatever the limits say.
    const int16_t maxNumber = std::clamp<int16_t>(lim.MaxMemoryNr, 0, MemoryListModel::kMemoryCount - 1);
    std::array<bool, MemoryListModel::kMemoryCount> seen{};
    rowCount = 0;
    QList<QStringView> f;
    // The remainder after the final CR LF (or a last line without one) is not read.
    for (qsizetype li = std::max<qsizetype>(first, 0); li < lines.size() - 1; ++li) {
        const int16_t r = rowCount;
        if (r >= MemoryListModel::kMemoryCount) return {txt::MsgCsvTooManyLines, -1};
        // Messages name the data line by its number from 1.
        const int16_t shown = int16_t(r + 1);
        if (CsvLineTooLong(lines[li])) return {txt::MsgCsvLineFormat, shown};
        EdCsvFieldViews(lines[li], separator, f);
        double lineNumber = 0;
        // A line cut short, or whose own number is no number or not its place, is no memory.
        if (f.size() < 12 || (f.size() > 13 && f.size() < 19) || !EdTryParseNumber(f[1], lineNumber) ||
            std::nearbyint(lineNumber) != r)
            return {txt::MsgCsvLineFormat, shown};
        MemoryItemType& m = items[size_t(r)];
        // Each reader leaves the field set (0 for a text none matches) and tells whether it read.
        auto status = [](int16_t code, auto& field) {
            field = code < 0 ? 0 : code;
            return code >= 0;
        };
        auto coded = [](int32_t code, int32_t none, auto& field) {
            field = static_cast<std::remove_reference_t<decltype(field)>>(code == none ? 0 : code);
            return code != none;
        };
        auto integer = [](QStringView text, int16_t& field, int16_t min, int16_t max) {
            double v = 0;
            if (!EdParseClampedText(text, v, min, max)) return false;
            field = EdRoundInteger(v);
            return true;
        };
        auto fail = [&](uint32_t messageId) { return MemoryCsvStop{int16_t(messageId), shown}; };

        if (!integer(f[2], m.ItemNumber, 0, maxNumber)) return fail(txt::MsgCsvMemoryNumber);
        if (seen[size_t(m.ItemNumber)]) return fail(txt::MsgCsvMemoryNumber);
        seen[size_t(m.ItemNumber)] = true;
        const int16_t used = StrToUsedStatus(f[0]);
        m.Used = used > 0;
        if (used < 0) return fail(txt::MsgCsvMemoryUsed);
        if (!status(StrToMemoryStatus(f[3]), m.Suppressed)) return fail(txt::MsgCsvMemoryStatus);
        if (!EdParseClampedText(f[4], m.Frequency, lim.MinFrequencyApplication, lim.MaxFrequencyApplication))
            return fail(txt::MsgCsvMemoryFrequency);
        if (!coded(SuStrToDemodulation(f[5]), 8, m.Demodulation)) return fail(txt::MsgCsvMemoryDemodulation);
        if (!coded(SuStrToBandwidth(f[6]), 16, m.Bandwidth)) return fail(txt::MsgCsvMemoryBandwidth);
        if (!EdParseClampedText(f[7], m.SquelchLevel, lim.MinSquelchLevel, lim.MaxSquelchLevel))
            return fail(txt::MsgCsvMemorySquelchLevel);
        if (!status(StrToSquelchStatus(f[8]), m.SquelchOn)) return fail(txt::MsgCsvMemorySquelch);
        if (!integer(f[9], m.AntennaNumber, lim.MinAntennaNr, lim.MaxAntennaNr)) return fail(txt::MsgCsvMemoryAntenna);
        if (!status(StrToAttenuatorStatus(f[10]), m.Attenuator)) return fail(txt::MsgCsvMemoryAttenuator);
        if (!status(StrToAFCStatus(f[11]), m.Afc)) return fail(txt::MsgCsvMemoryAfc);
        if (LISTLIB_PLAIN(CheckBandwidthAndDemodulation, m.Bandwidth, m.Demodulation) == 0)
            return fail(txt::MsgCsvMemoryBandwidthRule);
        if (LISTLIB_PLAIN(CheckAutoFreqControlAndDemodulation, m.Afc, m.Demodulation) == 0)
            return fail(txt::MsgCsvMemoryAfcRule);
        // A 12-field line has no description column and gets an empty text.
        const QStringView description = f.size() > 12 ? f[12] : QStringView();
        // Not taken at all: the memory keeps no text that a save would cut.
        if (!EdIsWholeLibraryText(description)) return fail(txt::MsgCsvMemoryDescription);
        m.Description = description.toString();
        if (!CgIsFreeOfCsvDelimiters(m.Description)) return fail(txt::MsgCsvMemoryDescription);
        // The field-count check above means a line with 14 or more fields has at least 19, so
        // f[13] to f[18] exist.
        if (f.size() >= 14) {
            if (!status(StrToDFSquelchStatus(f[13]), m.DfSquelch)) return fail(txt::MsgCsvMemoryDfSquelch);
            if (!EdParseClampedText(f[14], m.DfSquelchLevel, lim.MinDfSquelchLevel, lim.MaxDfSquelchLevel))
                return fail(txt::MsgCsvMemoryDfSquelchLevel);
            if (!EdParseClampedText(f[15], m.DfMeasTime, lim.MinDfMeasTimeInSec, lim.MaxDfMeasTimeInSec))
                return fail(txt::MsgCsvMemoryDfMeasTime);
            if (!coded(SuStrToFrequencySpan(f[16]), 13, m.FrequencySpan)) return fail(txt::MsgCsvMemorySpan);
            if (!coded(SuStrToDfStep(f[17]), 34, m.DfStep)) return fail(txt::MsgCsvMemoryStep);
            if (LISTLIB_PLAIN(CheckIfPanSpanAndIfPanStep, m.FrequencySpan, m.DfStep) == 0)
                return fail(txt::MsgCsvMemorySpanRule);
            if (!coded(SuStrToDfBandwidth(f[18]), 33, m.DfBandwidth)) return fail(txt::MsgCsvMemoryDfBandwidth);
        }
        // rowCount moves on only after a whole line is accepted, so at any stop it counts the good
        // lines.
        rowCount = int16_t(r + 1);
    }
    if (rowCount < MemoryListModel::kMemoryCount) return {txt::MsgCsvFewerLines, -1};
    return {};
}

bool MemoryListModel::ReadMemoryListCSVData(const QStringList& lines, const QString& separator, int16_t first) {
    const MemoryCsvStop stop = MemoryCsvParseData(lines, separator, first, Items, RowCount);
    // Rows past RowCount are renumbered even when the read is refused, so their memory numbers
    // stay unique.
    NumberUnreadRows();
    // A file is read whole or not at all: a bad line, or lines run out, refuses it.
    if (stop.messageId != 0) {
        if (stop.number >= 0) MsgShowNum(stop.messageId, stop.number);
        else MsgShow(stop.messageId);
        // The false goes back through the CSV reader's callback; in OpenFile a failed read then
        // empties the library and rows.
        return false;
    }
    return true;
}
