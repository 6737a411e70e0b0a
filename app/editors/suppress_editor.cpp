/*
 * Suppress list editor window: it builds a header, a five-column paged grid over the model's fixed
 * rows and a button row, then keeps model_ and the grid in step. The grid reads cells through
 * cellText and cellChecked, and typed text reaches the model only through checkCell when a cell is
 * left. Check-box clicks and edits set EditorDataChanged and recompute the row's Used flag from
 * the visible widgets. Reading, sorting, deleting and writing change model_ and end with a forced
 * refill of the page.
 */
#include "editors/suppress_editor.h"

#include "editors/editor_frame.h"
#include "editors/editor_window.h"
#include "editors/editor_state.h"
#include "editors/field_validation.h"
#include "editors/memory_list_model.h"
#include "editors/number_fields.h"
#include "instrument/file_kinds.h"
#include "instrument/list_names.h"
#include "shell/help.h"
#include "shell/message_service.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "shell/utilities.h"
#include "shell/value_format.h"
#include "help_ids.h"
#include "text_ids.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

FmEditorSuppress::FmEditorSuppress(QWidget* parent) : ListEditorWindow({filekind::Suppress}, parent) {
    setObjectName(QStringLiteral("FmEditorSuppress"));
    QGridLayout* top = makeHeader();

    FrSuppressLst = new QGroupBox(this);
    // Start and Stop are right-aligned number cells of at most 13 characters; Description holds up
    // to 20. The Line column keeps firstNumber 0, so model row 0 is numbered 0.
    grid_ = new PagedGrid({{GridColumn::Line, txt::HdrSuppressNumber, 40, Qt::AlignRight},
                           {GridColumn::Check, txt::HdrSuppressInclude, 60},
                           {GridColumn::Edit, txt::HdrSuppressStart, 130, Qt::AlignRight, 13, 0, true},
                           {GridColumn::Edit, txt::HdrSuppressStop, 130, Qt::AlignRight, 13, 0, true},
                           {GridColumn::Edit, txt::HdrSuppressDescription, 180, Qt::AlignLeft, 20}},
                          kVisibleRows, this, FrSuppressLst);
    // With FocusedCell marking the current row follows the focused line, so deleteRow empties the
    // row whose cell holds the focus.
    grid_->setMarking(PagedGrid::Marking::FocusedCell);
    auto* frame = new QVBoxLayout(FrSuppressLst);
    frame->addWidget(grid_);

    QHBoxLayout* buttons = makeButtonRow({{&BtNew, "BtNew"},
                                          {&BtOpen, "BtOpen"},
                                          {&BtSave, "BtSave"},
                                          {&BtDelete, "BtDelete"},
                                          {&BtSort, "BtSort"},
                                          {&BtSortMerge, "BtSortMerge"},
                                          {&BtHelp, "BtHelp"},
                                          {&BtClose, "BtClose"}});
    // Delete empties the row whose cell is left, so that cell is not checked first.
    EdSkipValidation(BtDelete);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FrSuppressLst);
    layout->addLayout(buttons);

    command(BtSort, [this] { sortRows(false); });
    command(BtSortMerge, [this] { sortRows(true); });
    connect(BtDelete, &QPushButton::clicked, this, [this] { deleteRow(); });
    setRowDeleteButton(BtDelete);

    // checkCell both validates a left cell and stores its value into model_.
    grid_->checkCellOnLeave = [this](int row, int column, QLineEdit* cell) { return checkCell(row, column, cell); };
    // The box already shows its new state when this runs, so updateUsed sees it; only a real
    // change of Include marks the document changed.
    connect(grid_, &PagedGrid::checkClicked, this, [this](int row, int, bool on) {
        SuppressItemType& s = model_.Items[size_t(row)];
        if (int16_t(on ? 1 : 0) != s.Include) {
            EditorDataChanged = true;
            updateUsed(row);
            s.Include = on ? 1 : 0;
        }
    });
    // The typed text is not stored here; checkCell stores it when the cell is left.
    connect(grid_, &PagedGrid::cellEdited, this, [this](int row, int, const QString&) {
        EditorDataChanged = true;
        updateUsed(row);
    });
    // Delete is enabled only while the focused row is in use.
    connect(grid_, &PagedGrid::cellFocused, this,
            [this](int row, int) { BtDelete->setEnabled(model_.Items[size_t(row)].Used != 0); });
}

