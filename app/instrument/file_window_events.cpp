// The file window's buttons, keys, mouse and list events.
#include "instrument/file_listing.h"
#include "instrument/file_window.h"
#include "instrument/folder_combos.h"
#include "shell/link_calls.h"
#include "instrument/list_names.h"
#include "instrument/transfer_dialog.h"
#include "shell/entry_points.h"
#include "shell/help.h"
#include "shell/message_service.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "help_ids.h"
#include "text_ids.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QWhatsThis>

#include <functional>

namespace {

// Label editing hands the typed name to the window and never changes the row itself:
// the pane is listed again afterwards. The rename runs once the editor has closed, so it is
// told which row was edited and in which folder: by then the user's click that ended the
// edit may have moved the current row or cleared it.
class LabelDelegate : public QStyledItemDelegate {
public:
    using Finished = std::function<void(const QString& folder, const QString& key, const QString& text)>;
    LabelDelegate(QObject* parent, Finished finished) : QStyledItemDelegate(parent), finished_(std::move(finished)) {}
    // The model is never written here. The editor's text, the row's key and PcFolder are captured
    // at commit time, and the callback is deferred with a zero-delay single shot so it runs only
    // after the editor has closed.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            const QString text = line->text();
            // The row is identified by its key, not by its item pointer, because the pane may be
            // refilled before the deferred call runs.
            const QString key = index.data(pane::KeyRole).toString();
            const QString folder = PcFolder;
            auto finished = finished_;
            // The const_cast is needed because parent() is const in this const method. Using the
            // window as the timer's context means Qt drops the call if the window is destroyed
            // first.
            QTimer::singleShot(0, const_cast<QObject*>(parent()),
                               [finished, folder, key, text] { finished(folder, key, text); });
        }
    }

private:
    Finished finished_;
};

}  // namespace

