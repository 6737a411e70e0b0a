#pragma once
// A k-factor table without any widget: up to 1000 rows (frequency in Hz, passive and active
// k-factor in dB), its name and description as last read, and its four transfers: a CSV
// file read into it, a k-factor list file read into it through the list library, and the
// table written as CSV or through the list library as a list file. The writers take the
// name and description the editor shows. The list library's one k-factor table is the work
// area of sorting; values that pass through it come back in single precision.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

struct KFactorEntryType {
    bool Used = false;
    double Frequency = 0;
    double Passive = 0;
    double Active = 0;
};

class KFactorTableModel {
public:
    static constexpr int kMaxRows = 1000;

    QString Name;
    QString Description;
    int16_t Count = 0;     // entries 0 .. Count - 1 hold the rows the last reading filled
    bool Checked = false;  // the name or description check refused
    std::array<KFactorEntryType, kMaxRows> Entries{};

    // Every entry unused with all values 0, no name or description.
    void Clear();

    // Reads a CSV file (table cleared first). False when the file was not read: missing, no
    // separator, a refused header, a bad data line (its message names it), or an unexpected
    // failure (the read-error message).
    bool ReadCsvFile(const QString& path);
    // Reads a list file through the library; false with the message of what failed.
    bool ReadListFile(const QString& path);
    // The CSV reader for a path whose extension is ".csv" (isCsv), else the list-file reader.
    bool ReadFile(const QString& path, bool& isCsv);
    // Copies the library's table in (at most 1000 entries).
    bool ReadFromLibrary();

    // The CSV bytes of the used entries under the name and description given.
    QByteArray CsvBytes(const QString& name, const QString& description) const;
    bool WriteCsvFile(const QString& path, const QString& name, const QString& description) const;
    // Fills the library's table with the used entries in index order.
    bool WriteToLibrary(const QString& name, const QString& description) const;
    bool WriteListFile(const QString& path, const QString& name, const QString& description) const;
    // The CSV writer for a ".csv" path, else the list-file writer.
    bool WriteFile(const QString& path, const QString& name, const QString& description) const;

    // Passes the table through the library, which sorts it by frequency, and reads it back
    // compacted to rows 0 .. Count - 1.
    bool Sort(const QString& name, const QString& description);

    int UsedCount() const;
    // Two used entries with exactly the same frequency.
    bool HasEqualFrequencies() const;
    // The frequency of the first or last row read; false (frequency untouched) when empty.
    bool FirstFrequency(double& frequency) const;
    bool LastFrequency(double& frequency) const;
};

// Where parsing the data lines stopped: messageId 0 when every line was read, else the
// message of the first bad line with its data line number. A first field that is no number
// (or an empty line) throws CsvLineFailure. The rows before the stop are in the table.
struct KFactorCsvStop {
    int16_t messageId = 0;
    int16_t number = -1;
};
KFactorCsvStop KFactorCsvParseRows(const QStringList& lines, const QString& separator, int16_t first,
                                   KFactorTableModel& table);
