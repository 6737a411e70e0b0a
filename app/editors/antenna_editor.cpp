/*
 * Builds the antenna list editor window and keeps its controls in step with an AntennaListModel
 * that holds the document. The constructor makes the header, a paged grid of kVisibleRows lines
 * (number, include mark, name), the property panel and the button row, then wires them. Grid
 * signals and panel edits write straight into the current row, call markUsed and set
 * EditorDataChanged; the display routines save and restore that flag, and Refreshing marks panel
 * updates made by code rather than typing. Opening reads into a fresh model before replacing the
 * shown one. The two link panes tie the current row to a k-factor table or correction set, picked
 * in a dialog or made in a nested editor.
 */
#include "editors/antenna_editor.h"

#include "editors/correction_set_model.h"
#include "editors/editor_frame.h"
#include "editors/editor_window.h"
#include "editors/field_validation.h"
#include "editors/kfactor_table_model.h"
#include "editors/memory_list_model.h"
#include "editors/number_fields.h"
#include "instrument/file_kinds.h"
#include "instrument/list_names.h"
#include "shell/entry_points.h"
#include "shell/help.h"
#include "shell/message_service.h"
#include "shell/text_service.h"
#include "shell/utilities.h"
#include "shell/value_format.h"
#include "help_ids.h"
#include "text_ids.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// Makes a named line edit limited to maxLength characters; right set aligns its text to the right,
// which the panel uses for its number fields.
QLineEdit* makeBox(QWidget* parent, const char* name, int maxLength, bool right = false) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(maxLength);
    if (right) box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

QLabel* makeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// A set is linked only when it reads as the correction set editor's Open reads it; a refused
// file is reported as that Open reports it. The editors are modal, so no correction set
// editor holds the library's one set while this one passes through it.
bool correctionSetReads(const QString& path) {
    // A local model, so the antenna row never takes anything from the set; only whether it reads
    // matters.
    CorrectionSetModel set;
    QString reported = path;
    // The two steps run in order and both must succeed: ReadFromLibrary runs only after LoadFile
    // has put the file into the library.
    if (CorrectionSetModel::LoadFile(path) && set.ReadFromLibrary(reported)) return true;
    // Either step failing reports the path and refuses the link, so the row's set name stays as it
    // was.
    EdReportUnreadableFile(path);
    return false;
}

}  // namespace

// The base window is given the antenna file kind only; the kind is switched for a while when a
// linked table is picked or made.
FmEditorAntenna::FmEditorAntenna(QWidget* parent) : ListEditorWindow({filekind::Antenna}, parent) {
    setObjectName(QStringLiteral("FmEditorAntenna"));
    QGridLayout* header = makeHeader();
    createGrid();
    createPropertyPanel();
    // Each pair ties a member pointer to the object name its button is made with.
    QHBoxLayout* buttons = makeButtonRow({{&BtNew, "BtNew"},
                                          {&BtOpen, "BtOpen"},
                                          {&BtSave, "BtSave"},
                                          {&BtDelete, "BtDelete"},
                                          {&BtHelp, "BtHelp"},
                                          {&BtClose, "BtClose"}});
    layOut(header, buttons);
    // Wiring comes last: the connect functions use the grid, panel and button members made above.
    connectCommands();
    connectGrid();
    connectPropertyPanel();
}

void FmEditorAntenna::createGrid() {
    FrAntennaList = new QGroupBox(this);
    // The name column holds at most 32 characters, the same limit as TbAntennaName, so a name
    // typed in either place fits in the other.
    grid_ = new PagedGrid({{GridColumn::Line, txt::HdrAntennaNumber, 50, Qt::AlignRight, 32767, 1},
                           {GridColumn::Check, txt::HdrAntennaInclude, 50},
                           {GridColumn::Edit, txt::HdrAntennaName, 220, Qt::AlignLeft, 32}},
                          kVisibleRows, this, FrAntennaList);
    (new QVBoxLayout(FrAntennaList))->addWidget(grid_);
}

