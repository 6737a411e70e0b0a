/*
 * Edits a correction set: a header (file name, antenna name and code, manufacturer name, frequency
 * range) above three paged grids on tabs (k-factor, omniphase, azimuth), each bound to one table
 * of model_. Cell edits pass through CellChanged and CheckCell into the model, whose per-cell
 * error flags cellColour paints. Saving runs checkDocument (the header fields in a fixed order,
 * then each table converted, checked and sorted in the library, then the header written to the
 * library) before writeDocument writes the file. Loading asks CorrectionSetModel::LoadFile first
 * and resets the editor only once the file is accepted. Filling mutes CellChanged while a grid
 * repaints, and ShowGrid keeps EditorDataChanged unchanged across a repaint.
 */
#include "editors/correction_set_editor.h"

#include "editors/editor_frame.h"
#include "editors/editor_state.h"
#include "editors/editor_window.h"
#include "editors/field_validation.h"
#include "editors/list_errors.h"
#include "editors/number_fields.h"
#include "instrument/file_kinds.h"
#include "instrument/list_names.h"
#include "screens/table_graph.h"
#include "shell/message_service.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "shell/utilities.h"
#include "help_ids.h"
#include "text_ids.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

using namespace corrset;

// Unit codes that ViewTable passes to EdShowTableGraph: kUnitDb for the k-factor table,
// kUnitDegree for the omniphase table.
constexpr uint8_t kUnitDb = 25;
constexpr uint8_t kUnitDegree = 11;
constexpr int kBlockNameLength = 19;  // characters of a name in the set's blocks

// Returns early when the base colour already matches, so focus events that change nothing do not
// reset the palette.
void setColour(QWidget* box, const QColor& colour) {
    QPalette p = box->palette();
    if (p.color(QPalette::Base) == colour) return;
    p.setColor(QPalette::Base, colour);
    box->setPalette(p);
}

}  // namespace

// A grid column c reads table text column c - 1, so column 2 of row 5 gives Rows[5].Text[1]; the
// line column 0 and any row or column out of range give an empty string.
QString CorrSetGrid::cellText(int row, int column) const {
    // Column 0 of the paged grid is the row number.
    if (row < 0 || row >= CorrSetTable::kRows || column < 1 || column > Table->ColumnCount) return QString();
    return Table->Rows[size_t(row)].Text[size_t(column - 1)];
}

