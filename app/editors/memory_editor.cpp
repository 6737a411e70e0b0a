/*
 * FmEditorMemory edits one memory list. It shows the header fields, a sort choice, and a paged
 * grid that reads model_.Items through the GridRowSource overrides cellText and cellChecked. Grid
 * signals write back into model_: a check toggles Suppressed, typing into an unused row makes it
 * used, and leaving a cell runs checkCell. The ListEditorWindow hooks clearDocument, readDocument,
 * checkDocument and writeDocument serve New, Open and Save. Sorting and the entry dialog rewrite
 * model_, then invalidate the grid and redraw the page. The shared EditorDataChanged flag records
 * unsaved edits.
 */
#include "editors/memory_editor.h"

#include "editors/editor_frame.h"
#include "editors/editor_window.h"
#include "editors/field_translation.h"
#include "editors/field_validation.h"
#include "editors/memory_entry_dialog.h"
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

FmEditorMemory::FmEditorMemory(QWidget* parent)
    : ListEditorWindow({filekind::Memory, true}, parent) {
    setObjectName(QStringLiteral("FmEditorMemory"));
    QGridLayout* top = makeHeader();
    CbSort = new QComboBox(this);
    CbSort->setObjectName(QStringLiteral("CbSort"));
    // Screen readers here read a combo box by the label it is labelled by, else by the order
    // it holds: the label is the Sort button's caption, without the key that stays the button's.
    auto* sortLabel = new QLabel(LangGetString(txt::CaptionSort).remove(QLatin1Char('&')), this);
    sortLabel->setObjectName(QStringLiteral("LbSort"));
    sortLabel->setBuddy(CbSort);
    auto* sortRow = new QHBoxLayout;
    sortRow->addWidget(sortLabel);
    sortRow->addWidget(CbSort, 1);
    top->addLayout(sortRow, 1, 2);

    FrMemoryLst = new QGroupBox(this);
    // The column order must match the Column enum, because cellText, checkCell and sortByHeader
    // compare column numbers against ColNumber, ColFrequency and ColDescription.
    grid_ = new PagedGrid({{GridColumn::Line, txt::HdrLine, 40, Qt::AlignRight},
                           {GridColumn::Check, txt::HdrStatus, 50},
                           {GridColumn::Shown, txt::HdrMemoryItem, 70, Qt::AlignRight},
                           {GridColumn::Edit, txt::HdrFrequencyMhz, 110, Qt::AlignRight, 13, 0, true},
                           {GridColumn::Shown, txt::HdrDemodulation, 80},
                           {GridColumn::Edit, txt::HdrDescription, 220, Qt::AlignLeft, 32}},
                          kVisibleRows, this, FrMemoryLst);
    auto* frame = new QVBoxLayout(FrMemoryLst);
    frame->addWidget(grid_);

    QHBoxLayout* buttons = makeButtonRow({{&BtNew, "BtNew"},
                                          {&BtOpen, "BtOpen"},
                                          {&BtSave, "BtSave"},
                                          {&BtDel, "BtDel"},
                                          {&BtSort, "BtSort"},
                                          {&BtEdit, "BtEdit"},
                                          {&BtHelp, "BtHelp"},
                                          {&BtClose, "BtClose"}});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FrMemoryLst);
    layout->addLayout(buttons);

    command(BtDel, [this] { deleteMemory(); });
    command(BtSort, [this] { sortButton(); });
    command(BtEdit, [this] { ShowEditorDialog(); });
    setRowDeleteButton(BtDel);
    // Picking a sort order counts as a change, although nothing is sorted until Sort or a header
    // click.
    connect(CbSort, &QComboBox::activated, this, [] { EditorDataChanged = true; });

    // The grid asks checkCell about a cell before leaving it, and the result is that cell's
    // validation.
    grid_->checkCellOnLeave = [this](int row, int column, QLineEdit* cell) { return checkCell(row, column, cell); };
    connect(grid_, &PagedGrid::checkClicked, this, [this](int row, int, bool on) {
        EditorDataChanged = true;
        MemoryItemType& m = model_.Items[size_t(row)];
        // Only a real change touches the row. Checking an empty row brings it into use, and the
        // redraw then fills in its other cells.
        if (int16_t(on) != m.Suppressed) {
            m.Suppressed = on ? 1 : 0;
            m.Used = true;
            grid_->invalidate();
            grid_->showPage();
        }
        // Selection and the Delete button follow the clicked row even when its status did not
        // change.
        grid_->selectRow(row, false);
        enableDelete();
    });
    connect(grid_, &PagedGrid::cellEdited, this, [this](int row, int column, const QString&) {
        EditorDataChanged = true;
        MemoryItemType& m = model_.Items[size_t(row)];
        // On a row already in use, typed text is checked and stored only when the cell is left, so
        // nothing more happens here.
        if (m.Used) return;
        m.Used = true;
        // The row's other cells show the memory; the cell being typed in keeps its text.
        QLineEdit* typing = grid_->editCell(row - grid_->topRow(), column);
        const QString typed = typing->text();
        const int cursor = typing->cursorPosition();
        grid_->invalidate();
        grid_->showPage();
        // The redraw writes the model's value into every cell of the row, so the typed text and
        // caret position are put back.
        typing->setText(typed);
        typing->setCursorPosition(cursor);
        enableDelete();
    });
    connect(grid_, &PagedGrid::rowSelected, this, [this] { enableDelete(); });
    connect(grid_, &PagedGrid::cellFocused, this, [this] { enableDelete(); });
    // Like Edit, the double click takes what the focused cell shows first.
    connect(grid_, &PagedGrid::cellDoubleClicked, this, [this] {
        // A false result means the focused cell was refused, and the dialog then stays closed.
        if (EdValidateFocused(this)) ShowEditorDialog();
    });
    connect(grid_, &PagedGrid::headerClicked, this, [this](int column) { sortByHeader(column); });
}

