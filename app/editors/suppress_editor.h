#pragma once
// The suppress list editor: name, description and the 100 ranges of one suppress list in a
// paged grid of 20 rows (include, start and stop in MHz, description). New, Open, Save (list
// file or CSV), Delete, Sort and Sort and Merge work on the rows through SuppressListModel;
// Close asks 12769 while there are changes.
#include "editors/paged_grid.h"
#include "editors/suppress_list_model.h"
#include "shell/dialog_stack.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FmEditorSuppress : public StackedDialog, private GridRowSource {
    Q_OBJECT
public:
    static constexpr int kVisibleRows = 20;
    enum Column { ColLine = 0, ColInclude = 1, ColStart = 2, ColStop = 3, ColDescription = 4 };

    explicit FmEditorSuppress(QWidget* parent = nullptr);

    // The window's Load: a new list, or the file EditorFilePath names; false when that file
    // could not be read (the editor is then not shown).
    bool load();
    bool dlgQueryUnload() override;
    void dlgUnload() override;

    bool Save();
    bool ValidateSuppressEditor();
    void ShowSuppressRows(bool force);

    SuppressListModel& model() { return model_; }
    PagedGrid* grid() const { return grid_; }

    QGroupBox* FrSuppressLst;
    QLabel *LbName, *LbDescr;
    QLineEdit *TbName, *TbDescr;
    QComboBox* CbExt;
    QPushButton *BtNew, *BtOpen, *BtSave, *BtDelete, *BtSort, *BtSortMerge, *BtHelp, *BtClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int rowCount() const override { return SuppressListModel::kRowCount; }
    QString cellText(int row, int column) const override;
    bool cellChecked(int row, int column) const override;

    void newList();
    void openList();
    bool readFile(const QString& path);
    void deleteRow();
    void sortRows(bool merge);
    bool checkCell(int row, int column, QLineEdit* cell);
    bool checkDescription();
    bool askSaveChanges();
    void updateUsed(int row);
    void setCaption(const QString& suffix = QString());

    SuppressListModel model_;
    PagedGrid* grid_;
    bool ValidateFailed = false;
};

// Opens the suppress list editor on EditorFilePath (empty: a new list).
void EdShowSuppressEditor();
