#pragma once
// The k-factor table editor: name, description and up to 1000 rows (frequency in MHz,
// passive and active k-factor in dB) of its table in a paged grid of 20 rows.
// Sort, Save and View first check the table, pass it through the list library, let it sort
// the rows by frequency and read them back, so a saved or viewed table is sorted and
// without gaps. View plots the table in the table graph. Close leaves the saved file's name
// in NewKFactorFile.
#include "editors/editor_state.h"
#include "editors/editor_window.h"
#include "editors/kfactor_table_model.h"
#include "editors/paged_grid.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FmEditorKfactor : public ListEditorWindow, private GridRowSource {
    Q_OBJECT
public:
    static constexpr int kVisibleRows = 20;
    enum Column { ColLine = 0, ColFrequency = 1, ColPassive = 2, ColActive = 3 };

    explicit FmEditorKfactor(QWidget* parent = nullptr);

    bool CheckKFactorTable();
    bool SortKFactorTable();
    bool SaveKFactorTable() { return saveList(); }
    void ShowKFactorRows();

    PagedGrid* grid() const { return grid_; }
    const KFactorTableModel& table() const { return table_; }

    QGroupBox* KFactorTableGroupBox;
    QPushButton *BtSort, *BtView, *BtDelete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int rowCount() const override { return KFactorTableModel::kMaxRows; }
    QString cellText(int row, int column) const override;
    bool cellChecked(int, int) const override { return false; }

    void clearDocument() override { ClearKFactorTable(); }
    bool readDocument(const QString& path) override;
    // The table is checked and sorted before it is saved.
    bool checkDocument() override { return SortKFactorTable(); }
    bool writeDocument(const QString& path) override { return SaveKFactorFile(path); }
    void descriptionChecked(bool ok) override;
    bool nameDiffers(const QString& text) const override { return text != table_.Name; }
    bool descriptionDiffers(const QString& text) const override { return text != table_.Description; }
    void closing() override;
    void savedOnClose() override { NewKFactorFile = savedName(); }
    void applyTexts() override;

    void ClearKFactorTable();
    bool LoadKFactorFile(const QString& path);
    bool SaveKFactorFile(const QString& path);
    void viewTable();
    void deleteRow();
    bool checkCell(int row, int column, QLineEdit* cell);
    QString savedName() const;

    KFactorTableModel table_;
    PagedGrid* grid_;
};