// Dereferences every widget pointer, so it must run after the form's widgets exist. Each button
// gets its handler, each list its filters, header clicks and label delegate, and each control with
// status help gets the filter that shows that help.
void FmControlGeneral::wireEvents() {
    connect(BtUl, &QPushButton::clicked, this, &FmControlGeneral::BtUl_Click);
    connect(BtDl, &QPushButton::clicked, this, &FmControlGeneral::BtDl_Click);
    connect(BtInstrDel, &QPushButton::clicked, this, &FmControlGeneral::BtInstrDel_Click);
    connect(BtPcDel, &QPushButton::clicked, this, &FmControlGeneral::BtPcDel_Click);
    connect(BtInstrRef, &QPushButton::clicked, this, &FmControlGeneral::BtInstrRef_Click);
    connect(BtPcRef, &QPushButton::clicked, this, &FmControlGeneral::BtPcRef_Click);
    connect(BtInstrSel, &QPushButton::clicked, this, [this] { BtSel_Click(LvInstr); });
    connect(BtPcSel, &QPushButton::clicked, this, [this] { BtSel_Click(LvPc); });
    connect(BtPcRen, &QPushButton::clicked, this, &FmControlGeneral::BtPcRen_Click);
    for (QPushButton* b : BtPcEdit) connect(b, &QPushButton::clicked, this, &FmControlGeneral::BtPcEdit_Click);
    connect(BtNew, &QPushButton::clicked, this, &FmControlGeneral::BtNew_Click);
    connect(BtPcDirUp, &QPushButton::clicked, this, &FmControlGeneral::BtPcDirUp_Click);
    connect(BtPcDirOpen, &QPushButton::clicked, this, &FmControlGeneral::BtPcDirOpen_Click);
    connect(BtPcDirNew, &QPushButton::clicked, this, &FmControlGeneral::BtPcDirNew_Click);
    connect(BtHlp, &QPushButton::clicked, this, [this] { HelpShowContext(this, hlp::FileWindowTopic); });
    connect(BtWhatsThis, &QPushButton::clicked, this, [] { QWhatsThis::enterWhatsThisMode(); });
    connect(BtClose, &QPushButton::clicked, this, &FmControlGeneral::CloseWindow);

    for (QTreeWidget* list : {LvInstr, LvPc}) {
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
        list->viewport()->setMouseTracking(true);
        // sectionClicked gives a 0-based section; adding 1 gives the 1-based headerIndex that
        // Lv_ColumnClick expects. For example, a click on the first column gives section 0,
        // headerIndex 1, column 0, and so a sort by the sort-key column.
        connect(list->header(), &QHeaderView::sectionClicked, this,
                [this, list](int section) { Lv_ColumnClick(list, section + 1); });
    }
    // In the PC pane a finished label edit renames the file through LvPc_AfterLabelEdit.
    LvPc->setItemDelegateForColumn(0, new LabelDelegate(this, [this](const QString& folder, const QString& key,
                                                                     const QString& t) { LvPc_AfterLabelEdit(folder, key, t); }));
    // In the instrument pane the typed name is dropped and only the transfer buttons are
    // refreshed, so an edit there renames nothing.
    LvInstr->setItemDelegateForColumn(
        0, new LabelDelegate(this, [this](const QString&, const QString&, const QString&) { UpdateTransferButtons(); }));
    connect(LvPc, &QTreeWidget::itemDoubleClicked, this, [this] { LvPc_DblClick(); });
    // activated fires only on a user's choice, so the programmatic index changes made in
    // ComboPcSelectCurrent do not re-enter CmbPc_Choose.
    connect(CmbPc, QOverload<int>::of(&QComboBox::activated), this, &FmControlGeneral::CmbPc_Choose);

    // Status-bar help while the pointer is over a control.
    const struct {
        QWidget* w;
        uint32_t id;
    } help[] = {
        {BtInstrDel, txt::StatusFilesDelete}, {BtInstrRef, txt::StatusFilesRefresh},
        {BtPcDirOpen, txt::StatusFilesOpenFolder}, {BtPcDirUp, txt::StatusFilesUpOneLevel},
        {BtPcDirNew, txt::StatusFilesNewFolder}, {BtPcRef, txt::StatusFilesRefresh}, {BtPcRen, txt::StatusFilesRename},
        {BtPcDel, txt::StatusFilesDelete}, {BtHlp, txt::StatusHelp}, {BtClose, txt::StatusClose},
    };
    // The id is kept as a widget property so that eventFilter can read it back on Enter.
    for (const auto& h : help) {
        h.w->setProperty("statusHelpId", h.id);
        h.w->installEventFilter(this);
    }
    // These widgets get no fixed id; eventFilter takes their text from ModelInfo each time, so it
    // follows the current kind.
    for (QWidget* w : {static_cast<QWidget*>(FrInstr), static_cast<QWidget*>(FrPc), static_cast<QWidget*>(BtInstrSel),
                       static_cast<QWidget*>(BtPcSel), static_cast<QWidget*>(BtUl), static_cast<QWidget*>(BtDl),
                       static_cast<QWidget*>(BtNew)})
        w->installEventFilter(this);
    // Without tracking, the frames would receive MouseMove only while a button is held.
    FrInstr->setMouseTracking(true);
    FrPc->setMouseTracking(true);
    setMouseTracking(true);
    for (QPushButton* b : BtPcEdit) b->installEventFilter(this);
}