// Order matters: the header and tables must exist before BtHelp takes KT_BtHelp, which makeGrid
// creates, and before the connect calls wire their widgets.
FmEditorCorrectionSet::FmEditorCorrectionSet(QWidget* parent) : ListEditorWindow({filekind::CorrectionSet}, parent) {
    setObjectName(QStringLiteral("FmEditorCorrectionSet"));
    QGridLayout* header = createHeader();
    createTables();
    // The Help button sits on the k-factor tab; the window's Help otherwise.
    BtHelp = KT_BtHelp;
    QHBoxLayout* buttons =
        makeButtonRow({{&BtNew, "BtNew"}, {&BtOpen, "BtOpen"}, {&BtSave, "BtSave"}, {&BtClose, "BtClose"}}, true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(CsTab);
    layout->addLayout(buttons);

    connectHeader();
    connectTables();
}

FmEditorCorrectionSet::~FmEditorCorrectionSet() = default;

QGridLayout* FmEditorCorrectionSet::createHeader() {
    auto label = [this](QLabel*& l, const char* name, const QString& text) {
        l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    // Each box gets this window as its event filter, which is what lets eventFilter handle Enter
    // and the focus colours; 32 is only the default length.
    auto box = [this](QLineEdit*& b, const char* name, int maxLength = 32) {
        b = new QLineEdit(this);
        b->setObjectName(QLatin1String(name));
        b->setMaxLength(maxLength);
        b->installEventFilter(this);
        return b;
    };
    auto* top = new QGridLayout;
    top->addWidget(label(LbFileName, "LbFileName", QString()), 0, 0);
    top->addWidget(box(TbFileName, "TbFileName"), 0, 1);
    CbExt = new QComboBox(this);
    CbExt->setObjectName(QStringLiteral("CbExt"));
    CbExt->installEventFilter(this);
    top->addLayout(EdFileTypeRow(this, CbExt), 0, 2);
    top->addWidget(label(LbAntName, "LbAntName", QStringLiteral("Antenna Name")), 1, 0);
    top->addWidget(box(TbAntName, "TbAntName"), 1, 1);
    top->addWidget(label(LbAntCode, "LbAntCode", QStringLiteral("Antenna Code")), 1, 3);
    top->addWidget(box(TbAntCode, "TbAntCode"), 1, 4);
    top->addWidget(label(LbManufactuerName, "LbManufactuerName", QStringLiteral("Manufacturer Name")), 2, 0);
    top->addWidget(box(TbManufacturerName, "TbManufacturerName"), 2, 1);
    top->addWidget(label(LbFreq, "LbFreq", QStringLiteral("Frequency Range (MHz)")), 3, 0);
    top->addWidget(box(TbStartFreq, "TbStartFreq"), 3, 1);
    top->addWidget(label(LbFreqTo, "LbFreqTo", QStringLiteral("to")), 3, 3);
    top->addWidget(box(TbStopFreq, "TbStopFreq"), 3, 4);
    // Plain text keeps the label texts from being read as rich text.
    for (QLabel* l : {LbAntName, LbAntCode, LbManufactuerName, LbFreq, LbFreqTo}) l->setTextFormat(Qt::PlainText);
    EdKeepFileText(TbFileName);
    // The set's blocks hold these names in 19 bytes of the first 256 code points each.
    for (QLineEdit* b : {TbAntName, TbManufacturerName}) {
        // Overrides the 32 set by box(), because the name must fit the block's kBlockNameLength
        // characters.
        b->setMaxLength(kBlockNameLength);
        EdKeepFileText(b, FileCodePage::Latin1);
    }
    nameHeaderBoxes();
    return top;
}

void FmEditorCorrectionSet::nameHeaderBoxes() {
    // Screen readers name the boxes by their labels; the stop box by the range's label and "to".
    const std::pair<QLabel*, QLineEdit*> buddies[] = {{LbFileName, TbFileName},
                                                      {LbAntName, TbAntName},
                                                      {LbAntCode, TbAntCode},
                                                      {LbManufactuerName, TbManufacturerName},
                                                      {LbFreq, TbStartFreq}};
    for (const auto& [l, b] : buddies) l->setBuddy(b);
    // The stop box has no label of its own, so its accessible name joins the range label and "to".
    TbStopFreq->setAccessibleName(LbFreq->text() + QLatin1Char(' ') + LbFreqTo->text());
    // Enter in the manufacturer box moves on by two: past the file type, to the frequencies.
    setTabOrder(TbFileName, TbAntName);
    setTabOrder(TbAntName, TbAntCode);
    setTabOrder(TbAntCode, TbManufacturerName);
    setTabOrder(TbManufacturerName, CbExt);
    setTabOrder(CbExt, TbStartFreq);
    setTabOrder(TbStartFreq, TbStopFreq);
}

void FmEditorCorrectionSet::createTables() {
    // The tabs are added in the order of the grid indices, because makeGrid finds each grid's page
    // by CsTab->widget(g).
    CsTab = new QTabWidget(this);
    CsTab->setObjectName(QStringLiteral("CsTab"));
    const QStringList tabs = {QStringLiteral("K-Factor"), QStringLiteral("Omniphase"), QStringLiteral("Azimuth")};
    for (const QString& tab : tabs) CsTab->addTab(new QWidget(CsTab), tab);
    // The last argument is the grid's visible row count: 20 for the k-factor and omniphase grids,
    // 9 for the azimuth grid with its taller cells.
    makeGrid(KFactor, "KT",
             {{GridColumn::Edit, txt::HdrKfactorFrequency, 130, Qt::AlignRight, 13, 0, true},
              {GridColumn::Edit, txt::HdrKfactorPassive, 150, Qt::AlignRight, 6, 0, true},
              {GridColumn::Edit, txt::HdrKfactorActive, 150, Qt::AlignRight, 6, 0, true}},
             20);
    makeGrid(OmniPhase, "OP",
             {{GridColumn::Edit, txt::HdrOmniphaseFrequency, 130, Qt::AlignRight, 13, 0, true},
              {GridColumn::Edit, txt::HdrOmniphase, 150, Qt::AlignRight, 6, 0, true}},
             20);
    makeGrid(Azimuth, "AZ",
             {{GridColumn::Edit, txt::HdrAzimuthFrequency, 130, Qt::AlignRight, 13, 0, true},
              {GridColumn::Memo, txt::HdrAzimuthList, 330, Qt::AlignLeft, 999, 0, true, kAzimuthDelimiter.at(0)}},
             9);
    // The delete buttons exist only after makeGrid, so they are copied here.
    KT_BtDelete = Grids[KFactor].DeleteButton;
    OP_BtDelete = Grids[OmniPhase].DeleteButton;
    AZ_BtDelete = Grids[Azimuth].DeleteButton;
}

// Binds grid g to model_.Tables[g] and hands the grid &t, the CorrSetGrid whose cellText reads
// that table. The line column inserted in front shifts every data column by one, which is why grid
// columns are reduced by 1 wherever they reach the model.
void FmEditorCorrectionSet::makeGrid(int g, const char* prefix, std::vector<GridColumn> columns, int visibleRows) {
    QWidget* page = CsTab->widget(g);
    CorrSetGrid& t = Grids[size_t(g)];
    t.Table = &model_.Tables[size_t(g)];
    t.VisibleRows = int16_t(visibleRows);
    columns.insert(columns.begin(), GridColumn{GridColumn::Line, 0, 40, Qt::AlignRight, 32767, 1});
    const QString p = QLatin1String(prefix);
    t.Frame = new QGroupBox(page);
    t.Frame->setObjectName(g == KFactor ? QStringLiteral("KFactorGroup")
                                        : g == OmniPhase ? QStringLiteral("OmniphaseGroup") : QStringLiteral("AzimuthGroup"));
    t.Grid = new PagedGrid(std::move(columns), visibleRows, &t, t.Frame);
    t.Grid->setMarking(PagedGrid::Marking::FocusedCell);
    t.Grid->setObjectName(p + QStringLiteral("_Grid"));
    t.Grid->scrollBar()->setObjectName(p + QStringLiteral("_VScroll"));
    // Each azimuth list cell is three text lines high, so longer azimuth lists stay readable.
    if (g == Azimuth)
        for (int k = 0; k < visibleRows; ++k) t.Grid->memoCell(k, 2)->setFixedHeight(3 * fontMetrics().height());
    auto* frame = new QVBoxLayout(t.Frame);
    frame->addWidget(t.Grid);
    // The shorter azimuth page keeps its grid compact rather than spreading its lines.
    frame->addStretch();

    auto button = [&](const QString& name) {
        auto* b = new QPushButton(page);
        b->setObjectName(p + QStringLiteral("_") + name);
        return b;
    };
    auto* row = new QHBoxLayout;
    t.DeleteButton = button(QStringLiteral("BtDelete"));
    t.DeleteButton->setEnabled(false);
    EdSkipValidation(t.DeleteButton);
    row->addWidget(t.DeleteButton);
    QPushButton* sort = button(QStringLiteral("BtSort"));
    row->addWidget(sort);
    (g == KFactor ? KT_BtSort : g == OmniPhase ? OP_BtSort : AZ_BtSort) = sort;
    // Only the k-factor and omniphase tabs get a view button, matching ViewTable, which ignores
    // the azimuth table.
    if (g != Azimuth) {
        QPushButton* view = button(QStringLiteral("BtView"));
        row->addWidget(view);
        (g == KFactor ? KT_BtView : OP_BtView) = view;
    }
    if (g == KFactor) {
        KT_BtHelp = button(QStringLiteral("BtHelp"));
        row->addWidget(KT_BtHelp);
    }
    row->addStretch();
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(t.Frame);
    pageLayout->addLayout(row);
}

void FmEditorCorrectionSet::connectHeader() {
    // The set's file name is the list name of the window.
    LbName = LbFileName;
    TbName = TbFileName;
    wireHeader();
    connect(TbAntName, &QLineEdit::textChanged, this, &FmEditorCorrectionSet::antennaNameChanged);
    connect(TbManufacturerName, &QLineEdit::textChanged, this, &FmEditorCorrectionSet::manufacturerNameChanged);
    // Any text change in a number box marks the set changed, so setting these texts (as InitEditor
    // and showHeader do) does too; those callers reset the flag afterwards.
    for (QLineEdit* b : {TbAntCode, TbStartFreq, TbStopFreq}) {
        connect(b, &QLineEdit::textChanged, this, &FmEditorCorrectionSet::headerNumberChanged);
        EdAcceptNumbersOnly(b);
    }
    // Names are checked when the set is saved; the numbers when they are left.
    EdValidateOnLeave(TbAntName, [this] { return leaveHeaderName(QStringLiteral("AntName")); });
    EdValidateOnLeave(TbManufacturerName, [this] { return leaveHeaderName(QStringLiteral("ManufacturerName")); });
    // A number box keeps the focus until its text passes, whereas leaveHeaderName always lets the
    // name boxes go.
    EdValidateOnLeave(TbAntCode, [this] { return leaveHeaderNumber(QStringLiteral("AntCode")); });
    EdValidateOnLeave(TbStartFreq, [this] { return leaveHeaderNumber(QStringLiteral("StartFreq")); });
    EdValidateOnLeave(TbStopFreq, [this] { return leaveHeaderNumber(QStringLiteral("StopFreq")); });
}

void FmEditorCorrectionSet::connectTables() {
    command(KT_BtView, [this] { ViewTable(KFactor); });
    command(OP_BtView, [this] { ViewTable(OmniPhase); });
    command(KT_BtSort, [this] { SortKFactorTable(); });
    command(OP_BtSort, [this] { SortOmniPhaseTable(); });
    command(AZ_BtSort, [this] { SortAzimuthTable(); });
    // One connectGrid call per table, so g in its lambdas is also the index into Grids and
    // model_.Tables.
    for (int g = 0; g < CorrectionSetModel::kTables; ++g) connectGrid(g);
    connect(CsTab, &QTabWidget::currentChanged, this, &FmEditorCorrectionSet::showTab);
}

void FmEditorCorrectionSet::connectGrid(int g) {
    CorrSetGrid& t = Grids[size_t(g)];
    connect(t.DeleteButton, &QPushButton::clicked, this, [this, g] { DeleteRow(g); });
    connect(t.Grid, &PagedGrid::cellEdited, this,
            [this, g](int r, int column, const QString& text) { CellChanged(g, r, column - 1, text); });
    connect(t.Grid, &PagedGrid::cellFocused, this, [this, g](int r, int) { cellFocused(g, r); });
    // A cell's check marks it but never keeps the focus: the table checks report.
    t.Grid->checkTextOnLeave = [this, g](int r, int column, QString& text) {
        GridRow& row = model_.Tables[size_t(g)].Rows[size_t(r)];
        row.Text[size_t(column - 1)] = text;
        CheckCell(g, column - 1, r);
        text = row.Text[size_t(column - 1)];
        return true;
    };
    t.Grid->cellColour = [this, g](int r, int column, bool focused) { return cellColour(g, r, column - 1, focused); };
    // The frame and every child that exists at this point get the filter, so a wheel turn over any
    // part of the grid reaches eventFilter.
    t.Frame->installEventFilter(this);
    for (QWidget* w : t.Frame->findChildren<QWidget*>()) w->installEventFilter(this);
}

// The flag is set only when the text differs from the stored header name, and never cleared here,
// so showing the stored name does not mark the set changed.
void FmEditorCorrectionSet::antennaNameChanged(const QString& text) {
    if (text != CorrSetText(model_.Header.h.antennaName)) EditorDataChanged = true;
}

void FmEditorCorrectionSet::manufacturerNameChanged(const QString& text) {
    if (text != CorrSetText(model_.Header.h.manufacturerName)) EditorDataChanged = true;
}

void FmEditorCorrectionSet::headerNumberChanged() { EditorDataChanged = true; }

bool FmEditorCorrectionSet::leaveHeaderName(const QString& name) {
    CheckHeaderField(name);
    return true;
}

bool FmEditorCorrectionSet::leaveHeaderNumber(const QString& name) {
    if (CheckHeaderField(name)) return true;
    MsgShow(txt::MsgNotNumeric);
    return false;
}

// ShowGrid is called before the bounds check because it checks g itself; currentChanged can report
// -1. With current row 45, top row 40 and 20 visible lines the line is 5 and row 45 gets the
// focus; with current row 10 and top row 40 the line is clamped to 0 and row 40 gets it.
void FmEditorCorrectionSet::showTab(int g) {
    ShowGrid(g);
    if (g < 0 || g > 2 || !isVisible()) return;
    // The focus goes back to the cell that had it last, on the line it held.
    PagedGrid* grid = Grids[size_t(g)].Grid;
    const int line = std::clamp(grid->currentRow() - grid->topRow(), 0, grid->visibleRows() - 1);
    // Column 0 is the line column, so the focus goes to column 1 at least.
    grid->setCellFocus(grid->topRow() + line, std::max(1, grid->currentColumn()));
}

void FmEditorCorrectionSet::cellFocused(int g, int row) {
    // A cell focused on another grid brings its tab forward; the delete button follows whether the
    // focused row is used.
    if (CsTab->currentIndex() != g) CsTab->setCurrentIndex(g);
    Grids[size_t(g)].DeleteButton->setEnabled(model_.Tables[size_t(g)].Rows[size_t(row)].Used);
}

// column is already a table column: a focused cell gets the focus colour first, then a flagged
// error in any of the three data columns the error colour, else the normal base colour.
QColor FmEditorCorrectionSet::cellColour(int g, int row, int column, bool focused) const {
    if (focused) return kFocusColour;
    const GridRow& r = model_.Tables[size_t(g)].Rows[size_t(row)];
    if (column >= 0 && column < 3 && r.CellError[size_t(column)]) return kErrorColour;
    return palette().color(QPalette::Base);
}

// The saved name is the file name box text followed by the lower-case extension from CbExt.
QString FmEditorCorrectionSet::savedName() const { return TbFileName->text() + CbExt->currentText().toLower(); }

// Clears the model before the grids are reset and redrawn from their top. EditorDataChanged is
// cleared last, because setting the number boxes to "0" sets it.
void FmEditorCorrectionSet::InitEditor() {
    model_.Clear();
    for (CorrSetGrid& t : Grids) {
        t.Grid->invalidate();
        t.Grid->scrollBar()->setPageStep(t.VisibleRows);
        t.Grid->scrollTo(0);
        t.Grid->selectRow(0, false);
        t.DeleteButton->setEnabled(false);
    }
    Filling = false;
    TbFileName->clear();
    TbAntName->clear();
    TbManufacturerName->clear();
    for (QLineEdit* b : {TbAntCode, TbStartFreq, TbStopFreq}) b->setText(QStringLiteral("0"));
    CbExt->clear();
    CbExt->addItem(LangGetString(txt::ExtCorrectionSet));
    CbExt->setCurrentIndex(0);
    for (int g = 0; g < CorrectionSetModel::kTables; ++g) ShowGrid(g);
    EditorDataChanged = false;
}

// Filling makes CellChanged ignore the edits showPage reports, and EditorDataChanged is restored,
// so a repaint never counts as a change.
void FmEditorCorrectionSet::ShowGrid(int g) {
    if (g < 0 || g > 2) return;
    const bool changed = EditorDataChanged;
    Filling = true;
    Grids[size_t(g)].Grid->showPage();
    EditorDataChanged = changed;
    Filling = false;
}

void FmEditorCorrectionSet::CellChanged(int g, int row, int column, const QString& text) {
    if (Filling) return;
    EditorDataChanged = true;
    CorrSetGrid& t = Grids[size_t(g)];
    // The model's answer (whether the row is now used) decides whether the delete button is
    // enabled.
    t.DeleteButton->setEnabled(model_.CellChanged(g, row, column, text));
    t.Grid->recolour();
}

bool FmEditorCorrectionSet::CheckCell(int g, int column, int row) {
    CorrSetGrid& t = Grids[size_t(g)];
    if (row < 0 || row >= CorrSetTable::kRows || column < 0 || column >= t.Table->ColumnCount) return true;
    const bool ok = model_.CheckCell(g, column, row);
    const int line = row - t.Grid->topRow();
    if (line >= 0 && line < t.VisibleRows) t.Grid->setText(line, column + 1, t.Table->Rows[size_t(row)].Text[size_t(column)]);
    t.Grid->recolour();
    return ok;
}

void FmEditorCorrectionSet::DeleteRow(int g) {
    CorrSetGrid& t = Grids[size_t(g)];
    // The row that had the focus last, wherever the page has been scrolled since.
    const int row = t.Grid->currentRow();
    if (row < 0 || row >= CorrSetTable::kRows) return;
    model_.DeleteRow(g, row);
    // invalidate before ShowGrid so the page is drawn again from the changed table.
    t.Grid->invalidate();
    ShowGrid(g);
    t.DeleteButton->setEnabled(false);
    EditorDataChanged = true;
}

// Scrolls only as far as needed: with 20 visible lines, top 0 and row 25 the grid scrolls to 6,
// showing rows 6 to 25; a row already on the page leaves the scroll position alone.
void FmEditorCorrectionSet::FocusCell(int g, int column, int row) {
    if (g < 0 || g > 2) return;
    CorrSetGrid& t = Grids[size_t(g)];
    row = std::clamp(row, 0, CorrSetTable::kRows - 1);
    if (CsTab->currentIndex() != g) CsTab->setCurrentIndex(g);
    const int top = t.Grid->scrollBar()->value();
    if (row < top) t.Grid->scrollTo(row);
    else if (row >= top + t.VisibleRows) t.Grid->scrollTo(row - t.VisibleRows + 1);
    ShowGrid(g);
    t.Grid->setCellFocus(row, column + 1);
}

// Scrolls the current tab's grid by one page step, up for a positive delta and down otherwise,
// clamped to 0 and the scroll bar maximum. It acts only when the pointer lies inside a visible
// frame; the modifiers are ignored.
void FmEditorCorrectionSet::MouseWheel(int32_t, int32_t delta, int32_t x, int32_t y) {
    const QPoint at(x, y);
    for (const CorrSetGrid& t : Grids) {
        if (!t.Frame->isVisible() || !t.Frame->rect().contains(t.Frame->mapFromGlobal(at))) continue;
        const int g = CsTab->currentIndex();
        if (g < 0 || g > 2) return;
        PagedGrid* grid = Grids[size_t(g)].Grid;
        const QScrollBar* bar = grid->scrollBar();
        const int page = bar->pageStep();
        grid->scrollByUser(delta > 0 ? std::max(0, bar->value() - page) : std::min(bar->maximum(), bar->value() + page));
        return;
    }
}

// Wheel events over a grid frame or any descendant are taken over by MouseWheel and consumed;
// Enter in a header box moves the focus on instead of being passed along; focus changes recolour
// the header boxes. Everything else goes to StackedDialog::eventFilter.
bool FmEditorCorrectionSet::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Wheel: {
        for (const CorrSetGrid& t : Grids) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && (w == t.Frame || t.Frame->isAncestorOf(w))) {
                auto* wheel = static_cast<QWheelEvent*>(event);
                const QPoint at = wheel->globalPosition().toPoint();
                MouseWheel(int32_t(wheel->modifiers()), wheel->angleDelta().y(), at.x(), at.y());
                return true;
            }
        }
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) break;
        if (watched == TbManufacturerName) {
            focusNextChild();
            focusNextChild();
            return true;
        }
        // CbExt is in this list, so Enter on the file type also moves on.
        for (QObject* o : {static_cast<QObject*>(TbFileName), static_cast<QObject*>(TbAntName),
                           static_cast<QObject*>(TbAntCode), static_cast<QObject*>(TbStartFreq),
                           static_cast<QObject*>(TbStopFreq), static_cast<QObject*>(CbExt)})
            if (watched == o) {
                focusNextChild();
                return true;
            }
        break;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        for (QLineEdit* b : {TbFileName, TbAntName, TbAntCode, TbManufacturerName, TbStartFreq, TbStopFreq})
            if (watched == b) setColour(b, event->type() == QEvent::FocusIn ? kFocusColour : palette().color(QPalette::Base));
        break;
    default:
        break;
    }
    return StackedDialog::eventFilter(watched, event);
}

