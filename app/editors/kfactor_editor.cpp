#include "editors/kfactor_editor.h"

#include "editors/editor_frame.h"
#include "editors/editor_window.h"
#include "editors/field_validation.h"
#include "editors/kfactor_table_files.h"
#include "editors/list_errors.h"
#include "editors/list_library.h"
#include "editors/memory_list_model.h"
#include "editors/number_fields.h"
#include "instrument/file_kinds.h"
#include "instrument/list_names.h"
#include "screens/table_graph.h"
#include "shell/help.h"
#include "shell/message_service.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "text_ids.h"
#include "shell/utilities.h"
#include "shell/value_format.h"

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
#include <unordered_set>

namespace {

constexpr int16_t kTooFewRows = 12772;
constexpr int16_t kEqualFrequency = 12768;
constexpr int kCellHelp = 10701;
constexpr double kMHz = 1e6;
const QString kMHzPattern = QStringLiteral("#0.000000");
const QString kDbPattern = QStringLiteral("#0.00");

QString shown(double v, double scale, const QString& pattern) { return EdFormatScaled(v, scale, pattern); }

KFactorTableType& table() { return EditorKFactorTable; }

}  // namespace

FmEditorKfactor::FmEditorKfactor(QWidget* parent) : ListEditorWindow({filekind::Kfactor}, parent) {
    setObjectName(QStringLiteral("FmEditorKfactor"));
    QGridLayout* top = makeHeader();

    KFactorTableGroupBox = new QGroupBox(this);
    grid_ = new PagedGrid({{GridColumn::Line, 0, 40, Qt::AlignRight, 32767, 1},
                           {GridColumn::Edit, 10776, 130, Qt::AlignRight, 13},
                           {GridColumn::Edit, 10777, 150, Qt::AlignRight, 6},
                           {GridColumn::Edit, 10778, 150, Qt::AlignRight, 6}},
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
    for (QLineEdit* t : {TbName, TbDescr}) t->installEventFilter(this);

    grid_->checkCellOnLeave = [this](int row, int column, QLineEdit* cell) { return checkCell(row, column, cell); };
    connect(grid_, &PagedGrid::cellEdited, this, [this](int row, int, const QString&) {
        EditorDataChanged = true;
        const int k = row - grid_->topRow();
        bool any = false;
        for (int c : {ColFrequency, ColPassive, ColActive}) any = any || !grid_->editCell(k, c)->text().isEmpty();
        table().Entries[size_t(row)].Used = any;
        BtDelete->setEnabled(any);
    });
    connect(grid_, &PagedGrid::cellFocused, this,
            [this](int row, int) { BtDelete->setEnabled(table().Entries[size_t(row)].Used); });
}

QString FmEditorKfactor::cellText(int row, int column) const {
    const KFactorEntryType& e = table().Entries[size_t(row)];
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
    return StackedDialog::eventFilter(watched, event);
}

bool FmEditorKfactor::nameDiffers(const QString& text) const { return text != table().Name; }

bool FmEditorKfactor::descriptionDiffers(const QString& text) const { return text != table().Description; }

void FmEditorKfactor::descriptionChecked(bool ok) {
    if (!ok) table().Checked = true;
}

void FmEditorKfactor::closing() {
    NewKFactorFile = !TbName->text().isEmpty() && !EditorDataChanged ? savedName() : QString();
}

QString FmEditorKfactor::savedName() const { return TbName->text() + CbExt->currentText().toLower(); }

void FmEditorKfactor::ShowKFactorRows() {
    const bool changed = EditorDataChanged;
    grid_->showPage();
    EditorDataChanged = changed;
}

void FmEditorKfactor::ClearKFactorTable() {
    table() = KFactorTableType{};
    {
        const QSignalBlocker a(TbName), b(TbDescr);
        TbName->clear();
        TbDescr->clear();
    }
    grid_->invalidate();
    grid_->scrollTo(0);
    ShowKFactorRows();
    EditorDataChanged = false;
}

void FmEditorKfactor::applyTexts() {
    KFactorTableGroupBox->setTitle(LangGetString(10779));
    EdApplyButtonTexts({{BtSort, 10723}, {BtView, 10725}, {BtDelete, 10711}});
    setProperty("helpContextId", 10736);
    TbDescr->setProperty("helpContextId", 10745);
    TbName->setProperty("helpContextId", 10759);
    CbExt->setProperty("helpContextId", 10759);
    for (QWidget* w : grid_->findChildren<QWidget*>()) w->setProperty("helpContextId", kCellHelp);
}

bool FmEditorKfactor::readDocument(const QString& path) {
    ClearKFactorTable();
    return LoadKFactorFile(path);
}

bool FmEditorKfactor::LoadKFactorFile(const QString& path) {
    EditorDataChanged = false;
    int16_t fileType = 0;
    if (!EdLoadKFactorTable(path, fileType)) return false;
    CbExt->setCurrentIndex(fileType == 1 ? 1 : 0);
    TbName->setText(table().Name);
    TbDescr->setText(table().Description);
    grid_->invalidate();
    grid_->scrollTo(0);
    ShowKFactorRows();
    return true;
}

bool FmEditorKfactor::checkCell(int row, int column, QLineEdit* cell) {
    KFactorEntryType& e = table().Entries[size_t(row)];
    if (!e.Used) return true;
    const ValueLimitsType& lim = ValueLimits;
    switch (column) {
    case ColFrequency:
        return EdCheckScaledField(cell, e.Frequency, lim.MinFrequencyApplication, lim.MaxFrequencyApplication, kMHz,
                                  kMHzPattern, true, true);
    case ColPassive:
        return EdCheckDoubleField(cell, e.Passive, lim.MinKFactorLevel, lim.MaxKFactorLevel, kDbPattern, true, true);
    case ColActive:
        return EdCheckDoubleField(cell, e.Active, lim.MinKFactorLevel, lim.MaxKFactorLevel, kDbPattern, true, true);
    default: return true;
    }
}

bool FmEditorKfactor::CheckKFactorTable() {
    KFactorTableType& t = table();
    t.Checked = false;
    if (!CgCheckListName(TbName->text())) {
        t.Checked = true;
        TbName->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!EdCheckFreeOfCsvDelimiters(TbDescr->text())) {
        t.Checked = true;
        TbDescr->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const auto used = std::count_if(t.Entries.begin(), t.Entries.end(), [](const KFactorEntryType& e) { return e.Used; });
    if (used < 2) {
        grid_->setCellFocus(grid_->topRow(), ColPassive);
        MsgShow(kTooFewRows);
        return false;
    }
    for (int k = 0; k < kVisibleRows; ++k)
        for (int c : {ColFrequency, ColPassive, ColActive}) {
            QLineEdit* cell = grid_->editCell(k, c);
            if (!checkCell(grid_->rowToItem(k), c, cell)) {
                cell->setFocus(Qt::OtherFocusReason);
                return false;
            }
        }
    std::unordered_set<double> seen;
    for (const KFactorEntryType& e : t.Entries)
        if (e.Used && !seen.insert(e.Frequency).second) {
            MsgShow(kEqualFrequency);
            return false;
        }
    return true;
}

bool FmEditorKfactor::SortKFactorTable() {
    if (!CheckKFactorTable()) return false;
    const bool busy = StatusSetBusy(true);
    MouseUpdate();
    bool sorted = WriteKFactorDll(TbName->text(), TbDescr->text());
    if (sorted) {
        const int16_t err = LISTLIB_CALL(KfactorTableSort);
        if (err != 0) EdShowListError(err, -1, true);
        sorted = err == 0 && EdKFactorTableFromLibrary();
    }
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
    const bool written = EdIsCsvPath(path) ? WriteKFactorCSVFile(path, TbName->text(), TbDescr->text())
                                           : WriteKFactorNKFile(path, TbName->text(), TbDescr->text());
    // The table counts as saved only once its file was written.
    if (written) EditorDataChanged = false;
    return written;
}

void FmEditorKfactor::viewTable() {
    if (!SortKFactorTable()) return;
    std::vector<DvRow> rows;
    for (int i = 0; i < std::min<int>(table().Count, KFactorTableType::kMaxRows); ++i) {
        const KFactorEntryType& e = table().Entries[size_t(i)];
        rows.push_back(DvRow{e.Frequency, {e.Passive, e.Active, 0}});
    }
    EdShowTableGraph(windowTitle(), 25, rows);
}

void FmEditorKfactor::deleteRow() {
    const int row = grid_->currentRow();
    if (row < 0 || row >= KFactorTableType::kMaxRows) return;
    KFactorEntryType& e = table().Entries[size_t(row)];
    // The values stay in the entry; the row no longer counts.
    if (e.Used) EditorDataChanged = true;
    e.Used = false;
    grid_->invalidate();
    ShowKFactorRows();
    BtDelete->setEnabled(false);
}

void EdShowKfactorEditor(const QString& path) { EdOpenListEditor<FmEditorKfactor>(filekind::Kfactor, path); }