bool FmControlGeneral::eventFilter(QObject* watched, QEvent* e) {
    // The frames have no Enter when the pointer comes back from one of their buttons: they
    // show their help on every move over their own area.
    const bool frameMove = e->type() == QEvent::MouseMove && (watched == FrInstr || watched == FrPc);
    if (e->type() == QEvent::Enter || frameMove) {
        // The kind's status help is looked up when shown: the kind may have changed.
        uint32_t id = watched->property("statusHelpId").toUInt();
        if (watched == FrInstr) id = ModelInfo.OnInstrument;
        if (watched == FrPc) id = ModelInfo.OnPc;
        if (watched == BtInstrSel || watched == BtPcSel) id = ModelInfo.TipSelectAll;
        if (watched == BtUl) id = ModelInfo.TipUpload;
        if (watched == BtDl) id = ModelInfo.TipDownload;
        if (watched == BtNew) id = ModelInfo.TipNew;
        for (QPushButton* b : BtPcEdit)
            if (watched == b) id = ModelInfo.TipEdit;
        // An id of zero means the control has no help text, and the status bar is left as it is.
        if (id) StatusShowHelpId(id);
        return frameMove;  // taken here, or the window under the frame would clear the text
    }
    QTreeWidget* list = nullptr;
    for (QTreeWidget* l : {LvInstr, LvPc})
        if (watched == l || watched == l->viewport()) list = l;
    if (!list) return StackedDialog::eventFilter(watched, e);
    switch (e->type()) {
    // Arrow keys and similar may have changed the selection, so the transfer buttons are updated
    // after every key.
    case QEvent::KeyRelease:
        UpdateTransferButtons();
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(e);
        // While a label editor has focus, Delete, F2 and Ctrl+A belong to the text field, not to
        // the list.
        if (qobject_cast<QLineEdit*>(QApplication::focusWidget())) break;
        // Only these three keys are consumed; all other keys reach the list.
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_F2 ||
            (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier))) {
            Lv_KeyDown(list, key->key(), key->modifiers());
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        if (watched != list->viewport()) break;
        auto* mouse = static_cast<QMouseEvent*>(e);
        // With NoUpdate the current row is cleared but the selection is left untouched.
        if (list->topLevelItemCount() > 0) list->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
        // A press with a real button on an empty spot starts the confinement. ClipButton keeps the
        // button as an int, and nonzero means confinement is active.
        if (!list->itemAt(mouse->position().toPoint()) && mouse->button() != Qt::NoButton) {
            ClipButton = int(mouse->button());
            confinePointer(list);
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (watched != list->viewport()) break;
        UpdateTransferButtons();
        releasePointer();
        break;
    case QEvent::MouseMove: {
        if (watched != list->viewport()) break;
        StatusShowHelpId(list == LvInstr ? ModelInfo.OnInstrument : ModelInfo.OnPc);
        auto* mouse = static_cast<QMouseEvent*>(e);
        // A move with no buttons held while confinement is active means the release was never seen
        // by the viewport, so the confinement is ended here instead.
        if (ClipButton && mouse->buttons() == Qt::NoButton) {
            UpdateTransferButtons();
            releasePointer();
        } else if (ClipButton && clipList_) {
            // Each move during the drag puts the pointer back inside the list it started in.
            confinePointer(clipList_);
        }
        break;
    }
    default:
        break;
    }
    return StackedDialog::eventFilter(watched, e);
}

// QRect's right and bottom are inclusive. A viewport at global x 100 and 200 wide spans 100 to
// 299, so a pointer at x 350 is set back to 299.
void FmControlGeneral::confinePointer(QTreeWidget* list) {
    // A rubber band started on the empty area stays inside the list.
    clipList_ = list;
    // The rows' area: below the column header, left of and above the scroll bars.
    const QRect area(list->viewport()->mapToGlobal(QPoint(0, 0)), list->viewport()->size());
    const QPoint p = QCursor::pos();
    const QPoint clamped(std::clamp(p.x(), area.left(), area.right()), std::clamp(p.y(), area.top(), area.bottom()));
    if (clamped != p) QCursor::setPos(clamped);
}

void FmControlGeneral::releasePointer() {
    ClipButton = 0;
    clipList_ = nullptr;
}

// The controls stay disabled while the modal transfer dialog runs. A busyTextId of 0 shows an
// empty busy text. scheduleActivate afterwards gets both panes listed again.
void FmControlGeneral::runTransfer(int16_t action, uint32_t busyTextId) {
    CgDisableControls(this);
    if (busyTextId) StatusShowBusyId(busyTextId);
    else StatusShowBusy(QString());
    // FmTransfer's constructor takes no action, so the global must be set before the dialog is
    // built.
    TransferAction = action;
    FmTransfer dialog(LvPc, LvInstr, this);
    DlgShow(&dialog);
    StatusReady();
    CgEnableControls(this);
    scheduleActivate();
}

void FmControlGeneral::BtUl_Click() {
    // Kinds for which HoldsOneList is true accept only a single file: with two files selected,
    // nothing is uploaded.
    const int16_t n = TrfCountSelectedFiles(LvPc);
    if (n == 0 || (n > 1 && HoldsOneList(ModelInfo.Kind))) return;
    runTransfer(transferaction::Upload, txt::StatusUploadingModels);
    UpdateTransferButtons();
}

void FmControlGeneral::BtDl_Click() {
    if (!TrfAnySelected(LvInstr)) return;
    runTransfer(transferaction::Download, 0);
    UpdateTransferButtons();
}