// An unused row shows empty cells whatever its stored fields hold.
QString FmEditorSuppress::cellText(int row, int column) const {
    const SuppressItemType& s = model_.Items[size_t(row)];
    if (s.Used == 0) return QString();
    switch (column) {
    case ColStart: return EdFormatMHz(s.StartFrequency);
    case ColStop: return EdFormatMHz(s.StopFrequency);
    case ColDescription: return s.Description;
    default: return QString();
    }
}

// Only Include == 1 shows as checked; any other value shows an unchecked box.
bool FmEditorSuppress::cellChecked(int row, int) const {
    const SuppressItemType& s = model_.Items[size_t(row)];
    return s.Used != 0 && s.Include == 1;
}

// A row is in use as soon as any of its cells holds something.
void FmEditorSuppress::updateUsed(int row) {
    // k is the grid row; a row off the page keeps its Used flag unchanged.
    const int k = row - grid_->topRow();
    if (k < 0 || k >= kVisibleRows) return;
    const bool any = grid_->checkCell(k, ColInclude)->isChecked() || !grid_->editCell(k, ColStart)->text().isEmpty() ||
                     !grid_->editCell(k, ColStop)->text().isEmpty() ||
                     !grid_->editCell(k, ColDescription)->text().isEmpty();
    model_.Items[size_t(row)].Used = any ? -1 : 0;
    BtDelete->setEnabled(any);
}

void FmEditorSuppress::ShowSuppressRows(bool force) {
    // A refill must not count as an edit: the flag is restored whatever the refill's signals set.
    const bool changed = EditorDataChanged;
    if (force) grid_->invalidate();
    grid_->showPage();
    EditorDataChanged = changed;
}

void FmEditorSuppress::applyTexts() {
    FrSuppressLst->setTitle(LangGetString(txt::FrameSuppressList));
    EdApplyButtonTexts(
        {{BtSort, txt::CaptionSort}, {BtSortMerge, txt::CaptionSortMerge}, {BtDelete, txt::CaptionDelete}});
    setProperty("helpContextId", hlp::SuppressEditor);
    // Line, Start and Stop cells of every visible row get the grid's help context; Include and
    // Description cells keep the window's.
    for (int k = 0; k < kVisibleRows; ++k)
        for (int c : {ColLine, ColStart, ColStop}) {
            QWidget* cell = c == ColLine ? static_cast<QWidget*>(grid_->lineLabel(k)) : grid_->editCell(k, c);
            cell->setProperty("helpContextId", hlp::SuppressEditorGrid);
        }
    for (int c : {ColLine, ColInclude, ColStart, ColStop})
        grid_->header(c)->setProperty("helpContextId", hlp::SuppressEditorGrid);
}

void FmEditorSuppress::clearDocument() {
    TbName->clear();
    TbDescr->clear();
    model_.ClearSuppressItems();
    // Scrolling to 0 before the forced refill makes the emptied list start at its first row.
    grid_->scrollTo(0);
    ShowSuppressRows(true);
}

bool FmEditorSuppress::readDocument(const QString& path) {
    // Read beside the shown list: a refused file leaves it as it was.
    auto read = std::make_unique<SuppressListModel>();
    bool isCsv = false;
    // A failed read returns before model_ is replaced; isCsv then selects index 1 of CbExt.
    if (!read->ReadSuppressListFile(path, isCsv)) return false;
    model_ = std::move(*read);
    CbExt->setCurrentIndex(isCsv ? 1 : 0);
    TbName->setText(model_.Name);
    TbDescr->setText(model_.Description);
    grid_->scrollTo(0);
    ShowSuppressRows(true);
    return true;
}

