/*
 * Shows the print pages as an editable preview: a page view that paints the preview's page image
 * and hands mouse gestures to the editing, a page scroll bar, and a column of buttons and check
 * boxes that change the shared PrintPages records. dlgLoad fills the captions, sets black and
 * white from the active window, and installs the PrvControls callbacks through which the preview's
 * page model moves the bar, the option boxes and the position display; dlgUnload clears them
 * again. The check boxes write PrintBorder and PrintTitle and, unless PreviewSyncing is raised by
 * setCheck, the selected picture too. Every key of every child passes eventFilter first.
 */
#include "screens/print_preview.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <algorithm>
#include <cmath>

#include "screens/palettes.h"
#include "screens/preview_drawing.h"
#include "screens/preview_editing.h"
#include "screens/printer_setup.h"
#include "screens/printing.h"
#include "screens/screen_drawing.h"
#include "screens/screen_rendering.h"
#include "screens/screen_services.h"
#include "screens/screen_window.h"
#include "screens/window_selection.h"
#include "screens/window_table.h"
#include "shell/help.h"
#include "shell/message_service.h"
#include "shell/shell_hooks.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "shell/utilities.h"
#include "help_ids.h"
#include "text_ids.h"

// The page view: shows the preview's page image and hands the mouse to the editing.
class PreviewPageView : public QWidget {
public:
    // Mouse tracking delivers moves with no button held, so the pointer shape can follow the
    // gesture state while hovering.
    explicit PreviewPageView(QWidget* parent) : QWidget(parent) {
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    // Only copies the image; everything on it is drawn by the preview's page model.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, PrvPageImage());
    }
    // Only the left button starts a gesture; the pointer is updated afterwards because the press
    // can change the gesture's shape.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        PrvMouseDown(e->position().x(), e->position().y(), CurrentPage);
        pointer();
    }
    // Moves are forwarded with or without the left button, so the editing can tell a drag from
    // hovering.
    void mouseMoveEvent(QMouseEvent* e) override {
        PrvMouseMove(e->position().x(), e->position().y(), e->buttons() & Qt::LeftButton, CurrentPage);
        pointer();
    }
    // Release is forwarded only for the left button, matching the press.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) PrvMouseUp(CurrentPage);
    }

private:
    // PointerShape is cast straight to a Qt cursor shape, so it must hold a Qt::CursorShape value.
    void pointer() { setCursor(Qt::CursorShape(PrvGesture().PointerShape)); }
};

namespace {

constexpr double kMillimetresPerInch = 25.4;

// The four edges of the selected picture's position, in the order of LbPos and LbPosVal.
struct PositionEdge {
    uint32_t caption;
    int helpId;
    uint32_t status;
};
// Index k matches LbPos[k], LbPosVal[k] and the value order in ShowPosition: left, top, right,
// bottom.
constexpr PositionEdge kPositionEdges[] = {{txt::PreviewLeft, hlp::PreviewLeft, txt::PreviewLeftStatus},
                                           {txt::PreviewTop, hlp::PreviewTop, txt::PreviewTopStatus},
                                           {txt::PreviewRight, hlp::PreviewRight, txt::PreviewRightStatus},
                                           {txt::PreviewBottom, hlp::PreviewBottom, txt::PreviewBottomStatus}};

// Lengths are held in inches; metric shows millimetres with two decimals, else inches with three.
// For 1.5 inches: "38.10" plus the mm symbol, or "1.500" plus the inch symbol.
QString formatLength(float v) {
    if (GnlIsMetric()) return QString::number(double(v) * kMillimetresPerInch, 'f', 2) + LangGetString(txt::SymbolMm);
    return QString::number(double(v), 'f', 3) + LangGetString(txt::SymbolInch);
}

}  // namespace

