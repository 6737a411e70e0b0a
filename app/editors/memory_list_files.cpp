// The memory list editor's files: binary list files through the list library, CSV files
// written and read here.
#include "editors/csv_header.h"
#include "editors/field_translation.h"
#include "editors/list_errors.h"
#include "editors/list_library.h"
#include "editors/memory_list_model.h"
#include "editors/number_fields.h"
#include "instrument/file_kinds.h"
#include "instrument/list_names.h"
#include "shell/csv_recognition.h"
#include "shell/file_menu.h"
#include "shell/message_service.h"
#include "shell/text_service.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <text/cp1252.h>

namespace {

constexpr int16_t kNoFile = 12780;
constexpr int16_t kWriteError = 12726;
constexpr int16_t kReadOnly = 12728;
constexpr int16_t kOverwrite = 12734;
constexpr int16_t kUndefinedReadError = 12819;
constexpr int16_t kTooManyLines = 12781;
constexpr int16_t kLineFormat = 12782;
constexpr int16_t kFewerLines = 12817;
constexpr uint32_t kDescriptionLabel = 10744;

// Per-field messages of the data lines; each receives the line's own index.
namespace msg {
constexpr int16_t Frequency = 12792, MemoryNumber = 12795, Status = 12796, Demodulation = 12797,
                  Bandwidth = 12798, SquelchLevel = 12799, Squelch = 12800, Antenna = 12801,
                  Attenuator = 12802, Afc = 12803, Description = 12804, Used = 12805, DfSquelch = 12806,
                  DfSquelchLevel = 12807, DfMeasTime = 12808, Span = 12809, Step = 12810,
                  BandwidthCombination = 12811, AfcCombination = 12812, SpanCombination = 12814,
                  DfBandwidth = 12896;
}  // namespace msg

QString number(double v) { return ModNumberToText(v, false); }

}  // namespace

bool EdMayReplaceFile(const QString& path) {
    const QFileInfo fi(path);
    if (!fi.exists()) return true;
    // The owner-write bit decides, also for a user whom access() would let write anyway.
    if (!(fi.permissions() & QFileDevice::WriteOwner)) {
        MsgShow1(kReadOnly, path);
        return false;
    }
    return MsgAskYesNoDefNo1(kOverwrite, fi.fileName()) == AnswerYes;
}

bool MemoryListModel::ReadMemoryListNKFile(const QString& path) {
    if (!QFileInfo::exists(path)) {
        MsgShow(kNoFile);
        return false;
    }
    const std::string file = listlib::ansi(path);
    const char* filePtr = file.c_str();
    int16_t err = LISTLIB_CALL(MemoryListClear);
    if (err == 0) err = LISTLIB_CALL(MemoryListLoadFile, &filePtr);
    if (err != 0) {
        EdShowListError(err, -1, true);
        return false;
    }
    return ReadMemoryListDll();
}

bool MemoryListModel::WriteMemoryListNKFile(const QString& path) {
    RowCount = -2;
    if (!EdMayReplaceFile(path)) return false;
    const std::string file = listlib::ansi(path);
    const char* filePtr = file.c_str();
    const int16_t err = LISTLIB_CALL(MemoryListSaveFile, &filePtr);
    if (err != 0) {
        EdShowListError(err, RowCount, true);
        return false;
    }
    return true;
}

QByteArray MemoryListModel::CsvBytes() const {
    const QString eol = QStringLiteral("\r\n");
    const QChar sep = QLatin1Char(',');
    QString out;
    out.reserve(kMemoryCount * 120);
    out += LangGetString(ModelInfo.NameLabel) + sep + Name + eol;
    out += LangGetString(kDescriptionLabel) + sep + Description + eol;
    for (int i = 0; i < kMemoryCount; ++i) {
        const MemoryItemType& m = Items[size_t(i)];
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
        for (size_t f = 0; f < std::size(fields); ++f) {
            if (f) out += sep;
            out += fields[f];
        }
        out += eol;
    }
    const std::string ansi = text::utf16ToAnsi(out.toStdU16String());
    return QByteArray(ansi.data(), qsizetype(ansi.size()));
}

bool MemoryListModel::WriteMemoryListCSVFile(const QString& path) {
    if (!EdMayReplaceFile(path)) return false;
    const QByteArray bytes = CsvBytes();
    RowCount = kMemoryCount + 2;
    // Written beside the target and renamed over it: a failed write keeps the old file.
    if (!FileWriteWhole(path, bytes)) {
        MsgShow1(kWriteError, path);
        return false;
    }
    return true;
}

bool MemoryListModel::ReadMemoryListCSVFile(const QString& path) {
    if (!Clear()) return false;
    if (!QFileInfo::exists(path)) {
        MsgShow(kNoFile);
        return false;
    }
    try {
        QStringList lines;
        if (!CsvReadLines(path, lines)) throw CsvLineFailure("file cannot be read");
        QString separator;
        if (!EdFindCsvSeparator(lines, separator)) return false;
        int16_t index = 0;
        QString name, description;
        if (!EdReadCsvHeader(lines, name, description, separator, true, index)) return false;
        Name = name;
        Description = description;
        return ReadMemoryListCSVData(lines, separator, index);
    } catch (const CsvLineFailure&) {
        MsgShow1(kUndefinedReadError, QFileInfo(path).fileName());
        return false;
    }
}

