/*
 * Builds and runs the file window: an instrument pane on the left, a PC pane on the right, and a
 * centre column of transfer, help and close buttons. The controls are placed at fixed design
 * pixels and placed again on every resize. dlgLoad prepares the window for the current kind in
 * ModelInfo, so ModShowControlWindow makes the kind current before showing it. Listing happens on
 * activation, not at load: showing the window, or returning to it from another window of the
 * application, schedules one deferred onActivate, which lists both panes and refreshes the
 * transfer buttons. On unload, the PC folder and the instrument's current directory are stored per
 * kind, and one window at a time is kept in gWindow.
 */
#include "instrument/file_window.h"

#include "instrument/file_listing.h"
#include "instrument/folder_combos.h"
#include "shell/link_calls.h"
#include "instrument/list_names.h"
#include "instrument/pane_icons.h"
#include "instrument/connections.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "shell/utilities.h"
#include "shell/shell_hooks.h"
#include "help_ids.h"
#include "text_ids.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

namespace {

// Design sizes in pixels (15 twips each).
constexpr int kInitialWidth = 760;
constexpr int kInitialHeight = 470;
constexpr int kSmallButtonWidth = 26;
constexpr int kSmallButtonHeight = 24;
// The top of the small button row, and the top of the list inside each pane.
constexpr int kButtonRowTop = 48;
constexpr int kListTop = 78;
constexpr int kMiddleWidth = 80;
constexpr int kMiddleHeight = 28;

// Slot n sits at x = 8 + n * 28, so slot 3 is at 92. With TabFocus, a click does not take focus
// away from the list.
QPushButton* smallButton(QWidget* parent, int slot, QStyle::StandardPixmap pixmap) {
    auto* b = new QPushButton(parent);
    b->setIcon(QApplication::style()->standardIcon(pixmap));
    b->setGeometry(8 + slot * (kSmallButtonWidth + 2), kButtonRowTop, kSmallButtonWidth, kSmallButtonHeight);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// A guarded pointer that turns null when the window is deleted, so ModControlWindow then builds a
// new one.
QPointer<FmControlGeneral> gWindow;

// The PC folder combo lists every drive and level before its drop-down opens, however it
// opens (mouse, Alt+Down, F4).
class FolderCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override {
        ComboPcFill(this);
        QComboBox::showPopup();
    }
};

}  // namespace

FmControlGeneral::FmControlGeneral(QWidget* parent) : StackedDialog(parent) {
    // The controls must exist before wireEvents connects them.
    buildForm();
    wireEvents();
}

void FmControlGeneral::buildForm() {
    setSizeGripEnabled(false);
    // Initial geometry only; layoutControls at the end moves the frames, lists and centre buttons
    // to fit the actual size.
    resize(kInitialWidth, kInitialHeight);

    FrInstr = new QGroupBox(this);
    FrInstr->setGeometry(8, 8, 324, kInitialHeight - 16);
    CmbInstr = new QComboBox(FrInstr);
    CmbInstr->setGeometry(8, 18, 300, 24);
    ComboPrepare(CmbInstr);
    BtInstrDel = smallButton(FrInstr, 0, QStyle::SP_TrashIcon);
    BtInstrRef = smallButton(FrInstr, 1, QStyle::SP_BrowserReload);
    BtInstrDirOpen = smallButton(FrInstr, 2, QStyle::SP_DirOpenIcon);
    BtInstrDirUp = smallButton(FrInstr, 3, QStyle::SP_FileDialogToParent);
    BtInstrDirNew = smallButton(FrInstr, 4, QStyle::SP_FileDialogNewFolder);
    BtInstrRen = smallButton(FrInstr, 5, QStyle::SP_FileDialogDetailedView);
    LvInstr = TrfCreatePane(FrInstr);
    LvInstr->move(8, kListTop);
    BtInstrSel = new QPushButton(FrInstr);

    FrPc = new QGroupBox(this);
    CmbPc = new FolderCombo(FrPc);
    CmbPc->setGeometry(8, 18, 300, 24);
    ComboPrepare(CmbPc);
    BtPcDirOpen = smallButton(FrPc, 0, QStyle::SP_DirOpenIcon);
    BtPcDirUp = smallButton(FrPc, 1, QStyle::SP_FileDialogToParent);
    BtPcDirNew = smallButton(FrPc, 2, QStyle::SP_FileDialogNewFolder);
    BtPcRef = smallButton(FrPc, 3, QStyle::SP_BrowserReload);
    BtPcRen = smallButton(FrPc, 4, QStyle::SP_FileDialogDetailedView);
    BtPcDel = smallButton(FrPc, 5, QStyle::SP_TrashIcon);
    // One edit button shows at a time, in the place of the first; New follows it.
    BtPcEdit.resize(size_t(ListCount()));
    // All edit buttons share slot 6; FmInit shows only the kind's one.
    for (QPushButton*& b : BtPcEdit) b = smallButton(FrPc, 6, QStyle::SP_FileDialogContentsView);
    BtNew = smallButton(FrPc, 7, QStyle::SP_FileIcon);
    LvPc = TrfCreatePane(FrPc);
    LvPc->move(8, kListTop);
    BtPcSel = new QPushButton(FrPc);

    BtUl = new QPushButton(this);
    // The y positions of the centre column are fixed here, and layoutControls keeps them; x comes
    // from layoutControls.
    BtUl->setGeometry(0, 120, kMiddleWidth, kMiddleHeight);
    BtDl = new QPushButton(this);
    BtDl->setGeometry(0, 160, kMiddleWidth, kMiddleHeight);
    BtWhatsThis = new QPushButton(QStringLiteral("?"), this);
    BtHlp = new QPushButton(this);
    BtClose = new QPushButton(this);
    for (QPushButton* b : {BtWhatsThis, BtHlp, BtClose}) b->resize(kMiddleWidth, kMiddleHeight);
    LbFree = new QLabel(this);
    LbFree->setGeometry(0, 200, kMiddleWidth, 20);
    layoutControls();
}

