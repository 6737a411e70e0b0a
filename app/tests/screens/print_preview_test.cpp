// The print preview dialog offscreen, driven through its controls, keys and mouse.
#include "screens/preview_drawing.h"
#include "screens/preview_editing.h"
#include "screens/preview_pages.h"
#include "screens/print_preview.h"
#include "screens/printer_setup.h"
#include "screens/screen_services.h"
#include "child_run.h"
#include "screens_test_support.h"
#include "shell/status_bar.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "accessible_walk.h"

namespace {

class PreviewDialog : public scrtest::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        for (PrintPageType& p : PrintPages) p = PrintPageType{};
        PrvRememberWindows();
        PrintBorder = true;
        PrintTitle = false;
        PicturesPerPage = 4;  // the program's own; another test may have left its own
        PrnResetPages();
    }
    void TearDown() override {
        seam::setDialogResponder({});
        for (PrintPageType& p : PrintPages) p = PrintPageType{};
        PicturesPerPage = 4;
        ScreensTest::TearDown();
    }
    // Shows the dialog; `act` drives it while it is open, then Close or Cancel ends it.
    void run(const std::function<void(FmPreview&)>& act, const char* end = "BtClose") {
        bool ran = false;
        seam::setDialogResponder([&](QDialog* d) {
            auto* form = qobject_cast<FmPreview*>(d);
            ASSERT_TRUE(form);
            (void)QTest::qWaitForWindowExposed(form);
            act(*form);
            ran = true;
            form->findChild<QPushButton*>(end)->click();
        });
        FmPreview form;
        DlgShow(&form);
        seam::setDialogResponder({});
        EXPECT_TRUE(ran) << "the preview did not open";
    }
};

TEST_F(PreviewDialog, PagesThroughThreeWindowsAndADragMovesTheStoredSlot) {
    PicturesPerPage = 1;
    const int16_t windows[3] = {openWindow(scrtest::testPicture(400, 300)), openWindow(scrtest::testPicture(400, 300, 7)),
                                openWindow(scrtest::testPicture(400, 300, 9))};
    float leftBefore = 0, topBefore = 0;
    PrintRectType moved{};
    run([&](FmPreview& f) {
        EXPECT_EQ(f.TbNrOfWindows->text(), QStringLiteral("1"));
        EXPECT_EQ(f.VsNrPages->maximum(), 2);
        EXPECT_EQ(CurrentPage, 2);  // composing ends on the last page
        f.VsNrPages->setValue(0);
        EXPECT_EQ(CurrentPage, 0);
        QTest::keyClick(f.VsNrPages, Qt::Key_PageDown);
        EXPECT_EQ(CurrentPage, 1);
        EXPECT_EQ(PrintPages[1].Pictures[0].WindowIndex, windows[1]);
        // Drag the full-width picture by its inside 30 pixels right and 40 down: the right
        // margin holds it, the downward move goes through.
        const PagePictureType& pic = PrintPages[1].Pictures[0];
        leftBefore = pic.Left, topBefore = pic.Top;
        const PrintRectType r = pic.ViewRect;
        const QPoint from(r.Left + r.Width / 2, r.Top + r.Height / 2);
        QWidget* view = f.findChild<QWidget*>(QStringLiteral("PbPreview"));
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        EXPECT_EQ(PrvGesture().DragState, 9);
        QTest::mouseMove(view, from + QPoint(10, 10));
        QTest::mouseMove(view, from + QPoint(30, 40));
        QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(30, 40));
        moved = PrintPages[1].Pictures[0].ViewRect;
        EXPECT_EQ(moved.Left, r.Left);
        EXPECT_EQ(moved.Top, r.Top + 40);
        EXPECT_GT(PrintPages[1].Pictures[0].Top, topBefore);
        // The position labels follow the picture.
        EXPECT_FALSE(f.LbPosVal[0]->text().isEmpty());
    });
    const PictureLayoutType& slot = PrintPages[1].Layout[0];
    EXPECT_EQ(slot.Type, 2);
    EXPECT_NEAR(slot.Top, PrvPixelToInch(int16_t(moved.Top), false), 1e-4);
    EXPECT_NEAR(slot.Left, leftBefore, 1e-4);
    EXPECT_GT(slot.Top - topBefore, 0.3f);
}

