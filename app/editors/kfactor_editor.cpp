/*
 * Builds the k-factor table editor: a header with name, description and extension, a paged grid of
 * line, frequency, passive and active columns over table_, and a row of buttons. The grid asks the
 * window for cell texts and calls checkCell when focus leaves a cell, which parses the text back
 * into the entry. cellEdited marks a row used while any of its three cells holds text. Sort, View
 * and the save check all go through CheckKFactorTable and then the model's Sort, which passes the
 * table through the list library. Reading a file replaces table_ only after the model has accepted
 * the file.
 */
#include "editors/kfactor_editor.h"

#include "editors/editor_frame.h"
#include "editors/editor_window.h"
#include "editors/field_validation.h"
#include "editors/number_fields.h"
#include "instrument/file_kinds.h"
#include "instrument/list_names.h"
#include "screens/table_graph.h"
#include "shell/help.h"
#include "shell/message_service.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "shell/utilities.h"
#include "shell/value_format.h"
#include "help_ids.h"
#include "text_ids.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Display and check pattern for both dB columns: two decimals.
const QString kDbPattern = QStringLiteral("#0.00");

// The dB columns pass a scale of 1; the frequency column passes kMHz and its own pattern.
QString shown(double v, double scale, const QString& pattern) { return EdFormatScaled(v, scale, pattern); }

}  // namespace

FmEditorKfactor::FmEditorKfactor(QWidget* parent) : ListEditorWindow({filekind::Kfactor}, parent) {
    setObjectName(QStringLiteral("FmEditorKfactor"));
    QGridLayout* top = makeHeader();

    KFactorTableGroupBox = new QGroupBox(this);
    // Column order must match the Column enum: 0 line number, 1 frequency, 2 passive, 3 active.
    // kVisibleRows rows show at a time out of rowCount()'s 1000.
    grid_ = new PagedGrid({{GridColumn::Line, 0, 40, Qt::AlignRight, 32767, 1},
                           {GridColumn::Edit, txt::HdrKfactorFrequency, 130, Qt::AlignRight, 13, 0, true},
                           {GridColumn::Edit, txt::HdrKfactorPassive, 150, Qt::AlignRight, 6, 0, true},
                           {GridColumn::Edit, txt::HdrKfactorActive, 150, Qt::AlignRight, 6, 0, true}},
                          kVisibleRows, this, KFactorTableGroupBox);
    grid_->setMarking(PagedGrid::Marking::FocusedCell);
    auto* frame = new QVBoxLayout(KFactorTableGroupBox);
    frame->addWidget(grid_);

    // New, Open and Delete work while a field holds a text that its check would refuse.
    QHBoxLayout* buttons = makeButtonRow({{&BtNew, "BtNew"},
                                          {&BtOpen, "BtOpen"},
                                          {&BtSave, "BtSave"},
                                          {&BtSort, "BtSort"},
                                          {&BtView, "BtView"},
                                          {&BtDelete, "BtDelete"},
                                          {&BtClose, "BtClose"},
                                          {&BtHelp, "BtHelp"}},
                                         true);
    EdSkipValidation(BtDelete);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(KFactorTableGroupBox);
    layout->addLayout(buttons);

    command(BtSort, [this] { SortKFactorTable(); });
    command(BtView, [this] { viewTable(); });
    connect(BtDelete, &QPushButton::clicked, this, [this] { deleteRow(); });
    // Focus on either header box disables Delete through eventFilter.
    for (QLineEdit* t : {TbName, TbDescr}) t->installEventFilter(this);

    // The grid gets checkCell's verdict for the cell being left; the check also stores the parsed
    // value in the entry.
    grid_->checkCellOnLeave = [this](int row, int column, QLineEdit* cell) { return checkCell(row, column, cell); };
    connect(grid_, &PagedGrid::cellEdited, this, [this](int row, int, const QString&) {
        EditorDataChanged = true;
        // row is a table row, while editCell counts from the top of the page. For example, row 45
        // on a page starting at row 40 is edit row 5.
        const int k = row - grid_->topRow();
        bool any = false;
        // A row stays used while any of its three cells holds text. Emptying all three makes it
        // unused and disables Delete.
        for (int c : {ColFrequency, ColPassive, ColActive}) any = any || !grid_->editCell(k, c)->text().isEmpty();
        table_.Entries[size_t(row)].Used = any;
        BtDelete->setEnabled(any);
    });
    // Delete is enabled only when the focused row is used.
    connect(grid_, &PagedGrid::cellFocused, this,
            [this](int row, int) { BtDelete->setEnabled(table_.Entries[size_t(row)].Used); });
}