void FmControlGeneral::BtInstrDel_Click() {
    if (!TrfAnySelected(LvInstr)) return;
    // The question defaults to No; the focus and buttons are restored even when the user declines.
    if (MsgAskYesNoDefNo(txt::MsgDeleteSelected) == AnswerYes)
        runTransfer(transferaction::DeleteInstrument, txt::StatusDeletingDatasets);
    LvInstr->setFocus();
    UpdateTransferButtons();
}

void FmControlGeneral::BtPcDel_Click() {
    if (!TrfAnySelected(LvPc)) return;
    if (MsgAskYesNoDefNo(txt::MsgDeleteSelected) == AnswerYes)
        runTransfer(transferaction::DeletePc, txt::StatusDeletingDatasets);
    LvPc->setFocus();
    UpdateTransferButtons();
}

void FmControlGeneral::BtInstrRef_Click() {
    CgDisableControls(this);
    // A link that goes quiet during the refresh is told apart from one that was gone before.
    const bool wasConnected = ombrix::scpiGetConnected() == 0;
    // status starts nonzero, so the query counts as failed unless the call sets it to 0.
    int16_t status = 1;
    ombrix::scpiGetCurrentDirectory(status);
    // Through short-circuit evaluation, the pane is listed only when the directory query
    // succeeded.
    if (status != 0 || !TrfListInstrument(LvInstr, ModelInfo.KindMask, false)) {
        // The old rows are no longer known to be on the instrument, and a link that missed an
        // answer is closed with its socket, so that the late answer reaches no later query.
        // Closed first: the message box refreshes the menus and icon as it opens.
        LvInstr->clear();
        // The link is dropped only when the check reports 1.
        if (ombrix::scpiCheckConnection() == 1) ombrix::scpiDisconnect();
        MsgShow(wasConnected ? txt::MsgCommunicationTimeOut : txt::MsgCommunicationError);
    }
    CgEnableControls(this);
    LvInstr->setFocus();
    UpdateTransferButtons();
}

void FmControlGeneral::BtPcRef_Click() {
    CgDisableControls(this);
    refillPc();
    CgEnableControls(this);
    LvPc->setFocus();
    UpdateTransferButtons();
}

void FmControlGeneral::BtSel_Click(QTreeWidget* list) {
    TrfSelectAll(list);
    list->setFocus();
    UpdateTransferButtons();
}

void FmControlGeneral::BtPcRen_Click() {
    // Only the editor is opened here; the rename itself happens in LvPc_AfterLabelEdit once the
    // edit is committed.
    if (TrfAnySelected(LvPc) && LvPc->currentItem()) {
        LvPc->setFocus();
        LvPc->editItem(LvPc->currentItem(), 0);
    }
    UpdateTransferButtons();
}

void FmControlGeneral::BtPcEdit_Click() {
    QTreeWidgetItem* row = LvPc->currentItem();
    // Folders cannot be edited. With no file row current, the message names the kind's noun, which
    // is passed twice.
    if (TrfAnySelected(LvPc) && row && !TrfListItemIsFolder(row)) {
        CgDisableControls(this);
        CgOpenEditor(TrfJoin(PcFolder, TrfItemKey(row)), this);
        CgEnableControls(this);
        refillPc();
        scheduleActivate();
    } else {
        const QString noun = LangGetString(ModelInfo.Noun);
        MsgShow2(txt::MsgSelectToEdit, noun, noun);
    }
    LvPc->setFocus();
    UpdateTransferButtons();
}

void FmControlGeneral::BtNew_Click() {
    CgDisableControls(this);
    // An empty path opens the editor with no file, for a new list.
    CgOpenEditor(QString(), this);
    CgEnableControls(this);
    refillPc();
    scheduleActivate();
    LvPc->setFocus();
    UpdateTransferButtons();
}

void FmControlGeneral::BtPcDirUp_Click() {
    // At a drive root there is no level above, so only the message is shown and PcFolder stays
    // unchanged.
    if (PcIsRootFolder(PcFolder)) {
        MsgShow(txt::MsgAtTopLevel);
    } else {
        busy(true);
        ComboPcUp(CmbPc);
        refillPc();
        busy(false);
    }
    LvPc->setFocus();
    UpdateTransferButtons();
}

void FmControlGeneral::BtPcDirOpen_Click() {
    QTreeWidgetItem* row = LvPc->currentItem();
    // Opening needs a selection whose current row is a folder; otherwise only the focus moves.
    if (TrfAnySelected(LvPc) && row && TrfListItemIsFolder(row)) {
        busy(true);
        ComboPcOpen(CmbPc, row->text(0));
        refillPc();
        busy(false);
        UpdateTransferButtons();
    }
    LvPc->setFocus();
}

