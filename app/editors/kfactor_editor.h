#pragma once
// The k-factor table editor: name, description and up to 1000 rows (frequency in MHz,
// passive and active k-factor in dB) of EditorKFactorTable in a paged grid of 20 rows.
// Sort, Save and View first check the table, pass it through the list library, let it sort
// the rows by frequency and read them back, so a saved or viewed table is sorted and
// without gaps. View plots the table in the table graph. Close leaves the saved file's name
// in NewKFactorFile.
#include "editors/editor_state.h"
#include "editors/paged_grid.h"
#include "shell/dialog_stack.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FmEditorKfactor : public StackedDialog, private GridRowSource {
    Q_OBJECT
public:
    static constexpr int kVisibleRows = 20;
    enum Column { ColLine = 0, ColFrequency = 1, ColPassive = 2, ColActive = 3 };

    explicit FmEditorKfactor(QWidget* parent = nullptr);

    // The window's Load: a new table, or the file EditorFilePath names; false when that file
    // could not be read (the editor is then not shown).
    bool load();
    bool dlgQueryUnload() override;
    void dlgUnload() override;

    bool CheckKFactorTable();
    bool SortKFactorTable();
    bool SaveKFactorTable();
    void ShowKFactorRows();

    PagedGrid* grid() const { return grid_; }

    QGroupBox* KFactorTableGroupBox;
    QLabel *LbName, *LbDescr;
    QLineEdit *TbName, *TbDescr;
    QComboBox* CbExt;
    QPushButton *BtNew, *BtOpen, *BtSave, *BtSort, *BtView, *BtDelete, *BtClose, *BtHelp;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int rowCount() const override { return KFactorTableType::kMaxRows; }
    QString cellText(int row, int column) const override;
    bool cellChecked(int, int) const override { return false; }

    void ClearKFactorTable();
    bool LoadKFactorFile(const QString& path);
    bool SaveKFactorFile(const QString& path);
    void newTable();
    void openTable();
    void viewTable();
    void deleteRow();
    bool checkCell(int row, int column, QLineEdit* cell);
    bool checkDescription();
    bool askSaveChanges();
    QString savedName() const;
    void setCaption(const QString& suffix = QString());

    PagedGrid* grid_;
};

// Opens the k-factor table editor on EditorFilePath (empty: a new table).
void EdShowKfactorEditor();