int16_t FmControlGeneral::GetBtPcEditNumber(FileKind kind) {
    // One edit button per list in the table's order; anything else has none (the error
    // report is silent).
    return int16_t(ListPosition(kind));
}

void FmControlGeneral::dlgLoad() {
    // FirstActivation makes the first listing sort and keeps dlgQueryUnload refusing until that
    // listing has run. loaded_ lets showing and reactivation schedule a listing.
    FirstActivation = true;
    activatePending_ = false;
    lostToOwnWindow_ = false;
    loaded_ = true;
    InitOk = FmInit();
    FmInitHelp();
    FmInitLang();
    // The load size is the smallest size that resizeEvent allows. The upper bound is the primary
    // screen size, or the window's own size when that is larger, with 4096 by 4096 when there is
    // no primary screen.
    LoadWidth = width();
    LoadHeight = height();
    MinSizeSubclass.Window = this;
    MinSizeSubclass.MinWidth = width();
    MinSizeSubclass.MinHeight = height();
    const QSize screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->size() : QSize(4096, 4096);
    MinSizeSubclass.MaxWidth = std::max(screen.width(), width());
    MinSizeSubclass.MaxHeight = std::max(screen.height(), height());
    GnlSubclassMinSize(this);
}

bool FmControlGeneral::FmInit() {
    // Everything here depends on ModelInfo.Kind, so the kind must be current before load.
    const FileKind kind = ModelInfo.Kind;
    CgInitPcFolder();
    const int16_t edit = GetBtPcEditNumber(kind);
    for (int i = 0; i < int(BtPcEdit.size()); ++i) {
        // Only the kind's edit button shows, moved into the first button's place; a number outside
        // the range shows none.
        BtPcEdit[size_t(i)]->setVisible(i == edit);
        if (i == edit) BtPcEdit[size_t(i)]->move(BtPcEdit[0]->pos());
    }
    ComboPcShowCurrent(CmbPc);
    const bool ok = ComboInstrInit(CmbInstr);
    setWindowIcon(PaneKindIcon(kind));
    // The instrument rename button, folder combo and folder buttons are always hidden.
    for (QWidget* w : {static_cast<QWidget*>(BtInstrRen), static_cast<QWidget*>(CmbInstr),
                       static_cast<QWidget*>(BtInstrDirOpen), static_cast<QWidget*>(BtInstrDirUp),
                       static_cast<QWidget*>(BtInstrDirNew)})
        w->setVisible(false);
    // Screen shots have no instrument side: that pane lists nothing, so nothing in it acts.
    FrInstr->setEnabled(ListOf(kind) != nullptr);
    // For a names-only kind, delete is hidden and refresh takes its slot; otherwise refresh sits
    // in slot 1 at x 36. Date and time columns are hidden in both panes for such a kind.
    const bool namesOnly = HoldsOneList(kind);
    BtInstrDel->setVisible(!namesOnly);
    BtInstrRef->move(namesOnly ? BtInstrDel->pos() : QPoint(8 + kSmallButtonWidth + 2, kButtonRowTop));
    for (QTreeWidget* list : {LvInstr, LvPc}) {
        list->clear();
        TrfResetSort(list);
        list->setColumnHidden(2, namesOnly);
        list->setColumnHidden(1, namesOnly);
        TrfFitColumns(list);  // no column over the edge: it would scroll
    }
    UpdateTransferButtons();
    // The result is that of ComboInstrInit; false makes the first activation close the window.
    return ok;
}