void FmControlGeneral::BtPcDirNew_Click() {
    TrfNewPcFolder(LvPc);
    UpdateTransferButtons();
}

void FmControlGeneral::LvPc_DblClick() {
    QTreeWidgetItem* row = LvPc->currentItem();
    if (row) {
        // Folder, screenshot viewer or editor are chosen in that order. Every branch then relists
        // the pane, since the folder or the files may have changed.
        if (TrfListItemIsFolder(row)) {
            busy(true);
            ComboPcOpen(CmbPc, row->text(0));
            busy(false);
        } else if (ModelInfo.Kind == filekind::ScreenShot) {
            // The viewer takes a 1-based position: the top row, at index 0, is passed as 1.
            WindowSide().showScreenShotViewer(LvPc, PcFolder, int16_t(LvPc->indexOfTopLevelItem(row) + 1));
        } else {
            CgDisableControls(this);
            CgOpenEditor(TrfJoin(PcFolder, TrfItemKey(row)), this);
            CgEnableControls(this);
        }
        busy(true);
        refillPc();
        busy(false);
        LvPc->setFocus();
    }
    UpdateTransferButtons();
}

void FmControlGeneral::LvPc_AfterLabelEdit(const QString& folder, const QString& key, const QString& newText) {
    QString name = newText;
    bool cancel = false;
    QTreeWidgetItem* edited = nullptr;
    // The pane may show another folder by now; the edit then has no row left to rename.
    if (folder == PcFolder)
        for (int i = 0; i < LvPc->topLevelItemCount() && !edited; ++i)
            if (TrfItemKey(LvPc->topLevelItem(i)) == key) edited = LvPc->topLevelItem(i);
    // The pane is refilled whether or not the row was found or renamed, so it always shows the
    // names actually on disk.
    if (edited) TrfRenamePc(LvPc, edited, name, cancel);
    refillPc();
    UpdateTransferButtons();
}

void FmControlGeneral::Lv_ColumnClick(QTreeWidget* list, int headerIndex) {
    int column = headerIndex - 1;
    // The mapping follows the 1-based indexing: headerIndex 2 becomes data column 1, while
    // headerIndex 1 becomes the sort-key column.
    if (column == 0) column = pane::ElementSortKey;  // "Name" sorts by the hidden sort-key column
    TrfSortByColumn(list, int16_t(column));
}

void FmControlGeneral::Lv_KeyDown(QTreeWidget* list, int key, Qt::KeyboardModifiers shift) {
    if (key == Qt::Key_Delete) {
        if (TrfAnySelected(list) && MsgAskYesNoDefNo(txt::MsgDeleteSelected) == AnswerYes) {
            // Deleting from the PC pane neither disables the controls nor shows a busy text. The
            // instrument branch does both and relists the instrument pane directly.
            if (list == LvPc) {
                TransferAction = transferaction::DeletePc;
                FmTransfer dialog(LvPc, LvInstr, this);
                DlgShow(&dialog);
                refillPc();
            } else {
                CgDisableControls(this);
                TransferAction = transferaction::DeleteInstrument;
                FmTransfer dialog(LvPc, LvInstr, this);
                DlgShow(&dialog);
                TrfListInstrument(LvInstr, ModelInfo.KindMask, false);
                CgEnableControls(this);
            }
            scheduleActivate();
        }
        list->setFocus();
        UpdateTransferButtons();
    } else if (key == Qt::Key_F2) {
        // F2 opens the editor in either pane, but the instrument pane's delegate discards the
        // name.
        if (TrfAnySelected(list) && list->currentItem()) list->editItem(list->currentItem(), 0);
    } else if (key == Qt::Key_A && (shift & Qt::ControlModifier)) {
        TrfSelectAll(list);
        list->setFocus();
        UpdateTransferButtons();
    }
}

void FmControlGeneral::CmbPc_Choose(int index) {
    busy(true);
    // ComboPcChoose moves PcFolder, or leaves it unchanged after the drive-not-ready message,
    // before the pane is refilled.
    ComboPcChoose(CmbPc, index);
    refillPc();
    busy(false);
    LvPc->setFocus();
    UpdateTransferButtons();
}
