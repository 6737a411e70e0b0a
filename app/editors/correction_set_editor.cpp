#include "editors/correction_set_editor.h"

#include "editors/editor_frame.h"
#include "editors/editor_state.h"
#include "editors/editor_window.h"
#include "editors/field_validation.h"
#include "editors/number_fields.h"
#include "instrument/file_kinds.h"
#include "instrument/list_names.h"
#include "shell/help.h"
#include "shell/message_service.h"
#include "shell/text_service.h"
#include "shell/value_format.h"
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

constexpr int kHelpTopic = 11999;
constexpr int kKFactorCellHelp = 10704;
using namespace corrset;

const oleaut::RecordInfo kKFactorRecord = {"CorrSet_KFactorType", sizeof(CorrSet_KFactorType), nullptr, 0};
const oleaut::RecordInfo kOmniPhaseRecord = {"CorrSet_OmniPhaseType", sizeof(CorrSet_OmniPhaseType), nullptr, 0};
const oleaut::RecordField kAzimuthFields[] = {{offsetof(CorrSet_AzimType, values), oleaut::FieldKind::Array}};
const oleaut::RecordInfo kAzimuthRecord = {"CorrSet_AzimType", sizeof(CorrSet_AzimType), kAzimuthFields, 1};

void setColour(QWidget* box, const QColor& colour) {
    QPalette p = box->palette();
    if (p.color(QPalette::Base) == colour) return;
    p.setColor(QPalette::Base, colour);
    box->setPalette(p);
}

}  // namespace

QString AzimuthFormat(const std::vector<double>& values) {
    // Whole tables of angles are written at once: the pattern is read once per list.
    const NumberPattern pattern(kValuePattern);
    QString text;
    text.reserve(qsizetype(values.size()) * 10);
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += QLatin1String(" | ");
        pattern.append(text, values[i]);
    }
    return text;
}

bool AzimuthParse(std::vector<double>& values, const QString& text, const QString& delimiter, int16_t& count) {
    count = 0;
    if (text.isEmpty()) {
        values.clear();
        return true;
    }
    values.clear();
    values.reserve(size_t(text.count(delimiter)) + 1);
    for (QStringView piece : QStringView(text).tokenize(delimiter)) {
        double v = 0;
        if (!EdParseClampedText(piece, v, -kMaxAngle, kMaxAngle)) return false;
        values.push_back(v);
    }
    count = int16_t(std::min<size_t>(values.size(), INT16_MAX));
    return true;
}

CorrSetRecords::CorrSetRecords(const oleaut::RecordInfo& info) : info_(info) { erase(); }

CorrSetRecords::~CorrSetRecords() { oleaut::destroy(array_); }

void CorrSetRecords::erase() {
    oleaut::destroy(array_);
    array_ = oleaut::createRecordVector(info_, CorrSetGrid::kRows);
    if (!array_) throw std::bad_alloc();
}

uint32_t CorrSetRecords::count() const { return oleaut::elementCount(array_); }

CorrSetHeader::~CorrSetHeader() {
    oleaut::freeString(h.antennaName);
    oleaut::freeString(h.manufacturerName);
}

CorrSetModIdent::~CorrSetModIdent() { oleaut::freeString(m.name); }

QString CorrSetGrid::cellText(int row, int column) const {
    // Column 0 of the paged grid is the row number.
    if (row < 0 || row >= kRows || column < 1 || column > ColumnCount) return QString();
    return Rows[size_t(row)].Text[size_t(column - 1)];
}

