#pragma once
// The rows of the antenna list editor without any widget: antennas 1 to 99 (the library's
// default antenna 0 is never shown, read or written), the list's name and description, and
// their files. CSV files are written straight from the rows and parsed here (Windows-1252,
// CR LF, "," separated, never quoted); binary list files pass every row through the list
// library's antenna functions. Every failure is reported by its message here.
#include "shell/list_kinds.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

struct AntennaItemType {
    bool Used = false;
    uint8_t Include = 0;  // the grid writes 255, the file readers 1
    QString Name;
    double StartFrequency = 0;  // Hz
    double StopFrequency = 0;
    double FrequencyOffset = 0;
    int16_t PassiveBits = 0;  // 0..3
    int16_t ActiveBits = 0;
    QString KFactorTableName;
    int16_t AntennaCode = 0;
    QString CorrectionSetName;
    double NorthOffset = 0;  // degrees

    bool operator==(const AntennaItemType&) const = default;
};

// "00", "01", "10", "11" for 0..3, "--" for any other value.
QString ModBitPatternToStr(int16_t bits);
// Leading blanks dropped; a single character gets a "0" in front (text receives the
// completed text); "00".."11" give 0..3, anything else 4.
int16_t ModStrToBitPattern(QString& text);
// The decimal text padded with "0" to at least four characters.
QString BitsToStr(int16_t bits);

// Where the checks of Save over the rows stopped: no message when every row passed.
struct AntennaRowsCheck {
    uint32_t messageId = 0;
    int row = -1;  // the row of a refused frequency
    bool stopFrequency = false;  // which of its two
    bool exchanged = false;  // a row's start and stop frequency were exchanged
};

class AntennaListModel {
public:
    static constexpr FileKind kKind = filekind::Antenna;
    static constexpr int kRowCount = 99;
    using Rows = std::array<AntennaItemType, kRowCount>;

    Rows Antennas{};
    // The texts of the name and description boxes.
    QString Name;
    QString Description;
    // As last read from an antenna list file.
    QString ListName;
    QString ListDescription;

    void ClearAntennas();

    // CSV files; a file is read whole or refused (false) after its message: a refused header,
    // a bad data line or an unexpected failure (reported with txt::MsgCsvReadError).
    QByteArray CsvBytes() const;
    bool WriteAntennaCSVFile(const QString& path);
    bool ReadAntennaCSVFile(const QString& path);
    bool ReadAttennaData(const QStringList& lines, const QString& separator, int16_t firstLine);
    // The first used row whose name, k-factor table or correction set name holds a CSV
    // delimiter; -1 for none.
    int CsvDelimiterRow() const;
    // The checks of Save over the used rows, in order: more included rows than the library
    // takes (its default antenna is one of them), then each row's frequencies, taken through
    // their number text, exchanged where the stop lies below the start, refused outside the
    // limits.
    AntennaRowsCheck CheckRows();
    // Binary list files through the list library.
    bool WriteAntennaNKFile(const QString& path);
    bool ReadAntennaNKFile(const QString& path);
};

// Where parsing the data lines of an antenna CSV file stopped: no message when every line
// was read, else the message and the data line number (counted from 1). An unexpected
// failure (a number field that is no number, an empty line) throws CsvLineFailure.
struct AntennaCsvStop {
    int16_t messageId = 0;
    int16_t number = -1;  // the message's "%s"; -1 for none
};
AntennaCsvStop AntennaCsvParseData(const QStringList& lines, const QString& separator, int16_t firstLine,
                                   AntennaListModel::Rows& rows);
