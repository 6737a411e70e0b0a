/*
 * Keeps the main window's menus, toolbar buttons, connection icons and strips in step with the
 * program's state, and routes the menu and toolbar commands. MnRefresh gathers MenuFacts, lets
 * MnComputeRefresh turn them and MenusDisabled into enable states, and applies the result. MnInit
 * sets help ids, captions, toolbar height and icon positions once the window exists.
 * MnWireCommands gives every named table item an action, handing the ones it does not claim to
 * MnRunWindowCommand. Most entries reach the window through MainWindowSide().surfaces() and return
 * early while it is null.
 */
#include "shell/menu_refresh.h"

#include "shell/dialog_stack.h"
#include "shell/entry_points.h"
#include "shell/file_menu.h"
#include "shell/help.h"
#include "shell/app_info.h"
#include "shell/list_kinds.h"
#include "shell/main_window_surfaces.h"
#include "shell/settings_file.h"
#include "shell/status_bar.h"
#include "shell/text_service.h"
#include "shell/tooltips.h"

#include "shell/link_calls.h"
#include "help_ids.h"
#include "text_ids.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QWhatsThis>

#include <set>
#include <string>
#include <string_view>

// Passed to MnComputeRefresh along with the facts on every refresh.
bool MenusDisabled = false;
// Only the value 1 lets a click on the connection icon open the connect dialog.
int ConnectIconButton = 0;

namespace {

// When set, it replaces every live source in MnGatherFacts; an empty function restores them.
std::function<MenuFacts()> gFactsSource;

MainWindowSurfaces* win() { return MainWindowSide().surfaces(); }

QAction* act(const QString& name) { return win() ? win()->action(name) : nullptr; }

// Switches the caption, its text id and both help properties together, so a help lookup by helpId
// agrees with the caption the item shows.
void setConnectItem(QAction* a, bool connected) {
    if (!a) return;
    const int text = connected ? txt::MenuDisconnect : txt::MenuConnect;
    a->setText(MnCaption(text));
    a->setProperty("textId", text);
    a->setProperty("helpId", connected ? hlp::MenuDisconnect : hlp::MenuConnect);
    a->setProperty("helpContextId", connected ? hlp::MenuDisconnect : hlp::MenuConnect);
}

}  // namespace

void MnSetFactsSource(std::function<MenuFacts()> source) { gFactsSource = std::move(source); }

MenuFacts MnGatherFacts() {
    if (gFactsSource) return gFactsSource();
    MenuFacts f;
    f.startupDone = AppInfo.StartupDone != 0;
    f.idle = PrjIsIdle();
    // Throughout this file a return of 0 from scpiGetConnected is taken as connected.
    f.linkConnected = ombrix::scpiGetConnected() == 0;
    WindowEntries& windows = WindowSide();
    const int16_t a = windows.activeIndex();
    f.activeWindow = a;
    // The window facts are those of the index read just above, so both describe the same active
    // window.
    f.windows = windows.facts(a);
    return f;
}

void MnInit() {
    MnSetHelpIds();
    MnSetCaptions();
    MnSizeToolbar();
    // Both icons go 2 pixels right of the panels' row.
    if (win()) MnPlaceConnectIcons(win(), 2);
}

void MnSetHelpIds() {
    MainWindowSurfaces* w = win();
    if (!w) return;
    w->frame()->setProperty("helpId", hlp::MainWindow);
    // No What's This text of the buttons' own: a text bubble would stand in for the topic.
    for (int i = 0; i < kToolCount; ++i) w->tool(i)->setProperty("helpId", MnToolDef(i).helpId);
    w->statusStrip()->setProperty("helpId", hlp::StatusBar);
    // The strip carries two ids: its own topic, and the panels' topic for What's This.
    w->statusStrip()->setProperty("whatsThisHelpId", hlp::StatusPanels);
    w->statusPanels()->setProperty("helpId", hlp::StatusPanels);
    w->progressPane()->setProperty("helpId", hlp::StatusProgress);
    w->connectionIcon(true)->setProperty("helpId", hlp::StatusConnected);
    w->connectionIcon(false)->setProperty("helpId", hlp::StatusDisconnected);
    // Menu items carry theirs from the tables (property "helpId" of each action).
}