TEST_F(PreviewDialog, PicturesPerPageTextAndCancelRestoringBorder) {
    for (int k = 0; k < 3; ++k) openWindow(scrtest::testPicture(400, 300, unsigned(k)));
    run([&](FmPreview& f) {
        EXPECT_EQ(f.TbNrOfWindows->text(), QStringLiteral("4"));
        EXPECT_EQ(PrintPages[0].PictureCount, 3);
        for (const char* ignored : {"0", "11", "abc"}) {
            f.TbNrOfWindows->setText(QString::fromLatin1(ignored).chopped(1));
            QTest::keyClicks(f.TbNrOfWindows, QString::fromLatin1(ignored).right(1));
            EXPECT_EQ(f.TbNrOfWindows->text(), QString::fromLatin1(ignored));
            EXPECT_EQ(PicturesPerPage, 4) << ignored;
        }
        f.TbNrOfWindows->setText(QStringLiteral("2."));
        QTest::keyClicks(f.TbNrOfWindows, QStringLiteral("5"));  // to the even neighbour
        EXPECT_EQ(PicturesPerPage, 2);
        EXPECT_EQ(PrintPages[0].PictureCount, 2);
        EXPECT_EQ(PrintPages[1].PictureCount, 1);
        // Border off for the selected picture, then Cancel.
        f.ChOutline->click();
        EXPECT_FALSE(PrintBorder);
    }, "BtCancel");
    EXPECT_TRUE(PrintBorder);
    int borderless = 0;
    for (int16_t p = 0; p < 2; ++p)
        for (int16_t i = 0; i < PrintPages[p].PictureCount; ++i) borderless += !PrintPages[p].Pictures[i].Border;
    EXPECT_EQ(borderless, 1);
    // The next opening shows the count typed before and keeps each window once.
    run([&](FmPreview& f) { EXPECT_EQ(f.TbNrOfWindows->text(), QStringLiteral("2")); });
    int total = 0;
    for (const PrintPageType& p : PrintPages) total += p.PictureCount;
    EXPECT_EQ(total, 3);
}

TEST_F(PreviewDialog, DeleteKeyAndInsertWithASingleWindow) {
    const int16_t w = openWindow(scrtest::testPicture(400, 300));
    run([&](FmPreview& f) {
        ASSERT_EQ(PrintPages[0].PictureCount, 1);
        QTest::keyClick(&f, Qt::Key_Insert);  // the one window again, without asking
        EXPECT_EQ(PrintPages[0].PictureCount, 2);
        EXPECT_EQ(PrintPages[0].Pictures[1].WindowIndex, w);
        QTest::keyClick(&f, Qt::Key_Delete);
        QTest::keyClick(&f, Qt::Key_Delete);
        EXPECT_EQ(PrintPages[0].PictureCount, 0);
        EXPECT_FALSE(f.BtDel->isEnabled());
    });
}

TEST_F(PreviewDialog, DeletingAPagesOnlyPictureShowsTheNextPageDrawn) {
    PicturesPerPage = 1;
    for (int k = 0; k < 3; ++k) openWindow(scrtest::testPicture(400, 300, unsigned(k)));
    run([&](FmPreview& f) {
        f.VsNrPages->setValue(1);
        const int16_t last = PrintPages[2].Pictures[0].WindowIndex;
        QTest::keyClick(&f, Qt::Key_Delete);
        EXPECT_EQ(f.VsNrPages->maximum(), 1);
        EXPECT_EQ(CurrentPage, 1);
        ASSERT_EQ(PrintPages[1].PictureCount, 1);
        EXPECT_EQ(PrintPages[1].Pictures[0].WindowIndex, last);
        const PrintRectType& r = PrintPages[1].Pictures[0].ViewRect;
        // The picture's top third is flat blue.
        EXPECT_EQ(PrvPageImage().pixel(r.Left + r.Width / 2, r.Top + r.Height / 8), qRgb(0, 0, 160));
    });
}

}  // namespace

namespace {

// Every control of the preview a keyboard user reaches is read by its label; the count box
// by "Screens per page".
TEST_F(PreviewDialog, EveryReachableControlIsNamed) {
    openWindow(scrtest::testPicture(400, 300));
    run([&](FmPreview& f) {
        const auto unnamed = a11y::unnamedControls(&f);
        EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
        EXPECT_EQ(a11y::nameOf(f.TbNrOfWindows).toStdString(), f.LbNrOfWindows->text().toStdString());
    });
}

// Each edge of the position frame, label and value alike, shows its own edge's caption, status
// help and help topic: the four are a table, so a shifted row shows the neighbour's texts.
TEST_F(PreviewDialog, PositionLabelsShowTheirOwnEdgesTexts) {
    openWindow(scrtest::testPicture(400, 300));
    struct Edge {
        const char* caption;
        const char* status;
        int helpId;
    };
    const Edge edges[4] = {{"Left:", "Position of left border.", 13342},
                           {"Top:", "Position of top border.", 13344},
                           {"Right:", "Position of right border.", 13346},
                           {"Bottom:", "Position of bottom border.", 13348}};
    run([&](FmPreview& f) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(f.LbPos[k]->text().toStdString(), edges[k].caption);
            for (QLabel* label : {f.LbPos[k], f.LbPosVal[k]}) {
                StatusSetText(QString());
                QEvent enter(QEvent::Enter);
                QCoreApplication::sendEvent(label, &enter);
                EXPECT_EQ(StatusPanelText(1).trimmed().toStdString(), edges[k].status) << edges[k].caption;
                EXPECT_EQ(label->property("helpContextId").toInt(), edges[k].helpId) << edges[k].caption;
            }
        }
    });
}