// The filter is installed after all controls exist; a child created later would not pass its keys
// through eventFilter.
FmPreview::FmPreview(QWidget* parent) : StackedDialog(parent) {
    setObjectName("FmPreview");
    setSizeGripEnabled(true);
    createControls();
    layOut();
    connectCommands();
    showStatusHelp();
    // The dialog sees every key first, whichever control has the focus.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    installEventFilter(this);
}

void FmPreview::createControls() {
    auto named = [](auto* w, const char* name) {
        w->setObjectName(name);
        return w;
    };
    // The page view and its bar sit in PageArea without a layout; fitPageView places them by hand.
    PageArea = new QWidget(this);
    PbPreview = named(new PreviewPageView(PageArea), "PbPreview");
    VsNrPages = named(new QScrollBar(Qt::Vertical, PageArea), "VsNrPages");
    // An empty, disabled bar until dlgLoad counts the pages with pictures.
    VsNrPages->setRange(0, 0);
    // A click in the trough moves one page.
    VsNrPages->setPageStep(1);
    VsNrPages->setEnabled(false);
    BtPrint = named(new QPushButton(this), "BtPrint");
    BtSetup = named(new QPushButton(this), "BtSetup");
    BtClose = named(new QPushButton(this), "BtClose");
    BtCancel = named(new QPushButton(this), "BtCancel");
    BtDflt = named(new QPushButton(this), "BtDflt");
    ChOutline = named(new QCheckBox(this), "ChOutline");
    ChTitle = named(new QCheckBox(this), "ChTitle");
    ChBw = named(new QCheckBox(this), "ChBw");
    LbNrOfWindows = named(new QLabel(this), "LbNrOfWindows");
    // The starting text is replaced in dlgLoad by PicturesPerPage.
    TbNrOfWindows = named(new QLineEdit(QStringLiteral("4"), this), "TbNrOfWindows");
    LbNrOfWindows->setBuddy(TbNrOfWindows);  // screen readers name the box by its label
    BtAdd = named(new QPushButton(this), "BtAdd");
    BtDel = named(new QPushButton(this), "BtDel");
    BtWhatsThis = named(new QToolButton(this), "BtWhatsThis");
    BtWhatsThis->setText(QStringLiteral("?"));
    BtHelp = named(new QPushButton(this), "BtHelp");
    // No button is the dialog's default: Return in "Screens per page" or on a check box must
    // not print. A button with the focus still takes Return (eventFilter).
    for (QPushButton* b : {BtPrint, BtSetup, BtClose, BtCancel, BtDflt, BtAdd, BtDel, BtHelp}) b->setAutoDefault(false);
    FrPos = named(new QGroupBox(this), "FrPos");
    for (int k = 0; k < 4; ++k) {
        LbPos[k] = new QLabel(FrPos);
        LbPosVal[k] = new QLabel(FrPos);
        // Wide enough for "000.00mm", so changing values do not resize the position frame.
        LbPosVal[k]->setMinimumWidth(LbPosVal[k]->fontMetrics().horizontalAdvance(QStringLiteral("000.00mm")));
    }
}

void FmPreview::layOut() {
    auto* pos = new QGridLayout(FrPos);
    for (int k = 0; k < 4; ++k) {
        pos->addWidget(LbPos[k], k, 0);
        pos->addWidget(LbPosVal[k], k, 1);
    }
    // The column at the right in four groups; the gaps between the groups share the height.
    auto* column = new QVBoxLayout;
    const QList<QList<QWidget*>> groups = {{BtPrint, BtSetup, BtClose, BtCancel},
                                           {BtDflt, ChOutline, ChTitle, ChBw, LbNrOfWindows, TbNrOfWindows},
                                           {BtAdd, BtDel},
                                           {BtWhatsThis, BtHelp}};
    for (int g = 0; g < groups.size(); ++g) {
        // A stretch goes before each group but the first, so the four groups spread over the
        // column's height.
        if (g) column->addStretch(1);
        for (QWidget* w : groups[g]) column->addWidget(w);
    }
    // The page and its bar stand in the space left of the column (fitPageView places them).
    auto* grid = new QGridLayout(this);
    grid->addWidget(PageArea, 0, 0);
    grid->addWidget(FrPos, 1, 0, Qt::AlignHCenter);
    // The column spans both rows at the right; the page area takes all spare width and height.
    grid->addLayout(column, 0, 1, 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);
}

