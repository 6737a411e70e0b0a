// Help by context id and the Help menu commands.
#include "shell/help.h"
#include "shell/message_service.h"
#include "shell/test_seam.h"

#include <help/help.h>
#include <desktop/shell.h>

#include <QApplication>
#include <QDir>
#include <QTextBrowser>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary folder with a LUMIVO help folder inside, and the help file is
// set to LUMIVO.chm beside it. The tests expect topic pages to come from that LUMIVO folder. Every
// URL handed to the desktop is recorded in opened instead of being launched.
class HelpBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        seam::activate();
        QDir(dir.path()).mkdir("LUMIVO");
        QFile map(dir.filePath("LUMIVO/map.txt"));
        map.open(QIODevice::WriteOnly);
        // Only topic 11905 is in the map, pointing at open.html, so any other id, such as 12345
        // below, is one the help does not know.
        map.write("11905=open.html\n");
        map.close();
        // The pages are created empty: opening them only needs them to exist, and the viewer test
        // writes its own content into open.html.
        for (const char* page : {"LUMIVO/open.html", "LUMIVO/index.html", "LUMIVO/search.html"}) {
            QFile f(dir.filePath(page));
            f.open(QIODevice::WriteOnly);
        }
        help::setHelpFile(dir.filePath("LUMIVO.chm"));
        // Returning true tells the help that the desktop took the URL, so no fallback viewer
        // opens.
        desktop::setUrlOpener([this](const QUrl& u) { opened.push_back(u); return true; });
    }
    void TearDown() override {
        desktop::setUrlOpener({});
        help::setHelpFile({});
        // Cleared here because one test sets it to -1, which would otherwise suppress the reports
        // of later tests.
        MessageBoxState.Showing = 0;
        seam::deactivate();
    }
    QTemporaryDir dir;
    std::vector<QUrl> opened;
};

// A known id goes to the desktop as a local file URL and reports nothing. An unknown id opens
// nothing and logs one message that carries its own help id of 12702.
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

TEST_F(HelpBindingTest, WithoutADesktopBrowserTheTopicShowsInTheProgramsViewer) {
    QFile page(dir.filePath("LUMIVO/open.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>Open</title></head><body>Opening files</body></html>");
    page.close();
    // When the opener refuses the URL, the help shows the page in its own viewer, a top-level
    // QTextBrowser found by its object name "HelpViewer", titled from the page's HTML title.
    desktop::setUrlOpener([](const QUrl&) { return false; });
    HelpShowContext(nullptr, 11905);
    EXPECT_TRUE(seam::messageLog().empty());
    QTextBrowser* viewer = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "HelpViewer") viewer = qobject_cast<QTextBrowser*>(w);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), "Open");
    EXPECT_TRUE(viewer->toPlainText().contains("Opening files"));
    // Closed so the viewer does not linger among the top-level widgets that later tests search.
    viewer->close();
}

TEST_F(HelpBindingTest, NoSecondBoxFromInsideAMessageBox) {
    // A Showing of -1 stands for a message box being on screen, so the unknown id must not raise a
    // second one.
    MessageBoxState.Showing = -1;
    HelpShowContext(nullptr, 12345);
    EXPECT_TRUE(seam::messageLog().empty());
}

// Traced from the expectations: 11971 opens index.html, 11975 opens a URL whose q query item is
// "help-1", and 11979 opens kSupportAddress as it stands. The other two commands open nothing,
// which leaves exactly three recorded URLs.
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

}  // namespace