QString FmEditorMemory::cellText(int row, int column) const {
    const MemoryItemType& m = model_.Items[size_t(row)];
    // The memory number shows on every row. The other columns are empty for an unused row, and
    // columns not handled below get empty text.
    if (column == ColNumber) return QString::number(m.ItemNumber);
    if (!m.Used) return QString();
    switch (column) {
    case ColFrequency: return EdFormatMHz(m.Frequency);
    case ColDemodulation: return SuDemodulationToStr(m.Demodulation);
    case ColDescription: return m.Description;
    default: return QString();
    }
}

bool FmEditorMemory::cellChecked(int row, int) const {
    const MemoryItemType& m = model_.Items[size_t(row)];
    // An unused row never shows checked, whatever its Suppressed field holds.
    return m.Used && m.Suppressed != 0;
}

void FmEditorMemory::enableDelete() {
    const int row = grid_->currentRow();
    // Only a current row on the visible page changes the button; otherwise the button keeps its
    // state. For example, with top row 40, rows 40 to 59 count.
    const bool visible = row >= grid_->topRow() && row < grid_->topRow() + kVisibleRows;
    if (visible) BtDel->setEnabled(model_.Items[size_t(row)].Used);
}

void FmEditorMemory::fillFromModel() {
    TbName->setText(model_.Name);
    TbDescr->setText(model_.Description);
}

void FmEditorMemory::ShowPage() {
    // EditorDataChanged is saved and restored around the redraw, so drawing the page alone never
    // changes it.
    const bool changed = EditorDataChanged;
    grid_->showPage();
    EditorDataChanged = changed;
}

void FmEditorMemory::applyTexts() {
    // One combo entry is added per id from SortUnsort to SortDescrDown, so the combo index is the
    // code SortMemoryList passes to model_.Sort. sortByHeader relies on the ascending and
    // descending pairs at indices 1/2, 3/4 and 5/6.
    for (uint32_t id = txt::SortUnsort; id <= txt::SortDescrDown; ++id) CbSort->addItem(LangGetString(id));
    CbSort->setCurrentIndex(0);
    FrMemoryLst->setTitle(LangGetString(txt::FrameMemoryList));
    EdApplyButtonTexts({{BtDel, txt::CaptionDelete}, {BtSort, txt::CaptionSort}, {BtEdit, txt::CaptionEdit}});
    setProperty("helpContextId", hlp::MemoryEditor);
    // The grid's cells and headers take the grid's help: the help of a control is the nearest
    // one on the way up to its window.
    grid_->setProperty("helpContextId", hlp::MemoryEditorGrid);
}

void FmEditorMemory::clearDocument() {
    // Name and Description are cleared besides Clear, so fillFromModel empties the header boxes.
    model_.Clear();
    model_.Name.clear();
    model_.Description.clear();
    fillFromModel();
    grid_->invalidate();
    // The file read next fills the page (also when it fails).
    if (!readFollows()) ShowPage();
}

bool FmEditorMemory::readDocument(const QString& path) {
    // Read beside the shown list: a refused file leaves it as it was.
    bool isCsv = false;
    // A separate model reads the file, so model_ is replaced only when OpenFile succeeds.
    auto read = std::make_unique<MemoryListModel>();
    if (!read->OpenFile(path, isCsv)) return false;
    model_ = std::move(*read);
    // The file type box follows what was read: index 1 for CSV, 0 for a list file.
    CbExt->setCurrentIndex(isCsv ? 1 : 0);
    fillFromModel();
    grid_->invalidate();
    grid_->scrollTo(0);
    ShowPage();
    return true;
}

void FmEditorMemory::startFileRead(const QString& path) { setCaption(QFileInfo(path).fileName()); }

