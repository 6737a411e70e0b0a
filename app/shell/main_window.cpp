/*
 * Builds and runs the program's main frame window: menus from the shell's menu tables, a row of
 * toolbar buttons, the MDI screen area and a status strip, stacked in one column. The constructor
 * creates the widgets, wires commands and registers a MainWindowSideOf adapter, through which the
 * rest of the shell reaches the window as MainWindowEntries; the destructor withdraws it. load()
 * runs project start-up around MDIForm_Init, which places the buttons. Mouse, key and resize
 * events from the toolbar, status strip, icons and MDI viewport come through eventFilter, which
 * passes them to the shell's popup, help and status functions.
 */
#include "shell/main_window.h"

#include "shell/accessible_tree.h"
#include "shell/entry_points.h"
#include "shell/file_menu.h"
#include "shell/menu_refresh.h"
#include "shell/menus.h"
#include "shell/shell_hooks.h"
#include "shell/startup.h"
#include "shell/status_bar.h"
#include "shell/dialog_stack.h"
#include "text_ids.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>
#include <QToolButton>

#include <map>
#include <QVBoxLayout>

namespace {

// The one live main window, set by the constructor, cleared by the destructor and read by
// instance().
MfMain* gInstance = nullptr;

// The window's size as it is made, in twips.
constexpr int kStartWidthTwips = 12000;
// The first resize converts these to pixels through px().
constexpr int kStartHeightTwips = 9000;

// What the shell reaches of the main window while it lives.
class MainWindowSideOf : public MainWindowEntries {
public:
    // Holds the window without owning it; the window owns this adapter through side_.
    explicit MainWindowSideOf(MfMain* w) : w_(w) {}
    QWidget* window() override { return w_; }
    void refreshMenus() override { MnRefresh(); }
    MainWindowSurfaces* surfaces() override { return w_; }

private:
    MfMain* w_;
};

// The desktop theme's picture where it has the meaning, else our own drawing.
QIcon picture(int index) {
    // The program's own picture from resources, with the index zero-padded to two digits: 7 gives
    // ":/lumivo/tool07.png".
    const QIcon own(QString(":/lumivo/tool%1.png").arg(index, 2, 10, QChar('0')));
    static const std::map<int, const char*> themed = {
        {0, "network-connect"}, {1, "document-open"},  {2, "document-save"},  {3, "document-print"},
        {4, "document-print-preview"}, {5, "edit-copy"}, {20, "help-whatsthis"}};
    const auto it = themed.find(index);
    // Indices in the map take the theme's icon of that name and fall back to the own picture when
    // the theme lacks it; all other indices use the own picture.
    return it == themed.end() ? own : QIcon::fromTheme(QString::fromLatin1(it->second), own);
}

}  // namespace

MfMain::MfMain(QWidget* parent) : QMainWindow(parent) {
    AccInstallShownOnly();
    gInstance = this;
    setObjectName("MfMain");
    setAcceptDrops(true);
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Menus and toolbar come first: wireCommands looks actions up by name, and the column below
    // adds PbToolbar, which createToolbar makes.
    createMenus();
    createToolbar();
    mdi_ = new QMdiArea(central);
    mdi_->setObjectName("MdiClient");
    mdi_->setBackground(palette().color(QPalette::Dark));
    // Right clicks on the viewport reach eventFilter, which opens the client popup.
    mdi_->viewport()->installEventFilter(this);
    createStatusArea();
    column->addWidget(PbToolbar);
    column->addWidget(mdi_, 1);
    column->addWidget(PbStatusBar);
    setCentralWidget(central);
    createTimers();
    wireCommands();
    // Registered only after every widget the adapter exposes exists.
    side_ = std::make_unique<MainWindowSideOf>(this);
    RegisterMainWindow(side_.get());
    // Panels 1 and 4 and the progress pane are handed to the status code.
    StatusAttach(panels[0], panels[3], progressBar);
    resize(px(kStartWidthTwips), px(kStartHeightTwips));
}

MfMain::~MfMain() {
    // Unregisters only if this window is still the registered instance.
    if (gInstance == this) {
        RegisterMainWindow(nullptr);
        gInstance = nullptr;
    }
}

MfMain* MfMain::instance() { return gInstance; }

int MfMain::px(int twips) { return MnPixels(twips); }

QWidget* MfMain::frame() { return this; }
QMenuBar* MfMain::commandBar() const { return menuBar(); }
QWidget* MfMain::toolbarStrip() const { return PbToolbar; }
QFrame* MfMain::toolbarShadow() const { return LnToolBarB; }
QWidget* MfMain::statusStrip() const { return PbStatusBar; }
QWidget* MfMain::statusPanels() const { return StatusBar; }
QLabel* MfMain::statusPanel(int index) const { return panels[size_t(index)]; }
QWidget* MfMain::progressPane() const { return progressBar; }
QLabel* MfMain::connectionIcon(bool connected) const { return connected ? ImConnect : ImNoConnect; }
QMdiArea* MfMain::screenArea() const { return mdi_; }
QTimer* MfMain::tipsTimer() const { return TmTips; }

