// The memory list editor's files: binary list files through the list library, CSV files
// written and read here.
#include "editors/csv_header.h"
#include "editors/csv_lines.h"
#include "editors/field_translation.h"
#include "editors/list_errors.h"
#include "editors/list_library.h"
#include "editors/memory_list_model.h"
#include "editors/number_fields.h"
#include "instrument/file_kinds.h"
#include "instrument/list_names.h"
#include "editors/csv_recognition.h"
#include "editors/editor_window.h"
#include "shell/file_menu.h"
#include "shell/message_service.h"
#include "shell/text_service.h"
#include "text_ids.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>


namespace {

// Every real-valued CSV column (frequency, squelch level, DF squelch level, measuring time) is
// turned into text through this one call, so all of them share one number form.
QString number(double v) { return ModNumberToText(v, false); }

}  // namespace

// The library's memory list is cleared and then loaded from the file. Only when both steps succeed
// are the rows refreshed from the library, so a load that fails returns before Items are touched.
bool MemoryListModel::ReadMemoryListNKFile(const QString& path) {
    if (!EdLoadListFileIntoLibrary(path, [] { return LISTLIB_CALL(MemoryListClear); },
                                   [](const char** file) { return LISTLIB_CALL(MemoryListLoadFile, file); }))
        return false;
    return ReadMemoryListDll();
}

bool MemoryListModel::WriteMemoryListNKFile(const QString& path) {
    // RowCount is set before the replace check, so it holds -2 even when replacing is refused; the
    // same member is then handed to the save call.
    RowCount = -2;
    // Refusal stops here, before the library writes anything to disk.
    if (!EdMayReplaceFile(path)) return false;
    return EdSaveLibraryListFile(path, [](const char** file) { return LISTLIB_CALL(MemoryListSaveFile, file); },
                                 RowCount);
}

// Builds two header lines (name label with Name, description label with Description) and then one
// line for every memory, used or not, each ending in CR LF. Row 3, for example, starts with its
// used text, then "3", then its own item number.
QByteArray MemoryListModel::CsvBytes() const {
    const QString eol = QStringLiteral("\r\n");
    const QChar sep = QLatin1Char(',');
    QString out;
    // Reserves about 120 characters for each memory line, so the appends below rarely grow the
    // string.
    out.reserve(kMemoryCount * 120);
    out += LangGetString(ModelInfo.NameLabel) + sep + Name + eol;
    out += LangGetString(txt::LabelDescription) + sep + Description + eol;
    for (int i = 0; i < kMemoryCount; ++i) {
        const MemoryItemType& m = Items[size_t(i)];
        // The order of these 19 texts is the column order the CSV reader expects: column 1 is the
        // row index it checks against the line's place, and column 2 is the item number.
        const QString fields[] = {
            UsedStatusToStr(m.Used ? 1 : 0),
            QString::number(i),
            QString::number(m.ItemNumber),
            MemoryStatusToStr(m.Suppressed),
            number(m.Frequency),
            SuDemodulationToStr(m.Demodulation),
            SuBandwidthToStr(m.Bandwidth),
            number(m.SquelchLevel),
            SquelchStatusToStr(m.SquelchOn),
            QString::number(m.AntennaNumber),
            AttenuatorStatusToStr(m.Attenuator),
            AFCStatusToStr(m.Afc),
            m.Description,
            DFSquelchStatusToStr(m.DfSquelch),
            number(m.DfSquelchLevel),
            number(m.DfMeasTime),
            SuFrequencySpanToStr(m.FrequencySpan),
            SuDfStepToStr(m.DfStep),
            SuDfBandwidthToStr(m.DfBandwidth),
        };
        for (const QString& field : fields) {
            // A separator goes before every field except the first, found by address within the
            // array: 19 fields give 18 separators.
            if (&field != fields) out += sep;
            out += field;
        }
        out += eol;
    }
    // The composed text is turned into bytes only once, after all lines are complete.
    return EdCsvAnsiBytes(out);
}

bool MemoryListModel::WriteMemoryListCSVFile(const QString& path) {
    if (!EdMayReplaceFile(path)) return false;
    const QByteArray bytes = CsvBytes();
    // Two header lines plus one line per memory. It is set after the bytes are built, whether or
    // not the write below succeeds.
    RowCount = kMemoryCount + 2;
    // Written beside the target and renamed over it: a failed write keeps the old file.
    if (!FileWriteWhole(path, bytes)) {
        MsgShow1(txt::MsgWriteError, path);
        return false;
    }
    return true;
}

