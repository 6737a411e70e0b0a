#pragma once
// The suppress list editor: name, description and the 100 ranges of one suppress list in a
// paged grid of 20 rows (include, start and stop in MHz, description). New, Open, Save (list
// file or CSV), Delete, Sort and Sort and Merge work on the rows through SuppressListModel;
// Close asks whether to save while there are changes.
#include "editors/editor_state.h"
#include "editors/editor_window.h"
#include "editors/paged_grid.h"
#include "editors/suppress_list_model.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FmEditorSuppress : public ListEditorWindow, private GridRowSource {
    Q_OBJECT
public:
    static constexpr int kVisibleRows = 20;
    enum Column { ColLine = 0, ColInclude = 1, ColStart = 2, ColStop = 3, ColDescription = 4 };

    explicit FmEditorSuppress(QWidget* parent = nullptr);

    bool Save() { return saveList(); }
    bool ValidateSuppressEditor();
    void ShowSuppressRows(bool force);

    SuppressListModel& model() { return model_; }
    PagedGrid* grid() const { return grid_; }

    QGroupBox* FrSuppressLst;
    QPushButton *BtDelete, *BtSort, *BtSortMerge;

private:
    int rowCount() const override { return SuppressListModel::kRowCount; }
    QString cellText(int row, int column) const override;
    bool cellChecked(int row, int column) const override;

    void clearDocument() override;
    bool readDocument(const QString& path) override;
    bool checkDocument() override { return ValidateSuppressEditor(); }
    bool writeDocument(const QString& path) override;
    int csvDelimiterRow() const override { return model_.CsvDelimiterRow(); }
    void showRow(int row) override;
    // Leaving the box counts as a change, refused or not.
    void descriptionChecked(bool) override { EditorDataChanged = true; }
    bool descriptionDiffers(const QString& text) const override { return text != model_.ListDescription; }
    void applyTexts() override;

    void deleteRow();
    void sortRows(bool merge);
    bool checkCell(int row, int column, QLineEdit* cell);
    void updateUsed(int row);

    SuppressListModel model_;
    PagedGrid* grid_;
};