void FmEditorAntenna::createPropertyPanel() {
    FrProperties = new QGroupBox(this);
    auto* panel = new QGridLayout(FrProperties);
    LbAntennaName = makeLabel(FrProperties, "LbAntennaName");
    TbAntennaName = makeBox(FrProperties, "TbAntennaName", 32);
    EdKeepFileText(TbAntennaName);
    LbStartFreq = makeLabel(FrProperties, "LbStartFreq");
    TbStartFreq = makeBox(FrProperties, "TbStartFreq", 13, true);
    LbStartFrequencyUnit = makeLabel(FrProperties, "LbStartFrequencyUnit");
    LbStopFreq = makeLabel(FrProperties, "LbStopFreq");
    TbStopFreq = makeBox(FrProperties, "TbStopFreq", 13, true);
    LbStopFrequencyUnit = makeLabel(FrProperties, "LbStopFrequencyUnit");
    LbFreqOffset = makeLabel(FrProperties, "LbFreqOffset");
    TbFreqOffset = makeBox(FrProperties, "TbFreqOffset", 13, true);
    LbFrequencyOffsetUnit = makeLabel(FrProperties, "LbFrequencyOffsetUnit");
    LbPassiveBits = makeLabel(FrProperties, "LbPassiveBits");
    CbPassiveBits = new QComboBox(FrProperties);
    CbPassiveBits->setObjectName(QStringLiteral("CbPassiveBits"));
    LbActiveBits = makeLabel(FrProperties, "LbActiveBits");
    CbActiveBits = new QComboBox(FrProperties);
    CbActiveBits->setObjectName(QStringLiteral("CbActiveBits"));
    LbAntennaCode = makeLabel(FrProperties, "LbAntennaCode");
    TbAntennaCode = makeBox(FrProperties, "TbAntennaCode", 3, true);
    LbNorthOffset = makeLabel(FrProperties, "LbNorthOffset");
    TbNorthOffset = makeBox(FrProperties, "TbNorthOffset", 5, true);
    Label1 = makeLabel(FrProperties, "Label1");
    // Running row index of the panel's grid layout; every field row and both link panes take the
    // next one.
    int line = 0;
    panel->addWidget(LbAntennaName, line, 0);
    // The name box spans the field and unit columns, since it has no unit label.
    panel->addWidget(TbAntennaName, line++, 1, 1, 2);
    // Each entry is a caption, its field and an optional unit label; nullptr leaves the third
    // column empty.
    const std::tuple<QLabel*, QWidget*, QLabel*> fields[] = {
        {LbStartFreq, TbStartFreq, LbStartFrequencyUnit}, {LbStopFreq, TbStopFreq, LbStopFrequencyUnit},
        {LbFreqOffset, TbFreqOffset, LbFrequencyOffsetUnit}, {LbPassiveBits, CbPassiveBits, nullptr},
        {LbActiveBits, CbActiveBits, nullptr}, {LbAntennaCode, TbAntennaCode, nullptr},
        {LbNorthOffset, TbNorthOffset, Label1}};
    for (const auto& [label, box, unit] : fields) {
        panel->addWidget(label, line, 0);
        panel->addWidget(box, line, 1);
        if (unit) panel->addWidget(unit, line, 2);
        ++line;
    }
    // Both panes are built by the same helper and their controls copied into the members the rest
    // of the window uses.
    const LinkPane kfactor = createLinkPane("LbFileName", "TbKfactor", "BtSelectKfactor", "BtNewKfactor");
    FrKfactorTable = kfactor.frame;
    LbFileName = kfactor.label;
    TbKfactor = kfactor.box;
    BtSelectKfactor = kfactor.select;
    BtNewKfactor = kfactor.make;
    const LinkPane set =
        createLinkPane("LbCorrectionSetFileName", "TbCorrectionSet", "BtSelectCorrectionSet", "BtNewCorrectionSet");
    FrCorrectionSet = set.frame;
    LbCorrectionSetFileName = set.label;
    TbCorrectionSet = set.box;
    BtSelectCorrectionSet = set.select;
    BtNewCorrectionSet = set.make;
    // The link panes go below the fields and span all three columns.
    panel->addWidget(FrKfactorTable, line++, 0, 1, 3);
    panel->addWidget(FrCorrectionSet, line++, 0, 1, 3);
}