// Unused rows show blank in every column. ColLine falls to the default case and gets an empty text
// here.
QString FmEditorKfactor::cellText(int row, int column) const {
    const KFactorEntryType& e = table_.Entries[size_t(row)];
    if (!e.Used) return QString();
    switch (column) {
    case ColFrequency: return shown(e.Frequency, kMHz, kMHzPattern);
    case ColPassive: return shown(e.Passive, 1, kDbPattern);
    case ColActive: return shown(e.Active, 1, kDbPattern);
    default: return QString();
    }
}

bool FmEditorKfactor::eventFilter(QObject* watched, QEvent* event) {
    // The name and description boxes name no row that Delete could empty.
    if (event->type() == QEvent::FocusIn && (watched == TbName || watched == TbDescr)) BtDelete->setEnabled(false);
    // The event is always passed on, so the boxes still take focus.
    return StackedDialog::eventFilter(watched, event);
}

void FmEditorKfactor::descriptionChecked(bool ok) {
    // A refused name or description sets Checked; an accepted one leaves the flag as it was.
    if (!ok) table_.Checked = true;
}

void FmEditorKfactor::closing() {
    // The saved name is kept only when a name is set and the table holds no unsaved change;
    // otherwise NewKFactorFile is emptied.
    NewKFactorFile = !TbName->text().isEmpty() && !EditorDataChanged ? savedName() : QString();
}

QString FmEditorKfactor::savedName() const { return TbName->text() + CbExt->currentText().toLower(); }

void FmEditorKfactor::ShowKFactorRows() {
    // Filling the page may raise cellEdited and set the flag. It is restored so that a redraw
    // alone never marks the table changed.
    const bool changed = EditorDataChanged;
    grid_->showPage();
    EditorDataChanged = changed;
}

void FmEditorKfactor::ClearKFactorTable() {
    table_.Clear();
    {
        // Blocking the boxes' signals keeps their emptying from counting as an edit.
        const QSignalBlocker a(TbName), b(TbDescr);
        TbName->clear();
        TbDescr->clear();
    }
    grid_->invalidate();
    grid_->scrollTo(0);
    ShowKFactorRows();
    // A cleared table counts as unchanged.
    EditorDataChanged = false;
}

void FmEditorKfactor::applyTexts() {
    KFactorTableGroupBox->setTitle(LangGetString(txt::FrameKfactorEditorTable));
    EdApplyButtonTexts({{BtSort, txt::CaptionSort}, {BtView, txt::CaptionView}, {BtDelete, txt::CaptionDelete}});
    setProperty("helpContextId", hlp::KfactorEditor);
    // Every child of the grid gets the grid's help id, so help asked from any cell opens the grid
    // topic.
    for (QWidget* w : grid_->findChildren<QWidget*>()) w->setProperty("helpContextId", hlp::KfactorEditorGrid);
}

bool FmEditorKfactor::readDocument(const QString& path) { return LoadKFactorFile(path); }

bool FmEditorKfactor::LoadKFactorFile(const QString& path) {
    // Read beside the shown table: a refused file leaves it as it was.
    auto read = std::make_unique<KFactorTableModel>();
    bool isCsv = false;
    if (!read->ReadFile(path, isCsv)) return false;
    // Clearing first empties the boxes and scrolls to row 0; the accepted table then replaces
    // table_ whole.
    ClearKFactorTable();
    table_ = std::move(*read);
    // Index 1 stands for CSV and 0 for a list file, following isCsv.
    CbExt->setCurrentIndex(isCsv ? 1 : 0);
    TbName->setText(table_.Name);
    TbDescr->setText(table_.Description);
    grid_->invalidate();
    grid_->scrollTo(0);
    ShowKFactorRows();
    return true;
}

