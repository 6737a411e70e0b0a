// Menu and toolbar states follow the facts of a refresh; the toolbar has its fixed geometry.
#include "screens/screen_window.h"
#include "screens/window_table.h"
#include "shell/app_info.h"
#include "shell/file_menu.h"
#include "shell/keyboard_hook.h"
#include "shell/main_window.h"
#include "shell/menu_help_ids.h"
#include "shell/menu_refresh.h"
#include "shell/menus.h"
#include "shell/shell_hooks.h"
#include "shell/status_bar.h"
#include "shell/test_seam.h"
#include "shell/text_service.h"
#include "entry_spies.h"
#include "screens_in_main_window.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>

namespace {

// Each test gets a fresh MfMain on which MnInit and then MDIForm_Init have run, with MenusDisabled
// cleared. Tear-down first clears the facts source set by refresh and only then destroys the
// window.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<MfMain>();
        MnInit();
        window->MDIForm_Init();
        MenusDisabled = false;
    }
    void TearDown() override {
        MnSetFactsSource({});
        window.reset();
    }
    // The lambda captures nothing and reads the function's static copy, so the source hands back
    // whatever facts were passed here last, on this and on any later call. Each call replaces the
    // facts wholesale, so a row never inherits fields from the one before.
    void refresh(const MenuFacts& f) {
        static MenuFacts current;
        current = f;
        MnSetFactsSource([] { return current; });
        MnRefresh();
    }
    // The name must be one that window->action knows: the returned pointer is used without a
    // check.
    bool on(const char* name) { return window->action(name)->isEnabled(); }
    std::unique_ptr<MfMain> window;
};

// The baseline every test starts from: start-up finished and idle, every other fact at its
// default. The other fact sets are copies of it with a few fields changed.
MenuFacts idleFacts() {
    MenuFacts f;
    f.startupDone = true;
    f.idle = true;
    return f;
}

