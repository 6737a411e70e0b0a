// The screen-shot viewer over a PC pane of pictures and folders: arrow keys step to the
// pictures only, each shown at its natural size; closing empties EditorFilePath.
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "instrument/file_listing.h"
#include "instrument/list_names.h"
#include "screens/screen_shot_viewer.h"
#include "shell/dialog_stack.h"
#include "shell/test_seam.h"
#include "shell/help.h"
#include "accessible_walk.h"
#include "entry_spies.h"

#include <QFile>
#include <QTest>
#include <dynlib/dynlib.h>
#include <help/help.h>

namespace {

// One pane row: a folder row gets a real sub-folder, a picture row a PNG filled with its colour.
struct Entry {
    const char* name;
    bool folder;
    QRgb colour;
};

class ScreenShotViewer : public ::testing::Test {
protected:
    void SetUp() override {
        seam::deactivate();
        seam::activate();
        pane = TrfCreatePane(nullptr);
        for (const Entry& e : entries) {
            auto* item = new PaneItem;
            item->setText(0, e.name);
            // Folder keys carry an F prefix; picture keys are the bare file name.
            item->setKey(e.folder ? QStringLiteral("F") + e.name : QString(e.name));
            pane->addTopLevelItem(item);
            if (e.folder) {
                QDir(dir.path()).mkdir(e.name);
            } else {
                // The row is already added, so topLevelItemCount is its 1-based position and the
                // width is 30 plus that: a.png 31, b.png 33, c.png 34 pixels. The tests read this
                // width back as the picture's natural size.
                QImage image(30 + int(pane->topLevelItemCount()), 20, QImage::Format_RGB32);
                image.fill(e.colour);
                ASSERT_TRUE(image.save(dir.filePath(e.name)));
            }
        }
    }
    void TearDown() override {
        delete pane;
        seam::deactivate();
        // Cleared here too, so a test that fails with the viewer open leaves no file path for the
        // next test.
        EditorFilePath.clear();
    }
    // Shows the viewer on entry first and runs steps while it is open; the keys go to the
    // picture as the user presses them.
    void showOn(int first, const std::function<void(FmScreenShotViewer&)>& steps) {
        // ScreenShotViewerItem is 1-based, matching entries[item - 1]. The responder runs the
        // steps while the viewer is shown, then DlgUnload closes it with result 1, and shown
        // proves the viewer appeared at all.
        bool shown = false;
        ScreenShotViewerItem = int16_t(first);
        seam::setDialogResponder([&](QDialog* form) {
            auto* viewer = qobject_cast<FmScreenShotViewer*>(form);
            ASSERT_NE(viewer, nullptr);
            shown = true;
            steps(*viewer);
            DlgUnload(form, 1);
        });
        ScShowScreenShotViewer(pane, dir.path());
        seam::setDialogResponder({});
        EXPECT_TRUE(shown);
    }
    static void press(FmScreenShotViewer& viewer, int key) {
        // Only a key press is sent, straight to the picture box, with no release.
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(viewer.PbGraph, &down);
    }

    const std::vector<Entry> entries = {{"a.png", false, qRgb(200, 0, 0)},
                                        {"sub", true, 0},
                                        {"b.png", false, qRgb(0, 200, 0)},
                                        {"c.png", false, qRgb(0, 0, 200)},
                                        {"zz", true, 0}};
    QTemporaryDir dir;
    QTreeWidget* pane = nullptr;
};

TEST_F(ScreenShotViewer, ArrowKeysStepThroughThePicturesOnly) {
    showOn(1, [&](FmScreenShotViewer& viewer) {
        // Rows 2 and 5 are folders. Right from 1 skips to 3, Right past c.png stays at 4, Left
        // from 3 skips back to 1, Down jumps to the last picture and Up to the first, and an A
        // press changes nothing.
        const std::pair<int, int> steps[] = {
            {Qt::Key_Right, 3}, {Qt::Key_Right, 4}, {Qt::Key_Right, 4}, {Qt::Key_Left, 3},
            {Qt::Key_Left, 1},  {Qt::Key_Left, 1},  {Qt::Key_Down, 4},  {Qt::Key_Up, 1},
            {Qt::Key_A, 1},
        };
        EXPECT_EQ(viewer.windowTitle(), "a.png");
        EXPECT_EQ(viewer.PbDefGraph.constImage().pixel(0, 0), qRgb(200, 0, 0));
        for (auto [key, expected] : steps) {
            press(viewer, key);
            SCOPED_TRACE(key);
            EXPECT_EQ(ScreenShotViewerItem, expected);
            const Entry& e = entries[size_t(expected - 1)];
            EXPECT_EQ(EditorFilePath, dir.path() + '/' + e.name);
            EXPECT_EQ(viewer.windowTitle(), e.name);
            EXPECT_EQ(viewer.PbDefGraph.constImage().pixel(0, 0), e.colour);
            EXPECT_EQ(viewer.PbDefGraph.width(), 30 + expected) << "the picture at its natural size";
            EXPECT_TRUE(viewer.PbGraph->isEnabled());
        }
        // The shown picture fills the client area.
        EXPECT_EQ(viewer.PbGraph->box().width(), viewer.width());
        EXPECT_EQ(viewer.PbGraph->box().height(), viewer.height());
    });
    // Checked after the viewer has closed, so closing is what emptied it.
    EXPECT_TRUE(EditorFilePath.isEmpty()) << "the next editor must not open a stale file";
    EXPECT_EQ(DialogCount, 0);
}

TEST_F(ScreenShotViewer, DownFromTheLastAndUpFromTheFirstStay) {
    // Starts on c.png, row 4, the last picture.
    showOn(4, [&](FmScreenShotViewer& viewer) {
        press(viewer, Qt::Key_Down);
        EXPECT_EQ(ScreenShotViewerItem, 4);
        press(viewer, Qt::Key_Up);
        EXPECT_EQ(ScreenShotViewerItem, 1);
        press(viewer, Qt::Key_Up);
        EXPECT_EQ(ScreenShotViewerItem, 1);
    });
    EXPECT_TRUE(EditorFilePath.isEmpty());
}

// The picture is read by its file name, also after a step, and F1 on it opens the page
// that tells how the viewer is used.
TEST_F(ScreenShotViewer, ScreenReadersAndF1FindThePicture) {
    // HelpSpy records the help request that F1 makes while the viewer is open.
    HelpSpy help;
    showOn(1, [&](FmScreenShotViewer& viewer) {
        const auto unnamed = a11y::unnamedControls(&viewer);
        EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
        EXPECT_EQ(a11y::nameOf(viewer.PbGraph).toStdString(), "a.png");
        press(viewer, Qt::Key_Right);
        EXPECT_EQ(a11y::nameOf(viewer.PbGraph).toStdString(), "b.png");
        viewer.PbGraph->setFocus();
        QTest::keyClick(viewer.PbGraph, Qt::Key_F1);
    });
    ASSERT_NE(help.shown, 0) << "F1 asks for a topic";
    EXPECT_TRUE(help.shownPage().contains("viewer")) << help.shown;
}

}  // namespace
