#pragma once
// The antenna list editor: name, description and antennas 1 to 99 of one antenna list in a
// paged grid of 20 lines (number, include mark, name) beside a property panel that edits
// every field of the current row. New, Open, Save (list file or CSV), Delete and Close work
// on the whole list; the panel links the current row to a k-factor table and a correction
// set by choosing a file or by making one in that kind's editor.
#include "editors/antenna_list_model.h"
#include "editors/editor_window.h"
#include "editors/paged_grid.h"

#include <cstdint>
#include <array>
#include <functional>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class FmEditorAntenna : public ListEditorWindow, private GridRowSource {
    Q_OBJECT
public:
    static constexpr int kVisibleRows = 20;
    enum Column { ColNumber = 0, ColInclude = 1, ColName = 2 };

    explicit FmEditorAntenna(QWidget* parent = nullptr);

    bool LineValid();
    bool CheckBeforeSave();
    bool SaveList() { return saveList(); }
    bool OpenFile(const QString& path);
    bool WriteFile(const QString& path);
    void ShowPage(bool forced);
    void ShowRow(int row);

    AntennaListModel& model() { return model_; }
    PagedGrid* grid() const { return grid_; }
    int currentRow() const { return grid_->currentRow(); }

    QGroupBox *FrAntennaList, *FrProperties, *FrKfactorTable, *FrCorrectionSet;
    QLabel *LbAntennaName, *LbStartFreq, *LbStopFreq, *LbFreqOffset, *LbPassiveBits, *LbActiveBits,
        *LbAntennaCode, *LbNorthOffset, *LbStartFrequencyUnit, *LbStopFrequencyUnit, *LbFrequencyOffsetUnit,
        *Label1, *LbFileName, *LbCorrectionSetFileName;
    QLineEdit *TbAntennaName, *TbStartFreq, *TbStopFreq, *TbFreqOffset, *TbAntennaCode, *TbNorthOffset,
        *TbKfactor, *TbCorrectionSet;
    QComboBox *CbPassiveBits, *CbActiveBits;
    QPushButton *BtSelectKfactor, *BtNewKfactor, *BtSelectCorrectionSet, *BtNewCorrectionSet;
    QPushButton* BtDelete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int rowCount() const override { return AntennaListModel::kRowCount; }
    QString cellText(int row, int column) const override;
    bool cellChecked(int row, int column) const override;

    AntennaItemType& current() { return model_.Antennas[size_t(grid_->currentRow())]; }
    void clearDocument() override;
    bool readDocument(const QString& path) override { return OpenFile(path); }
    bool checkDocument() override { return CheckBeforeSave(); }
    bool writeDocument(const QString& path) override { return WriteFile(path); }
    int csvDelimiterRow() const override { return model_.CsvDelimiterRow(); }
    void showRow(int row) override;
    bool nameDiffers(const QString& text) const override { return text != model_.ListName; }
    bool descriptionDiffers(const QString& text) const override { return text != model_.ListDescription; }
    void applyTexts() override;

    // The controls of a frame that links the current row to a table by its name.
    struct LinkPane {
        QGroupBox* frame;
        QLabel* label;
        QLineEdit* box;
        QPushButton *select, *make;
    };
    // The window's parts, made and wired by the constructor.
    void createGrid();
    void createPropertyPanel();
    LinkPane createLinkPane(const char* labelName, const char* boxName, const char* selectName, const char* makeName);
    void layOut(QGridLayout* header, QHBoxLayout* buttons);
    void connectCommands();
    void connectGrid();
    void connectPropertyPanel();
    std::array<QLineEdit*, 5> numberFields() const {
        return {TbStartFreq, TbStopFreq, TbFreqOffset, TbAntennaCode, TbNorthOffset};
    }

    // Edits in the grid and the panel.
    void includeClicked(int row, int column, bool on);
    void nameCellEdited(int row, int column, const QString& text);
    void antennaNameEdited(const QString& text);
    void numberFieldEdited();
    void bitPatternChosen(QComboBox* bits, int index);

    void clearAntennas();
    void showPanel(int row);
    void nameProperties(int row);
    void markUsed();
    void deleteRow();
    void selectKFactorTable();
    void newKFactorTable();
    void selectCorrectionSet();
    void newCorrectionSet();
    // Shows the editor of a kind (nothing while none is registered) and gives back the bare
    // file name it saved, keeping this list's changed flag across it.
    QString runNestedEditor(int16_t kind, QString& savedFile);
    // Reads the k-factor table in the file and takes its first and last frequency; false
    // when the file was not read.
    bool takeKFactorRange(const QString& path);
    // Puts a table's name into its display field and the current row.
    void setLinkName(QLineEdit* box, QString AntennaItemType::*field, const QString& name);
    bool checkNumberField(QLineEdit* box, bool integerRounded);

    AntennaListModel model_;
    PagedGrid* grid_;
    bool Refreshing = false;
};