QAction* MfMain::action(const QString& name) const { return actions_.value(name); }
QMenu* MfMain::menu(const QString& name) const { return menus_.value(name); }
// An index outside the tools gives null rather than a read past tools_.
QToolButton* MfMain::tool(int index) const { return MnToolIndexValid(index) ? tools_[index] : nullptr; }

void MfMain::createMenus() {
    // Each item becomes an action named after the item, with empty text and its text and help ids
    // kept as properties; a null item name adds a separator. Each menu and action is entered by
    // name in menus_ and actions_ for later look-ups.
    auto fill = [this](QMenu* m, const TopMenuDef& def) {
        m->setObjectName(def.name);
        menus_.insert(def.name, m);
        for (const MenuItemDef& item : def.items) {
            if (!item.name) {
                m->addSeparator();
                continue;
            }
            auto* a = m->addAction(QString());
            a->setObjectName(item.name);
            a->setProperty("textId", item.textId);
            a->setProperty("helpId", item.helpId);
            a->setProperty("helpContextId", item.helpId);
            if (item.shortcut) a->setShortcut(QKeySequence(item.shortcut));
            if (item.picture >= 0) a->setIcon(picture(item.picture));
            actions_.insert(item.name, a);
        }
    };
    for (const TopMenuDef& def : MnMainMenu()) {
        QMenu* m = menuBar()->addMenu(QString());
        // The top-level menu's own action is named and entered in actions_, so it is found like
        // any item.
        m->menuAction()->setObjectName(def.name);
        m->menuAction()->setProperty("textId", def.textId);
        m->menuAction()->setProperty("helpId", def.helpId);
        m->menuAction()->setProperty("helpContextId", def.helpId);
        actions_.insert(def.name, m->menuAction());
        fill(m, def);
    }
    // Popup menus are filled the same way but are not added to the menu bar; the window owns them.
    for (const TopMenuDef& def : MnPopups()) fill(new QMenu(this), def);
    // These toggle items show a check mark; each name has to be one the menu tables define.
    for (const char* n : {"MnViewToolbar", "MnViewStatusBar", "MnWindowAutotile", "MnViewDescription",
                          "ClMnViewToolbar", "ClMnViewStatusBar", "ScMnViewDescription"})
        actions_.value(n)->setCheckable(true);
    // The screen windows of the frame are listed at the end of the Window menu.
    connect(menus_.value("MnWindow"), &QMenu::aboutToShow, this, [this] { MnListScreenWindows(menus_.value("MnWindow")); });
}

void MfMain::createToolbar() {
    PbToolbar = new QWidget(this);
    PbToolbar->setObjectName("PbToolbar");
    PbToolbar->installEventFilter(this);
    PbToolbar->setMouseTracking(true);
    // Buttons are named Cm0 upwards, and a click passes the button's index to MnToolCommand;
    // MDIForm_Init sets their places later.
    for (int i = 0; i < kToolCount; ++i) {
        auto* b = new QToolButton(PbToolbar);
        b->setObjectName(QString("Cm%1").arg(i));
        b->setIcon(picture(i));
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(false);
        b->setFocusPolicy(Qt::TabFocus);
        b->setMouseTracking(true);
        b->installEventFilter(this);
        connect(b, &QToolButton::clicked, this, [i] { MnToolCommand(i); });
        tools_[i] = b;
    }
    LnToolBarT = new QFrame(PbToolbar);
    LnToolBarL = new QFrame(PbToolbar);
    LnToolBarB = new QFrame(PbToolbar);
    // The white top and left lines and the grey bottom line draw the toolbar's raised edge;
    // resizeEvent places them.
    for (QFrame* line : {LnToolBarT, LnToolBarL, LnToolBarB}) line->setAutoFillBackground(true);
    QPalette white;
    white.setColor(QPalette::Window, Qt::white);
    LnToolBarT->setPalette(white);
    LnToolBarL->setPalette(white);
    QPalette grey;
    grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    LnToolBarB->setPalette(grey);
}