void MnSetCaptions() {
    MainWindowSurfaces* w = win();
    if (!w) return;
    w->frame()->setWindowTitle(MnUndoubleAmp(LangGetString(txt::ProductName)));
    for (const TopMenuDef& def : MnMainMenu()) {
        w->action(def.name)->setText(LangGetString(def.textId));
        for (const MenuItemDef& item : def.items)
            if (item.name) w->action(item.name)->setText(MnCaption(item.textId));
    }
    for (const TopMenuDef& def : MnPopups())
        for (const MenuItemDef& item : def.items)
            if (item.name) w->action(item.name)->setText(MnCaption(item.textId));
    // Assistive technology names each button by its tooltip title.
    for (int i = 0; i < kToolCount; ++i) w->tool(i)->setAccessibleName(LangGetString(TipTextId(i)));
}

void MnEnableTool(int index, bool enabled) {
    // Invalid indexes and unchanged states return early, so repeated refreshes leave the focus
    // alone.
    if (!MnToolIndexValid(index) || !win()) return;
    QToolButton* b = win()->tool(index);
    if (b->isEnabled() == enabled) return;
    // A disabled button that holds the focus passes it on down the focus chain, into the first
    // screen window, which would then become the active one: every action's bracket disables
    // the button that started it. The focus leaves the button instead.
    if (!enabled && b->window()->focusWidget() == b) b->clearFocus();
    b->setEnabled(enabled);
}

void MnRefresh() {
    MainWindowSurfaces* w = win();
    if (!w) return;
    const MenuFacts facts = MnGatherFacts();
    const MenuRefresh r = MnComputeRefresh(facts, MenusDisabled);
    // The icons follow the link even when the refresh is skipped, and exactly one of the two is
    // visible.
    w->connectionIcon(true)->setVisible(r.connectIconVisible);
    w->connectionIcon(false)->setVisible(!r.connectIconVisible);
    // Connect or Disconnect, as its tip reads.
    w->tool(0)->setAccessibleName(LangGetString(r.connectIconVisible ? txt::ToolDisconnectTip : txt::ToolConnectTip));
    // A skipped refresh leaves the buttons, items, connect caption and close boxes as they were.
    if (r.skipped) return;
    for (int i = 0; i < kToolCount; ++i) MnEnableTool(i, r.tools[i]);
    for (const auto& [name, on] : r.enabled)
        if (QAction* a = w->action(name)) a->setEnabled(on);
    // The connect caption is rewritten only when the refresh supplies a state for it.
    if (r.connectCaptionConnected) setConnectItem(w->action("MnInstrConnect"), *r.connectCaptionConnected);
    MnUpdateDescr();
    WindowSide().enableClose(0, r.closeBoxesEnabled);
}

// View Description follows the active window whenever View or Options is enabled.
void MnUpdateDescr() {
    QAction* view = act("MnView");
    QAction* options = act("MnOptions");
    // Returns when there is no View item, or when neither View nor Options is enabled.
    if (!view || !(view->isEnabled() || (options && options->isEnabled()))) return;
    const MenuFacts f = MnGatherFacts();
    // With no window in use, the item keeps its last state.
    if (!f.windows.used) return;
    act("MnViewDescription")->setEnabled(f.windows.notMaximized);
    act("MnViewDescription")->setChecked(f.windows.descrVisible);
}

namespace {
// The check mark follows the flag; the strip changes (and the windows re-arrange) only when it differs.
void applyStrip(const char* item, bool shown, QWidget* strip) {
    act(item)->setChecked(shown);
    // isVisibleTo compares against the frame, so the test holds even while the frame itself is
    // hidden; autoArrange runs only on a real change.
    if (strip->isVisibleTo(win()->frame()) != shown) {
        strip->setVisible(shown);
        WindowSide().autoArrange();
    }
}
}  // namespace

