// Help by context id and the Help menu commands.
#include "shell/help.h"
#include "shell/keyboard_hook.h"
#include "shell/message_service.h"
#include "shell/test_seam.h"
#include "accessible_walk.h"
#include "entry_spies.h"

#include <help/help.h>
#include <desktop/shell.h>

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QDir>
#include <QTextBrowser>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Fixture giving each test a temporary help setup: a map from context id to page name, empty topic
// pages, and a URL opener that records every URL it is given instead of launching anything.
class HelpBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        seam::activate();
        // The help file set below is never written; the tests expect its topics to be found in
        // this folder, which shares the help file's base name.
        QDir(dir.path()).mkdir("LUMIVO");
        QFile map(dir.filePath("LUMIVO/map.txt"));
        map.open(QIODevice::WriteOnly);
        // Only id 11905 is mapped, so any other id, such as 12345, is an unknown id.
        map.write("11905=open.html\n");
        map.close();
        // Empty files are enough where a test only checks which URL was opened; tests that read a
        // page rewrite it through page().
        for (const char* page : {"LUMIVO/open.html", "LUMIVO/index.html", "LUMIVO/search.html"}) {
            QFile f(dir.filePath(page));
            f.open(QIODevice::WriteOnly);
        }
        help::setHelpFile(dir.filePath("LUMIVO.chm"));
        // Returning true reports the URL as handled by the desktop; tests that want the program's
        // own viewer install an opener that returns false.
        desktop::setUrlOpener([this](const QUrl& u) { opened.push_back(u); return true; });
    }
    void TearDown() override {
        desktop::setUrlOpener({});
        help::setHelpFile({});
        MessageBoxState.Showing = 0;
        seam::deactivate();
    }
    // Overwrites a topic page with a title and one paragraph; a failed open only ends this helper,
    // not the calling test, because gtest's ASSERT returns from the current function.
    void page(const char* name, const char* title, const char* body) {
        QFile f(dir.filePath(QString("LUMIVO/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString("<html><head><title>%1</title></head><body><p>%2</p></body></html>").arg(title, body).toUtf8());
    }
    // Returns the first top-level widget named HelpViewer, or null when none exists.
    static QWidget* helpViewer() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "HelpViewer") return w;
        return nullptr;
    }
    QTemporaryDir dir;
    std::vector<QUrl> opened;
};

// A mapped id sends the page's local file URL to the opener and logs nothing; an unmapped id sends
// nothing and logs exactly one message carrying the id in its text.
TEST_F(HelpBindingTest, KnownIdOpensItsTopicUnknownIdIsReported) {
    HelpShowContext(nullptr, 11905);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].toLocalFile().endsWith("LUMIVO/open.html"));
    EXPECT_TRUE(seam::messageLog().empty());
    HelpShowContext(nullptr, 12345);
    ASSERT_EQ(seam::messageLog().size(), 1u);
    EXPECT_EQ(seam::messageLog()[0].text.toStdString(), "Help ID 12345 not found.");
    EXPECT_EQ(seam::messageLog()[0].helpId, 12702);
}

// With the opener refusing, the topic must show in the program's viewer, titled from the page's
// title element.
TEST_F(HelpBindingTest, WithoutADesktopBrowserTheTopicShowsInTheProgramsViewer) {
    QFile page(dir.filePath("LUMIVO/open.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>Open</title></head><body>Opening files</body></html>");
    page.close();
    desktop::setUrlOpener([](const QUrl&) { return false; });
    HelpShowContext(nullptr, 11905);
    EXPECT_TRUE(seam::messageLog().empty());
    QWidget* viewer = helpViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), "Open");
    EXPECT_TRUE(viewer->findChild<QTextBrowser*>("HelpPage")->toPlainText().contains("Opening files"));
    viewer->close();
}