void MfMain::createStatusArea() {
    PbStatusBar = new QWidget(this);
    PbStatusBar->setObjectName("PbStatusBar");
    PbStatusBar->installEventFilter(this);
    PbStatusBar->setMouseTracking(true);
    // 360 twips tall, converted through px().
    PbStatusBar->setFixedHeight(px(360));
    StatusBar = new QWidget(PbStatusBar);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setMouseTracking(true);
    StatusBar->installEventFilter(this);
    for (int i = 0; i < 4; ++i) {
        auto* p = new QLabel(StatusBar);
        p->setObjectName(QString("Panel%1").arg(i + 1));
        p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        p->setMouseTracking(true);
        // The panels let the mouse through, so moves reach StatusBar, where MnStatusPanelHelp
        // picks the panel by x.
        p->setAttribute(Qt::WA_TransparentForMouseEvents);
        panels[i] = p;
    }
    progressBar = new ProgressPane(StatusBar);
    progressBar->setObjectName("progressBar");
    progressBar->setMouseTracking(true);
    progressBar->installEventFilter(this);
    ImConnect = new QLabel(PbStatusBar);
    ImConnect->setObjectName("ImConnect");
    ImConnect->setPixmap(QPixmap(":/lumivo/connect.png"));
    ImNoConnect = new QLabel(PbStatusBar);
    ImNoConnect->setObjectName("ImNoConnect");
    ImNoConnect->setPixmap(QPixmap(":/lumivo/noconnect.png"));
    for (QLabel* im : {ImConnect, ImNoConnect}) {
        im->setFixedSize(16, 16);
        im->setMouseTracking(true);
        im->installEventFilter(this);
    }
    // Only the not-connected icon shows at start.
    ImConnect->hide();
}

void MfMain::createTimers() {
    TmTips = new QTimer(this);
    // The tips timer ticks each second and the progress redraw every 200 ms; no timer is started
    // here, and the interval timer gets no period here.
    TmTips->setInterval(1000);
    connect(TmTips, &QTimer::timeout, this, [] { WindowSide().tipsTimer(); });
    TmProgress = new QTimer(this);
    TmProgress->setInterval(200);
    connect(TmProgress, &QTimer::timeout, this, [] { ProgressDraw(); });
    TmInterval = new QTimer(this);
    connect(TmInterval, &QTimer::timeout, this, [] { IntervalTimerTick(); });
}

void MfMain::wireCommands() {
    auto on = [this](const char* name, auto fn) {
        // Connects a named action to a command function that MnWireCommands supplies for it.
        connect(actions_.value(name), &QAction::triggered, this, [fn] { fn(); });
    };
    MnWireCommands(on);
    // Exit goes through close(), so closeEvent can still refuse it.
    connect(actions_.value("MnFileExit"), &QAction::triggered, this, [this] { close(); });
}

void MfMain::layoutStatusArea() {
    const int h = PbStatusBar->height();
    const int iconW = ImConnect->width();
    // Panels 2..4 have fixed widths; panel 1 takes the rest.
    const int w2 = px(1800), w3 = px(1200), w4 = px(1200), gap = 2;
    // Take a strip 800 pixels wide, a 16-pixel icon, and px giving 120, 80 and 80 for the fixed
    // widths. Then sbWidth = 800 - 16 - 4 - 2 = 778 and w1 = 778 - 120 - 80 - 80 - 6 = 492, so the
    // panels start at x 0, 494, 616 and 698. The minimums keep a very narrow strip from giving
    // negative widths.
    const int sbWidth = std::max(100, PbStatusBar->width() - iconW - 2 * gap - 2);
    StatusBar->setGeometry(0, 0, sbWidth, h);
    const int w1 = std::max(20, sbWidth - w2 - w3 - w4 - 3 * gap);
    int x = 0;
    const int widths[4] = {w1, w2, w3, w4};
    for (int i = 0; i < 4; ++i) {
        panels[i]->setGeometry(x, 1, widths[i], h - 2);
        x += widths[i] + gap;
    }
    // The progress pane sits inside the second panel, two pixels in on each side.
    progressBar->setGeometry(panels[1]->geometry().adjusted(2, 2, -2, -2));
    MnPlaceConnectIcons(this, gap);
}

void MfMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The top highlight and bottom shadow of the toolbar always span the window.
    const int right = width() + px(300);
    LnToolBarT->setGeometry(0, 0, right, 1);
    LnToolBarL->setGeometry(0, 0, 1, PbToolbar->height());
    LnToolBarB->setGeometry(0, LnToolBarB->y(), right, 1);
}

void MfMain::MDIForm_Init() {
    actions_.value("MnOptionsColor")->setVisible(true);
    const auto layout = MnToolbarLayout();
    // Geometry comes from MnToolbarLayout in twips; buttons not on the toolbar are disabled and
    // hidden.
    for (int i = 0; i < kToolCount; ++i) {
        const ToolRect& r = layout[i];
        tools_[i]->setGeometry(px(r.left), px(r.top), px(r.width), px(r.height));
        if (!r.onToolbar) {
            tools_[i]->setEnabled(false);
            tools_[i]->hide();
        }
    }
    setWindowIcon(QIcon(":/lumivo/icon.png"));
    // The connect button takes a larger picture than the one createToolbar gave it.
    tools_[0]->setIcon(QIcon(":/lumivo/connect_big.png"));
}