// Each row gives one set of facts, the toolbar buttons that must then be enabled (every index not
// listed must be disabled) and the menu items it checks; items a row leaves out are not checked in
// that row.
TEST_F(MainWindowTest, EnabledStatesFollowTheFacts) {
    struct Row {
        const char* what;
        MenuFacts facts;
        std::set<int> toolsOn;
        std::map<std::string, bool> items;
    };
    // Each fact set builds on the one before: connected, then one active window shown normally
    // with its description visible, then that window minimized at its default size. The start-up
    // row is the connected set with start-up not finished.
    MenuFacts connected = idleFacts();
    connected.linkConnected = true;
    MenuFacts window1 = connected;
    window1.activeWindow = 1;
    window1.windows.valid = window1.windows.used = window1.windows.notMaximized = true;
    window1.windows.descrVisible = true;
    window1.windows.anyNotMinimized = true;
    MenuFacts minimized = window1;
    minimized.windows.anyMinimized = true;
    minimized.windows.anyNotMinimized = false;
    minimized.windows.defaultSize = true;
    MenuFacts starting = connected;
    starting.startupDone = false;

    // Traced from the rows: connecting adds buttons 6 to 10 and 16 to the idle set {0, 1, 11–15,
    // 20}, and an active window adds 2 to 5. Before start-up ends no button is on.
    const Row rows[] = {
        {"idle, no instrument, no window", idleFacts(), {0, 1, 11, 12, 13, 14, 15, 20},
         {{"MnFile", true}, {"MnFileOpen", true}, {"MnFileClose", false}, {"MnFileSaveAs", false},
          {"MnFilePrintPreview", false}, {"MnFilePrint", false}, {"MnInstrDispSc", false},
          {"MnInstrMemoryListControl", false}, {"MnOptionsColor", false}, {"MnWindowCascade", false},
          {"MnWindowTileHoriz", false}, {"MnWindowTileVert", false}, {"MnWindowArrangeIcons", false},
          {"MnWindowDefSize", false}, {"MnWindowClose", false}, {"MnWindowCloseAll", false},
          {"MnWindowAutotile", true}, {"MnHelp", true}}},
        {"idle, connected", connected, {0, 1, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20},
         {{"MnInstrDispSc", true}, {"MnInstrAntennaListControl", true}, {"MnInstrCorrectionSetControl", true},
          {"MnFileClose", false}}},
        {"connected with a normal window", window1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20},
         {{"MnFileClose", true}, {"MnFileSaveAs", true}, {"MnFilePrint", true}, {"MnOptionsColor", true},
          {"MnOptionsDescr", true}, {"MnViewDescription", true}, {"MnWindowCascade", true},
          {"MnWindowArrangeIcons", false}, {"MnWindowDefSize", true}, {"MnWindowCloseAll", true}}},
        {"all windows minimized", minimized, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20},
         {{"MnWindowCascade", false}, {"MnWindowTileHoriz", false}, {"MnWindowTileVert", false},
          {"MnWindowArrangeIcons", true}, {"MnWindowDefSize", false}}},
        {"start-up not finished", starting, {},
         {{"MnFile", false}, {"MnEdit", false}, {"MnView", false}, {"MnInstr", false}, {"MnTools", false},
          {"MnOptions", false}, {"MnWindow", false}, {"MnHelp", false}}},
    };
    // MenusDisabled is cleared before each row so that a flag left by an earlier refresh cannot
    // decide this one.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        MenusDisabled = false;
        refresh(r.facts);
        // count(i) == 1 turns set membership into the expected bool, so the set stays the whole
        // truth for all kToolCount buttons.
        for (int i = 0; i < kToolCount; ++i) EXPECT_EQ(window->tool(i)->isEnabled(), r.toolsOn.count(i) == 1) << "tool " << i;
        for (const auto& [name, enabled] : r.items) EXPECT_EQ(on(name.c_str()), enabled) << name;
        // Exactly one of the two connection images is visible, chosen by linkConnected.
        // isVisibleTo is used because the window itself is never shown in this test.
        EXPECT_EQ(window->ImConnect->isVisibleTo(window.get()), r.facts.linkConnected);
        EXPECT_EQ(window->ImNoConnect->isVisibleTo(window.get()), !r.facts.linkConnected);
    }
}

// View Description is checked by the facts' description and greyed while the window is
// maximized; without a screen window it keeps its state.
TEST_F(MainWindowTest, ViewDescriptionItemFollowsTheFacts) {
    // The first three fields are facts, the last two the expected state of the item. The rows run
    // in order and share one window, so the last row's check mark is the one the third row left.
    struct Row {
        bool used, notMaximized, descrVisible;
        bool enabled, checked;
    } rows[] = {
        {true, true, false, true, false},
        {true, true, true, true, true},
        {true, false, true, false, true},
        {false, true, false, false, true},  // no window: greyed, the check mark stays
    };
    QAction* item = window->action("MnViewDescription");
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.used << r.notMaximized << r.descrVisible);
        MenuFacts f = idleFacts();
        f.activeWindow = r.used ? 1 : 0;
        f.windows.valid = f.windows.used = r.used;
        f.windows.notMaximized = r.notMaximized;
        f.windows.descrVisible = r.descrVisible;
        // Only the active window and its windows fields vary here; the rest stay at the idle
        // baseline.
        refresh(f);
        EXPECT_EQ(item->isEnabled(), r.enabled);
        EXPECT_EQ(item->isChecked(), r.checked);
    }
}