// A screen reader reads the viewer's page as a document named by its topic, and its text
// through the text interface; the name follows the page shown.
TEST_F(HelpBindingTest, TheViewersPageIsReadAsADocumentOfItsTopic) {
    // Two ids so the same walk runs on two different pages in turn.
    QFile map(dir.filePath("LUMIVO/map.txt"));
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    map.write("11905=open.html\n11906=other.html\n");
    map.close();
    page("open.html", "Opening files", "Choose a list file to open.");
    page("other.html", "Saving files", "Choose a folder.");
    desktop::setUrlOpener([](const QUrl&) { return false; });
    // std::function lets the lambda call itself while walking the accessibility tree, collecting
    // every node whose role is Document.
    auto documents = [](QWidget* viewer) {
        std::vector<QAccessibleInterface*> found;
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* a) {
            if (!a) return;
            if (a->role() == QAccessible::Document) found.push_back(a);
            for (int i = 0; i < a->childCount(); ++i) walk(a->child(i));
        };
        walk(QAccessible::queryAccessibleInterface(viewer));
        return found;
    };
    const struct {
        int id;
        const char* title;
        const char* text;
    } topics[] = {{11905, "Opening files", "Choose a list file to open."}, {11906, "Saving files", "Choose a folder."}};
    for (const auto& topic : topics) {
        SCOPED_TRACE(topic.title);
        HelpShowContext(nullptr, topic.id);
        QWidget* viewer = helpViewer();
        ASSERT_TRUE(viewer && viewer->isVisible());
        const auto pages = documents(viewer);
        // Exactly one document is expected each time, so showing the second topic must replace the
        // first page rather than add a second one.
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0]->text(QAccessible::Name).toStdString(), topic.title);
        QAccessibleTextInterface* text = pages[0]->textInterface();
        ASSERT_TRUE(text);
        // The text is trimmed because the plain text of the HTML page may carry surrounding
        // whitespace.
        EXPECT_EQ(text->text(0, text->characterCount()).trimmed().toStdString(), topic.text);
        // The reader's caret moves the page's own.
        text->setCursorPosition(7);
        EXPECT_EQ(viewer->findChild<QTextBrowser*>("HelpPage")->textCursor().position(), 7);
        EXPECT_EQ(text->cursorPosition(), 7);
    }
    if (QWidget* viewer = helpViewer()) viewer->close();
}

// Find in the program's viewer: a search field and the topics holding the words typed.
TEST_F(HelpBindingTest, FindListsTheTopicsHoldingAWordOfTheirPage) {
    // Only open.html holds the typed words; other.html holds neither, so exactly one hit is
    // expected.
    page("open.html", "Open", "Opening list files from the PC");
    page("other.html", "Other", "Nothing about that here");
    desktop::setUrlOpener([](const QUrl&) { return false; });
    HelpMenu(11975);
    QWidget* viewer = helpViewer();
    ASSERT_NE(viewer, nullptr);
    auto* text = viewer->findChild<QLineEdit*>("HelpSearchText");
    auto* hits = viewer->findChild<QListWidget*>("HelpHits");
    ASSERT_TRUE(text && hits);
    EXPECT_TRUE(text->isVisible());
    // The same help-1 value appears as the q query item when the opener takes this command in
    // HelpMenuCommands.
    EXPECT_EQ(text->text().toStdString(), "help-1");  // entered, not yet searched
    EXPECT_EQ(hits->count(), 0);
    // Mixed case against lower case in the page checks that matching ignores case.
    text->setText("LIST files");
    QTest::keyClick(text, Qt::Key_Return);
    ASSERT_EQ(hits->count(), 1);
    EXPECT_EQ(hits->item(0)->text().toStdString(), "Open");
    hits->setCurrentRow(0);
    // Emitting the signal stands in for a double click or Enter on the hit, which should load that
    // topic into the page.
    emit hits->itemActivated(hits->item(0));
    EXPECT_TRUE(viewer->findChild<QTextBrowser*>("HelpPage")->toPlainText().contains("Opening list files"));
    viewer->close();
}