void FmControlGeneral::FmInitHelp() {
    setProperty("helpContextId", hlp::FileWindow);
    const struct {
        QWidget* w;
        int id;
    } ids[] = {
        {LvInstr, hlp::FileWindowInstrumentList},
        {BtInstrDel, hlp::FileWindowDelete},
        {BtInstrRef, hlp::FileWindowRefresh},
        {BtInstrSel, hlp::FileWindowSelectAll},
        {BtInstrDirOpen, hlp::FileWindowOpenFolder},
        {BtInstrDirUp, hlp::FileWindowUpOneLevel},
        {BtInstrDirNew, hlp::FileWindowNewFolder},
        {BtInstrRen, hlp::FileWindowRename},
        {BtPcDirOpen, hlp::FileWindowOpenFolder},
        {BtPcDirUp, hlp::FileWindowUpOneLevel},
        {BtPcDirNew, hlp::FileWindowNewFolder},
        {BtPcRef, hlp::FileWindowRefresh},
        {BtPcRen, hlp::FileWindowRename},
        {BtPcDel, hlp::FileWindowDelete},
        {BtNew, hlp::FileWindowNew},
        {BtPcSel, hlp::FileWindowSelectAll},
        {LvPc, hlp::FileWindowPcList},
        {BtUl, hlp::FileWindowUpload},
        {BtDl, hlp::FileWindowDownload},
        {BtWhatsThis, hlp::FileWindowWhatsThis},
        {BtHlp, hlp::FileWindowHelpButton},
        {BtClose, hlp::FileWindowClose},
        {LbFree, hlp::FileWindowFreeSpace},
    };
    // Each control's help id goes into a helpContextId property, which event() looks up in What's
    // This mode.
    for (const auto& e : ids) e.w->setProperty("helpContextId", e.id);
    for (QPushButton* b : BtPcEdit) b->setProperty("helpContextId", hlp::FileWindowEdit);
}

void FmControlGeneral::FmInitLang() {
    LangApplyForm(this, hlp::FileWindowLayout, ModelInfo.WindowCaption);
    LangApplyControl(BtClose, txt::CaptionFilesClose);
    LangApplyControl(BtHlp, txt::CaptionFilesHelp);
    LangApplyControl(FrInstr, txt::FrameFilesInstrument);
    LangApplyControl(FrPc, txt::FrameFilesPc);
    LvInstr->setAccessibleName(FrInstr->title());  // each list is read by its pane's title
    LvPc->setAccessibleName(FrPc->title());
    LangApplyControl(BtUl, txt::CaptionFilesUpload);
    LangApplyControl(BtDl, txt::CaptionFilesDownload);
    LangApplyControl(BtInstrSel, ModelInfo.SelectAll);
    LangApplyControl(BtPcSel, ModelInfo.SelectAll);
    const struct {
        QWidget* w;
        uint32_t id;
    } tips[] = {
        {BtInstrDel, txt::TipFilesDelete}, {BtInstrRef, txt::TipFilesRefresh},
        {BtInstrDirOpen, txt::TipFilesOpenFolder}, {BtInstrDirUp, txt::TipFilesUpOneLevel},
        {BtInstrDirNew, txt::TipFilesNewFolder}, {BtInstrRen, txt::TipFilesRename},
        {BtPcDirOpen, txt::TipFilesOpenFolder}, {BtPcDirUp, txt::TipFilesUpOneLevel},
        {BtPcDirNew, txt::TipFilesNewFolder}, {BtPcRef, txt::TipFilesRefresh}, {BtPcRen, txt::TipFilesRename},
        {BtPcDel, txt::TipFilesDelete}, {BtNew, txt::TipFilesNew},
    };
    // A picture button is read by its tip, not only by the pane around it.
    for (const auto& t : tips) {
        t.w->setToolTip(LangGetString(t.id));
        t.w->setAccessibleName(t.w->toolTip());
    }
    for (QPushButton* b : BtPcEdit) {
        b->setToolTip(LangGetString(txt::TipFilesEdit));
        b->setAccessibleName(LangGetString(ModelInfo.TipEdit));  // "Edit" alone says not what
    }
    // Buttons whose caption or tip says not what they act on are read by the kind's texts.
    BtNew->setAccessibleName(LangGetString(ModelInfo.TipNew));
    BtUl->setAccessibleName(LangGetString(ModelInfo.TipUpload));
    BtDl->setAccessibleName(LangGetString(ModelInfo.TipDownload));
    BtWhatsThis->setAccessibleName(LangCaptionAsPlainText(LangGetString(txt::MenuHelpWhatsThis)));
}