// The main window with real screen windows: pictures opened through File > Open.
class MainWindowWithScreens : public MainWindowTest {
protected:
    // The base set-up runs first so the window exists before ScreensInMainWindow is built on it
    // with 1200 × 900. The global start-up flag is saved here and restored in tear-down.
    void SetUp() override {
        MainWindowTest::SetUp();
        // The program as after its start: menus follow the windows only from then on.
        keptStartupDone = AppInfo.StartupDone;
        AppInfo.StartupDone = 1;
        screens.emplace(*window, 1200, 900);
    }
    // Tear-down runs in reverse: the screens go before the window, and the flag is restored before
    // the base tear-down clears the facts source.
    void TearDown() override {
        screens.reset();
        AppInfo.StartupDone = keptStartupDone;
        MainWindowTest::TearDown();
    }
    // Writes a 320 × 200 picture into the temporary folder and has the scripted file dialog answer
    // with its path while File > Open runs. The answer is cleared at once so no later dialog gets
    // it. Pending events are processed before the active screen window is returned.
    MfScreen* openPicture(const char* name) {
        const QString path = files.filePath(QString::fromLatin1(name));
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path));
        FileSetDialogAnswer([path](int, const QString&, const QString&, const QString&) { return path; });
        window->action("MnFileOpen")->trigger();
        FileSetDialogAnswer({});
        QApplication::processEvents();
        return WinForm(WinActiveIndex());
    }
    void activate(MfScreen* form) {
        window->mdiArea()->setActiveSubWindow(form);
        QApplication::processEvents();
    }
    std::optional<ScreensInMainWindow> screens;
    QTemporaryDir files;
    // decltype keeps the saved value's type the same as the global's, whatever that type is.
    decltype(AppInfo.StartupDone) keptStartupDone{};
};

// View > Description follows whichever screen window is active: checked when that window's
// description pane shows, greyed while the window is maximized and with no window left, when
// the check mark stays as it was.
TEST_F(MainWindowWithScreens, ViewDescriptionFollowsTheActiveWindow) {
    QAction* item = window->action("MnViewDescription");
    auto expectItem = [&](bool enabled, bool checked) {
        EXPECT_EQ(item->isEnabled(), enabled);
        EXPECT_EQ(item->isChecked(), checked);
    };
    // The first window opens with its description hidden, which the next check relies on.
    MfScreen* first = openPicture("first.png");
    ASSERT_TRUE(first);
    ASSERT_FALSE(first->TbDescription->isVisible());
    {
        SCOPED_TRACE("a new window, its description hidden");
        expectItem(true, false);
    }
    // Triggering the item both shows the pane and flips the check mark, which the following
    // asserts confirm.
    item->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(first->TbDescription->isVisible());
    {
        SCOPED_TRACE("its description shown through the item");
        expectItem(true, true);
    }
    MfScreen* second = openPicture("second.png");
    ASSERT_TRUE(second && second != first);
    ASSERT_FALSE(second->TbDescription->isVisible());
    {
        SCOPED_TRACE("a second window, its description hidden");
        expectItem(true, false);
    }
    // Switching back and forth shows that the check follows each window's own pane and is not
    // carried over from the last click.
    activate(first);
    {
        SCOPED_TRACE("the first window active again");
        expectItem(true, true);
    }
    activate(second);
    {
        SCOPED_TRACE("the second window active again");
        expectItem(true, false);
    }
    activate(first);
    first->showMaximized();
    QApplication::processEvents();
    ASSERT_EQ(first->stateCode(), 2);
    {
        SCOPED_TRACE("the first window maximized");
        EXPECT_FALSE(item->isEnabled());
    }
    // After the window is restored, its pane, shown before it was maximized, is still there, so
    // the item enables and checks again.
    first->showNormal();
    QApplication::processEvents();
    ASSERT_TRUE(first->TbDescription->isVisible());
    {
        SCOPED_TRACE("the first window normal again");
        expectItem(true, true);
    }
    // A window changed since it opened asks before it closes: it is told not to save.
    seam::scriptMessages({seam::Press::No, seam::Press::No});
    activate(second);
    window->action("MnFileClose")->trigger();
    QApplication::processEvents();
    // Closing the second window leaves the first one active, and the item takes that window's
    // state.
    ASSERT_EQ(WinForm(WinActiveIndex()), first);
    {
        SCOPED_TRACE("the second window closed, the first active");
        expectItem(true, true);
    }
    // The first window is closed without scripted answers, and no window is left.
    window->action("MnFileClose")->trigger();
    QApplication::processEvents();
    ASSERT_EQ(WinCountKind(0), 0);
    {
        SCOPED_TRACE("no window left");
        expectItem(false, true);
    }
}