FmEditorAntenna::LinkPane FmEditorAntenna::createLinkPane(const char* labelName, const char* boxName,
                                                          const char* selectName, const char* makeName) {
    LinkPane pane;
    pane.frame = new QGroupBox(FrProperties);
    auto* layout = new QGridLayout(pane.frame);
    pane.label = makeLabel(pane.frame, labelName);
    pane.box = makeBox(pane.frame, boxName, 40);
    // The name box is read-only to the user: its text changes only through the select and new
    // buttons, by way of setLinkName.
    pane.box->setEnabled(false);
    // Buttons are made without captions; applyTexts gives them their texts.
    pane.select = FrmMakeButton(pane.frame, selectName, QString());
    pane.make = FrmMakeButton(pane.frame, makeName, QString());
    layout->addWidget(pane.label, 0, 0);
    layout->addWidget(pane.box, 0, 1, 1, 2);
    layout->addWidget(pane.select, 1, 1);
    layout->addWidget(pane.make, 1, 2);
    return pane;
}

void FmEditorAntenna::layOut(QGridLayout* header, QHBoxLayout* buttons) {
    auto* middle = new QHBoxLayout;
    middle->addWidget(FrAntennaList);
    middle->addWidget(FrProperties);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(middle);
    layout->addLayout(buttons);
}

void FmEditorAntenna::connectCommands() {
    setRowDeleteButton(BtDelete);
    // Delete clears the current row, not the whole list.
    command(BtDelete, [this] { deleteRow(); });
    command(BtSelectKfactor, [this] { selectKFactorTable(); });
    command(BtNewKfactor, [this] { newKFactorTable(); });
    command(BtSelectCorrectionSet, [this] { selectCorrectionSet(); });
    command(BtNewCorrectionSet, [this] { newCorrectionSet(); });
}

void FmEditorAntenna::connectGrid() {
    // The grid asks before leaving a row, so a used row with a number field out of range keeps the
    // selection until it is corrected.
    grid_->mayLeaveRow = [this] { return LineValid(); };
    // Only the name cell of a used row is checked for CSV delimiters; any other column, or any
    // cell of an unused row, always passes.
    grid_->checkCellOnLeave = [this](int row, int column, QLineEdit* cell) {
        return column != ColName || !model_.Antennas[size_t(row)].Used || EdCheckFreeOfCsvDelimiters(cell->text());
    };
    connect(grid_, &PagedGrid::rowSelected, this, &FmEditorAntenna::showPanel);
    connect(grid_, &PagedGrid::checkClicked, this, &FmEditorAntenna::includeClicked);
    connect(grid_, &PagedGrid::cellEdited, this, &FmEditorAntenna::nameCellEdited);
}

void FmEditorAntenna::connectPropertyPanel() {
    connect(TbAntennaName, &QLineEdit::textEdited, this, &FmEditorAntenna::antennaNameEdited);
    // An unused row passes, so leaving an empty panel shows no message.
    EdValidateOnLeave(TbAntennaName,
                      [this] { return !current().Used || EdCheckFreeOfCsvDelimiters(TbAntennaName->text()); });
    for (QLineEdit* box : numberFields()) {
        EdAcceptNumbersOnly(box);
        connect(box, &QLineEdit::textEdited, this, &FmEditorAntenna::numberFieldEdited);
        // On leave the antenna code is checked with rounding (integerRounded true), while
        // LineValid checks it without.
        EdValidateOnLeave(box, [this, box] { return !current().Used || checkNumberField(box, true); });
    }
    // QComboBox::activated fires only on a user choice, so setCurrentIndex in showPanel does not
    // count as an edit.
    for (QComboBox* bits : {CbPassiveBits, CbActiveBits})
        connect(bits, &QComboBox::activated, this, [this, bits](int index) { bitPatternChosen(bits, index); });
    // The filter selects a field's text on focus and turns Enter into Tab in the number fields.
    TbAntennaName->installEventFilter(this);
    for (QLineEdit* box : numberFields()) box->installEventFilter(this);
}

