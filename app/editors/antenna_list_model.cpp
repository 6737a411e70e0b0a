// The antenna list editor's document: its rows, CSV files written and parsed here, binary
// list files through the list library.
#include "editors/antenna_list_model.h"

#include "editors/csv_header.h"
#include "editors/csv_lines.h"
#include "editors/editor_state.h"
#include "editors/editor_window.h"
#include "editors/field_translation.h"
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

// The last line index a CSV file's data may reach: 99 data lines after two header lines.
constexpr qsizetype kLastDataLineIndex = 100;
// A data line with fewer fields than this is refused as a format error.
constexpr qsizetype kCsvFields = 12;  // of every data line the list writes

// A frequency as its number text holds it (15 significant digits).
double asNumberText(double v) { return QString::number(v, 'g', 15).toDouble(); }

}  // namespace

// Patterns 0 to 3 give "00", "01", "10" and "11"; any other value gives "--".
QString ModBitPatternToStr(int16_t bits) {
    static const char* const texts[] = {"00", "01", "10", "11"};
    return bits >= 0 && bits <= 3 ? QString::fromLatin1(texts[bits]) : QStringLiteral("--");
}

// Parses a pattern text and also rewrites text in place: leading spaces go and a single character
// gets a leading '0'.
int16_t ModStrToBitPattern(QString& text) {
    qsizetype lead = 0;
    while (lead < text.size() && text[lead] == QLatin1Char(' ')) ++lead;
    text = text.mid(lead);
    // " 1" becomes "01", so it reads as pattern 1; " 10" becomes "10", pattern 2.
    if (text.size() == 1) text.prepend(QLatin1Char('0'));
    for (int16_t bits = 0; bits <= 3; ++bits)
        if (text == ModBitPatternToStr(bits)) return bits;
    // 4 stands for a text that is no pattern; callers test for it.
    return 4;
}

// Pads to four digits: 3 gives "0003".
QString BitsToStr(int16_t bits) { return QString::number(bits).rightJustified(4, QLatin1Char('0')); }

// Every row becomes a default item, which is unused.
void AntennaListModel::ClearAntennas() { Antennas.fill(AntennaItemType{}); }

QByteArray AntennaListModel::CsvBytes() const {
    // The composer is given room for about 160 bytes per row.
    EdCsvComposer csv(kRowCount * 160);
    csv.header(Name, Description);
    for (int r = 0; r < kRowCount; ++r) {
        const AntennaItemType& a = Antennas[size_t(r)];
        // Unused rows write no line, so a CSV file holds only the used antennas.
        if (!a.Used) continue;
        // The antenna number is written 1-based, so row 0 is line number 1; the parser maps it
        // back.
        csv.integer(r + 1);
        csv.text(SuNumberToBool(a.Include));
        csv.text(a.Name);
        csv.number(a.StartFrequency);
        csv.number(a.StopFrequency);
        csv.number(a.FrequencyOffset);
        csv.text(ModBitPatternToStr(a.PassiveBits));
        csv.text(ModBitPatternToStr(a.ActiveBits));
        csv.text(a.KFactorTableName);
        csv.integer(a.AntennaCode);
        csv.number(a.NorthOffset);
        csv.text(a.CorrectionSetName);
        csv.endLine();
    }
    return csv.take();
}

bool AntennaListModel::WriteAntennaCSVFile(const QString& path) {
    // Writing stops if the user does not allow the file to be replaced.
    if (!EdMayReplaceFile(path)) return false;
    // Written beside the target and renamed over it: a failed write keeps the old file.
    if (!FileWriteWhole(path, CsvBytes())) {
        MsgShow(txt::MsgCsvWriteFailure);
        return false;
    }
    return true;
}

bool AntennaListModel::ReadAntennaCSVFile(const QString& path) {
    // A file refused at its header is refused whole, like one refused at a data line.
    return EdReadCsvListFile(path, kRowCount, Name, Description, [this](const EdCsvHead& head) {
        // The CSV reader handles the header and gives this the lines, the separator and the index
        // of the first data line.
        return ReadAttennaData(head.lines, head.separator, head.first);
    });
}