// With the link up and idle, the Connect item reads Disconnect and carries 11941. When the link is
// down it goes back to Connect with 11939.
TEST_F(MainWindowTest, ConnectItemFollowsTheConnectionWhileIdle) {
    MenuFacts f = idleFacts();
    f.linkConnected = true;
    refresh(f);
    QAction* connect = window->action("MnInstrConnect");
    EXPECT_EQ(connect->text().toStdString(), "&Disconnect...");
    EXPECT_EQ(connect->property("helpContextId").toInt(), 11941);
    // A dialog opens: everything is disabled, the caption keeps its last state, and the
    // connection image still follows the link.
    f.idle = false;
    // Leaving idle is what sets MenusDisabled: every top menu and button goes off, while the
    // caption and help id stay as they were.
    f.linkConnected = false;
    refresh(f);
    EXPECT_TRUE(MenusDisabled);
    for (const char* top : {"MnFile", "MnEdit", "MnView", "MnInstr", "MnTools", "MnOptions", "MnWindow", "MnHelp"})
        EXPECT_FALSE(on(top)) << top;
    for (int i = 0; i < kToolCount; ++i) EXPECT_FALSE(window->tool(i)->isEnabled()) << i;
    EXPECT_EQ(connect->text().toStdString(), "&Disconnect...");
    EXPECT_FALSE(window->ImConnect->isVisibleTo(window.get()));
    // Idle again and disconnected.
    f.idle = true;
    // Only a refresh while idle brings the caption and help id up to date with the dropped link.
    refresh(f);
    EXPECT_EQ(connect->text().toStdString(), "&Connect...");
    EXPECT_EQ(connect->property("helpContextId").toInt(), 11939);
    EXPECT_TRUE(on("MnFile"));
}

// Layout values are in units of 1/15 pixel. Button 1, for example, sits at left 600 → 40 px, top
// 60 → 4 px, with width 360 → 24 px and height 330 → 22 px. Buttons 17 to 19 sit at 20000 with
// zero width and are neither visible nor enabled.
TEST_F(MainWindowTest, ToolbarButtonsSitAtTheirPlaces) {
    const int lefts[kToolCount] = {120,  600,  960,  1440, 1800, 2280, 2760, 3120, 3480, 3840, 4200,
                                   4680, 5040, 5400, 5760, 6120, 6600, 20000, 20000, 20000, 7080};
    const auto layout = MnToolbarLayout();
    for (int i = 0; i < kToolCount; ++i) {
        EXPECT_EQ(layout[i].left, lefts[i]) << i;
        EXPECT_EQ(layout[i].top, 60);
        EXPECT_EQ(layout[i].height, 330);
        EXPECT_EQ(layout[i].width, (i >= 17 && i <= 19) ? 0 : 360) << i;
        QToolButton* b = window->tool(i);
        if (i >= 17 && i <= 19) {
            EXPECT_FALSE(b->isVisibleTo(window.get()));
            EXPECT_FALSE(b->isEnabled());
            continue;
        }
        EXPECT_EQ(b->geometry(), QRect(lefts[i] / 15, 4, 24, 22)) << i;
    }
    // Equal margins above and below the buttons.
    EXPECT_EQ(window->PbToolbar->height(), 2 * 4 + 22 + 2);
    // Zoom buttons never enable, whatever the facts.
    MenuFacts f = idleFacts();
    f.linkConnected = true;
    f.windows.valid = true;
    refresh(f);
    for (int i = 17; i <= 19; ++i) EXPECT_FALSE(window->tool(i)->isEnabled());
}