namespace {
// The set's blocks keep a name without blanks at its ends: the box shows it so.
void keepBlockName(QLineEdit* box) {
    // The trimmed text is set back only when it differs, which avoids a textChanged for an
    // unchanged box.
    const QString kept = box->text().trimmed();
    if (kept != box->text()) box->setText(kept);
}
}  // namespace

// Checks one header box by name and stores its value in the model only when the value passes; any
// unknown name gives false. The antenna name must be non-empty after trimming; the manufacturer
// name may be empty but must be free of CSV delimiters.
bool FmEditorCorrectionSet::CheckHeaderField(const QString& name) {
    const ValueLimitsType& lim = ValueLimits;
    CorrSet_HeaderType& h = model_.Header.h;
    if (name == QLatin1String("FileName")) {
        if (!CgCheckListName(TbFileName->text())) return false;
        model_.SetFileName = TbFileName->text();
        return true;
    }
    if (name == QLatin1String("AntName")) {
        keepBlockName(TbAntName);
        if (TbAntName->text().isEmpty()) return false;
        model_.SetAntennaName(TbAntName->text());
        return true;
    }
    if (name == QLatin1String("AntCode")) {
        int16_t code = 0;
        // The code is rounded to an integer and must lie between the antenna code limits.
        if (!EdCheckIntegerFieldRounded(TbAntCode, code, lim.MinAntennaCode, lim.MaxAntennaCode, false, false))
            return false;
        h.antennaCode = code;
        return true;
    }
    if (name == QLatin1String("StartFreq") || name == QLatin1String("StopFreq")) {
        const bool start = name == QLatin1String("StartFreq");
        double f = 0;
        // The box shows MHz; the value checked against the application limits is scaled by kMHz,
        // as showHeader divides it back.
        if (!EdCheckScaledField(start ? TbStartFreq : TbStopFreq, f, lim.MinFrequencyApplication,
                                lim.MaxFrequencyApplication, kMHz, kMHzPattern, false, false))
            return false;
        (start ? h.startFreq : h.stopFreq) = f;
        return true;
    }
    if (name == QLatin1String("ManufacturerName")) {
        keepBlockName(TbManufacturerName);
        if (!CgIsFreeOfCsvDelimiters(TbManufacturerName->text())) return false;
        model_.SetManufacturerName(TbManufacturerName->text());
        return true;
    }
    return false;
}