bool MemoryListModel::ReadMemoryListCSVFile(const QString& path) {
    // The library list and the rows are emptied first, even when the file turns out to be missing,
    // so a failed read never mixes old rows with new ones.
    if (!Clear()) return false;
    if (!QFileInfo::exists(path)) {
        MsgShow(txt::MsgFileMissing);
        return false;
    }
    // The parser throws CsvLineFailure for a line number that is not a number or an incomplete DF
    // block. Such a line ends the whole read with one message naming the file.
    try {
        EdCsvHead head;
        if (!EdReadCsvHead(path, head, kMemoryCount)) return false;
        Name = head.name;
        Description = head.description;
        // Name and Description come from the header lines; the data lines follow from head.first
        // on.
        return ReadMemoryListCSVData(head.lines, head.separator, head.first);
    } catch (const CsvLineFailure&) {
        MsgShow1(txt::MsgCsvReadError, QFileInfo(path).fileName());
        return false;
    }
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
        // More data lines than memories stop the read with no line number.
        if (r >= MemoryListModel::kMemoryCount) return {txt::MsgCsvTooManyLines, -1};
        if (CsvLineTooLong(lines[li])) return {txt::MsgCsvLineFormat, int16_t(r + 1)};
        EdCsvFieldViews(lines[li], separator, f);
        double lineNumber = 0;
        // Throwing here takes the caught path in ReadMemoryListCSVFile instead of a per-line
        // message.
        if (!EdTryParseNumber(EdCsvField(f, 1), lineNumber)) throw CsvLineFailure("line number is no number");
        // The line's own number must round to its place. At row 4, "4" and "4.0" pass and "5"
        // fails; fewer than 12 fields fail too.
        if (std::nearbyint(lineNumber) != r || f.size() < 12) return {txt::MsgCsvLineFormat, int16_t(r + 1)};
        MemoryItemType& m = items[size_t(r)];
        // Each reader leaves the field set (0 for a text none matches) and tells whether it read.
        auto status = [](int16_t code, auto& field) {
            field = code < 0 ? 0 : code;
            return code >= 0;
        };
        // none is the converter's code for a text that matches nothing. It is stored as 0 and
        // counts as failure.
        auto coded = [](int32_t code, int32_t none, auto& field) {
            field = static_cast<std::remove_reference_t<decltype(field)>>(code == none ? 0 : code);
            return code != none;
        };
        // The text is range-checked as a real number and only then rounded into the 16-bit field.
        auto integer = [](QStringView text, int16_t& field, int16_t min, int16_t max) {
            double v = 0;
            if (!EdParseClampedText(text, v, min, max)) return false;
            field = EdRoundInteger(v);
            return true;
        };
        // Every per-field message receives the line's own index.
        auto fail = [&](uint32_t messageId) { return MemoryCsvStop{int16_t(messageId), r}; };

        if (!integer(f[2], m.ItemNumber, 0, maxNumber)) return fail(txt::MsgCsvMemoryNumber);
        // Two lines with the same memory number are refused. The index stays within seen because
        // maxNumber is clamped.
        if (seen[size_t(m.ItemNumber)]) return fail(txt::MsgCsvMemoryNumber);
        seen[size_t(m.ItemNumber)] = true;
        const int16_t used = StrToUsedStatus(f[0]);
        // Used is written before the check, so an unknown used text leaves the row marked unused.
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
        // The library answers 0 for a bandwidth and demodulation pair it does not allow.
        if (LISTLIB_PLAIN(CheckBandwidthAndDemodulation, m.Bandwidth, m.Demodulation) == 0)
            return fail(txt::MsgCsvMemoryBandwidthRule);
        if (LISTLIB_PLAIN(CheckAutoFreqControlAndDemodulation, m.Afc, m.Demodulation) == 0)
            return fail(txt::MsgCsvMemoryAfcRule);
        // The description column is optional: a 12-field line gets an empty text.
        m.Description = f.size() > 12 ? f[12].toString() : QString();
        if (!CgIsFreeOfCsvDelimiters(m.Description)) return fail(txt::MsgCsvMemoryDescription);
        // From 14 fields on, the line must carry the whole DF block of columns 13 to 18.
        if (f.size() >= 14) {
            if (f.size() < 19) throw CsvLineFailure("DF fields incomplete");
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
    // A file that ends early is reported after all its lines were accepted.
    if (rowCount < MemoryListModel::kMemoryCount) return {txt::MsgCsvFewerLines, -1};
    return {};
}

bool MemoryListModel::ReadMemoryListCSVData(const QStringList& lines, const QString& separator, int16_t first) {
    const MemoryCsvStop stop = MemoryCsvParseData(lines, separator, first, Items, RowCount);
    // Rows past RowCount keep numbers from before the read; renumbering them keeps every memory
    // number unique.
    NumberUnreadRows();
    // A stop on a bad line still opens the file with the lines read before it.
    if (stop.messageId != 0) {
        if (stop.number >= 0) MsgShowNum(stop.messageId, stop.number);
        else MsgShow(stop.messageId);
    }
    // The result is true even after a stop, so the file opens with the rows read before the bad
    // line.
    return true;
}