void FmControlGeneral::CloseWindow() { DlgUnload(this, 1); }

void FmControlGeneral::UpdateTransferButtons() {
    // Download needs at least one selected instrument file. Upload needs a kind with a list, and
    // exactly one selected PC file for a names-only kind or at least one otherwise; folder rows
    // never count.
    BtDl->setEnabled(TrfCountSelectedFiles(LvInstr) > 0);
    const FileKind kind = ModelInfo.Kind;
    const int16_t n = TrfCountSelectedFiles(LvPc);
    BtUl->setEnabled(ListOf(kind) && (HoldsOneList(kind) ? n == 1 : n >= 1));
    LbFree->setText(QString());
}

// Closing is refused while a connection is being made and until the first activation has run.
// onActivate clears FirstActivation before closing a failed window so that this close goes
// through.
bool FmControlGeneral::dlgQueryUnload() { return !Connections.Connecting && !FirstActivation; }

void FmControlGeneral::dlgUnload() {
    releasePointer();
    GnlUnsubclass(this);
    const FileKind kind = ModelInfo.Kind;
    // Only list kinds store folders. A failed directory query stores "\Public" for the instrument.
    if (ListKindOf(kind)) {
        ModelInfo.PcPath[size_t(kind)] = PcFolder;
        int16_t status = 1;
        const QString directory = ombrix::scpiGetCurrentDirectory(status);
        ModelInfo.InstrPath[size_t(kind)] = status == 0 ? directory : QStringLiteral("\\Public");
    }
    loaded_ = false;
}

bool FmControlGeneral::event(QEvent* e) {
    if (e->type() == QEvent::WhatsThis || e->type() == QEvent::QueryWhatsThis) {
        // What's This mode: a click on a control shows that control's help, elsewhere the window's.
        const QPoint at = static_cast<QHelpEvent*>(e)->pos();
        // A zero property counts as no id, so the search walks up from the control under the point
        // towards the window and falls back to the window's own id.
        int id = property("helpContextId").toInt();
        for (QWidget* w = childAt(at); w && w != this; w = w->parentWidget()) {
            if (const int own = w->property("helpContextId").toInt()) {
                id = own;
                break;
            }
        }
        // QueryWhatsThis is only accepted, which tells Qt that help exists; the help itself shows
        // on the WhatsThis event.
        if (e->type() == QEvent::WhatsThis) ShellHelpShow(this, id);
        e->accept();
        return true;
    }
    if (e->type() == QEvent::WindowDeactivate) {
        const QWindow* next = QGuiApplication::focusWindow();
        // focusWindow is another window of this application when focus moved to one, and null when
        // it left the application; only the first case triggers a new listing on return.
        lostToOwnWindow_ = next && next != windowHandle();
    } else if (e->type() == QEvent::WindowActivate && loaded_ && lostToOwnWindow_) {
        lostToOwnWindow_ = false;
        scheduleActivate();
    }
    return StackedDialog::event(e);
}

void FmControlGeneral::showEvent(QShowEvent* e) {
    StackedDialog::showEvent(e);
    // Each show after load lists the panes again.
    if (loaded_) scheduleActivate();
}