// Checks the header boxes in a fixed order and stops at the first that fails: its box gets the
// focus and its message is shown, with the noun for the name messages and without one for the
// numeric fields.
bool FmEditorCorrectionSet::CheckHeader() {
    struct Step {
        const char* name;
        QLineEdit* box;
        int16_t message;
        QString noun;
    };
    const Step steps[] = {{"FileName", TbFileName, txt::MsgEnterName, LangGetString(ModelInfo.Noun)},
                          {"AntName", TbAntName, txt::MsgEnterName, QStringLiteral("Antenna")},
                          {"AntCode", TbAntCode, txt::MsgNotNumeric, {}},
                          {"StartFreq", TbStartFreq, txt::MsgNotNumeric, {}},
                          {"StopFreq", TbStopFreq, txt::MsgNotNumeric, {}},
                          {"ManufacturerName", TbManufacturerName, txt::MsgEnterName, QStringLiteral("Manufacturer")}};
    for (const Step& s : steps) {
        if (CheckHeaderField(QLatin1String(s.name))) continue;
        s.box->setFocus(Qt::OtherFocusReason);
        if (s.noun.isEmpty()) MsgShow(s.message);
        else MsgShow1(s.message, s.noun);
        return false;
    }
    return true;
}

// Shows the stored header; frequencies are divided by kMHz and written in the regional number
// format.
void FmEditorCorrectionSet::showHeader() {
    const CorrSet_HeaderType& h = model_.Header.h;
    TbAntName->setText(CorrSetText(h.antennaName));
    TbAntCode->setText(QString::number(h.antennaCode));
    TbStartFreq->setText(EdRegionalText(h.startFreq / kMHz));
    TbStopFreq->setText(EdRegionalText(h.stopFreq / kMHz));
    TbManufacturerName->setText(CorrSetText(h.manufacturerName));
}