FmEditorCorrectionSet::FmEditorCorrectionSet(QWidget* parent)
    : ListEditorWindow({filekind::CorrectionSet}, parent),
      KFactorRows(std::make_unique<CorrSetRecords>(kKFactorRecord)),
      OmniPhaseRows(std::make_unique<CorrSetRecords>(kOmniPhaseRecord)),
      AzimuthRows(std::make_unique<CorrSetRecords>(kAzimuthRecord)) {
    setObjectName(QStringLiteral("FmEditorCorrectionSet"));

    auto label = [this](QLabel*& l, const char* name, const QString& text) {
        l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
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
    top->addWidget(CbExt, 0, 2);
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
    for (QLabel* l : {LbAntName, LbAntCode, LbManufactuerName, LbFreq, LbFreqTo}) l->setTextFormat(Qt::PlainText);
    // Screen readers name the boxes by their labels; the stop box by the range's label and "to".
    const std::pair<QLabel*, QLineEdit*> buddies[] = {{LbFileName, TbFileName},
                                                      {LbAntName, TbAntName},
                                                      {LbAntCode, TbAntCode},
                                                      {LbManufactuerName, TbManufacturerName},
                                                      {LbFreq, TbStartFreq}};
    for (const auto& [l, b] : buddies) l->setBuddy(b);
    TbStopFreq->setAccessibleName(LbFreq->text() + QLatin1Char(' ') + LbFreqTo->text());
    // Enter in the manufacturer box moves on by two: past the file type, to the frequencies.
    setTabOrder(TbFileName, TbAntName);
    setTabOrder(TbAntName, TbAntCode);
    setTabOrder(TbAntCode, TbManufacturerName);
    setTabOrder(TbManufacturerName, CbExt);
    setTabOrder(CbExt, TbStartFreq);
    setTabOrder(TbStartFreq, TbStopFreq);

    CsTab = new QTabWidget(this);
    CsTab->setObjectName(QStringLiteral("CsTab"));
    const QStringList tabs = {QStringLiteral("K-Factor"), QStringLiteral("Omniphase"), QStringLiteral("Azimuth")};
    for (int g = 0; g < 3; ++g) CsTab->addTab(new QWidget(CsTab), tabs[g]);
    makeGrid(KFactor, CsTab->widget(0), "KT",
             {{GridColumn::Edit, 10776, 130, Qt::AlignRight, 13},
              {GridColumn::Edit, 10777, 150, Qt::AlignRight, 6},
              {GridColumn::Edit, 10778, 150, Qt::AlignRight, 6}},
             20);
    makeGrid(OmniPhase, CsTab->widget(1), "OP",
             {{GridColumn::Edit, 10930, 130, Qt::AlignRight, 13}, {GridColumn::Edit, 10931, 150, Qt::AlignRight, 6}},
             20);
    makeGrid(Azimuth, CsTab->widget(2), "AZ",
             {{GridColumn::Edit, 10932, 130, Qt::AlignRight, 13}, {GridColumn::Memo, 10933, 330, Qt::AlignLeft, 999}},
             9);
    KT_BtDelete = Grids[KFactor].DeleteButton;
    OP_BtDelete = Grids[OmniPhase].DeleteButton;
    AZ_BtDelete = Grids[Azimuth].DeleteButton;

    QHBoxLayout* buttons =
        makeButtonRow({{&BtNew, "BtNew"}, {&BtOpen, "BtOpen"}, {&BtSave, "BtSave"}, {&BtClose, "BtClose"}}, true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(CsTab);
    layout->addLayout(buttons);

    connect(KT_BtHelp, &QPushButton::clicked, this, [this] { HelpShowContext(this, kHelpTopic); });
    EdCheckedCommand(this, KT_BtView, [this] { ViewTable(KFactor); });
    EdCheckedCommand(this, OP_BtView, [this] { ViewTable(OmniPhase); });
    EdCheckedCommand(this, KT_BtSort, [this] { SortKFactorTable(); });
    EdCheckedCommand(this, OP_BtSort, [this] { SortOmniPhaseTable(); });
    EdCheckedCommand(this, AZ_BtSort, [this] { SortAzimuthTable(); });

    // The set's file name is the list name of the window.
    LbName = LbFileName;
    TbName = TbFileName;
    wireHeader();
    connect(TbAntName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text != CorrSetText(Header.h.antennaName)) EditorDataChanged = true;
    });
    connect(TbManufacturerName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text != CorrSetText(Header.h.manufacturerName)) EditorDataChanged = true;
    });
    for (QLineEdit* b : {TbAntCode, TbStartFreq, TbStopFreq})
        connect(b, &QLineEdit::textChanged, this, [] { EditorDataChanged = true; });
    // Names are checked when the set is saved; the numbers when they are left.
    EdValidateOnLeave(TbAntName, [this] {
        CheckHeaderField(QStringLiteral("AntName"));
        return true;
    });
    EdValidateOnLeave(TbManufacturerName, [this] {
        CheckHeaderField(QStringLiteral("ManufacturerName"));
        return true;
    });
    const std::pair<QLineEdit*, QString> numbers[] = {
        {TbAntCode, QStringLiteral("AntCode")}, {TbStartFreq, QStringLiteral("StartFreq")}, {TbStopFreq, QStringLiteral("StopFreq")}};
    for (const auto& [field, name] : numbers) {
        const QString fieldName = name;
        EdValidateOnLeave(field, [this, fieldName] {
            if (CheckHeaderField(fieldName)) return true;
            MsgShow(txt::MsgNotNumeric);
            return false;
        });
    }
    connect(CsTab, &QTabWidget::currentChanged, this, [this](int g) {
        ShowGrid(g);
        if (g < 0 || g > 2 || !isVisible()) return;
        // The focus goes back to the cell that had it last, on the line it held.
        PagedGrid* grid = Grids[size_t(g)].Grid;
        const int line = std::clamp(grid->currentRow() - grid->topRow(), 0, grid->visibleRows() - 1);
        grid->setCellFocus(grid->topRow() + line, std::max(1, grid->currentColumn()));
    });
}