void MnApplyToolbar() {
    if (win()) applyStrip("MnViewToolbar", ToolbarVisible, win()->toolbarStrip());
}

void MnApplyStatusBar() {
    if (win()) applyStrip("MnViewStatusBar", StatusBarVisible, win()->statusStrip());
}

void MnToggleToolbar() {
    // Unlike the status bar toggle, this one refreshes afterwards, re-applying the enable states.
    ToolbarVisible = !ToolbarVisible;
    MnApplyToolbar();
    MnRefresh();
}

void MnToggleStatusBar() {
    StatusBarVisible = !StatusBarVisible;
    MnApplyStatusBar();
}

void MnCheckAutotile() {
    if (QAction* a = act("MnWindowAutotile")) a->setChecked(AutoTileOn);
}

void MnToolCommand(int index) {
    // Buttons 0 to 5, 16 and 20 have fixed commands. Other indexes are tried as file-window tools,
    // then as editor tools, and an unmatched one returns without refreshing.
    switch (index) {
    case 0: ConnectionSide().showConnectDialog(); break;
    case 1: FileMenuOpen(); break;
    case 2: FileMenuSaveAs(); break;
    case 3: PrintSide().print(PrintActiveWindow); break;
    case 4: PrintSide().showPrintPreview(); break;
    case 5: MnRunWindowCommand("MnEditCopyGraph"); break;
    case 16: MnRunWindowCommand("MnInstrDispSc"); break;
    // What's This returns before the refresh: it only changes the cursor mode.
    case 20: MnWhatsThis(); return;
    default:
        if (const ListKind* list = ListOfFileWindowTool(index)) {
            FileWindowSide().openFileWindow(list->kind);
        } else if (const ListKind* edited = ListOfEditorTool(index)) {
            EdShowEditor(edited->kind);
        } else {
            return;
        }
    }
    // Every command that ran ends with a refresh of the screen windows.
    WindowSide().refresh(0);
}

void MnToolStatusHelp(int index) {
    if (!MnToolIndexValid(index)) return;
    int id = MnToolDef(index).statusId;
    // While connected, the Connect button's status text becomes the Disconnect one.
    if (index == 0 && ombrix::scpiGetConnected() == 0) id = txt::ToolDisconnectStatus;
    StatusShowHelpId(id);
}

void MnStatusPanelHelp(int x) {
    if (!win()) return;
    static constexpr uint32_t kPanelHelp[4] = {txt::StatusPanelInfo, txt::StatusProgress, txt::StatusPanelInterval,
                                                txt::StatusPanelUpdates};
    // x is compared with each panel's geometry in its parent's coordinates, left edge in and right
    // edge out; an x past all four panels shows nothing.
    for (int i = 0; i < 4; ++i) {
        const QRect g = win()->statusPanel(i)->geometry();
        if (x >= g.left() && x < g.left() + g.width()) {
            StatusShowHelpId(kPanelHelp[i]);
            return;
        }
    }
}

void MnConnectIconClick() {
    if (ConnectIconButton == 1 && PrjIsIdle()) ConnectionSide().showConnectDialog();
}

void MnWhatsThis() { QWhatsThis::enterWhatsThisMode(); }

void MnPopupClient(const QPoint& at) {
    if (!PrjIsIdle() || !win()) return;
    // The display item and every file-window item of the client popup need a connection; the check
    // marks copy the strip flags before the menu opens.
    const bool connected = ombrix::scpiGetConnected() == 0;
    act("ClMnViewToolbar")->setChecked(ToolbarVisible);
    act("ClMnViewStatusBar")->setChecked(StatusBarVisible);
    act("ClMnInstrDispSc")->setEnabled(connected);
    for (const ListKind& k : ListKinds())
        if (HasFileWindow(k)) act(QString::fromStdString(FileWindowMenuItem(k, true)))->setEnabled(connected);
    setConnectItem(act("ClMnInstrConnect"), connected);
    win()->menu("ClMn")->exec(at);
}