void FmPreview::connectCommands() {
    connect(VsNrPages, &QScrollBar::valueChanged, this, &FmPreview::GoToPage);
    connect(BtPrint, &QPushButton::clicked, this, &FmPreview::printPages);
    connect(BtSetup, &QPushButton::clicked, this, &FmPreview::pageSetup);
    connect(BtClose, &QPushButton::clicked, this, &FmPreview::closeKeepingLayout);
    connect(BtCancel, &QPushButton::clicked, this, &FmPreview::cancel);
    connect(BtDflt, &QPushButton::clicked, this, [] { PrvDefaultAll(); });
    connect(BtAdd, &QPushButton::clicked, this, &FmPreview::insertPictures);
    connect(BtDel, &QPushButton::clicked, this, &FmPreview::deletePicture);
    connect(ChOutline, &QCheckBox::toggled, this, &FmPreview::borderToggled);
    connect(ChTitle, &QCheckBox::toggled, this, &FmPreview::titleToggled);
    connect(ChBw, &QCheckBox::toggled, this, &FmPreview::blackWhiteToggled);
    // textEdited, not textChanged: only typing reflows the pages, not the setText in dlgLoad.
    connect(TbNrOfWindows, &QLineEdit::textEdited, this, &FmPreview::picturesPerPageEdited);
    connect(BtHelp, &QPushButton::clicked, this, [this] { HelpShowContext(this, hlp::PreviewTopic); });
    connect(BtWhatsThis, &QToolButton::clicked, this, [] { QWhatsThis::enterWhatsThisMode(); });
}

void FmPreview::showStatusHelp() {
    const std::pair<QWidget*, uint32_t> helpTexts[] = {
        {BtPrint, txt::PreviewPrintStatus},         {BtSetup, txt::PreviewSetupStatus},
        {BtDflt, txt::PreviewDefaultStatus},        {ChOutline, txt::PreviewBorderStatus},
        {ChTitle, txt::PreviewTitleBarStatus},      {ChBw, txt::PreviewBlackWhiteStatus},
        {BtAdd, txt::PreviewInsertStatus},          {BtDel, txt::PreviewDeleteStatus},
        {BtWhatsThis, txt::PreviewWhatsThisStatus}, {FrPos, txt::PreviewPositionStatus}};
    // The id is copied into each lambda, so each control shows its own status text.
    for (auto [w, id] : helpTexts) StatusHelpOnHover(w, [id = id] { StatusShowHelpId(id); });
    StatusHelpOnHover(BtClose, StatusHelpClose);
    StatusHelpOnHover(BtCancel, StatusHelpCancel);
    StatusHelpOnHover(BtHelp, StatusHelpHelp);
    for (int k = 0; k < 4; ++k) {
        const uint32_t id = kPositionEdges[k].status;
        StatusHelpOnHover(LbPos[k], [id] { StatusShowHelpId(id); });
        StatusHelpOnHover(LbPosVal[k], [id] { StatusShowHelpId(id); });
    }
    // Hovering the dialog outside these controls clears the status message.
    StatusHelpOnHover(this, StatusClearMessage);
}

void FmPreview::printPages() {
    // The layout slots are stored before printing, as on Close.
    PrvStoreLayoutSlots();
    PrnPrint(PrintPreviewPages);
}