void FmEditorAntenna::includeClicked(int row, int, bool on) {
    // The changed flag is set for any clicked row; the model is written only when the clicked row
    // is the current one.
    EditorDataChanged = true;
    if (row != grid_->currentRow()) return;
    // On is stored as 255 and off as 0, the same values a list file read gives (include & 0xFF).
    current().Include = on ? 255 : 0;
    markUsed();
}

void FmEditorAntenna::nameCellEdited(int row, int, const QString& text) {
    if (row != grid_->currentRow()) return;
    current().Name = text;
    markUsed();
    // Refreshing is set while the panel's name box takes the text from the grid cell.
    Refreshing = true;
    TbAntennaName->setText(text);
    Refreshing = false;
    EditorDataChanged = true;
}

void FmEditorAntenna::antennaNameEdited(const QString& text) {
    EditorDataChanged = true;
    // An edit that leaves the name as it was does not mark the row used.
    if (text == current().Name) return;
    current().Name = text;
    markUsed();
    // k is the current row's line on the shown page: current row 25 with top row 20 gives k = 5; a
    // row scrolled off the page has no cell to update.
    const int k = grid_->currentRow() - grid_->topRow();
    if (k >= 0 && k < kVisibleRows) grid_->editCell(k, ColName)->setText(text);
}

void FmEditorAntenna::numberFieldEdited() {
    // Panel text set by code while Refreshing is true is not counted as an edit.
    if (Refreshing) return;
    markUsed();
    EditorDataChanged = true;
}

void FmEditorAntenna::bitPatternChosen(QComboBox* bits, int index) {
    // The reference picks the row's field that belongs to the combo that fired.
    int16_t& pattern = bits == CbPassiveBits ? current().PassiveBits : current().ActiveBits;
    // The combo's index is the pattern itself, since applyTexts adds the four items in order "00"
    // to "11".
    if (index == pattern) return;
    pattern = int16_t(index);
    markUsed();
    EditorDataChanged = true;
}

// Only the name column takes its text from the model; the number and include columns give none
// here.
QString FmEditorAntenna::cellText(int row, int column) const {
    return column == ColName ? model_.Antennas[size_t(row)].Name : QString();
}

// Any nonzero Include shows as checked.
bool FmEditorAntenna::cellChecked(int row, int) const { return model_.Antennas[size_t(row)].Include != 0; }

bool FmEditorAntenna::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // TbName and TbDescr are the header's boxes; the select-all and Enter handling is only for
    // panel fields.
    const bool panelField = watched != TbName && watched != TbDescr;
    if (type == QEvent::FocusIn && panelField) {
        // Focus selects the whole text, so typing replaces the old value.
        if (auto* box = qobject_cast<QLineEdit*>(watched)) box->selectAll();
    } else if (type == QEvent::KeyPress && panelField && watched != TbAntennaName) {
        // Enter in a number field moves on like Tab.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter is consumed after moving focus; the name box is left out and keeps its own
            // Enter handling.
            focusNextChild();
            return true;
        }
    }
    // Every other event, and every event of the header boxes, goes on to the base window.
    return ListEditorWindow::eventFilter(watched, event);
}

void FmEditorAntenna::markUsed() {
    // Any edit makes the row used: only used rows are checked, written to files and counted at
    // save.
    current().Used = true;
    BtDelete->setEnabled(true);
}

void FmEditorAntenna::clearAntennas() {
    model_.ClearAntennas();
    // A freshly cleared list has nothing to save, so the flag is reset.
    EditorDataChanged = false;
}

void FmEditorAntenna::ShowPage(bool forced) {
    // The flag is saved and put back so that redrawing the page never counts as a change.
    const bool changed = EditorDataChanged;
    // Forced redraws make every visible cell read its text and check mark from the model again.
    if (forced) grid_->invalidate();
    grid_->showPage();
    EditorDataChanged = changed;
}

void FmEditorAntenna::ShowRow(int row) {
    // A row already on the shown page is only selected, without scrolling.
    if (row >= grid_->topRow() && row < grid_->topRow() + kVisibleRows) {
        grid_->selectRow(row, true);
        return;
    }
    grid_->selectRow(row, false);
    // The scroll position is capped at the scroll bar's maximum: with a maximum of 79, row 95
    // scrolls to 79 and is shown on the last page.
    grid_->scrollTo(std::min(row, grid_->scrollBar()->maximum()));
}