FmEditorCorrectionSet::~FmEditorCorrectionSet() = default;

void FmEditorCorrectionSet::makeGrid(int g, QWidget* page, const char* prefix, std::vector<GridColumn> columns,
                                     int visibleRows) {
    CorrSetGrid& t = Grids[size_t(g)];
    t.VisibleRows = int16_t(visibleRows);
    t.ColumnCount = int16_t(columns.size());
    columns.insert(columns.begin(), GridColumn{GridColumn::Line, 0, 40, Qt::AlignRight, 32767, 1});
    const QString p = QLatin1String(prefix);
    t.Frame = new QGroupBox(page);
    t.Frame->setObjectName(g == KFactor ? QStringLiteral("KFactorGroup")
                                        : g == OmniPhase ? QStringLiteral("OmniphaseGroup") : QStringLiteral("AzimuthGroup"));
    t.Grid = new PagedGrid(std::move(columns), visibleRows, &t, t.Frame);
    t.Grid->setMarking(PagedGrid::Marking::FocusedCell);
    t.Grid->setObjectName(p + QStringLiteral("_Grid"));
    t.Grid->scrollBar()->setObjectName(p + QStringLiteral("_VScroll"));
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
    if (g != Azimuth) {
        QPushButton* view = button(QStringLiteral("BtView"));
        row->addWidget(view);
        (g == KFactor ? KT_BtView : OP_BtView) = view;
    }
    if (g == KFactor) {
        KT_BtHelp = button(QStringLiteral("BtHelp"));
        EdSkipValidation(KT_BtHelp);
        row->addWidget(KT_BtHelp);
    }
    row->addStretch();
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(t.Frame);
    pageLayout->addLayout(row);

    connect(t.DeleteButton, &QPushButton::clicked, this, [this, g] { DeleteRow(g); });
    connect(t.Grid, &PagedGrid::cellEdited, this,
            [this, g](int r, int column, const QString& text) { CellChanged(g, r, column - 1, text); });
    connect(t.Grid, &PagedGrid::cellFocused, this, [this, g](int r, int) {
        if (CsTab->currentIndex() != g) CsTab->setCurrentIndex(g);
        CorrSetGrid& t = Grids[size_t(g)];
        t.DeleteButton->setEnabled(t.Rows[size_t(r)].Used);
    });
    // A cell's check marks it but never keeps the focus: the table checks report.
    t.Grid->checkTextOnLeave = [this, g](int r, int column, QString& text) {
        CorrSetGrid& t = Grids[size_t(g)];
        t.Rows[size_t(r)].Text[size_t(column - 1)] = text;
        CheckCell(g, column - 1, r);
        text = t.Rows[size_t(r)].Text[size_t(column - 1)];
        return true;
    };
    t.Grid->cellColour = [this, g](int r, int column, bool focused) { return cellColour(g, r, column - 1, focused); };
    t.Frame->installEventFilter(this);
    for (QWidget* w : t.Frame->findChildren<QWidget*>()) w->installEventFilter(this);
}