// Marks the shown set as kept before the library sees the file, so openFailed leaves the editor
// alone on a refused file. Once the file is accepted the editor is reset, so a failure in
// ReadFromLibrary leaves an empty editor that openFailed initialises again.
bool FmEditorCorrectionSet::LoadSet(QString& path) {
    // Nothing here changes when the library refuses the file.
    shownSetKept_ = true;
    if (!CorrectionSetModel::LoadFile(path)) return false;
    shownSetKept_ = false;
    InitEditor();
    if (!model_.ReadFromLibrary(path)) return false;
    showHeader();
    TbFileName->setText(QFileInfo(path).completeBaseName());
    for (int g = 0; g < CorrectionSetModel::kTables; ++g) {
        Grids[size_t(g)].Grid->invalidate();
        Grids[size_t(g)].Grid->scrollTo(0);
        ShowGrid(g);
    }
    // Cleared last because showHeader and the repaints set the flag.
    EditorDataChanged = false;
    return true;
}

// Converts the rows to records and checks them; on the first failure the reported cell gets the
// focus. The library sort runs with the busy status set, and that status is restored afterwards
// whatever the result. Only a successful sort redraws the grid from its top and marks the set
// changed.
bool FmEditorCorrectionSet::sortTable(int g) {
    int row = 0, column = 0;
    if (!model_.RowsToRecords(g, row, column) || !model_.CheckRecords(g, row, column)) {
        FocusCell(g, column, row);
        return false;
    }
    const bool busy = StatusSetBusy(true);
    MouseUpdate();
    const int16_t err = model_.SortInLibrary(g);
    if (err != 0) {
        EdShowListError(err, -1, true);
    } else {
        PagedGrid* grid = Grids[size_t(g)].Grid;
        grid->invalidate();
        grid->scrollTo(0);
        ShowGrid(g);
        EditorDataChanged = true;
    }
    StatusSetBusy(busy);
    MouseUpdate();
    return err == 0;
}

