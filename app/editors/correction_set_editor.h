#pragma once
// The correction set editor: the header of an antenna correction set (set name, antenna
// name and code, manufacturer, frequency range) and its three tables of up to 1000 rows, the
// k-factor (frequency, passive and active k-factor), omniphase (frequency, angle) and azimuth
// table (frequency, a "|"-separated list of angles), each in a paged grid on a tab of its
// own. Cells hold texts; a partly filled row marks its empty cells, and a cell check rewrites
// a number clamped to its limits but never keeps the focus: what is wrong is reported when
// a table is sorted, viewed or saved. The set is exchanged with the list library, which owns
// the one correction set and its file, only when it is loaded, sorted or saved.
#include "editors/editor_window.h"
#include "editors/paged_grid.h"

#include <dorvane.h>

#include "oleaut/bstr.h"
#include "oleaut/safearray.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace corrset {
inline constexpr double kMHz = 1e6;
inline constexpr double kMaxAngle = 360.0;
// Frequencies are shown in MHz, levels and angles with two decimals.
inline const QString kMHzPattern = QStringLiteral("#0.000000");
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

// One table's grid. Columns are the table's (0 frequency ...); the paged grid shows them
// after its row-number column.
struct CorrSetGrid : public GridRowSource {
    static constexpr int kRows = 1000;
    struct Column {
        GridColumnKind Kind = GridColumnKind::Frequency;
        double Min = 0, Max = 0;
    };
    int16_t RowCount = 0;     // rows the library returned at the last load or sort
    int16_t VisibleRows = 20;
    int16_t ColumnCount = 0;
    std::array<Column, 3> Columns{};
    std::vector<GridRow> Rows = std::vector<GridRow>(kRows);
    PagedGrid* Grid = nullptr;
    QGroupBox* Frame = nullptr;
    QPushButton* DeleteButton = nullptr;

    int rowCount() const override { return kRows; }
    QString cellText(int row, int column) const override;
    bool cellChecked(int, int) const override { return false; }
};

class FmEditorCorrectionSet : public ListEditorWindow {
    Q_OBJECT
public:
    enum Table { KFactor = 0, OmniPhase = 1, Azimuth = 2 };

    explicit FmEditorCorrectionSet(QWidget* parent = nullptr);
    ~FmEditorCorrectionSet() override;

    void dlgUnload() override;

    // Wheel over a shown grid's frame: that grid moves by a page (delta > 0 up).
    void MouseWheel(int32_t keys, int32_t delta, int32_t x, int32_t y);

    // Load and save.
    bool LoadSet(QString& path);
    bool WriteSetFile(const QString& path);
    void RecordsToRows(int grid);
    bool RowsToRecords(int grid, int& row, int& column);
    bool CheckKFactorRecords(int& row, int& column);
    bool CheckOmniPhaseRecords(int& row, int& column);
    bool CheckAzimuthRecords(int& row, int& column);
    bool SortKFactorTable();
    bool SortOmniPhaseTable();
    bool SortAzimuthTable();
    void ViewTable(int grid);
    bool SaveSet() { return saveList(); }

    void InitEditor();
    void ShowGrid(int grid);
    bool CheckCell(int grid, int column, int row);
    void DeleteRow(int grid);
    bool CheckHeaderField(const QString& name);
    bool CheckHeader();
    void FocusCell(int grid, int column, int row);

    CorrSetGrid& grid(int g) { return Grids[size_t(g)]; }
    const CorrSetHeader& header() const { return Header; }
    const CorrSetModIdent& modIdent() const { return ModIdent; }
    CorrSetRecords& kfactorRows() { return *KFactorRows; }
    CorrSetRecords& omniPhaseRows() { return *OmniPhaseRows; }
    CorrSetRecords& azimuthRows() { return *AzimuthRows; }

    static inline const QColor kFocusColour{221, 221, 119};
    static inline const QColor kErrorColour{221, 119, 119};

    QLabel *LbFileName, *LbAntName, *LbAntCode, *LbManufactuerName, *LbFreq, *LbFreqTo;
    QLineEdit *TbFileName, *TbAntName, *TbAntCode, *TbManufacturerName, *TbStartFreq, *TbStopFreq;
    QTabWidget* CsTab;
    QPushButton *KT_BtDelete, *OP_BtDelete, *AZ_BtDelete;
    QPushButton *KT_BtSort, *OP_BtSort, *AZ_BtSort;
    QPushButton *KT_BtView, *OP_BtView, *KT_BtHelp;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeGrid(int g, QWidget* page, const char* prefix, std::vector<GridColumn> columns, int visibleRows);
    void CellChanged(int grid, int row, int column, const QString& text);
    QColor cellColour(int grid, int row, int column, bool focused) const;
    bool checkRecords(int grid, int& row, int& column);
    bool sortTable(int grid);
    void clearDocument() override { InitEditor(); }
    bool readDocument(const QString& path) override;
    // The header and the three tables, checked and sorted, handed to the library.
    bool checkDocument() override;
    bool writeDocument(const QString& path) override;
    bool nameDiffers(const QString& text) const override { return text != SetFileName; }
    // A set that could not be loaded is reported; what was shown stays.
    void openFailed(const QString& path) override;
    void closing() override;
    void savedOnClose() override;
    void applyTexts() override;
    QStringList fileTypes() const override;

    QString savedName() const;
    void showHeader();

    QString SetFileName;
    CorrSetHeader Header;
    CorrSetModIdent ModIdent;
    std::unique_ptr<CorrSetRecords> KFactorRows, OmniPhaseRows, AzimuthRows;
    std::array<CorrSetGrid, 3> Grids;
    bool Filling = false;
};

// Opens the correction set editor on the file at path (empty: a new set).
void EdShowCorrectionSetEditor(const QString& path);