// Help opened from a modal dialog takes clicks while the dialog stays open.
TEST_F(HelpBindingTest, HelpBesideAModalDialogTakesClicks) {
    page("open.html", "Open", "Opening list files");
    desktop::setUrlOpener([](const QUrl&) { return false; });
    QDialog dialog;
    bool found = false;
    // The zero timer fires inside dialog.exec(), so help is opened while the modal dialog runs its
    // own event loop.
    QTimer::singleShot(0, &dialog, [&] {
        HelpMenu(11975);
        QWidget* viewer = helpViewer();
        auto* text = viewer->findChild<QLineEdit*>("HelpSearchText");
        auto* find = viewer->findChild<QPushButton*>("HelpFind");
        text->setText("opening");
        QCoreApplication::processEvents();
        // A click as the window system delivers it: a blocked window never sees it.
        const QPoint at = find->mapTo(viewer, find->rect().center());
        // The click goes to the viewer's native window rather than straight to the button, so a
        // window blocked by the modal dialog would drop it and the hit count would stay at zero.
        QTest::mouseClick(viewer->windowHandle(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        found = viewer->findChild<QListWidget*>("HelpHits")->count() == 1;
        viewer->close();
        // Rejecting the dialog ends exec() so the test can check the result.
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(found);
}

// Closing the last window of the program ends its event loop even with help open.
TEST_F(HelpBindingTest, AnOpenHelpWindowDoesNotKeepTheProgramRunning) {
    page("open.html", "Open", "Opening files");
    desktop::setUrlOpener([](const QUrl&) { return false; });
    QWidget main;
    main.show();
    HelpShowContext(nullptr, 11905);
    QPointer<QWidget> viewer = helpViewer();
    ASSERT_TRUE(viewer && viewer->isVisible());
    bool stuck = false;
    QTimer::singleShot(0, &main, [&] { main.close(); });
    // If the loop has not ended after three seconds, the guard marks the run stuck and closes the
    // viewer so exec() can return instead of hanging the suite.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        stuck = true;
        if (viewer) viewer->close();
    });
    guard.start(3000);
    // The application-wide quit setting is saved and restored so this test does not change it for
    // later tests.
    const bool quitting = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QApplication::exec();
    QGuiApplication::setQuitOnLastWindowClosed(quitting);
    EXPECT_FALSE(stuck);
    if (viewer) viewer->close();
}

// A Showing value of -1 stands for being inside a message box; an unknown id must then log no
// second message.
TEST_F(HelpBindingTest, NoSecondBoxFromInsideAMessageBox) {
    MessageBoxState.Showing = -1;
    HelpShowContext(nullptr, 12345);
    EXPECT_TRUE(seam::messageLog().empty());
}

// Expected opener calls, in order: the index page for 11971, a search URL for 11975, the support
// address for 11979; 11973 and 4711 add none.
TEST_F(HelpBindingTest, HelpMenuCommands) {
    HelpMenu(11971);
    HelpMenu(11975);
    HelpMenu(11979);
    HelpMenu(11973);  // no index page: nothing, no report
    HelpMenu(4711);   // unknown command: nothing
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_TRUE(opened[0].toLocalFile().endsWith("LUMIVO/index.html"));
    EXPECT_EQ(QUrlQuery(opened[1]).queryItemValue("q").toStdString(), "help-1");
    EXPECT_EQ(opened[2].toString().toStdString(), kSupportAddress);
    EXPECT_TRUE(seam::messageLog().empty());
}

// The program's viewer as a screen reader and a keyboard user meet it: a window of its own,
// every control named, and Esc, Ctrl+W or its Close button (pressed through the
// accessibility tree) close it.
TEST_F(HelpBindingTest, TheHelpWindowClosesFromTheKeyboard) {
    page("open.html", "Open", "Opening files");
    desktop::setUrlOpener([](const QUrl&) { return false; });
    // The keyboard hook is installed only if it is not already on, and removed at the end only in
    // that case, leaving the prior state as it was.
    const bool hooked = PrjKeyboardHooked();
    if (!hooked) PrjHookKeyboard();
    struct Way {
        const char* what;
        std::function<void(QWidget*)> close;
    };
    // Keys go to the focused widget when there is one, because that is where a real key press
    // lands; the viewer is the fallback.
    const Way ways[] = {
        {"Esc", [](QWidget* v) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : v, Qt::Key_Escape); }},
        {"Ctrl+W", [](QWidget* v) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : v, Qt::Key_W, Qt::ControlModifier); }},
        {"Close button",
         [](QWidget* v) {
             QAccessibleInterface* close = nullptr;
             std::function<void(QAccessibleInterface*)> find = [&](QAccessibleInterface* a) {
                 if (!a || close) return;
                 if (a->role() == QAccessible::Button && a->text(QAccessible::Name) == "Close") close = a;
                 for (int i = 0; i < a->childCount(); ++i) find(a->child(i));
             };
             find(QAccessible::queryAccessibleInterface(v));
             // The close button must be found by role and name and must offer an action, as a
             // screen reader would use it.
             ASSERT_TRUE(close && close->actionInterface());
             close->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
             const QPointer<QWidget> shown(v);
             (void)QTest::qWaitFor([shown] { return !shown || !shown->isVisible(); }, 2000);  // the press is animated
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        HelpShowContext(nullptr, 11905);
        QPointer<QWidget> viewer = helpViewer();
        ASSERT_TRUE(viewer && viewer->isVisible());
        QApplication::setActiveWindow(viewer);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(viewer);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->role(), QAccessible::Window);
        // a11y::unnamedControls lists the controls without a name; it is printed when the list is
        // not empty.
        const auto unnamed = a11y::unnamedControls(viewer);
        EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
        way.close(viewer);
        QCoreApplication::processEvents();
        // A closed viewer may be hidden or deleted, and the QPointer turns null on deletion, so
        // both count as closed.
        EXPECT_TRUE(!viewer || !viewer->isVisible());
        if (viewer) viewer->close();
    }
    if (!hooked) PrjUnhookKeyboard();
}