// Other paper can change the page's aspect, so the view is refitted before the pages are fitted
// and redrawn.
void FmPreview::pageSetup() {
    PpPageSetup(true);
    fitPageView();
    // Other paper reaches every page, not only the one shown, and each is fitted as its sheet
    // prints: a screen's picture in its shape, the arrangement as one block where the pictures
    // fitted one by one would lie on each other.
    PrvFitAllPagesIntoMargins();
    PrvRedrawPage(CurrentPage);
    ShowPage(CurrentPage);
}

void FmPreview::closeKeepingLayout() {
    PrvStoreLayoutSlots();
    // Close unloads with result 0, Cancel with 1.
    DlgUnload(this, 0);
}

void FmPreview::cancel() {
    // Restores the two flags saved in dlgLoad.
    PrintBorder = savedBorder_;
    PrintTitle = savedTitle_;
    DlgUnload(this, 1);
}

// InsertPictures returns 0 when no window was chosen or the pages filled up, so CurrentPage then
// becomes page 0.
void FmPreview::insertPictures() {
    CurrentPage = InsertPictures(CurrentPage);
    ShowPage(CurrentPage);
}

void FmPreview::deletePicture() {
    PrvDeletePicture(CurrentPage);
    ShowPage(CurrentPage);
}

void FmPreview::borderToggled(bool on) {
    // The flag is always updated, as it is the frame setting for pictures placed without a layout
    // slot; the selected picture changes only when the user toggles and the page has one.
    PrintBorder = on;
    PrintPageType& p = PrnPage(CurrentPage);
    if (PreviewSyncing || p.PictureCount <= 0 || p.SelectedPicture < 0) return;
    p.Pictures[p.SelectedPicture].Border = on;
    PrvDrawOutline(p.SelectedPicture, CurrentPage);
    // refresh is empty once dlgUnload has reset the controls.
    if (PrvControls().refresh) PrvControls().refresh();
}

// The title changes the band shares and so the picture's size: the old picture is erased using a
// copy taken before the change, the fractions are recomputed, the placement in inches is taken
// from its pixel rectangle, fitted into the printable area, turned back into pixels, and the
// pending drawing is done.
void FmPreview::titleToggled(bool on) {
    PrintTitle = on;
    PrintPageType& p = PrnPage(CurrentPage);
    if (PreviewSyncing || p.PictureCount <= 0 || p.SelectedPicture < 0) return;
    const int16_t s = p.SelectedPicture;
    PagePictureType& pic = p.Pictures[s];
    const PagePictureType before = pic;
    PrvErasePicture(s, before, CurrentPage);
    pic.Title = on;
    PrnSectionFractions(s, CurrentPage);
    PrvRectToPlacement(pic.ViewRect, pic, CurrentPage);
    PrnFitPicture(s, CurrentPage);
    PrvPlacementToPixels(pic, pic.ViewRect, CurrentPage);
    PrvDrawPending(CurrentPage);
}

void FmPreview::blackWhiteToggled(bool on) {
    PreviewBlackWhite = on;
    if (PreviewSyncing) return;
    // Only pages with pictures are marked pending and switched; dlgLoad has already set every
    // page's flag.
    for (int16_t page = 0; page < kPrintPageCount; ++page) {
        PrintPageType& p = PrintPages[page];
        if (p.PictureCount <= 0) continue;
        PrvMarkAllPending(page);
        p.BlackWhite = on;
    }
    PrvRedrawPage(CurrentPage);
}

void FmPreview::picturesPerPageEdited(const QString& text) {
    bool ok = false;
    // Accepts numbers from 1 to 10 and rounds them: "3.6" gives 4, "10.4" gives 10, "0.5" is
    // ignored. Invalid text leaves the count unchanged without a message.
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || v < 1 || v > 10) return;
    PicturesPerPage = int16_t(std::nearbyint(v));
    PrvReflowPages();
    ShowPage(CurrentPage);
}