void FmControlGeneral::scheduleActivate() {
    // At most one activation is pending, so several show and activate events in a row give one
    // listing.
    if (activatePending_) return;
    activatePending_ = true;
    // A zero timer runs once the current event is done. The flags are checked again because the
    // window may have been unloaded in the meantime, and the this context drops the call if the
    // window is deleted.
    QTimer::singleShot(0, this, [this] {
        if (!activatePending_ || !loaded_) return;
        activatePending_ = false;
        onActivate();
    });
}

void FmControlGeneral::onActivate() {
    // A nested dialog still open above the window: its closing activates the window again.
    if (DlgTop() != this) return;
    lostToOwnWindow_ = false;
    // A failed init closes the window on its first activation; FirstActivation goes false first so
    // that dlgQueryUnload allows the close.
    if (!InitOk) {
        FirstActivation = false;
        CloseWindow();
        return;
    }
    QCoreApplication::processEvents();
    busy(true);
    const int32_t mask = ModelInfo.KindMask;
    // Only the first activation sorts; later ones keep the order stored on each pane. The PC pane
    // is listed before the instrument pane.
    TrfListPc(LvPc, mask, FirstActivation);
    TrfListInstrument(LvInstr, mask, FirstActivation);
    UpdateTransferButtons();
    busy(false);
    FirstActivation = false;
}

void FmControlGeneral::busy(bool on) {
    StatusSetBusy(on);
    MouseUpdate();
}

// Lists the PC folder again, keeping the pane's stored order.
void FmControlGeneral::refillPc() { TrfListPc(LvPc, ModelInfo.KindMask, false); }

void FmControlGeneral::resizeEvent(QResizeEvent* e) {
    StackedDialog::resizeEvent(e);
    if (isMinimized()) return;
    // A window smaller than its load size is enlarged back and laid out by the resize event that
    // follows. Width is restored first and height on the next event.
    if (LoadWidth > 0 && width() < LoadWidth) {
        resize(LoadWidth, height());
        return;
    }
    if (LoadHeight > 0 && height() < LoadHeight) {
        resize(width(), LoadHeight);
        return;
    }
    layoutControls();
}

void FmControlGeneral::enterEvent(QEnterEvent* e) {
    StackedDialog::enterEvent(e);
    StatusClearMessage();  // the window itself has no status help
}

void FmControlGeneral::mouseMoveEvent(QMouseEvent* e) {
    StackedDialog::mouseMoveEvent(e);
    StatusClearMessage();  // also when the pointer comes back from a control
}

void FmControlGeneral::layoutControls() {
    // At 760 by 470, the centre column starts at x 340, the PC frame at 428 with width 324, and
    // the instrument frame at 8 with the same width. The frames are 454 high, the select-all
    // buttons sit at 429, and the lists are 349 high and 308 wide.
    const int sw = width();
    const int sh = height();
    BtClose->move(sw / 2 - 40, sh - 33);
    BtHlp->move(sw / 2 - 40, sh - 65);
    BtWhatsThis->move(sw / 2 - 40, sh - 98);
    BtUl->move(sw / 2 - 40, BtUl->y());
    BtDl->move(sw / 2 - 40, BtDl->y());
    LbFree->move(sw / 2 - 40, LbFree->y());
    const int frameHeight = sh - 16;
    const int frameLeft = sw / 2 + 48;
    const int frameWidth = sw - frameLeft - 8;
    FrPc->setGeometry(frameLeft, 8, frameWidth, frameHeight);
    FrInstr->setGeometry(8, 8, frameWidth, frameHeight);
    const int selTop = frameHeight - 25;
    for (QPushButton* sel : {BtPcSel, BtInstrSel}) sel->setGeometry(8, selTop, frameWidth - 16, 22);
    for (QTreeWidget* list : {LvPc, LvInstr}) {
        list->resize(frameWidth - 16, selTop - kListTop - 2);
        // Columns are fitted again because the list width changed.
        TrfFitColumns(list);
    }
}

void ModShowControlWindow(FileKind kind) {
    StatusBeginAction();
    // The kind is made current before the window is shown, since its load and listings read
    // ModelInfo.
    ModFileInit(kind);
    DlgShow(ModControlWindow());
    StatusEndAction();
}

FmControlGeneral* ModControlWindow() {
    // Created on first use as a child of the main window and reused afterwards; gWindow turns null
    // when the window is deleted.
    if (!gWindow) gWindow = new FmControlGeneral(ShellMainWindow());
    return gWindow;
}