QColor FmEditorCorrectionSet::cellColour(int g, int row, int column, bool focused) const {
    if (focused) return kFocusColour;
    const GridRow& r = Grids[size_t(g)].Rows[size_t(row)];
    if (column >= 0 && column < 3 && r.CellError[size_t(column)]) return kErrorColour;
    return palette().color(QPalette::Base);
}

QString FmEditorCorrectionSet::savedName() const { return TbFileName->text() + CbExt->currentText().toLower(); }

void FmEditorCorrectionSet::InitEditor() {
    KFactorRows->erase();
    OmniPhaseRows->erase();
    AzimuthRows->erase();
    const ValueLimitsType& lim = ValueLimits;
    const CorrSetGrid::Column frequency{GridColumnKind::Frequency, lim.MinFrequencyApplication, lim.MaxFrequencyApplication};
    Grids[KFactor].Columns = {frequency,
                              {GridColumnKind::Level, lim.MinKFactorLevel, lim.MaxKFactorLevel},
                              {GridColumnKind::Level, lim.MinKFactorLevel, lim.MaxKFactorLevel}};
    Grids[OmniPhase].Columns = {frequency, CorrSetGrid::Column{GridColumnKind::Angle, -kMaxAngle, kMaxAngle}, {}};
    Grids[Azimuth].Columns = {frequency, CorrSetGrid::Column{GridColumnKind::AzimuthList, -kMaxAngle, kMaxAngle}, {}};
    for (CorrSetGrid& t : Grids) {
        std::fill(t.Rows.begin(), t.Rows.end(), GridRow{});
        t.RowCount = 0;
        t.Grid->invalidate();
        t.Grid->scrollBar()->setPageStep(t.VisibleRows);
        t.Grid->scrollTo(0);
        t.Grid->selectRow(0, false);
        t.DeleteButton->setEnabled(false);
    }
    Filling = false;
    SetFileName.clear();
    oleaut::freeString(Header.h.antennaName);
    oleaut::freeString(Header.h.manufacturerName);
    Header.h = CorrSet_HeaderType{};
    Header.h.antennaType = 1;
    Header.h.year = 2012;
    Header.h.month = 1;
    Header.h.day = 1;
    TbFileName->clear();
    TbAntName->clear();
    TbManufacturerName->clear();
    for (QLineEdit* b : {TbAntCode, TbStartFreq, TbStopFreq}) b->setText(QStringLiteral("0"));
    CbExt->clear();
    CbExt->addItem(LangGetString(txt::ExtCorrectionSet));
    CbExt->setCurrentIndex(0);
    for (int g = 0; g < 3; ++g) ShowGrid(g);
    EditorDataChanged = false;
}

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
    CorrSetGrid& t = Grids[size_t(g)];
    GridRow& r = t.Rows[size_t(row)];
    r.Text[size_t(column)] = text;
    EditorDataChanged = true;
    int filled = 0;
    for (int c = 0; c < t.ColumnCount; ++c) filled += r.Text[size_t(c)].isEmpty() ? 0 : 1;
    if (filled == 0) {
        r.CellError = {};
    } else if (filled < t.ColumnCount) {
        for (int c = 0; c < t.ColumnCount; ++c)
            if (r.Text[size_t(c)].isEmpty()) r.CellError[size_t(c)] = true;
    }
    r.Used = filled > 0;
    t.DeleteButton->setEnabled(r.Used);
    t.Grid->recolour();
}