void FmPreview::picturesPerPageEntered() {
    // Typing has applied every valid number already; a number the pages have is not flowed
    // again, which would undo the user's arrangement.
    bool ok = false;
    const double v = TbNrOfWindows->text().trimmed().toDouble(&ok);
    // With "4" typed while PicturesPerPage is already 4, nothing is reflowed.
    if (ok && int16_t(std::nearbyint(v)) != PicturesPerPage) picturesPerPageEdited(TbNrOfWindows->text());
    // The text is selected so the next typing replaces it.
    TbNrOfWindows->selectAll();
}

void FmPreview::dlgLoad() {
    // Kept for Cancel.
    savedBorder_ = PrintBorder;
    savedTitle_ = PrintTitle;
    // Clears any gesture left over from an earlier opening.
    PrvGesture() = PreviewGesture{};
    LangApplyForm(this, hlp::PreviewLayout, txt::PreviewTitle);
    PbPreview->setAccessibleName(LangGetString(txt::PreviewTitle));  // screen readers read the page by the caption
    BtWhatsThis->setAccessibleName(LangCaptionAsPlainText(LangGetString(txt::MenuHelpWhatsThis)));  // not "?"
    setProperty("helpContextId", hlp::Preview);
    const std::pair<QWidget*, uint32_t> captions[] = {
        {BtPrint, txt::PreviewPrint},         {BtSetup, txt::PreviewSetup},   {BtClose, txt::PreviewClose},
        {BtCancel, txt::PreviewCancel},       {BtDflt, txt::PreviewDefault},  {ChOutline, txt::PreviewBorder},
        {ChTitle, txt::PreviewTitleBar},      {ChBw, txt::PreviewBlackWhite}, {LbNrOfWindows, txt::PreviewPerPage},
        {BtAdd, txt::PreviewInsert},          {BtDel, txt::PreviewDelete},    {BtHelp, txt::PreviewHelp},
        {FrPos, txt::PreviewPosition}};
    for (auto [w, id] : captions) LangApplyControl(w, id);
    const std::pair<QWidget*, int> helpIds[] = {
        {PbPreview, hlp::PreviewPage},        {BtPrint, hlp::PreviewPrint},     {BtSetup, hlp::PreviewSetup},
        {BtClose, hlp::PreviewClose},         {BtCancel, hlp::PreviewCancel},   {BtDflt, hlp::PreviewDefault},
        {ChOutline, hlp::PreviewBorder},      {ChTitle, hlp::PreviewTitleBar},  {ChBw, hlp::PreviewBlackWhite},
        {BtAdd, hlp::PreviewInsert},          {BtDel, hlp::PreviewDelete},      {BtWhatsThis, hlp::PreviewWhatsThis},
        {BtHelp, hlp::PreviewHelpButton},     {FrPos, hlp::PreviewPosition}};
    for (auto [w, id] : helpIds) w->setProperty("helpContextId", id);
    for (int k = 0; k < 4; ++k) {
        LangApplyControl(LbPos[k], kPositionEdges[k].caption);
        LbPos[k]->setProperty("helpContextId", kPositionEdges[k].helpId);
        LbPosVal[k]->setProperty("helpContextId", kPositionEdges[k].helpId);
    }

    // Black and white when the active window shows the black-and-white palette.
    const ScreenSlotType* slot = WinKind(WinActiveIndex()) == WindowScreen ? ScSlot(WinActiveIndex()) : nullptr;
    PreviewBlackWhite = slot && slot->PalNr == PaletteBlackWhite;
    // Every page takes the flag, empty pages included.
    for (PrintPageType& p : PrintPages) p.BlackWhite = PreviewBlackWhite;
    if (WinIsUsed(WinActiveIndex())) WinRenderTo(WinActiveIndex(), PbPrint());

    PreviewControls& c = PrvControls();
    // The callbacks capture this; they are reset in dlgUnload so none outlives the form.
    c = PreviewControls{};
    c.windowsPerPage = [this] {
        bool ok = false;
        const double v = TbNrOfWindows->text().trimmed().toDouble(&ok);
        // Text that is not a number gives 0; out-of-range numbers are clamped before the cast, so
        // "99999" gives 32767.
        return int16_t(ok ? std::clamp(std::nearbyint(v), -32768.0, 32767.0) : 0);
    };
    c.showPage = [this](int16_t page) {
        // The blocker keeps setValue from calling GoToPage while the page model shows a page.
        QSignalBlocker block(VsNrPages);
        VsNrPages->setRange(0, PrvControls().barMax);
        VsNrPages->setEnabled(PrvControls().barEnabled);
        VsNrPages->setValue(page);
    };
    c.showOptions = [this](int16_t page) { ShowPictureOptions(page); };
    c.showPosition = [this](int16_t page) { ShowPosition(page); };
    c.refresh = [this] { PbPreview->update(); };
    // A count below 1 from the settings falls back to 4.
    if (PicturesPerPage < 1) PicturesPerPage = 4;
    TbNrOfWindows->setText(QString::number(PicturesPerPage));
    // The dialog is never larger than the screen, whatever size the settings hold.
    const QSize screenSize = screen() ? screen()->size() : QSize(900, 700);
    setMaximumSize(screenSize);
    // The size is stored as pixels times 15 (dlgUnload), so 13500 restores 900 pixels, capped at
    // the screen.
    if (PreviewWidth > 0 && PreviewHeight > 0)
        resize(int(std::min<double>(PreviewWidth / 15, screenSize.width())),
               int(std::min<double>(PreviewHeight / 15, screenSize.height())));
    else resize(900, 700);
    if (PreviewMaximized) setWindowState(windowState() | Qt::WindowMaximized);
    // Activating the layout gives PageArea its size before fitPageView measures it.
    layout()->activate();
    fitPageView();
    // Closed and repeated windows leave before the bar counts the pages.
    PrvDropStalePictures();
    // The scroll bar covers every page with pictures.
    for (int16_t p = 0; p < kPrintPageCount; ++p)
        if (c.barMax < p && PrintPages[p].PictureCount > 0) {
            ++c.barMax;
            c.barEnabled = true;
        }
    const int16_t page = PrvComposePages();
    // The page returned by PrvComposePages is drawn and its selected picture selected again.
    PrvRedrawPage(page);
    const PrintPageType& p = PrintPages[page];
    if (p.PictureCount > 0) PrvSelectPicture(p.SelectedPicture, page);
    // Set only now, so resize events raised during loading skip the refit in resizeEvent.
    loaded_ = true;
    ShowPage(CurrentPage);
}