void FmEditorAntenna::showPanel(int row) {
    // The flag is saved because filling the panel must not count as an edit.
    const bool changed = EditorDataChanged;
    nameProperties(row);
    Refreshing = true;
    AntennaItemType& a = model_.Antennas[size_t(row)];
    // An unused row shows zero defaults in the panel without writing them into the model.
    if (!a.Used) {
        TbAntennaName->clear();
        for (QLineEdit* box : {TbStartFreq, TbStopFreq, TbFreqOffset}) box->setText(EdFormatMHz(0));
        CbPassiveBits->setCurrentIndex(0);
        CbActiveBits->setCurrentIndex(0);
        TbKfactor->clear();
        TbAntennaCode->setText(QStringLiteral("0"));
        TbNorthOffset->setText(StrFormatNumber(QStringLiteral("0"), QStringLiteral("##0.0")));
        TbCorrectionSet->clear();
        BtDelete->setEnabled(false);
    } else {
        TbAntennaName->setText(a.Name);
        TbStartFreq->setText(EdFormatMHz(a.StartFrequency));
        TbStopFreq->setText(EdFormatMHz(a.StopFrequency));
        TbFreqOffset->setText(EdFormatMHz(a.FrequencyOffset));
        for (auto [box, bits] : {std::pair{CbPassiveBits, &a.PassiveBits}, std::pair{CbActiveBits, &a.ActiveBits}}) {
            // A pattern outside 0 to 3 is reset to 0 in the row itself, since the combos hold only
            // four items.
            if (*bits < 0 || *bits >= 4) *bits = 0;
            box->setCurrentIndex(*bits);
        }
        TbKfactor->setText(a.KFactorTableName);
        TbAntennaCode->setText(QString::number(a.AntennaCode));
        TbCorrectionSet->setText(a.CorrectionSetName);
        // North offset is shown with one decimal, as the field's check and the unused default use
        // ##0.0.
        TbNorthOffset->setText(EdFormatScaled(a.NorthOffset, 1, QStringLiteral("##0.0")));
        BtDelete->setEnabled(true);
    }
    Refreshing = false;
    EditorDataChanged = changed;
}

// The panel edits the current row, wherever the grid is scrolled or the focus is: its title
// names that row by the number the grid shows for it ("Properties - Number 1").
void FmEditorAntenna::nameProperties(int row) {
    FrProperties->setTitle(LangGetString(txt::FrameAntennaProperties) + LangGetString(txt::CaptionSeparator) +
                           LangGetString(txt::HdrAntennaNumber) + QLatin1Char(' ') + QString::number(row + 1));
}

bool FmEditorAntenna::checkNumberField(QLineEdit* box, bool integerRounded) {
    // Picks the check by box: start, stop and offset as MHz values within the limits in
    // ValueLimits, north offset as a number with one decimal, and any other box as the antenna
    // code; each check is given the current row's field.
    const ValueLimitsType& lim = ValueLimits;
    AntennaItemType& a = current();
    if (box == TbStartFreq || box == TbStopFreq)
        return EdCheckScaledField(box, box == TbStartFreq ? a.StartFrequency : a.StopFrequency,
                                  lim.MinFrequencyApplication, lim.MaxFrequencyApplication, kMHz, kMHzPattern,
                                  true, true);
    if (box == TbFreqOffset)
        return EdCheckScaledField(box, a.FrequencyOffset, lim.MinAntennaConverterOffset,
                                  lim.MaxAntennaConverterOffset, kMHz, kMHzPattern, true, true);
    if (box == TbNorthOffset)
        return EdCheckDoubleField(box, a.NorthOffset, lim.MinNorthOffset, lim.MaxNorthOffset,
                                  QStringLiteral("##0.0"), true, true);
    // integerRounded chooses between the rounded and the plain integer check of the antenna code.
    return integerRounded
               ? EdCheckIntegerFieldRounded(box, a.AntennaCode, lim.MinAntennaCode, lim.MaxAntennaCode, true, true)
               : EdCheckIntegerField(box, a.AntennaCode, lim.MinAntennaCode, lim.MaxAntennaCode, true, true);
}