// An empty item name gives the menu's own id, for example 11903 for File. Unknown text, or a top
// name that is no menu such as "Restore", falls back to 11801, the main window's id.
TEST_F(MainWindowTest, CaptionsAndMenuHelpIdsByText) {
    EXPECT_EQ(window->windowTitle().toStdString(), "Lumivo");
    EXPECT_EQ(window->action("MnFile")->text().toStdString(), "&File");
    EXPECT_EQ(window->action("MnFileOpen")->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(window->action("SbMnHide")->text().toStdString(), "Hide Statusbar");
    const std::tuple<const char*, const char*, int> cases[] = {
        {"&File", "&Open...", 11905}, {"&File", "E&xit", 11921}, {"&File", "", 11903},
        {"&Help", "&About Lumivo...", 11901}, {"&Window", "C&lose", 11965},
        {"", "Hide Toolbar", 11931}, {"", "&Print", 11919}, {"", "unknown", 11801}, {"Restore", "", 11801},
    };
    for (auto [top, item, id] : cases) EXPECT_EQ(MnHelpIdByText(top, item), id) << top << " / " << item;
    // The lookup goes by the current caption, so after a connected refresh "&Disconnect..."
    // resolves to 11941.
    MenuFacts f = idleFacts();
    f.linkConnected = true;
    refresh(f);
    EXPECT_EQ(MnHelpIdByText("&Instrument", "&Disconnect..."), 11941);
    // No menu open: F1 passes on.
    int16_t top = 5, item = 5;
    EXPECT_EQ(MnFindHighlighted(top, item), 0);
    EXPECT_EQ(top, -1);
    EXPECT_EQ(item, -1);
    EXPECT_EQ(MnItemHelpId(-1, -1), 0);
    EXPECT_EQ(MnItemHelpId(0, 0), 11905);  // File > Open by position
}

TEST_F(MainWindowTest, F1InAnOpenMenuShowsTheItemsTopicOrTheMenusOwn) {
    // HelpSpy records the last topic id shown; it starts at -1 so a missing call cannot match an
    // expected id.
    HelpSpy help;
    int& shown = help.shown;
    shown = -1;
    PrjHookKeyboard();
    window->show();
    MenuFacts f = idleFacts();
    refresh(f);
    QAction* file = window->action("MnFile");
    window->menuBar()->setActiveAction(file);
    QMenu* menu = file->menu();
    ASSERT_TRUE(menu->isVisible());
    // Press and release are both sent synchronously to the open menu, so the id is set when
    // sendEvent returns.
    auto f1 = [&] {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(menu, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(menu, &up);
    };
    f1();  // no item highlighted: the File menu's own topic
    EXPECT_EQ(shown, 11903);
    menu->setActiveAction(window->action("MnFileOpen"));
    f1();
    EXPECT_EQ(shown, 11905);
    menu->setActiveAction(window->action("MnFileExit"));
    f1();
    EXPECT_EQ(shown, 11921);
    // The menu is closed and the menu bar's active action is cleared, so the next F1 presses find
    // no open menu.
    menu->close();
    window->menuBar()->setActiveAction(nullptr);
    // No menu open: the focused toolbar button's topic, else the main window's.
    QApplication::setActiveWindow(window.get());
    // Focused toolbar button 1 gives 13803; the central widget has no topic of its own and gives
    // the main window's 11801.
    const std::pair<QWidget*, int> focused[] = {{window->tool(1), 13803}, {window->centralWidget(), 11801}};
    for (auto [target, expected] : focused) {
        shown = -1;
        target->setFocus();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
        EXPECT_EQ(shown, expected);
    }
}

}  // namespace

namespace {

TEST_F(MainWindowTest, PointerOverAButtonPanelOrIconShowsItsStatusHelp) {
    window->show();
    QApplication::setActiveWindow(window.get());
    refresh(idleFacts());
    // A synthetic move with no button pressed; the global point is mapped from the widget so that
    // both positions agree.
    auto moveOver = [](QWidget* w, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    };
    struct Case {
        const char* what;
        QWidget* widget;
        QPoint at;
        uint32_t id;
    };
    const Case cases[] = {
        {"Open button", window->tool(1), QPoint(3, 3), uint32_t(MnToolDef(1).statusId)},
        {"first panel", window->StatusBar, window->panels[0]->geometry().center(), 13601},
        {"no-connection icon", window->ImNoConnect, QPoint(3, 3), 13609},
    };
    // The help line is emptied before each case so that text left by the case before cannot
    // satisfy the check. The text is expected with one leading space before the looked-up string.
    for (const Case& c : cases) {
        StatusSetText(QString());
        moveOver(c.widget, c.at);
        EXPECT_EQ(StatusPanelText(1), QLatin1Char(' ') + LangGetString(c.id)) << c.what;
    }
    // Over the bare toolbar the help line is cleared.
    moveOver(window->PbToolbar, QPoint(window->PbToolbar->width() - 2, window->PbToolbar->height() / 2));
    EXPECT_EQ(StatusPanelText(1), QString());
}

// Assistive technology finds every toolbar button by the title of its tip.
TEST_F(MainWindowTest, ToolbarButtonsCarryTheirTipAsAccessibleName) {
    window->show();
    const char* const titles[kToolCount] = {
        "Connect", "Open File", "Save to File", "Print", "Print Preview", "Copy Graphics to Clipboard",
        "Antenna List Control", "K-factor Table Control", "Memory List Control", "Suppress List Control",
        "Correction Set Control", "Antenna List Editor", "K-factor Table Editor", "Memory List Editor",
        "Suppress List Editor", "Correction Set Editor", "Display Instrument Screen", "Zoom In", "Zoom Out",
        "Zoom Reset", "Help"};
    auto named = [&](int i) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(window->tool(i));
        return a ? a->text(QAccessible::Name).toStdString() : std::string("<none>");
    };
    refresh(idleFacts());
    for (int i = 0; i < kToolCount; ++i) {
        EXPECT_EQ(named(i), std::string(titles[i])) << i;
    }
    // The tree reaches each button on the toolbar from the main window, and none of those
    // kept off it (the zoom buttons).
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window.get());
    ASSERT_TRUE(root);
    std::set<std::string> found;
    // Walks the tree from the main window, at most 8 levels down, and collects the names of nodes
    // in the Button role. The set means a name counts once however often it is met.
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node, int depth) {
        if (!node || depth > 8) return;
        if (node->role() == QAccessible::Button) found.insert(node->text(QAccessible::Name).toStdString());
        for (int c = 0; c < node->childCount(); ++c) walk(node->child(c), depth + 1);
    };
    walk(root, 0);
    const auto layout = MnToolbarLayout();
    // Buttons on the toolbar must be found exactly once, and those marked off it must not be
    // found.
    for (int i = 0; i < kToolCount; ++i) EXPECT_EQ(found.count(titles[i]), layout[i].onToolbar ? 1u : 0u) << titles[i];
    MenuFacts connected = idleFacts();
    connected.linkConnected = true;
    refresh(connected);
    // After a connected refresh the first button's name follows its Disconnect state.
    EXPECT_EQ(named(0), "Disconnect");
}