void MnPopupScreen(int window) {
    if (!WindowSide().facts(int16_t(window)).valid || !win()) return;
    // The window is raised and pending events run first, so the facts read afterwards describe it
    // as the front window.
    WindowSide().bringToFront(int16_t(window));
    QApplication::processEvents();
    const WindowFacts f = WindowSide().facts(int16_t(window));
    act("ScMnViewDescription")->setEnabled(f.notMaximized);
    act("ScMnViewDescription")->setChecked(f.descrVisible);
    act("ScMnOptionsDescr")->setEnabled(f.descrVisible);
    win()->menu("ScMn")->exec(QCursor::pos());
}

void MnPopupStatusBar(const QPoint& at) {
    if (PrjIsIdle() && win()) win()->menu("SbMn")->exec(at);
}

void MnPopupToolbar(const QPoint& at) {
    if (PrjIsIdle() && win()) win()->menu("TbMn")->exec(at);
}

void MnKeyCopy(int key, int shift) {
    // Only C with a shift state of exactly 2 copies the graph.
    if (key == Qt::Key_C && shift == 2) MnRunWindowCommand("MnEditCopyGraph");
}

bool MnMenuOpen() {
    if (!win()) return false;
    // A menu counts as open while the bar has an active entry or any popup is up.
    return win()->commandBar()->activeAction() != nullptr || QApplication::activePopupWidget() != nullptr;
}

bool MnToolHitTest(int index, const QPoint& screenPoint) {
    if (!MnToolIndexValid(index) || !win()) return false;
    QToolButton* b = win()->tool(index);
    if (!b->isVisible()) return false;
    // The button's rectangle on the screen, right and bottom edges excluded; a hidden button never
    // hits.
    const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
    return screenPoint.x() >= r.left() && screenPoint.y() >= r.top() && screenPoint.x() < r.left() + r.width() &&
           screenPoint.y() < r.top() + r.height();
}

void MnSizeToolbar() {
    MainWindowSurfaces* w = win();
    if (!w) return;
    const auto layout = MnToolbarLayout();
    // Equal margins above and below the buttons.
    const int h = 2 * MnPixels(layout[0].top) + MnPixels(layout[0].height) + 2;
    w->toolbarStrip()->setFixedHeight(h);
    // The shadow lies in the strip's last row and reaches past the frame's width.
    w->toolbarShadow()->setGeometry(0, h - 1, w->frame()->width() + MnPixels(300), 1);
}

void MnPlaceConnectIcons(MainWindowSurfaces* w, int gap) {
    const QRect sb = w->statusPanels()->geometry();
    const int iconH = w->connectionIcon(true)->height();
    // Both icons share one spot; MnRefresh shows only one of them.
    const int x = sb.left() + sb.width() + gap;
    const int y = (w->statusStrip()->height() - iconH) / 2;
    w->connectionIcon(true)->move(x, y);
    w->connectionIcon(false)->move(x, y);
}

void MnListScreenWindows(QMenu* windowMenu) {
    if (!windowMenu || !win()) return;
    // Entries tagged screenWindow, the separator among them, come from an earlier call and are
    // removed first, so repeated calls do not pile up entries.
    for (QAction* a : windowMenu->actions())
        if (a->property("screenWindow").isValid()) {
            windowMenu->removeAction(a);
            a->deleteLater();
        }
    const auto list = win()->screenArea()->subWindowList();
    if (list.isEmpty()) return;
    QAction* sep = windowMenu->addSeparator();
    sep->setProperty("screenWindow", true);
    int n = 0;
    for (QMdiSubWindow* sub : list) {
        // A "&" in a title is text, not a shortcut: only the number is one.
        QString title = sub->windowTitle();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Only 1 to 9 are keys of their own: "&10" would take "1" from the first entry.
        ++n;
        // For example, the tenth window gets "10 title" with no mnemonic, while the first nine get
        // "&1" to "&9".
        QAction* a = windowMenu->addAction(QString(n <= 9 ? "&%1 %2" : "%1 %2").arg(n).arg(title));
        a->setProperty("screenWindow", true);
        a->setCheckable(true);
        a->setChecked(sub == win()->screenArea()->activeSubWindow());
        QObject::connect(a, &QAction::triggered, win()->frame(), [sub] { sub->mdiArea()->setActiveSubWindow(sub); });
    }
}