void FmPreview::dlgUnload() {
    // Cleared first, so resizes during closing skip the refit.
    loaded_ = false;
    PrvRememberWindows();
    // The size is kept only when not maximized, so the restored size survives; it is stored as
    // pixels times 15.
    if (!isMaximized()) {
        PreviewWidth = float(width() * 15);
        PreviewHeight = float(height() * 15);
    }
    PreviewMaximized = isMaximized();
    PrvControls() = PreviewControls{};
}

// Example: a space of 650 by 500 with a 16-pixel bar gives S = 634, T = 500; for 8.5 by 11 inch
// paper S/W is about 74.6 and T/H about 45.5, so height bounds: h = 500, w = 386, left = 124, top
// = 0. The 50-pixel minimum keeps a view and a nonzero scale when the area is tiny.
void FmPreview::fitPageView() {
    // The whole sheet at the paper's aspect, centred in the space left of the column, with
    // the page bar right beside it at the page's top and height.
    const QRect space = PageArea->rect();
    const int bar = VsNrPages->sizeHint().width();
    const double W = PrnPageSize(true), H = PrnPageSize(false);
    const double S = std::max(space.width() - bar, 50), T = std::max(space.height(), 50);
    int w, h;
    if (S / W <= T / H) w = int(S), h = int(H * S / W);
    else h = int(T), w = int(W * T / H);
    const int left = std::max(int((S - w) / 2), 0), top = std::max(int((T - h) / 2), 0);
    PbPreview->setFixedSize(w, h);
    PbPreview->move(left, top);
    VsNrPages->setGeometry(left + w, top, bar, h);
    PrvSetViewSize(w, h);
    // The image is cleared to the background after each refit; the caller redraws the page.
    PrvPageImage().fill(PreviewBackColor);
}