bool FmEditorCorrectionSet::SortKFactorTable() { return sortTable(KFactor); }
bool FmEditorCorrectionSet::SortOmniPhaseTable() { return sortTable(OmniPhase); }
bool FmEditorCorrectionSet::SortAzimuthTable() { return sortTable(Azimuth); }

// Sorting first brings the records up to date and stops the view on any bad row; k-factor rows
// give a passive and an active value, omniphase rows one value, and the third value is 0.
void FmEditorCorrectionSet::ViewTable(int g) {
    if (g != KFactor && g != OmniPhase) return;
    if (!sortTable(g)) return;
    const CorrSetRecords& records = model_.records(g);
    std::vector<DvRow> rows;
    // Reads RowCount records from the model's record block of this table.
    for (uint32_t i = 0; i < uint32_t(model_.Tables[size_t(g)].RowCount); ++i) {
        if (g == KFactor) {
            const auto& rec = *records.at<CorrSet_KFactorType>(i);
            rows.push_back(DvRow{rec.frequency, {rec.passive, rec.active, 0}});
        } else {
            const auto& rec = *records.at<CorrSet_OmniPhaseType>(i);
            rows.push_back(DvRow{rec.frequency, {rec.value, 0, 0}});
        }
    }
    EdShowTableGraph(windowTitle(), g == KFactor ? kUnitDb : kUnitDegree, rows);
}