// A screen's one-pixel grid lines leave a mark in the preview's small picture, each where it
// belongs, instead of only those that happen to fall on a kept pixel.
TEST_F(PreviewDialog, SmallPicturesKeepEveryGridLine) {
    QImage grid(642, 442, QImage::Format_RGB32);
    grid.fill(Qt::white);
    QPainter painter(&grid);
    painter.setPen(Qt::black);
    std::vector<int> columns;
    for (int x = 20; x < 620; x += 10) {
        painter.drawLine(x, 20, x, 420);
        columns.push_back(x);
    }
    painter.end();
    openWindow(grid);
    openWindow(grid);  // two to a page, each picture smaller than the screen
    PicturesPerPage = 2;
    run([&](FmPreview& f) {
        const QImage shown = f.findChild<QWidget*>(QStringLiteral("PbPreview"))->grab().toImage();
        const PagePictureType& pic = PrintPages[0].Pictures[0];
        const PrintRectType r = pic.ViewRect;
        ASSERT_GT(r.Width, 20);
        ASSERT_LT(r.Width, 642) << "the picture is shrunk";
        // Darkness of each column of the picture along a line through the middle of the grid.
        const int y = r.Top + r.Height / 2;
        int missing = 0;
        for (int x : columns) {
            // The preview columns the line's pixel covers, one on either side for rounding.
            const double scale = double(r.Width) / grid.width();
            const int at = r.Left + int(x * scale);
            int darkest = 255;
            for (int c = at - 1; c <= at + 1; ++c) darkest = std::min(darkest, qGray(shown.pixel(c, y)));
            if (darkest > 230) ++missing;
        }
        EXPECT_EQ(missing, 0) << "of " << columns.size() << " grid lines";
    });
}

class PreviewOpenings : public PreviewDialog {};

// Opened again and again, the preview shows each window once; a window opened meanwhile
// joins the pages, and the place the user gave a picture stays.
TEST_F(PreviewOpenings, OpeningAgainAppendsOnlyNewWindowsAndKeepsTheArrangement) {
    const int16_t first = openWindow(scrtest::testPicture(400, 300));
    auto onPages = [] {
        std::vector<int16_t> windows;
        for (const PrintPageType& p : PrintPages)
            for (int16_t i = 0; i < p.PictureCount; ++i) windows.push_back(p.Pictures[i].WindowIndex);
        return windows;
    };
    for (int opening = 0; opening < 4; ++opening) run([](FmPreview&) {});
    EXPECT_EQ(onPages(), std::vector<int16_t>{first});

    // The user moves the picture down; Close keeps it there.
    float top = 0;
    run([&](FmPreview& f) {
        const PrintRectType r = PrintPages[0].Pictures[0].ViewRect;
        const QPoint from(r.Left + r.Width / 2, r.Top + r.Height / 2);
        QWidget* view = f.findChild<QWidget*>(QStringLiteral("PbPreview"));
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, from + QPoint(0, 10));
        QTest::mouseMove(view, from + QPoint(0, 30));
        QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(0, 30));
    });
    top = PrintPages[0].Pictures[0].Top;

    const int16_t second = openWindow(scrtest::testPicture(400, 300, 3));
    run([](FmPreview&) {});
    run([](FmPreview&) {});
    EXPECT_EQ(onPages(), (std::vector<int16_t>{first, second}));
    EXPECT_FLOAT_EQ(PrintPages[0].Pictures[0].Top, top);
}

// A stored size far beyond the screen: the preview's area is no larger than the screen, and
// its page view takes no more memory than a screen-sized one; in a child bounded in time
// and memory.
TEST_F(PreviewOpenings, AStoredSizeBeyondTheScreenIsCappedAtTheScreen) {
    openWindow(scrtest::testPicture(400, 300));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    PreviewMaximized = false;
    constexpr float kTwipsPerPixel = 15;  // at 96 dots per inch
    PreviewWidth = PreviewHeight = 12'000 * kTwipsPerPixel;
    const childrun::Outcome out = childrun::runInChild(
        [&] {
            QSize shown;
            run([&](FmPreview& f) { shown = f.size(); });
            int wrong = 0;
            if (shown.width() > screen.width() || shown.height() > screen.height()) wrong |= 1;
            if (PreviewWidth > screen.width() * kTwipsPerPixel || PreviewHeight > screen.height() * kTwipsPerPixel)
                wrong |= 2;
            return std::to_string(wrong);
        },
        {60});
    PreviewWidth = PreviewHeight = 0;
    ASSERT_TRUE(out.ended) << "the preview did not open and close";
    EXPECT_EQ(out.answer, "0") << "1: shown beyond the screen, 2: stored beyond it";
    EXPECT_LT(out.grownKiB, 96 * 1024);
}

}  // namespace