bool FmEditorCorrectionSet::CheckCell(int g, int column, int row) {
    CorrSetGrid& t = Grids[size_t(g)];
    if (row < 0 || row >= CorrSetGrid::kRows || column < 0 || column >= t.ColumnCount) return true;
    GridRow& r = t.Rows[size_t(row)];
    QString& text = r.Text[size_t(column)];
    bool ok = true;
    if (!r.Used) {
        r.CellError[size_t(column)] = false;
    } else if (text.isEmpty()) {
        r.CellError[size_t(column)] = true;
        ok = false;
    } else {
        const CorrSetGrid::Column& col = t.Columns[size_t(column)];
        double value = 0;
        QString shown;
        switch (col.Kind) {
        case GridColumnKind::Frequency:
            ok = EdCheckNumberText(text, value, col.Min, col.Max, kMHz, NumberShow::Pattern, kMHzPattern, false,
                                   false, shown);
            break;
        case GridColumnKind::Level:
        case GridColumnKind::Angle:
            ok = EdCheckNumberText(text, value, col.Min, col.Max, 1, NumberShow::Pattern, kValuePattern, false,
                                   false, shown);
            break;
        case GridColumnKind::AzimuthList: {
            std::vector<double> values;
            int16_t count = 0;
            ok = AzimuthParse(values, text, kAzimuthDelimiter, count);
            if (ok) shown = AzimuthFormat(values);
            break;
        }
        }
        if (ok) text = shown;
        r.CellError[size_t(column)] = !ok;
    }
    const int line = row - t.Grid->topRow();
    if (line >= 0 && line < t.VisibleRows) t.Grid->setText(line, column + 1, text);
    t.Grid->recolour();
    return ok;
}

void FmEditorCorrectionSet::DeleteRow(int g) {
    CorrSetGrid& t = Grids[size_t(g)];
    // The row that had the focus last, wherever the page has been scrolled since.
    const int row = t.Grid->currentRow();
    if (row < 0 || row >= CorrSetGrid::kRows) return;
    t.Rows[size_t(row)] = GridRow{};
    t.Grid->invalidate();
    ShowGrid(g);
    t.DeleteButton->setEnabled(false);
    EditorDataChanged = true;
}

void FmEditorCorrectionSet::FocusCell(int g, int column, int row) {
    if (g < 0 || g > 2) return;
    CorrSetGrid& t = Grids[size_t(g)];
    row = std::clamp(row, 0, CorrSetGrid::kRows - 1);
    if (CsTab->currentIndex() != g) CsTab->setCurrentIndex(g);
    const int top = t.Grid->scrollBar()->value();
    if (row < top) t.Grid->scrollTo(row);
    else if (row >= top + t.VisibleRows) t.Grid->scrollTo(row - t.VisibleRows + 1);
    ShowGrid(g);
    t.Grid->setCellFocus(row, column + 1);
}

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