bool MfMain::load() {
    // If start-up fails, MDIForm_Init and the finish are skipped and load reports false.
    if (!PrjStartup(this)) return false;
    MDIForm_Init();
    return PrjStartupFinish(this);
}

void MfMain::closeEvent(QCloseEvent* event) {
    // PrjQueryClose can cancel the close; PrjUnload runs only once the close is accepted.
    if (!PrjQueryClose()) {
        event->ignore();
        return;
    }
    event->accept();
    PrjUnload();
}

bool MfMain::acceptsDrag(const QMimeData* data) const {
    // Only while the program is idle, and only when at least one dropped URL is a local file that
    // FileIsDropKind accepts.
    if (!PrjIsIdle() || !data || !data->hasUrls()) return false;
    for (const QUrl& u : data->urls())
        if (u.isLocalFile() && FileIsDropKind(u.toLocalFile(), false)) return true;
    return false;
}

// Entering and moving apply the same test, so a drag is judged as soon as it arrives.
void MfMain::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void MfMain::dragMoveEvent(QDragMoveEvent* event) {
    if (acceptsDrag(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void MfMain::dropEvent(QDropEvent* event) {
    if (!event->mimeData() || !event->mimeData()->hasUrls()) return;
    QStringList files;
    // Every local file is passed on, not only the ones acceptsDrag checked; URLs that are not
    // local files are left out.
    for (const QUrl& u : event->mimeData()->urls())
        if (u.isLocalFile()) files << u.toLocalFile();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    FileOpenDropped(files);
}

bool MfMain::event(QEvent* event) {
    // What's This mode: the topic of the button, strip or icon clicked, else the main window's.
    if (ShellWhatsThisEvent(this, event)) return true;
    return QMainWindow::event(event);
}

void MfMain::keyPressEvent(QKeyEvent* event) {
    // F1 outside an open menu: the topic of the focused button, else the main window's.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
        ShellHelpForFocus(this);
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool MfMain::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // The status strip is laid out again on each resize.
    if (type == QEvent::Resize && watched == PbStatusBar) layoutStatusArea();
    if (type == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        // A right click opens the popup of the area clicked and is consumed.
        if (watched == mdi_->viewport() && me->button() == Qt::RightButton) {
            MnPopupClient(me->globalPosition().toPoint());
            return true;
        }
        if ((watched == PbToolbar) && me->button() == Qt::RightButton) {
            MnPopupToolbar(me->globalPosition().toPoint());
            return true;
        }
        if ((watched == PbStatusBar || watched == StatusBar || watched == progressBar) &&
            me->button() == Qt::RightButton) {
            MnPopupStatusBar(me->globalPosition().toPoint());
            return true;
        }
        if (watched == ImConnect || watched == ImNoConnect) {
            // The icon's button code: 1 left, 2 right, 4 any other.
            ConnectIconButton = me->button() == Qt::LeftButton ? 1 : me->button() == Qt::RightButton ? 2 : 4;
            MnConnectIconClick();
            return true;
        }
    } else if (type == QEvent::MouseMove || type == QEvent::Enter) {
        for (int i = 0; i < kToolCount; ++i)
            if (watched == tools_[i]) {
                MnToolStatusHelp(i);
                // Returns false so the button still gets its own hover and move events.
                return false;
            }
        if (watched == ImConnect) StatusShowHelpId(txt::StatusConnectedIcon);
        else if (watched == ImNoConnect) StatusShowHelpId(txt::StatusNotConnectedIcon);
        else if (watched == progressBar) StatusShowHelpId(txt::StatusProgress);
        else if (watched == StatusBar && type == QEvent::MouseMove)
            MnStatusPanelHelp(static_cast<QMouseEvent*>(event)->position().toPoint().x());
        else if (watched == PbToolbar || watched == PbStatusBar) {
            // A move that a button, panel or icon passed up keeps the help text it showed.
            auto* area = static_cast<QWidget*>(watched);
            const bool fromChild = type == QEvent::MouseMove &&
                                   area->childAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (!fromChild) MouseRefresh();
        }
    } else if (type == QEvent::KeyRelease && (watched == PbToolbar || watched == PbStatusBar)) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Ctrl alone gives 2; any other modifiers give 0.
        MnKeyCopy(ke->key(), ke->modifiers() == Qt::ControlModifier ? 2 : 0);
    } else if (type == QEvent::FocusOut && (watched == PbToolbar || watched == PbStatusBar)) {
        MouseRefresh();
    }
    return QMainWindow::eventFilter(watched, event);
}
