#pragma once
// An antenna correction set without any widget: its header (set name, antenna name and code,
// manufacturer, frequency range), the module identification of the last loaded file, and
// its three tables of up to 1000 rows, the k-factor (frequency, passive and active k-factor),
// omniphase (frequency, angle) and azimuth table (frequency, a "|"-separated list of angles).
// Rows are held as the texts the cells show; the record arrays are what the list library
// takes and hands back. The library owns the one correction set and its file: a set moves
// through it only when it is loaded, sorted or saved. Tables are checked whole (complete
// rows, numbers, at least two rows, no equal frequencies) before the library takes them.
#include <dorvane.h>

#include "oleaut/bstr.h"
#include "oleaut/safearray.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace corrset {
inline constexpr double kMaxAngle = 360.0;
// Levels and angles are shown with two decimals.
inline const QString kValuePattern = QStringLiteral("#0.00");
inline const QString kAzimuthDelimiter = QStringLiteral("|");
}  // namespace corrset

// Each value "#0.00", the values joined by " | "; empty for no values.
QString AzimuthFormat(const std::vector<double>& values);
// Splits the text at the delimiter; every piece a number (blanks around it ignored), clamped
// to -360 .. 360. An empty text gives no values. False, count 0, at the first piece that is
// no number.
bool AzimuthParse(std::vector<double>& values, const QString& text, const QString& delimiter, int16_t& count);

// A text the library handed over, read without taking it.
inline QString CorrSetText(BSTR s) {
    const std::u16string_view v = oleaut::utf16View(s);
    return QString::fromUtf16(v.data(), qsizetype(v.size()));
}

// One of the library's arrays of records, owned here, 1000 records when made.
class CorrSetRecords {
public:
    explicit CorrSetRecords(const oleaut::RecordInfo& info);
    ~CorrSetRecords();
    CorrSetRecords(const CorrSetRecords&) = delete;
    CorrSetRecords& operator=(const CorrSetRecords&) = delete;
    // Every record free and zero again (owned value arrays released).
    void erase();
    // The slot the library's exports take.
    oleaut::SafeArray** slot() { return &array_; }
    uint32_t count() const;
    template <class T>
    T* at(uint32_t i) const {
        return oleaut::elementAs<T>(array_, i);
    }

private:
    const oleaut::RecordInfo& info_;
    oleaut::SafeArray* array_ = nullptr;
};

// The header and module identification as the library hands them over, owning their texts.
struct CorrSetHeader {
    CorrSet_HeaderType h{};
    CorrSetHeader() = default;
    ~CorrSetHeader();
    CorrSetHeader(const CorrSetHeader&) = delete;
    CorrSetHeader& operator=(const CorrSetHeader&) = delete;
};
struct CorrSetModIdent {
    CorrSet_ModIdentType m{};
    CorrSetModIdent() = default;
    ~CorrSetModIdent();
    CorrSetModIdent(const CorrSetModIdent&) = delete;
    CorrSetModIdent& operator=(const CorrSetModIdent&) = delete;
};

enum class GridColumnKind : int16_t { Frequency = 0, Level = 1, Angle = 2, AzimuthList = 3 };

// Texts of one table row.
struct GridRow {
    bool Used = false;                 // at least one cell holds text
    std::array<QString, 3> Text;       // the cells' texts
    std::array<bool, 3> CellError{};   // empty in a used row, or failed its check
};

// One table's rows as texts, with its columns (0 frequency ...) and their limits.
struct CorrSetTable {
    static constexpr int kRows = 1000;
    struct Column {
        GridColumnKind Kind = GridColumnKind::Frequency;
        double Min = 0, Max = 0;
    };
    int16_t RowCount = 0;     // rows the library returned at the last load or sort
    int16_t ColumnCount = 0;
    std::array<Column, 3> Columns{};
    std::vector<GridRow> Rows = std::vector<GridRow>(kRows);
};

class CorrectionSetModel {
public:
    enum Table { KFactor = 0, OmniPhase = 1, Azimuth = 2 };
    static constexpr int kTables = 3;

    CorrectionSetModel();
    ~CorrectionSetModel();

    QString SetFileName;  // the set name as last accepted from its box
    CorrSetHeader Header;
    CorrSetModIdent ModIdent;  // held, never shown, never written back
    std::array<CorrSetTable, kTables> Tables;

    CorrSetRecords& records(int table) const;

    // A new set: every record and row free, the columns' limits read, the header's defaults
    // (antenna type 1, 1 January 2012).
    void Clear();
    // Every record free and zero, their value arrays released.
    void EraseRecords();

    // The library loads the file; nothing here changes when it refuses, and the library's
    // module identification is kept.
    static bool LoadFile(const QString& path);
    // Header, module identification and tables copied out of the library, the rows filled;
    // path becomes the file name the library reports. False at the first refused call.
    bool ReadFromLibrary(QString& path);
    // The library's set written to the path.
    static bool WriteFile(const QString& path);
    // The header handed to the library.
    bool WriteHeaderToLibrary();

    void RecordsToRows(int table);
    // Grid texts to records, with the message of the first incomplete or wrong row; row and
    // column name the cell to show.
    bool RowsToRecords(int table, int& row, int& column);
    // At least two used records (or none) and no two with one frequency; else the message.
    bool CheckRecords(int table, int& row, int& column) const;
    // The library takes the table's used records, sorts them by frequency and hands them
    // back; the rows follow. The library's code (0 success).
    int16_t SortInLibrary(int table);

    // A cell's text changed: the row's used flag and its empty cells' marks follow. True when
    // the row is used.
    bool CellChanged(int table, int row, int column, const QString& text);
    // Checks a cell of a used row: an empty cell is wrong, a number is clamped and rewritten.
    // Never a message; the cell's mark tells.
    bool CheckCell(int table, int column, int row);
    // The row emptied and free.
    void DeleteRow(int table, int row);

    // Header texts the library keeps (antenna and manufacturer names).
    void SetAntennaName(const QString& text);
    void SetManufacturerName(const QString& text);

private:
    std::unique_ptr<CorrSetRecords> KFactorRows, OmniPhaseRows, AzimuthRows;
};