bool FmEditorKfactor::checkCell(int row, int column, QLineEdit* cell) {
    KFactorEntryType& e = table_.Entries[size_t(row)];
    // An unused row passes unchecked, so empty rows never block leaving a cell.
    if (!e.Used) return true;
    const ValueLimitsType& lim = ValueLimits;
    switch (column) {
    case ColFrequency:
        // The frequency is checked against the application limits and shown scaled by kMHz; both
        // dB columns share the k-factor level limits.
        return EdCheckScaledField(cell, e.Frequency, lim.MinFrequencyApplication, lim.MaxFrequencyApplication, kMHz,
                                  kMHzPattern, true, true);
    case ColPassive:
        return EdCheckDoubleField(cell, e.Passive, lim.MinKFactorLevel, lim.MaxKFactorLevel, kDbPattern, true, true);
    case ColActive:
        return EdCheckDoubleField(cell, e.Active, lim.MinKFactorLevel, lim.MaxKFactorLevel, kDbPattern, true, true);
    default: return true;
    }
}

// Checks run in order and stop at the first failure: name, description, at least two used rows,
// the shown cells, then distinct frequencies. Checked is set only by the name and description
// failures.
bool FmEditorKfactor::CheckKFactorTable() {
    table_.Checked = false;
    // Trimming comes before the check, so spaces around the name are not judged.
    EdTrimListName(TbName);
    if (!CgCheckListName(TbName->text())) {
        table_.Checked = true;
        TbName->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!EdCheckFreeOfCsvDelimiters(TbDescr->text())) {
        table_.Checked = true;
        TbDescr->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // For example, a single used row is refused. Focus goes to the passive cell of the top shown
    // row.
    if (table_.UsedCount() < 2) {
        grid_->setCellFocus(grid_->topRow(), ColPassive);
        MsgShow(txt::MsgTooFewValues);
        return false;
    }
    // Only the cells on the current page are rechecked here.
    if (!grid_->checkShownCells()) return false;
    // Duplicates are looked for after the cell check, so the entries hold the values just parsed.
    if (table_.HasEqualFrequencies()) {
        MsgShow(txt::MsgEqualFrequencyLines);
        return false;
    }
    return true;
}

bool FmEditorKfactor::SortKFactorTable() {
    if (!CheckKFactorTable()) return false;
    // The earlier busy state is restored afterwards rather than simply cleared.
    const bool busy = StatusSetBusy(true);
    MouseUpdate();
    const bool sorted = table_.Sort(TbName->text(), TbDescr->text());
    // The grid is redrawn from row 0 only after a successful sort.
    if (sorted) {
        grid_->invalidate();
        grid_->scrollTo(0);
        ShowKFactorRows();
    }
    StatusSetBusy(busy);
    MouseUpdate();
    return sorted;
}

bool FmEditorKfactor::SaveKFactorFile(const QString& path) {
    // The boxes' texts are written, not table_.Name and Description.
    const bool written = table_.WriteFile(path, TbName->text(), TbDescr->text());
    // The table counts as saved only once its file was written.
    if (written) EditorDataChanged = false;
    return written;
}

void FmEditorKfactor::viewTable() {
    // View sorts first, so the graph gets rows ordered by frequency in entries 0 to Count - 1.
    if (!SortKFactorTable()) return;
    std::vector<DvRow> rows;
    // Count is capped at kMaxRows before it indexes the entries.
    for (int i = 0; i < std::min<int>(table_.Count, KFactorTableModel::kMaxRows); ++i) {
        const KFactorEntryType& e = table_.Entries[size_t(i)];
        rows.push_back(DvRow{e.Frequency, {e.Passive, e.Active, 0}});
    }
    EdShowTableGraph(windowTitle(), 25, rows);
}

void FmEditorKfactor::deleteRow() {
    const int row = grid_->currentRow();
    // currentRow can be -1 when no cell is focused; such a row, or one past the table, does
    // nothing.
    if (row < 0 || row >= KFactorTableModel::kMaxRows) return;
    KFactorEntryType& e = table_.Entries[size_t(row)];
    // The values stay in the entry; the row no longer counts.
    if (e.Used) EditorDataChanged = true;
    e.Used = false;
    grid_->invalidate();
    ShowKFactorRows();
    BtDelete->setEnabled(false);
}