bool FmEditorAntenna::LineValid() {
    // An unused row is always valid, so the grid may leave it.
    if (!current().Used) return true;
    // Fields are checked in this order and the first failing one takes the focus, so the user
    // lands on one field at a time.
    for (QLineEdit* box : {TbStartFreq, TbStopFreq, TbFreqOffset, TbNorthOffset, TbAntennaCode}) {
        if (!checkNumberField(box, false)) {
            box->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

bool FmEditorAntenna::CheckBeforeSave() {
    // The header's name and description are checked first.
    if (!checkHeader()) return false;
    // The name in the panel is checked again here because leaving its box is not needed to reach
    // Save.
    if (!EdCheckFreeOfCsvDelimiters(TbAntennaName->text())) {
        TbAntennaName->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // CheckRows may swap a row's start and stop frequency in the model, and then reports it in
    // exchanged.
    const AntennaRowsCheck check = model_.CheckRows();
    // The panel shows the current row's frequencies exchanged.
    if (check.exchanged || check.messageId == 0) ShowPage(true);
    if (check.messageId == 0) return true;
    MsgShow(check.messageId);
    // Only a frequency failure sets a row; the too-many-included message has none to point at.
    if (check.row >= 0) {
        ShowRow(check.row);
        (check.stopFrequency ? TbStopFreq : TbStartFreq)->setFocus(Qt::OtherFocusReason);
    }
    return false;
}

void FmEditorAntenna::applyTexts() {
    // Panel updates after this are again treated as edits until code sets Refreshing.
    Refreshing = false;
    for (QComboBox* bits : {CbPassiveBits, CbActiveBits})
        for (int16_t b = 0; b < 4; ++b) bits->addItem(ModBitPatternToStr(b));
    // The grid starts at its top with the first row selected, and the panel's title names that
    // row.
    grid_->scrollTo(0);
    grid_->selectRow(0, true);
    FrAntennaList->setTitle(LangGetString(txt::FrameAntennaList));
    nameProperties(grid_->currentRow());
    FrKfactorTable->setTitle(LangGetString(txt::FrameKfactorTable));
    FrCorrectionSet->setTitle(LangGetString(txt::FrameCorrectionSet));
    const std::pair<QWidget*, uint32_t> captions[] = {
        {LbAntennaName, txt::LabelAntennaName},
        {LbStartFreq, txt::LabelStartFrequency},
        {LbStartFrequencyUnit, txt::UnitStartFrequency},
        {LbStopFreq, txt::LabelStopFrequency},
        {LbStopFrequencyUnit, txt::UnitStopFrequency},
        {LbFreqOffset, txt::LabelFrequencyOffset},
        {LbFrequencyOffsetUnit, txt::UnitFrequencyOffset},
        {LbPassiveBits, txt::LabelPassiveBits},
        {LbActiveBits, txt::LabelActiveBits},
        {LbAntennaCode, txt::LabelAntennaCode},
        {LbNorthOffset, txt::LabelNorthOffset},
        {LbFileName, txt::LabelKfactorFileName},
        {LbCorrectionSetFileName, txt::LabelCorrectionSetFileName}};
    for (auto [w, id] : captions) LangApplyControl(w, id);
    // The unit label of the north offset is fixed text, not taken from the language texts.
    Label1->setText(QStringLiteral("Deg"));
    // Screen readers name each field by its own label rather than by the pane around it, and
    // a choice by its label rather than by its current value.
    const std::pair<QLabel*, QWidget*> labelled[] = {
        {LbAntennaName, TbAntennaName}, {LbStartFreq, TbStartFreq},     {LbStopFreq, TbStopFreq},
        {LbFreqOffset, TbFreqOffset},   {LbPassiveBits, CbPassiveBits}, {LbActiveBits, CbActiveBits},
        {LbAntennaCode, TbAntennaCode}, {LbNorthOffset, TbNorthOffset}, {LbFileName, TbKfactor},
        {LbCorrectionSetFileName, TbCorrectionSet}};
    // A buddy makes a label's shortcut key move focus to its field.
    for (auto [label, field] : labelled) label->setBuddy(field);
    CbPassiveBits->setAccessibleName(LbPassiveBits->text());
    CbActiveBits->setAccessibleName(LbActiveBits->text());
    for (QGroupBox* pane : {FrKfactorTable, FrCorrectionSet}) pane->setAccessibleName(pane->title());
    EdApplyButtonTexts({{BtSelectKfactor, txt::CaptionSelectKfactor},
                        {BtNewKfactor, txt::CaptionNewKfactor},
                        {BtSelectCorrectionSet, txt::CaptionSelectCorrectionSet},
                        {BtNewCorrectionSet, txt::CaptionNewCorrectionSet},
                        {BtDelete, txt::CaptionDelete}});
    setProperty("helpContextId", hlp::AntennaEditor);
    FrAntennaList->setProperty("helpContextId", hlp::AntennaEditorList);
    FrProperties->setProperty("helpContextId", hlp::AntennaEditorProperties);
    FrKfactorTable->setProperty("helpContextId", hlp::AntennaEditorKfactorTable);
    FrCorrectionSet->setProperty("helpContextId", hlp::AntennaEditorCorrectionSet);
    for (QWidget* w : grid_->findChildren<QWidget*>()) w->setProperty("helpContextId", hlp::AntennaEditorGrid);
    // Delete starts disabled and is enabled once a used row is shown or a row becomes used.
    BtDelete->setEnabled(false);
}

void FmEditorAntenna::clearDocument() {
    // New empties the header boxes and the model's header and rows, then redraws the whole page.
    TbName->clear();
    TbDescr->clear();
    model_.Name.clear();
    model_.Description.clear();
    clearAntennas();
    ShowPage(true);
}

bool FmEditorAntenna::OpenFile(const QString& path) {
    // Read beside the shown list: a refused file leaves it as it was.
    auto fresh = std::make_unique<AntennaListModel>();
    // The format follows the path: CSV paths are read as CSV, any other path as a list file.
    const bool csv = EdIsCsvPath(path);
    const bool read = csv ? fresh->ReadAntennaCSVFile(path) : fresh->ReadAntennaNKFile(path);
    // On failure the fresh model is dropped and the shown list, its header and the changed flag
    // stay as they were.
    if (!read) return false;
    clearAntennas();
    // The extension choice follows the file read: index 1 for CSV, 0 for a list file.
    CbExt->setCurrentIndex(csv ? 1 : 0);
    // The read model replaces the shown one whole, name and description included.
    model_ = std::move(*fresh);
    TbName->setText(model_.Name);
    TbDescr->setText(model_.Description);
    if (read) {
        // The freshly opened list is shown from its first row.
        grid_->scrollTo(0);
        ShowPage(true);
        grid_->selectRow(0, true);
    }
    return read;
}

bool FmEditorAntenna::WriteFile(const QString& path) {
    // The header boxes are copied into the model first, so the file carries what the user sees.
    model_.Name = TbName->text();
    model_.Description = TbDescr->text();
    return EdIsCsvPath(path) ? model_.WriteAntennaCSVFile(path) : model_.WriteAntennaNKFile(path);
}

void FmEditorAntenna::showRow(int row) {
    ShowRow(row);
    // After showing the row, the focus goes to its name cell.
    grid_->setCellFocus(row, ColName);
}

void FmEditorAntenna::deleteRow() {
    // The row is reset to a default item, which is unused, so it is neither written nor checked
    // afterwards.
    current() = AntennaItemType{};
    ShowPage(true);
    // A deleted row is a change like any other: Close must offer to save it.
    EditorDataChanged = true;
}

// field names the row's member to set, such as &AntennaItemType::KFactorTableName.
void FmEditorAntenna::setLinkName(QLineEdit* box, QString AntennaItemType::*field, const QString& name) {
    box->setText(name);
    EditorDataChanged = true;
    current().*field = name;
    markUsed();
}

bool FmEditorAntenna::takeKFactorRange(const QString& path) {
    // The table is read only for its range; its frequencies become the row's start and stop, each
    // only when the table gives it.
    KFactorTableModel table;
    bool isCsv = false;
    if (!table.ReadFile(path, isCsv)) return false;
    double f = 0;
    if (table.FirstFrequency(f)) {
        current().StartFrequency = f;
        TbStartFreq->setText(EdFormatMHz(f));
        markUsed();
    }
    if (table.LastFrequency(f)) {
        current().StopFrequency = f;
        TbStopFreq->setText(EdFormatMHz(f));
        markUsed();
    }
    // True whenever the file was read, even if neither frequency was taken.
    return true;
}

void FmEditorAntenna::selectKFactorTable() {
    // The editor kind is switched so the open dialog and default directory are those of k-factor
    // files; every path through here switches back to the antenna kind.
    EdSetEditorKind(filekind::Kfactor);
    const QString path = EdShowOpenDialog(CgGetDefaultDirectory());
    if (!path.isEmpty() && takeKFactorRange(path)) {
        // The folder of the chosen file is remembered for later k-factor dialogs.
        ModelInfo.PcPath[size_t(filekind::Kfactor)] = QFileInfo(path).absolutePath();
        // The row keeps only the base name: "tables/horn.kft" links as "horn".
        setLinkName(TbKfactor, &AntennaItemType::KFactorTableName, QFileInfo(path).completeBaseName());
    }
    EdSetEditorKind(filekind::Antenna);
}

void FmEditorAntenna::newKFactorTable() {
    // NewKFactorFile is the string the nested editor fills with the file name it saved.
    const QString saved = runNestedEditor(filekind::Kfactor, NewKFactorFile);
    if (!saved.isEmpty()) {
        // The editor leaves a bare file name; it saved the table into its kind's folder.
        const QString path = QDir(ModelInfo.PcPath[size_t(filekind::Kfactor)]).filePath(saved);
        // The range is taken when the saved table reads; the name is linked either way.
        takeKFactorRange(path);
        setLinkName(TbKfactor, &AntennaItemType::KFactorTableName, QFileInfo(saved).completeBaseName());
    }
    EdSetEditorKind(filekind::Antenna);
}

QString FmEditorAntenna::runNestedEditor(int16_t kind, QString& savedFile) {
    // The nested editor's Load clears the one changed flag: this list's edits must survive it.
    const bool changed = EditorDataChanged;
    // It starts a new table, and its Unload forgets the path this window still goes by.
    const QString listPath = EditorFilePath;
    // Cleared first, so an empty result means the nested editor saved nothing.
    savedFile.clear();
    EdSetEditorKind(kind);
    // The nested editor runs to its end before this returns.
    EdShowEditor(kind, QString());
    EditorDataChanged = changed;
    EditorFilePath = listPath;
    // Surrounding spaces are trimmed, so a name of only spaces counts as nothing saved.
    return savedFile.trimmed();
}

void FmEditorAntenna::selectCorrectionSet() {
    EdSetEditorKind(filekind::CorrectionSet);
    const QString path = EdShowOpenDialog(CgGetDefaultDirectory());
    // The set is linked only after correctionSetReads has read it; a refused file is reported
    // there.
    if (!path.isEmpty() && correctionSetReads(path)) {
        // The folder of the chosen set is remembered for later correction set dialogs.
        ModelInfo.PcPath[size_t(filekind::CorrectionSet)] = QFileInfo(path).absolutePath();
        setLinkName(TbCorrectionSet, &AntennaItemType::CorrectionSetName, QFileInfo(path).completeBaseName());
    }
    EdSetEditorKind(filekind::Antenna);
}

void FmEditorAntenna::newCorrectionSet() {
    const QString saved = runNestedEditor(filekind::CorrectionSet, NewCorrectionSetFile);
    // A new correction set links by its base name only; unlike a k-factor table, it gives the row
    // no frequency range.
    if (!saved.isEmpty()) setLinkName(TbCorrectionSet, &AntennaItemType::CorrectionSetName, QFileInfo(saved).completeBaseName());
    EdSetEditorKind(filekind::Antenna);
}