// Without a window manager the viewer shows where it is put: inside the screen, beside the
// window that asked or over it, never over the main window's menu bar.
TEST_F(HelpBindingTest, TheHelpWindowOpensInsideTheScreenClearOfTheMenuBar) {
    page("open.html", "Open", "Opening files");
    desktop::setUrlOpener([](const QUrl&) { return false; });
    // Available geometry leaves out areas such as panels, so "inside the screen" means inside the
    // space windows may use.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QMainWindow main;
    main.menuBar()->addMenu("&File");
    main.setCentralWidget(new QWidget);
    MainWindowSpy side(&main);
    QDialog editor(&main);
    struct Case {
        const char* what;
        QRect mainAt;
        QWidget* asking;  // null: the Help menu
        QRect askingAt;
    };
    // The last case places a 300x200 dialog at the screen's centre and asks for context help from
    // it; the first two open the index from the Help menu.
    const Case cases[] = {
        {"Help menu, main window filling the screen", screen, nullptr, {}},
        {"Help menu, main window in the top left corner", QRect(screen.topLeft(), QSize(screen.width() / 2, screen.height() / 2)), nullptr, {}},
        {"F1 in a small dialog in the middle", screen, &editor,
         QRect(screen.center() - QPoint(150, 100), QSize(300, 200))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main.setGeometry(c.mainAt);
        main.show();
        if (c.asking) {
            c.asking->setGeometry(c.askingAt);
            c.asking->show();
            HelpShowContext(c.asking, 11905);
        } else {
            HelpMenu(11971);
        }
        QPointer<QWidget> viewer = helpViewer();
        ASSERT_TRUE(viewer && viewer->isVisible());
        const QRect at = viewer->frameGeometry();
        EXPECT_TRUE(screen.contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
        // The menu bar's rectangle in global coordinates, for comparison with the viewer's frame.
        const QRect bar(main.menuBar()->mapToGlobal(QPoint(0, 0)), main.menuBar()->size());
        EXPECT_FALSE(at.intersects(bar)) << at.y() << " over the menu bar ending at " << bar.bottom();
        if (c.asking) {
            // Beside means touching edges: with QRect's right() being left plus width minus one, a
            // dialog at x 100 and 300 wide has right() 399, so a viewer whose left edge is at 400
            // sits directly to its right.
            EXPECT_TRUE(at.intersects(c.askingAt) || at.left() == c.askingAt.right() + 1 ||
                        at.right() + 1 == c.askingAt.left());
        }
        viewer->close();
        if (c.asking) c.asking->hide();
        // Lets the close and hide take effect before the next case moves the main window.
        QCoreApplication::processEvents();
    }
}

}  // namespace
