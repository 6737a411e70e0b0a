#pragma once
// The correction set editor: the header of an antenna correction set (set name, antenna
// name and code, manufacturer, frequency range) and its three tables of up to 1000 rows, the
// k-factor (frequency, passive and active k-factor), omniphase (frequency, angle) and azimuth
// table (frequency, a "|"-separated list of angles), each in a paged grid on a tab of its
// own. Cells hold texts; a partly filled row marks its empty cells, and a cell check rewrites
// a number clamped to its limits but never keeps the focus: what is wrong is reported when
// a table is sorted, viewed or saved. The set is exchanged with the list library, which owns
// the one correction set and its file, only when it is loaded, sorted or saved; the set
// itself is the model's (correction_set_model.h).
#include "editors/correction_set_model.h"
#include "editors/editor_window.h"
#include "editors/paged_grid.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// One table's grid on its tab, showing the model's rows after its row-number column.
struct CorrSetGrid : public GridRowSource {
    const CorrSetTable* Table = nullptr;
    int16_t VisibleRows = 20;
    PagedGrid* Grid = nullptr;
    QGroupBox* Frame = nullptr;
    QPushButton* DeleteButton = nullptr;

    int rowCount() const override { return CorrSetTable::kRows; }
    QString cellText(int row, int column) const override;
    bool cellChecked(int, int) const override { return false; }
};

class FmEditorCorrectionSet : public ListEditorWindow {
    Q_OBJECT
public:
    using enum CorrectionSetModel::Table;

    explicit FmEditorCorrectionSet(QWidget* parent = nullptr);
    ~FmEditorCorrectionSet() override;

    void dlgUnload() override;

    // Wheel over a shown grid's frame: that grid moves by a page (delta > 0 up).
    void MouseWheel(int32_t keys, int32_t delta, int32_t x, int32_t y);

    // Load and save; the set moves through the list library in the model.
    bool LoadSet(QString& path);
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
    const CorrSetTable& table(int g) const { return model_.Tables[size_t(g)]; }
    CorrectionSetModel& model() { return model_; }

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
    QGridLayout* createHeader();
    void nameHeaderBoxes();
    void createTables();
    void makeGrid(int g, const char* prefix, std::vector<GridColumn> columns, int visibleRows);
    void connectHeader();
    void connectTables();
    void connectGrid(int g);

    void antennaNameChanged(const QString& text);
    void manufacturerNameChanged(const QString& text);
    void headerNumberChanged();
    // Leaving a header box: names are only taken, numbers refused with a message.
    bool leaveHeaderName(const QString& name);
    bool leaveHeaderNumber(const QString& name);
    // A tab shown: its grid, the focus in the cell it had last.
    void showTab(int grid);
    void cellFocused(int grid, int row);
    void CellChanged(int grid, int row, int column, const QString& text);
    QColor cellColour(int grid, int row, int column, bool focused) const;
    bool sortTable(int grid);
    void clearDocument() override { InitEditor(); }
    bool readDocument(const QString& path) override;
    // The header and the three tables, checked and sorted, handed to the library.
    bool checkDocument() override;
    bool writeDocument(const QString& path) override;
    bool nameDiffers(const QString& text) const override { return text != model_.SetFileName; }
    // A set that could not be loaded is reported; what was shown stays, unless the library
    // took the file and reading it back failed half-way.
    bool openFailed(const QString& path) override;
    void closing() override;
    void savedOnClose() override;
    void applyTexts() override;
    QStringList fileTypes() const override;

    QString savedName() const;
    void showHeader();

    CorrectionSetModel model_;
    std::array<CorrSetGrid, CorrectionSetModel::kTables> Grids;
    bool Filling = false;
    bool shownSetKept_ = true;  // the last LoadSet that failed left the shown set as it was
};