void FmEditorSuppress::showRow(int row) {
    // A row past the last possible top row is shown on the last page, where setCellFocus still
    // finds it among the visible rows.
    grid_->scrollTo(std::min(row, grid_->scrollBar()->maximum()));
    grid_->setCellFocus(row, ColDescription);
}

bool FmEditorSuppress::checkCell(int row, int column, QLineEdit* cell) {
    SuppressItemType& s = model_.Items[size_t(row)];
    // An unused row accepts any text and stores nothing.
    if (s.Used == 0) return true;
    const ValueLimitsType& lim = ValueLimits;
    switch (column) {
    case ColStart:
        return EdCheckScaledField(cell, s.StartFrequency, lim.MinFrequencyApplication, lim.MaxFrequencyApplication,
                                  kMHz, kMHzPattern, true, true);
    case ColStop:
        return EdCheckScaledField(cell, s.StopFrequency, lim.MinFrequencyApplication, lim.MaxFrequencyApplication,
                                  kMHz, kMHzPattern, true, true);
    case ColDescription:
        // A description holding a CSV delimiter is refused and not stored.
        if (!EdCheckFreeOfCsvDelimiters(cell->text())) return false;
        s.Description = cell->text();
        return true;
    default: return true;
    }
}

bool FmEditorSuppress::ValidateSuppressEditor() {
    // The header is checked first; the grid then checks only the cells of the shown page.
    return checkHeader() && grid_->checkShownCells();
}

bool FmEditorSuppress::writeDocument(const QString& path) {
    model_.Name = TbName->text();
    model_.Description = TbDescr->text();
    // The page is refilled whether or not the write succeeded; its result is returned afterwards.
    const bool written = model_.WriteSuppressListFile(path);
    // The rows went through the library: show what it made of them.
    {
        // TbName is refilled with its signals blocked; TbDescr with them live.
        const QSignalBlocker blockName(TbName);
        TbName->setText(model_.Name);
    }
    TbDescr->setText(model_.Description);
    ShowSuppressRows(true);
    return written;
}

void FmEditorSuppress::sortRows(bool merge) {
    // Validation stores typed but unchecked text of shown cells into model_ before the rows are
    // reordered; a refusal cancels the sort.
    if (!ValidateSuppressEditor()) return;
    const bool busy = StatusSetBusy(true);
    MouseUpdate();
    model_.Name = TbName->text();
    model_.Description = TbDescr->text();
    // A copy of the rows is kept to put back when the sort refuses the list.
    const SuppressListModel::Rows before = model_.Items;
    const bool sorted = merge ? model_.SortAndMergeSuppressList() : model_.SortSuppressList();
    if (sorted) {
        TbName->setText(model_.Name);
        TbDescr->setText(model_.Description);
        grid_->scrollTo(0);
        ShowSuppressRows(true);
        // Set after ShowSuppressRows, which restores the flag it found.
        EditorDataChanged = true;
    } else {
        // A refused list keeps its rows as they were.
        model_.Items = before;
    }
    // Restores the busy state found on entry rather than clearing it.
    StatusSetBusy(busy);
    MouseUpdate();
}

void FmEditorSuppress::deleteRow() {
    const int row = grid_->currentRow();
    // currentRow can lie outside the model's rows, for example before any cell was focused.
    if (row < 0 || row >= SuppressListModel::kRowCount) return;
    SuppressItemType& s = model_.Items[size_t(row)];
    // Emptying a row is an edit, also of a row whose only content was its Include box.
    if (s.Used != 0) EditorDataChanged = true;
    // The row becomes a default item and the forced refill shows it empty; Delete is disabled
    // since the row has nothing left.
    s = SuppressItemType{};
    ShowSuppressRows(true);
    BtDelete->setEnabled(false);
}