bool FmEditorMemory::checkCell(int row, int column, QLineEdit* cell) {
    MemoryItemType& m = model_.Items[size_t(row)];
    // Unused rows pass without checks, because their cells show nothing to store.
    if (!m.Used) return true;
    if (column == ColFrequency)
        return EdCheckScaledField(cell, m.Frequency, ValueLimits.MinFrequencyApplication,
                                  ValueLimits.MaxFrequencyApplication, kMHz, QStringLiteral("#0.000000"), true, true);
    if (column == ColDescription) {
        // A description holding a CSV delimiter is refused, and m.Description keeps its old value.
        if (!EdCheckFreeOfCsvDelimiters(cell->text())) return false;
        m.Description = cell->text();
    }
    return true;
}

bool FmEditorMemory::checkDocument() {
    // The header is checked first, then only the cells the grid currently shows.
    if (!checkHeader()) return false;
    return grid_->checkShownCells();
}

bool FmEditorMemory::writeDocument(const QString& path) {
    // The header boxes are copied into the model first, because fillFromModel below writes them
    // back from the model.
    model_.Name = TbName->text();
    model_.Description = TbDescr->text();
    const bool written = model_.WriteFile(path);
    // The rows went through the library either way: show what it holds now.
    fillFromModel();
    grid_->invalidate();
    ShowPage();
    return written;
}

void FmEditorMemory::showRow(int row) {
    // Scrolling is capped at the scroll bar's maximum, so a row on the last page is shown without
    // scrolling past the end; focus then goes to that row's description cell.
    grid_->scrollTo(std::min(row, grid_->scrollBar()->maximum()));
    grid_->setCellFocus(row, ColDescription);
}

bool FmEditorMemory::SortMemoryList() {
    model_.Name = TbName->text();
    model_.Description = TbDescr->text();
    // The name and description are copied in before sorting, because fillFromModel afterwards
    // overwrites the boxes from model_ and would otherwise discard what was typed.
    const bool sorted = model_.Sort(int16_t(CbSort->currentIndex()));
    fillFromModel();
    return sorted;
}

bool FmEditorMemory::sortAndShow() {
    // The previous busy state is restored afterwards rather than cleared, so the call leaves the
    // status as it found it.
    const bool busy = StatusSetBusy(true);
    MouseUpdate();
    const bool sorted = SortMemoryList();
    if (sorted) {
        // Only a successful sort redraws from the top; a failed sort leaves the page as it was.
        grid_->invalidate();
        grid_->scrollTo(0);
        ShowPage();
    }
    StatusSetBusy(busy);
    MouseUpdate();
    return sorted;
}

void FmEditorMemory::sortButton() {
    if (checkDocument()) sortAndShow();
}

void FmEditorMemory::sortByHeader(int column) {
    int ascending = 0;
    switch (column) {
    // Header clicks map to the ascending codes 1, 3 and 5. Clicking the same column again switches
    // to the next index, which is descending. For example, Frequency goes 3, then 4, then back to
    // 3.
    case ColNumber: ascending = 1; break;
    case ColFrequency: ascending = 3; break;
    case ColDescription: ascending = 5; break;
    // The other columns do not sort.
    default: return;
    }
    if (!EdValidateFocused(this)) return;
    CbSort->setCurrentIndex(CbSort->currentIndex() == ascending ? ascending + 1 : ascending);
    // No name check here: a header sorts also a list that could not be saved yet.
    if (!sortAndShow()) return;
    grid_->setCellFocus(grid_->currentRow(), grid_->currentColumn());
    // The list counts as changed only after a successful sort.
    EditorDataChanged = true;
}

void FmEditorMemory::deleteMemory() {
    MemoryItemType& m = model_.Items[size_t(grid_->currentRow())];
    if (m.Used) {
        // Deleting only clears Used. The row's other fields stay, and they reappear if the row is
        // checked or typed into again.
        m.Used = false;
        grid_->invalidate();
        ShowPage();
        grid_->setCellFocus(grid_->currentRow(), grid_->currentColumn());
    }
    // The flag is set and the button disabled even when the row was already unused.
    EditorDataChanged = true;
    BtDel->setEnabled(false);
}

void FmEditorMemory::ShowEditorDialog() {
    const int row = grid_->currentRow();
    // The row is copied into the shared MemoryItemEdit, which the dialog reads on load and writes
    // on OK or Delete.
    MemoryItemEdit = model_.Items[size_t(row)];
    {
        // The dialog exists only inside this block. Its result is left in MemoryItemEdit when the
        // block ends.
        fmEditorMemoryListProp dialog(this);
        DlgShow(&dialog);
    }
    // The copy back runs whatever button closed the dialog. After Cancel, MemoryItemEdit still
    // holds the row's own value, so the row is rewritten unchanged.
    model_.Items[size_t(row)] = MemoryItemEdit;
    grid_->invalidate();
    ShowPage();
    grid_->setCellFocus(row, grid_->currentColumn());
}