AntennaCsvStop AntennaCsvParseData(const QStringList& lines, const QString& separator, int16_t firstLine,
                                   AntennaListModel::Rows& rows) {
    const ValueLimitsType& lim = ValueLimits;
    // The rows are cleared first; only lines read fill them.
    rows.fill(AntennaItemType{});
    // The text after the file's final CR LF (or a last line without one) is not read.
    qsizetype last = lines.size() - 2;
    // Holds the too-many-lines result, returned after the other lines read without error; its line
    // number -1 tells the caller not to show it again.
    AntennaCsvStop tooMany;
    if (last > kLastDataLineIndex) {
        tooMany = {int16_t(txt::MsgCsvTooManyLines), -1};
        last = kLastDataLineIndex;
    }
    int16_t lineNumber = 1;
    for (qsizetype li = std::max<qsizetype>(firstLine, 0); li <= last; ++li, ++lineNumber) {
        auto fail = [lineNumber](uint32_t messageId) { return AntennaCsvStop{int16_t(messageId), lineNumber}; };
        if (CsvLineTooLong(lines[li])) return fail(txt::MsgCsvLineFormat);
        const QStringList f = EdCsvFields(lines[li], separator);
        double value = 0;
        // A line cut short is no antenna: every line holds all the fields the list writes.
        if (f.isEmpty() || !EdTryParseNumber(f[0], value)) return fail(txt::MsgCsvLineFormat);
        // The antenna number is rounded to the nearest whole: "3.4" reads as antenna 3. NaN fails
        // the range test and reports a wrong number.
        const double antenna = std::nearbyint(value);
        if (!(antenna >= 1 && antenna <= AntennaListModel::kRowCount)) return fail(txt::MsgCsvWrongNumber);
        // The field count is tested after the number, so a short line with a bad number reports
        // the number.
        if (f.size() < kCsvFields) return fail(txt::MsgCsvLineFormat);
        // Two lines with the same number fill the same row; the later one's fields overwrite the
        // earlier's.
        AntennaItemType& a = rows[size_t(antenna) - 1];
        auto real = [&f](qsizetype i, double& field, double min, double max) {
            return i >= f.size() || EdParseClampedText(f[i], field, min, max);
        };
        auto text = [&f](qsizetype i, QString& field) {
            if (i >= f.size()) return true;
            field = f[i];
            return CgIsFreeOfCsvDelimiters(field);
        };
        auto bits = [&f](qsizetype i, int16_t& field) {
            if (i >= f.size()) return true;
            QString t = f[i];
            const int16_t pattern = ModStrToBitPattern(t);
            if (pattern == 4) return false;
            field = pattern;
            return true;
        };
        // The three frequencies are read before the row is marked used.
        if (!real(3, a.StartFrequency, lim.MinFrequencyApplication, lim.MaxFrequencyApplication))
            return fail(txt::MsgCsvWrongStart);
        if (!real(4, a.StopFrequency, lim.MinFrequencyApplication, lim.MaxFrequencyApplication))
            return fail(txt::MsgCsvWrongStop);
        if (!real(5, a.FrequencyOffset, lim.MinAntennaConverterOffset, lim.MaxAntennaConverterOffset))
            return fail(txt::MsgCsvAntennaOffset);
        a.Used = true;
        // Field 1 is the include mark as written by CsvBytes.
        a.Include = SuBoolToNumber(f[1]);
        if (!text(2, a.Name)) return fail(txt::MsgCsvAntennaName);
        if (!bits(6, a.PassiveBits)) return fail(txt::MsgCsvAntennaPassive);
        if (!bits(7, a.ActiveBits)) return fail(txt::MsgCsvAntennaActive);
        if (!text(8, a.KFactorTableName)) return fail(txt::MsgCsvAntennaKfactorName);
        // The code is read as a number within the code limits and then rounded to an integer.
        double code = a.AntennaCode;
        if (!real(9, code, lim.MinAntennaCode, lim.MaxAntennaCode)) return fail(txt::MsgCsvAntennaCode);
        a.AntennaCode = EdRoundInteger(code);
        if (!real(10, a.NorthOffset, lim.MinNorthOffset, lim.MaxNorthOffset)) return fail(txt::MsgCsvAntennaNorthOffset);
        if (!text(11, a.CorrectionSetName)) return fail(txt::MsgCsvLineFormat);
        // A line whose stop lies below its start is refused here, while CheckRows swaps such a
        // pair at save.
        if (a.StopFrequency < a.StartFrequency) return fail(txt::MsgCsvStartAboveStop);
    }
    return tooMany;
}

