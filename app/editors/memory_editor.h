#pragma once
// The memory list editor: name, description and the 1024 memories of one memory list in a
// paged grid of 20 rows. Status, frequency and description are edited in the grid, every
// other setting in the memory entry dialog. New, Open, Save (list file or CSV), Delete and
// Sort work on the rows through MemoryListModel; Close asks whether to save while there are
// changes.
#include "editors/editor_window.h"
#include "editors/memory_list_model.h"
#include "editors/paged_grid.h"

#include <cstdint>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FmEditorMemory : public ListEditorWindow, private GridRowSource {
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

    bool Save() { return saveList(); }
    bool SortMemoryList();
    void ShowEditorDialog();
    void ShowPage();

    MemoryListModel& model() { return model_; }
    PagedGrid* grid() const { return grid_; }

    QGroupBox* FrMemoryLst;
    QComboBox* CbSort;
    QPushButton *BtDel, *BtSort, *BtEdit;

private:
    int rowCount() const override { return MemoryListModel::kMemoryCount; }
    QString cellText(int row, int column) const override;
    bool cellChecked(int row, int column) const override;

    void clearDocument() override;
    bool readDocument(const QString& path) override;
    bool checkDocument() override;
    bool writeDocument(const QString& path) override;
    int csvDelimiterRow() const override { return model_.CsvDelimiterRow(); }
    void showRow(int row) override;
    void startFileRead(const QString& path) override;
    void applyTexts() override;

    void deleteMemory();
    bool sortAndShow();  // with the hourglass; the grid from the top when sorted
    void sortButton();
    void sortByHeader(int column);
    bool checkCell(int row, int column, QLineEdit* cell);
    void fillFromModel();
    void enableDelete();

    MemoryListModel model_;
    PagedGrid* grid_;
};