// The pixel scale changes with the view size, so each picture's pixel rectangle on each page is
// recomputed from its placement in inches before the current page is redrawn.
void FmPreview::resizeEvent(QResizeEvent* event) {
    StackedDialog::resizeEvent(event);
    if (!loaded_) return;
    layout()->activate();
    fitPageView();
    for (int16_t page = 0; page < kPrintPageCount; ++page) {
        PrintPageType& p = PrintPages[page];
        for (int16_t i = 0; i < PrnPictureCount(p); ++i)
            PrvPlacementToPixels(p.Pictures[i], p.Pictures[i].ViewRect, page);
    }
    PrvRedrawPage(CurrentPage);
}

// PreviewSyncing makes the toggled handlers set only the global flag and leave the selected
// picture alone.
void FmPreview::setCheck(QCheckBox* box, bool on) {
    PreviewSyncing = true;
    box->setChecked(on);
    PreviewSyncing = false;
}

void FmPreview::ShowPage(int16_t page) {
    // A page out of range shows page 0 through PrnPage.
    const PrintPageType& p = PrnPage(page);
    BtDel->setEnabled(p.PictureCount > 0);
    BtDflt->setEnabled(p.PictureCount > 0);
    // Print has nothing to do while no page holds a picture.
    BtPrint->setEnabled(std::any_of(std::begin(PrintPages), std::end(PrintPages),
                                    [](const PrintPageType& page) { return page.PictureCount > 0; }));
    PrvSetBarValue(page);
    // Not guarded: a changed box redraws every page in its colours.
    ChBw->setChecked(PreviewBlackWhite);
    ShowPictureOptions(page);
    // Any drag in progress ends when a page is shown.
    PrvGesture().DragState = 0;
    PbPreview->update();
}

void FmPreview::ShowPictureOptions(int16_t page) {
    const PrintPageType& p = PrnPage(page);
    // With a selected picture the global flags take its values, and the boxes show them.
    if (p.PictureCount > 0 && p.SelectedPicture >= 0 && p.SelectedPicture < kPicturesPerPage) {
        PrintBorder = p.Pictures[p.SelectedPicture].Border;
        PrintTitle = p.Pictures[p.SelectedPicture].Title;
    }
    setCheck(ChOutline, PrintBorder);
    setCheck(ChTitle, PrintTitle);
    ShowPosition(page);
}

void FmPreview::ShowPosition(int16_t page) {
    PrintPageType& p = PrnPage(page);
    // The texts stay empty when the page has no selected picture, which blanks the four values.
    QString texts[4];
    if (p.PictureCount > 0 && p.SelectedPicture >= 0 && p.SelectedPicture < kPicturesPerPage) {
        PrintRectType r = p.Pictures[p.SelectedPicture].ViewRect;
        // A scratch record takes the conversion, so the picture itself is not changed; right and
        // bottom are left plus width and top plus height.
        PagePictureType scratch;
        PrvRectToPlacement(r, scratch, page);
        const float values[4] = {scratch.Left, scratch.Top, scratch.Left + scratch.Width, scratch.Top + scratch.Height};
        for (int k = 0; k < 4; ++k) texts[k] = formatLength(values[k]);
    }
    for (int k = 0; k < 4; ++k)
        if (LbPosVal[k]->text() != texts[k]) {
            LbPosVal[k]->setText(texts[k]);
            LbPosVal[k]->repaint();
        }
}

void FmPreview::GoToPage() {
    // The bar value goes to the page model first; the page then shown is CurrentPage as that
    // leaves it.
    PrvSetBarValue(int16_t(VsNrPages->value()));
    ShowPage(CurrentPage);
}