bool AntennaListModel::ReadAttennaData(const QStringList& lines, const QString& separator, int16_t firstLine) {
    ClearAntennas();
    // The too-many-lines message comes first, once, before any message of a bad line.
    if (lines.size() - 2 > kLastDataLineIndex) MsgShow(txt::MsgCsvTooManyLines);
    // Rows are filled straight into Antennas; a refused file leaves them part filled, which
    // OpenFile's fresh model keeps from the shown list.
    const AntennaCsvStop stop = AntennaCsvParseData(lines, separator, firstLine, Antennas);
    // A file is read whole or not at all: a bad line or one too many refuses it.
    if (stop.messageId != 0 && stop.number >= 0) MsgShowNum(stop.messageId, stop.number);
    // Any message, too many lines included, refuses the file.
    return stop.messageId == 0;
}

bool AntennaListModel::WriteAntennaNKFile(const QString& path) {
    // Writing stops if the user does not allow the file to be replaced.
    if (!EdMayReplaceFile(path)) return false;
    libs::AnsiText file(path);
    if (!file) {
        MsgShow1(txt::MsgWriteError, path);
        return false;
    }
    // Characters Windows-1252 cannot hold reach the library as "?", as they would read back.
    libs::AnsiText name(Name);
    libs::AnsiText description(Description);
    // The library's list is emptied and given its header before any row; a failure here is shown
    // without a row number.
    int16_t err = listlib::firstError([] { return listlib::clearList(kKind); },
                                      [&] { return listlib::setListName(kKind, name.arg()); },
                                      [&] { return LISTLIB_CALL(AntennaListSetDescription, description.arg()); });
    if (err != 0) {
        EdShowListError(err, -1, true);
        return false;
    }
    // Only used rows are put into the library, each under its antenna number r + 1.
    for (int16_t r = 0; r < kRowCount; ++r) {
        const AntennaItemType& a = Antennas[size_t(r)];
        if (!a.Used) continue;
        libs::AnsiText antenna(a.Name), table(a.KFactorTableName), set(a.CorrectionSetName);
        // Include goes to the library as -1 for on and 0 for off; AntennaSetData runs last so the
        // row is stored after all its fields are set.
        err = listlib::firstError([&] { return LISTLIB_CALL(AntennaSetInclude, int16_t(a.Include != 0 ? -1 : 0)); },
                                  [&] { return LISTLIB_CALL(AntennaSetName, antenna.arg()); },
                                  [&] { return LISTLIB_CALL(AntennaSetStartFrequency, a.StartFrequency); },
                                  [&] { return LISTLIB_CALL(AntennaSetStopFrequency, a.StopFrequency); },
                                  [&] { return LISTLIB_CALL(AntennaSetDefFrequencyOffset, a.FrequencyOffset); },
                                  [&] { return LISTLIB_CALL(AntennaSetPassiveBits, a.PassiveBits); },
                                  [&] { return LISTLIB_CALL(AntennaSetActiveBits, a.ActiveBits); },
                                  [&] { return LISTLIB_CALL(AntennaSetKFactorTableName, table.arg()); },
                                  [&] { return LISTLIB_CALL(AntennaSetAntennaCode, a.AntennaCode); },
                                  [&] { return LISTLIB_CALL(AntennaSetNorthOffset, a.NorthOffset); },
                                  [&] { return LISTLIB_CALL(AntennaSetCorrectionSetName, set.arg()); },
                                  [&] { return LISTLIB_CALL(AntennaSetData, int16_t(r + 1)); });
        if (err != 0) {
            // The message names the antenna number, r + 1, of the row that failed.
            EdShowListError(err, int16_t(r + 1), true);
            return false;
        }
    }
    // The library writes the list it now holds to the file.
    err = listlib::saveList(kKind, file.arg());
    if (err != 0) {
        EdShowListFileError(err, 100);
        return false;
    }
    return true;
}