// The order matters: the header first, then all three tables sorted (the first failing sort stops
// the rest), and the header goes to the library only when all of them pass.
bool FmEditorCorrectionSet::checkDocument() {
    if (!CheckHeader()) return false;
    if (!SortKFactorTable() || !SortOmniPhaseTable() || !SortAzimuthTable()) return false;
    if (!model_.WriteHeaderToLibrary()) {
        MsgShowText(QStringLiteral("Error setting header"), 0);
        return false;
    }
    return true;
}

bool FmEditorCorrectionSet::writeDocument(const QString& path) {
    // An existing set is replaced only when the user agrees; a failed write is reported.
    if (!EdMayReplaceFile(path)) return false;
    if (!CorrectionSetModel::WriteFile(path)) {
        MsgShow1(txt::MsgWriteError, path);
        return false;
    }
    EditorDataChanged = false;
    return true;
}

QStringList FmEditorCorrectionSet::fileTypes() const { return {LangGetString(txt::ExtCorrectionSet)}; }

void FmEditorCorrectionSet::applyTexts() {
    EdApplyButtonTexts({{KT_BtDelete, txt::CaptionDelete},
                        {OP_BtDelete, txt::CaptionDelete},
                        {AZ_BtDelete, txt::CaptionDelete},
                        {KT_BtSort, txt::CaptionSort},
                        {OP_BtSort, txt::CaptionSort},
                        {AZ_BtSort, txt::CaptionSort},
                        {KT_BtView, txt::CaptionView},
                        {OP_BtView, txt::CaptionView}});
    CsTab->setAccessibleName(LangGetString(txt::FrameCorrectionSet));  // the set's tables, as its pane is titled
    setProperty("helpContextId", hlp::CorrectionSetEditor);
    TbAntName->setProperty("helpContextId", hlp::EditorDescription);
    TbFileName->setProperty("helpContextId", hlp::CorrectionSetEditorName);
    for (QWidget* w : Grids[KFactor].Grid->findChildren<QWidget*>())
        w->setProperty("helpContextId", hlp::CorrectionSetEditorGrid);
}

// LoadSet takes its path by reference, so it gets a copy.
bool FmEditorCorrectionSet::readDocument(const QString& path) {
    QString reported = path;
    return LoadSet(reported);
}

// A file the library refused keeps the shown set; a file that failed later leaves the editor
// reset.
bool FmEditorCorrectionSet::openFailed(const QString& path) {
    EdReportUnreadableFile(path);
    if (!shownSetKept_) InitEditor();
    return shownSetKept_;
}

// The file name is handed on only when a name is set and nothing is unsaved; otherwise an empty
// string.
void FmEditorCorrectionSet::closing() {
    NewCorrectionSetFile = !TbFileName->text().isEmpty() && !EditorDataChanged ? savedName() : QString();
}

void FmEditorCorrectionSet::savedOnClose() { NewCorrectionSetFile = savedName(); }

// The base unload runs before the model's records are erased.
void FmEditorCorrectionSet::dlgUnload() {
    ListEditorWindow::dlgUnload();
    model_.EraseRecords();
}