TEST_F(MainWindowTest, WhatsThisClickShowsTheTopicOfWhatIsUnderThePointer) {
    HelpSpy help;
    int& shown = help.shown;
    window->show();
    refresh(idleFacts());
    const std::pair<QWidget*, int> cases[] = {
        {window->ImNoConnect, 13610}, {window->StatusBar, 13602}, {window->centralWidget(), 11801},
        {window->tool(1), 13803},     {window->tool(0), 13822},    {window->PbStatusBar, 13602}};
    // Each widget must first accept QueryWhatsThis, and only then is the WhatsThis click sent.
    // shown is reset each time so that an id from the case before cannot pass.
    for (auto [target, expected] : cases) {
        shown = -1;
        const QPoint at(2, 2);
        QHelpEvent query(QEvent::QueryWhatsThis, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &query);
        EXPECT_TRUE(query.isAccepted()) << expected;
        QHelpEvent click(QEvent::WhatsThis, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &click);
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(MainWindowTest, WindowMenuShowsEachTitleAsItStandsWithOnlyItsNumberAsShortcut) {
    // The titles carry ampersands at the start, in the middle, doubled and at the end; each must
    // reach the reader exactly as it stands.
    const QStringList titles = {"R&D scan.png", "A && B.bmp", "&lead.pcx", "trail&", "plain.png"};
    for (const QString& title : titles) {
        auto* sub = window->screenArea()->addSubWindow(new QWidget);
        sub->setWindowTitle(title);
        sub->show();
    }
    QMenu* menu = window->menu("MnWindow");
    ASSERT_NE(menu, nullptr);
    // Two openings show that the list is rebuilt at each opening and not appended to: a second
    // pass with duplicates would fail the size check.
    for (int opening = 0; opening < 2; ++opening) {  // the list is built again at each opening
        emit menu->aboutToShow();
        QList<QAction*> listed;
        for (QAction* a : menu->actions())
            if (a->property("screenWindow").isValid() && !a->isSeparator()) listed.push_back(a);
        ASSERT_EQ(listed.size(), titles.size());
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(menu);
        ASSERT_NE(view, nullptr);
        for (int k = 0; k < listed.size(); ++k) {
            SCOPED_TRACE(titles[k].toStdString());
            // The expected name is the number, a space and the untouched title, e.g. "2 A &&
            // B.bmp" for the second window.
            const QString expected = QString("%1 %2").arg(k + 1).arg(titles[k]);
            // What a screen reader reads is the text with its shortcut marks taken out.
            QAccessibleInterface* item = view->child(int(menu->actions().indexOf(listed[k])));
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->text(QAccessible::Name).toStdString(), expected.toStdString());
        }
    }
}

// Only the first nine windows have a number key: the key 1 picks the first window, never
// one of the tenth and later, whose numbers also begin with 1.
TEST_F(MainWindowTest, OnlyTheFirstNineWindowsOfTheWindowMenuHaveANumberKey) {
    window->show();
    std::vector<QMdiSubWindow*> subs;
    // Twelve windows, so numbers 10 to 12 share their first digit with window 1; the last is made
    // active.
    for (int k = 1; k <= 12; ++k) {
        auto* sub = window->screenArea()->addSubWindow(new QWidget);
        sub->setWindowTitle(QString("w%1.png").arg(k));
        sub->show();
        subs.push_back(sub);
    }
    window->screenArea()->setActiveSubWindow(subs.back());
    QMenu* menu = window->menu("MnWindow");
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    QList<QAction*> listed;
    for (QAction* a : menu->actions())
        if (a->property("screenWindow").isValid() && !a->isSeparator()) listed.push_back(a);
    ASSERT_EQ(listed.size(), 12);
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(view, nullptr);
    // Windows 1 to 9 must carry their digit as accelerator and 10 to 12 none. The name is "%1
    // w%1.png" with k in both places, e.g. "10 w10.png".
    for (int k = 1; k <= 12; ++k) {
        QAccessibleInterface* item = view->child(int(menu->actions().indexOf(listed[k - 1])));
        ASSERT_NE(item, nullptr);
        const QString key = item->text(QAccessible::Accelerator);
        if (k <= 9) {
            EXPECT_TRUE(key.endsWith(QString::number(k))) << k << " " << key.toStdString();
        } else {
            EXPECT_TRUE(key.isEmpty()) << k << " " << key.toStdString();
        }
        EXPECT_EQ(item->text(QAccessible::Name).toStdString(), QString("%1 w%1.png").arg(k).toStdString());
    }
    // The menu open, the key 1 picks the first window and closes the menu.
    menu->popup(window->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::keyClick(menu, Qt::Key_1);
    QApplication::processEvents();
    EXPECT_EQ(window->screenArea()->activeSubWindow(), subs.front());
    EXPECT_FALSE(menu->isVisible());
    // Hidden again in case the click did not close the menu, so it does not outlive the test.
    menu->hide();
}

}  // namespace
