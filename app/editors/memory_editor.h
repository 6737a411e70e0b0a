#pragma once
// The memory list editor: name, description and the 1024 memories of one memory list in a
// paged grid of 20 rows. Status, frequency and description are edited in the grid, every
// other setting in the memory entry dialog. New, Open, Save (list file or CSV), Delete and
// Sort work on the rows through MemoryListModel; Close asks 12769 while there are changes.
#include "editors/memory_list_model.h"
#include "editors/paged_grid.h"
#include "shell/dialog_stack.h"

#include <cstdint>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FmEditorMemory : public StackedDialog, private GridRowSource {
    Q_OBJECT
public:
    static constexpr int kVisibleRows = 20;
    // Grid columns.
    enum Column {
        ColLine = 0,
        ColStatus = 1,
        ColNumber = 2,
        ColFrequency = 3,
        ColDemodulation = 4,
        ColDescription = 5
    };

    explicit FmEditorMemory(QWidget* parent = nullptr);

    // The window's Load: an empty list, or the file EditorFilePath names; false when that
    // file could not be opened (the editor is then not shown).
    bool load();
    bool dlgQueryUnload() override;
    void dlgUnload() override;

    bool Save();
    bool SortMemoryList();
    void ShowEditorDialog();
    void ShowPage();

    MemoryListModel& model() { return model_; }
    PagedGrid* grid() const { return grid_; }

    QGroupBox* FrMemoryLst;
    QLabel *LbName, *LbDescr;
    QLineEdit *TbName, *TbDescr;
    QComboBox *CbExt, *CbSort;
    QPushButton *BtNew, *BtOpen, *BtSave, *BtDel, *BtSort, *BtEdit, *BtHelp, *BtClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int rowCount() const override { return MemoryListModel::kMemoryCount; }
    QString cellText(int row, int column) const override;
    bool cellChecked(int row, int column) const override;

    void newList();
    void openList();
    bool openFile(const QString& path);
    void deleteMemory();
    bool sortAndShow();  // with the hourglass; the grid from the top when sorted
    void sortButton();
    void sortByHeader(int column);
    bool checkBeforeSave();
    bool checkCell(int row, int column, QLineEdit* cell);
    bool checkDescription();
    bool askSaveChanges();
    void fillFromModel();
    void setCaption(const QString& suffix = QString());
    void enableDelete();
    void command(QPushButton* button, std::function<void()> fn);

    MemoryListModel model_;
    PagedGrid* grid_;
    bool InputInvalid = false;
};

// Opens the memory list editor on EditorFilePath (empty: a new list).
void EdShowMemoryEditor();