bool FmEditorCorrectionSet::CheckHeaderField(const QString& name) {
    const ValueLimitsType& lim = ValueLimits;
    auto setText = [](BSTR& target, const QString& text) {
        BSTR fresh = oleaut::allocUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
        if (!fresh) throw std::bad_alloc();
        oleaut::freeString(target);
        target = fresh;
    };
    if (name == QLatin1String("FileName")) {
        if (!CgCheckListName(TbFileName->text())) return false;
        SetFileName = TbFileName->text();
        return true;
    }
    if (name == QLatin1String("AntName")) {
        if (TbAntName->text().isEmpty()) return false;
        setText(Header.h.antennaName, TbAntName->text());
        return true;
    }
    if (name == QLatin1String("AntCode")) {
        int16_t code = 0;
        if (!EdCheckIntegerFieldRounded(TbAntCode, code, lim.MinAntennaCode, lim.MaxAntennaCode, false, false))
            return false;
        Header.h.antennaCode = code;
        return true;
    }
    if (name == QLatin1String("StartFreq") || name == QLatin1String("StopFreq")) {
        const bool start = name == QLatin1String("StartFreq");
        double f = 0;
        if (!EdCheckScaledField(start ? TbStartFreq : TbStopFreq, f, lim.MinFrequencyApplication,
                                lim.MaxFrequencyApplication, kMHz, kMHzPattern, false, false))
            return false;
        (start ? Header.h.startFreq : Header.h.stopFreq) = f;
        return true;
    }
    if (name == QLatin1String("ManufacturerName")) {
        if (!CgIsFreeOfCsvDelimiters(TbManufacturerName->text())) return false;
        setText(Header.h.manufacturerName, TbManufacturerName->text());
        return true;
    }
    return false;
}

bool FmEditorCorrectionSet::CheckHeader() {
    struct Step {
        const char* name;
        QLineEdit* box;
        int16_t message;
        QString noun;
    };
    const Step steps[] = {{"FileName", TbFileName, 12767, LangGetString(12499)},
                          {"AntName", TbAntName, 12767, QStringLiteral("Antenna")},
                          {"AntCode", TbAntCode, txt::MsgNotNumeric, {}},
                          {"StartFreq", TbStartFreq, txt::MsgNotNumeric, {}},
                          {"StopFreq", TbStopFreq, txt::MsgNotNumeric, {}},
                          {"ManufacturerName", TbManufacturerName, 12767, QStringLiteral("Manufacturer")}};
    for (const Step& s : steps) {
        if (CheckHeaderField(QLatin1String(s.name))) continue;
        s.box->setFocus(Qt::OtherFocusReason);
        if (s.noun.isEmpty()) MsgShow(s.message);
        else MsgShow1(s.message, s.noun);
        return false;
    }
    return true;
}

QStringList FmEditorCorrectionSet::fileTypes() const { return {LangGetString(txt::ExtCorrectionSet)}; }

void FmEditorCorrectionSet::applyTexts() {
    EdApplyButtonTexts({{KT_BtDelete, 10711},
                        {OP_BtDelete, 10711},
                        {AZ_BtDelete, 10711},
                        {KT_BtSort, 10723},
                        {OP_BtSort, 10723},
                        {AZ_BtSort, 10723},
                        {KT_BtView, 10725},
                        {OP_BtView, 10725},
                        {KT_BtHelp, 10733}});
    setProperty("helpContextId", 10737);
    TbAntName->setProperty("helpContextId", 10745);
    TbFileName->setProperty("helpContextId", 10774);
    for (QWidget* w : Grids[KFactor].Grid->findChildren<QWidget*>()) w->setProperty("helpContextId", kKFactorCellHelp);
}

bool FmEditorCorrectionSet::readDocument(const QString& path) {
    QString reported = path;
    return LoadSet(reported);
}

void FmEditorCorrectionSet::openFailed(const QString& path) { EdReportUnreadableFile(path); }

void FmEditorCorrectionSet::closing() {
    NewCorrectionSetFile = !TbFileName->text().isEmpty() && !EditorDataChanged ? savedName() : QString();
}

void FmEditorCorrectionSet::savedOnClose() { NewCorrectionSetFile = savedName(); }

void FmEditorCorrectionSet::dlgUnload() {
    ListEditorWindow::dlgUnload();
    KFactorRows->erase();
    OmniPhaseRows->erase();
    AzimuthRows->erase();
}

void EdShowCorrectionSetEditor(const QString& path) { EdOpenListEditor<FmEditorCorrectionSet>(filekind::CorrectionSet, path); }