int16_t FmPreview::InsertPictures(int16_t page) {
    WinCollectForOutput(3, true);
    const PrintPageType& here = PrnPage(page);
    // Element 0 is the count; with two or more windows the selection dialog opens, preset to the
    // first selected window not already on this page, or 0 when all are on it.
    if (SelectedWindows[0] >= 2) {
        SelectPreset = 0;
        for (int k = 1; k <= SelectedWindows[0] && SelectPreset == 0; ++k) {
            bool onPage = false;
            for (int16_t i = 0; i < PrnPictureCount(here); ++i)
                onPage = onPage || here.Pictures[i].WindowIndex == SelectedWindows[size_t(k)];
            if (!onPage) SelectPreset = SelectedWindows[size_t(k)];
        }
        SelectMode = 2;
        FmSelectWindow select(this);
        // Any result but 0 empties the selection, and nothing is inserted.
        if (DlgShowModal(&select) != 0) SelectedWindows[0] = 0;
        QApplication::processEvents();
    }
    // The count is clamped to the screen windows' limit before the elements are copied.
    const int count = std::clamp<int>(SelectedWindows[0], 0, kMaxScreenWindows);
    if (count == 0) return 0;
    const std::vector<int16_t> windows(SelectedWindows.begin() + 1, SelectedWindows.begin() + 1 + count);
    PreviewControls& c = PrvControls();
    auto box = c.windowsPerPage;
    // The box's callback is restored before either return below.
    c.windowsPerPage = [] { return PicturesPerPage; };  // the form's count, not the box's text
    CurrentPage = page;
    PrvBeginAppending();
    bool full = false;
    for (int16_t w : windows)
        if (!PrvAppendWindow(w)) {
            full = true;
            break;
        }
    c.windowsPerPage = box;
    // When the pages fill up, the windows appended before that stay, but the page is neither
    // sorted nor redrawn and 0 is returned.
    if (full) return 0;
    PrnSortPictures(CurrentPage);
    PrvRedrawPage(CurrentPage);
    return CurrentPage;
}

bool FmPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Return applies the pictures per page, or clicks the button that has the focus;
            // elsewhere it does nothing, as the dialog has no default button.
            if (watched == TbNrOfWindows) picturesPerPageEntered();
            else if (auto* button = qobject_cast<QPushButton*>(watched); button && button->isEnabled()) button->click();
            else if (watched != this) break;
            return true;
        // Insert always clicks Add; Delete is swallowed even while Delete is disabled.
        case Qt::Key_Insert: BtAdd->click(); return true;
        case Qt::Key_Delete:
            if (BtDel->isEnabled()) BtDel->click();
            return true;
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            // Arrows go to the preview's editing first; unused and without modifiers, Left and Up
            // move the focus to Help, Right and Down to Print; with modifiers they get their
            // default handling.
            if (PrvArrowKey(key->key(), int(key->modifiers()), CurrentPage)) return true;
            if (key->modifiers() == Qt::NoModifier) {
                (key->key() == Qt::Key_Left || key->key() == Qt::Key_Up ? static_cast<QWidget*>(BtHelp) : BtPrint)->setFocus();
                return true;
            }
            break;
        default: break;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Releasing Shift or Alt is passed to the editing with the current page.
        if (key->key() == Qt::Key_Shift || key->key() == Qt::Key_Alt) PrvModifierReleased(key->key(), CurrentPage);
    }
    return StackedDialog::eventFilter(watched, event);
}

void PrvShowPrintPreview() {
    StatusBeginAction();
    // The dialog opens only when the default printer check passes; the status action is begun and
    // ended either way.
    if (PrnCheckDefaultPrinter()) {
        FmPreview form(ShellOwnerWindow());
        DlgShow(&form);
    }
    StatusEndAction();
}