bool MemoryListModel::ReadMemoryListCSVData(const QStringList& lines, const QString& separator, int16_t first) {
    const ValueLimitsType& lim = ValueLimits;
    // Memory numbers index the seen table: keep them inside the list whatever the limits say.
    const int16_t maxNumber = std::clamp<int16_t>(lim.MaxMemoryNr, 0, kMemoryCount - 1);
    std::array<bool, kMemoryCount> seen{};
    RowCount = 0;
    // The remainder after the final CR LF (or a last line without one) is not read.
    for (qsizetype li = std::max<qsizetype>(first, 0); li < lines.size() - 1; ++li) {
        const int16_t r = RowCount;
        if (r >= kMemoryCount) {
            MsgShow(kTooManyLines);
            return true;
        }
        const QStringList f = EdCsvFields(lines[li], separator);
        double lineNumber = 0;
        if (!EdTryParseNumber(EdCsvField(f, 1), lineNumber)) throw CsvLineFailure("line number is no number");
        if (std::nearbyint(lineNumber) != r || f.size() < 12) {
            MsgShowNum(kLineFormat, int16_t(r + 1));
            return true;
        }
        MemoryItemType& m = Items[size_t(r)];
        // Each field check: false ends the parsing with its message, the file still opened.
        auto status = [&](int16_t code, auto& field, int16_t messageId) {
            field = code < 0 ? 0 : code;
            if (code < 0) MsgShowNum(messageId, r);
            return code >= 0;
        };
        auto coded = [&](int32_t code, int32_t none, auto& field, int16_t messageId) {
            field = static_cast<std::remove_reference_t<decltype(field)>>(code == none ? 0 : code);
            if (code == none) MsgShowNum(messageId, r);
            return code != none;
        };
        auto rule = [&](int16_t allowed, int16_t messageId) {
            if (allowed == 0) MsgShowNum(messageId, r);
            return allowed != 0;
        };

        if (!EdCsvReadInteger(f[2], m.ItemNumber, 0, maxNumber, msg::MemoryNumber, r)) return true;
        if (seen[size_t(m.ItemNumber)]) {
            MsgShowNum(msg::MemoryNumber, r);
            return true;
        }
        seen[size_t(m.ItemNumber)] = true;
        const int16_t used = StrToUsedStatus(f[0]);
        m.Used = used > 0;
        if (used < 0) {
            MsgShowNum(msg::Used, r);
            return true;
        }
        if (!status(StrToMemoryStatus(f[3]), m.Suppressed, msg::Status)) return true;
        if (!EdCsvReadDouble(f[4], m.Frequency, lim.MinFrequencyApplication, lim.MaxFrequencyApplication,
                             msg::Frequency, r))
            return true;
        if (!coded(SuStrToDemodulation(f[5]), 8, m.Demodulation, msg::Demodulation)) return true;
        if (!coded(SuStrToBandwidth(f[6]), 16, m.Bandwidth, msg::Bandwidth)) return true;
        if (!EdCsvReadDouble(f[7], m.SquelchLevel, lim.MinSquelchLevel, lim.MaxSquelchLevel, msg::SquelchLevel, r))
            return true;
        if (!status(StrToSquelchStatus(f[8]), m.SquelchOn, msg::Squelch)) return true;
        if (!EdCsvReadInteger(f[9], m.AntennaNumber, lim.MinAntennaNr, lim.MaxAntennaNr, msg::Antenna, r))
            return true;
        if (!status(StrToAttenuatorStatus(f[10]), m.Attenuator, msg::Attenuator)) return true;
        if (!status(StrToAFCStatus(f[11]), m.Afc, msg::Afc)) return true;
        if (!rule(LISTLIB_PLAIN(CheckBandwidthAndDemodulation, m.Bandwidth, m.Demodulation),
                  msg::BandwidthCombination))
            return true;
        if (!rule(LISTLIB_PLAIN(CheckAutoFreqControlAndDemodulation, m.Afc, m.Demodulation), msg::AfcCombination))
            return true;
        m.Description = f.size() > 12 ? f[12] : QString();
        if (!CgIsFreeOfCsvDelimiters(m.Description)) {
            MsgShowNum(msg::Description, r);
            return true;
        }
        if (f.size() >= 14) {
            if (f.size() < 19) throw CsvLineFailure("DF fields incomplete");
            if (!status(StrToDFSquelchStatus(f[13]), m.DfSquelch, msg::DfSquelch)) return true;
            if (!EdCsvReadDouble(f[14], m.DfSquelchLevel, lim.MinDfSquelchLevel, lim.MaxDfSquelchLevel,
                                 msg::DfSquelchLevel, r))
                return true;
            if (!EdCsvReadDouble(f[15], m.DfMeasTime, lim.MinDfMeasTimeInSec, lim.MaxDfMeasTimeInSec,
                                 msg::DfMeasTime, r))
                return true;
            if (!coded(SuStrToFrequencySpan(f[16]), 13, m.FrequencySpan, msg::Span)) return true;
            if (!coded(SuStrToDfStep(f[17]), 34, m.DfStep, msg::Step)) return true;
            if (!rule(LISTLIB_PLAIN(CheckIfPanSpanAndIfPanStep, m.FrequencySpan, m.DfStep), msg::SpanCombination))
                return true;
            if (!coded(SuStrToDfBandwidth(f[18]), 33, m.DfBandwidth, msg::DfBandwidth)) return true;
        }
        RowCount = int16_t(r + 1);
    }
    if (RowCount < kMemoryCount) MsgShow(kFewerLines);
    return true;
}