bool MnRunWindowCommand(std::string_view item) {
    // Looked up when the command runs: the screen windows may register later.
    for (const MenuCommand& command : WindowSide().commands())
        if (item == command.item) {
            command.run();
            return true;
        }
    return false;
}

void MnWireCommands(const std::function<void(const char*, std::function<void()>)>& on) {
    // Records the names wired here so the loop at the end skips them; std::less<> lets it be
    // searched with a string_view.
    std::set<std::string, std::less<>> wired;
    auto own = [&](const std::string& name, std::function<void()> action) {
        wired.insert(name);
        on(name.c_str(), std::move(action));
    };
    auto printing = [](void (PrintEntries::*command)()) { return [command] { (PrintSide().*command)(); }; };
    own("MnFileOpen", FileMenuOpen);
    own("ClMnFileOpen", FileMenuOpen);
    own("MnFileSaveAs", FileMenuSaveAs);
    own("MnFilePrConvert", FileMenuConvert);
    own("MnFilePageSetup", printing(&PrintEntries::pageSetup));
    own("MnFilePrintSetup", printing(&PrintEntries::printSetup));
    own("MnFilePrintPreview", printing(&PrintEntries::showPrintPreview));
    own("ScMnFilePrint", printing(&PrintEntries::showPrintPreview));
    own("MnFilePrint", [] { PrintSide().print(PrintChosenWindows); });
    // The main menu item, the client popup item and the strip's own Hide item all run the same
    // toggle.
    for (const char* n : {"MnViewToolbar", "ClMnViewToolbar", "TbMnHide"}) own(n, MnToggleToolbar);
    for (const char* n : {"MnViewStatusBar", "ClMnViewStatusBar", "SbMnHide"}) own(n, MnToggleStatusBar);
    for (const ListKind& list : ListKinds()) {
        const FileKind kind = list.kind;
        // Kinds with a file window get both a main menu item and a popup item.
        if (HasFileWindow(list))
            for (bool popup : {false, true})
                own(FileWindowMenuItem(list, popup), [kind] { FileWindowSide().openFileWindow(kind); });
        // Only kinds with a list also get an editor item.
        if (!list.list) continue;
        own(EditorMenuItem(list), [kind] { EdShowEditor(kind); });
    }
    own("MnInstrConnect", [] { ConnectionSide().showConnectDialog(); });
    own("ClMnInstrConnect", [] { ConnectionSide().showConnectDialog(); });
    const std::pair<const char*, int> helps[] = {{"MnHelpContents", hlp::MenuHelpContents},
                                                 {"MnHelpIndex", hlp::MenuHelpIndex},
                                                 {"MnHelpSearch", hlp::MenuHelpSearch},
                                                 {"MnHelpSupport", hlp::MenuHelpSupport},
                                                 {"MnHelpAbout", hlp::MenuHelpAbout}};
    // A plain pair, not a structured binding: clang 14 (the fuzz build) cannot capture one.
    for (const auto& help : helps) own(help.first, [cmd = help.second] { HelpMenu(cmd); });
    // Any table item not claimed above is wired to run the screen windows' command of the same
    // name.
    own("MnHelpWhatsThis", MnWhatsThis);
    // Every other item of the tables is the screen windows' (Window > Cascade, Edit > Copy
    // Graphics ...): they name their commands by item.
    for (auto menus : {MnMainMenu(), MnPopups()})
        for (const TopMenuDef& menu : menus)
            for (const MenuItemDef& item : menu.items)
                if (item.name && !wired.contains(std::string_view(item.name)))
                    on(item.name, [name = item.name] { MnRunWindowCommand(name); });
}