bool AntennaListModel::ReadAntennaNKFile(const QString& path) {
    // The file is loaded into the library first; every value below is read from it.
    if (!EdLoadListFileIntoLibrary(path, kKind)) return false;
    int16_t err = 0;
    ListName = LISTLIB_TEXT(err, AntennaListGetName);
    // Each later read runs only while err is still 0, so the first failure's code is the one
    // shown.
    if (err == 0) ListDescription = LISTLIB_TEXT(err, AntennaListGetDescription);
    int16_t count = 0;
    if (err == 0) err = LISTLIB_CALL(AntennaListGetMaxNumberOfItems, &count);
    // The header is taken even when a later read fails.
    Name = ListName;
    Description = ListDescription;
    // Rows are cleared before the count is checked, so a failure leaves no rows read.
    ClearAntennas();
    if (err != 0) {
        EdShowListError(err, -2, true);
        return false;
    }
    // The library's count never indexes past the editor's rows.
    count = int16_t(std::clamp<int>(count, 0, kRowCount + 1));
    for (int16_t i = 1; i < count; ++i) {
        int16_t used = 0;
        // Items the library reports as unused stay default, and so unused.
        err = LISTLIB_CALL(AntennaGetUsed, i, &used);
        if (err == 0 && used != 0) {
            AntennaItemType& a = Antennas[size_t(i - 1)];
            a.Used = true;
            int16_t include = 0;
            // Reads one text field of item i into field and gives back the library's code.
            auto text = [i](QString& field, auto fn) {
                int16_t code = 0;
                field = ::listlib::callText(code, fn, i);
                return code;
            };
            err = listlib::firstError(
                [&] { return LISTLIB_CALL(AntennaGetInclude, i, &include); },
                [&] { return text(a.Name, LUMIVO_BIND(Dorvane, AntennaGetName)); },
                [&] { return LISTLIB_CALL(AntennaGetStartFrequency, i, &a.StartFrequency); },
                [&] { return LISTLIB_CALL(AntennaGetStopFrequency, i, &a.StopFrequency); },
                [&] { return LISTLIB_CALL(AntennaGetDefFrequencyOffset, i, &a.FrequencyOffset); },
                [&] { return LISTLIB_CALL(AntennaGetPassiveBits, i, &a.PassiveBits); },
                [&] { return LISTLIB_CALL(AntennaGetActiveBits, i, &a.ActiveBits); },
                [&] { return text(a.KFactorTableName, LUMIVO_BIND(Dorvane, AntennaGetKFactorTableName)); },
                [&] { return LISTLIB_CALL(AntennaGetAntennaCode, i, &a.AntennaCode); },
                [&] { return LISTLIB_CALL(AntennaGetNorthOffset, i, &a.NorthOffset); },
                [&] { return text(a.CorrectionSetName, LUMIVO_BIND(Dorvane, AntennaGetCorrectionSetName)); });
            // The library's on value -1 keeps its low byte: 0xFFFF & 0xFF = 255, the editor's own
            // on value.
            a.Include = uint8_t(include & 0xFF);
        }
        // A failed AntennaGetUsed refuses the file just as a failed field read does.
        if (err != 0) {
            EdShowListError(err, i, true);
            return false;
        }
    }
    return true;
}

// Gives the first used row whose name, k-factor table name or correction set name holds a CSV
// delimiter, or -1 when there is none.
int AntennaListModel::CsvDelimiterRow() const {
    for (int r = 0; r < kRowCount; ++r) {
        const AntennaItemType& a = Antennas[size_t(r)];
        if (!a.Used) continue;
        for (const QString* text : {&a.Name, &a.KFactorTableName, &a.CorrectionSetName})
            if (!CgIsFreeOfCsvDelimiters(*text)) return r;
    }
    return -1;
}

AntennaRowsCheck AntennaListModel::CheckRows() {
    const ValueLimitsType& lim = ValueLimits;
    AntennaRowsCheck check;
    // Counts included rows among the used ones.
    int included = 0;
    for (int r = 0; r < kRowCount; ++r) {
        AntennaItemType& a = Antennas[size_t(r)];
        if (!a.Used) continue;
        // The count is raised before the comparison, so the row that brings it to
        // MaxAntennasIncluded stops the check.
        if (a.Include != 0 && ++included >= lim.MaxAntennasIncluded) {
            check.messageId = txt::MsgTooManyIncluded;
            return check;
        }
        // Each frequency becomes the value its 15-significant-digit text holds, so the comparison
        // and range test see that value.
        a.StartFrequency = asNumberText(a.StartFrequency);
        a.StopFrequency = asNumberText(a.StopFrequency);
        if (a.StopFrequency < a.StartFrequency) {
            // A reversed pair is swapped in the model and reported through exchanged, so the
            // caller redraws the panel.
            std::swap(a.StartFrequency, a.StopFrequency);
            check.exchanged = true;
        }
        // Start is tested before stop; the first one out of range stops the check and names its
        // row and which of the two failed.
        for (bool stop : {false, true}) {
            const double f = stop ? a.StopFrequency : a.StartFrequency;
            if (f < lim.MinFrequencyApplication || f > lim.MaxFrequencyApplication) {
                check.messageId = txt::MsgEnterFrequency;
                check.row = r;
                check.stopFrequency = stop;
                return check;
            }
        }
    }
    // A check with no message means every used row passed.
    return check;
}
