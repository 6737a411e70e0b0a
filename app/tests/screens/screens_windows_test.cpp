/*
 * Exercises the screen-window table and its forms through the ScreensTest fixture, which gives
 * each test its own MDI area, an empty window table and scripted message answers. Windows are made
 * with openWindow from generated pictures, then driven through the Win, Descr and Sc calls and
 * judged by the window records, form geometry, the message log and the clipboard. Several tests
 * set Windows[...].CreatedAt by hand, because creation order decides which window is reused,
 * listed first or treated as newest. Message answers are queued with seam::scriptMessages before
 * the call that asks, and every question asked lands in seam::messageLog in order.
 */
#include <QClipboard>

#include <cmath>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTest>

#include "screens/description_options.h"
#include "shell/dialog_stack.h"
#include "shell/status_bar.h"

#include "screens/palettes.h"
#include "screens/screen_rendering.h"
#include "screens_test_support.h"
#include "shell/text_service.h"
#include "text_ids.h"
#include "accessible_walk.h"

namespace {

using scrtest::ScreensTest;
using scrtest::testPicture;

TEST_F(ScreensTest, WindowsAreNumberedFromTheLowestFreeNumber) {
    const QImage picture = testPicture(64, 48);
    // In an empty table, numbers start at 1 and follow opening order.
    const int16_t a = openWindow(picture), b = openWindow(picture), c = openWindow(picture);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ((std::vector<int16_t>{WinNumber(a), WinNumber(b), WinNumber(c)}), (std::vector<int16_t>{1, 2, 3}));
    // Closing b frees number 2. The next window takes both that number and b's record, while c
    // keeps 3 and nothing holds 4.
    WinCloseWindow(b);
    EXPECT_EQ(WinCountKind(WindowScreen), 2);
    const int16_t d = openWindow(picture);
    EXPECT_EQ(WinNumber(d), 2);
    EXPECT_EQ(d, b) << "the lowest free record";
    EXPECT_EQ(FrmFindWindow(WindowScreen, 3), c);
    EXPECT_EQ(FrmFindWindow(WindowScreen, 4), 0);
}

TEST_F(ScreensTest, TheHundredAndFirstWindowAsksOnceAndReusesTheOldest) {
    const QImage picture = testPicture(40, 30);
    // openWindows paints once after the last window, which keeps a hundred windows quick to make;
    // a hundred fills the table.
    const std::vector<int16_t> opened = openWindows(100, picture);
    ASSERT_EQ(WinCountKind(WindowScreen), 100);
    // Creation times may share a millisecond: make the order plain.
    for (int n = 0; n < 100; ++n) Windows[size_t(opened[size_t(n)])].CreatedAt = 1000 + n;
    Windows[size_t(opened[7])].CreatedAt = 10;  // the oldest

    seam::scriptMessages({seam::Press::Yes});
    // One Yes answers the overwrite question; the reused record keeps its number, 8, being the
    // eighth window opened.
    const int16_t reused = openWindow(picture);
    EXPECT_EQ(reused, opened[7]);
    ASSERT_EQ(seam::messageLog().size(), 1u);
    EXPECT_EQ(seam::messageLog()[0].text, "All available windows are in use.\nOverwrite oldest window?");
    EXPECT_EQ(WinNumber(reused), 8);
    EXPECT_TRUE(WinForm(reused)->isVisible());

    // A second overflow takes opened[0] without a new question, so the log still holds one
    // message: the answer is remembered until MsgForgetAnswer.
    const int16_t next = openWindow(picture);
    EXPECT_EQ(next, opened[0]) << "the next oldest, without asking again";
    EXPECT_EQ(seam::messageLog().size(), 1u);
    EXPECT_EQ(WinCountKind(WindowScreen), 100);

    MsgForgetAnswer();
    // With the answer forgotten, the question is asked again; No refuses the overwrite and
    // ScWinGet returns 0.
    seam::scriptMessages({seam::Press::No});
    EXPECT_EQ(ScWinGet(SubKindFetched, WinDefaultPosition(WindowScreen)), 0);
    EXPECT_EQ(seam::messageLog().size(), 2u);
}

TEST_F(ScreensTest, CloseAllAsksForChangedWindowsAndCancelKeepsThem) {
    // With no window open, Close All returns true without asking anything.
    EXPECT_TRUE(WinCloseAllAsk()) << "no window: True at once";
    const QImage picture = testPicture(64, 48);
    const int16_t a = openWindow(picture), b = openWindow(picture), c = openWindow(picture);
    // Only b is changed and c is active; Cancel on b's question stops Close All, after a and c
    // have closed unasked.
    WinSetModified(true, b);
    WinSetActive(c);

    seam::scriptMessages({seam::Press::Cancel});
    EXPECT_FALSE(WinCloseAllAsk());
    ASSERT_EQ(seam::messageLog().size(), 1u);
    EXPECT_EQ(seam::messageLog()[0].text, "Do you want to save the changes\n you made to " + WinCaption(b));
    EXPECT_EQ(seam::messageLog()[0].style, msgstyle::YesNoCancel) << "the last window left is asked alone";
    EXPECT_TRUE(WinIsUsed(b)) << "cancelled: kept";
    EXPECT_FALSE(WinIsUsed(a) || WinIsUsed(c)) << "unchanged windows close without a question";
    EXPECT_EQ(NoToAll, 0);

    // The active window is the last one: closing it activates none, and still every
    // changed window is asked for before Close All answers True.
    const int16_t d = openWindow(picture), e = openWindow(picture);
    WinSetModified(true, d);
    WinSetActiveIndex(std::max(d, e));
    seam::scriptMessages({seam::Press::No, seam::Press::No});
    EXPECT_TRUE(WinCloseAllAsk());
    EXPECT_EQ(WinCountKind(0), 0);
    EXPECT_EQ(seam::messageLog().size(), 3u);
}

TEST_F(ScreensTest, NoToAllClosesTheRemainingChangedWindowsWithoutAsking) {
    const QImage picture = testPicture(64, 48);
    for (int n = 0; n < 3; ++n) WinSetModified(true, openWindow(picture));
    // One NoToAll closes all three changed windows after a single question, and NoToAll is back at
    // 0 once Close All returns.
    seam::scriptMessages({seam::Press::NoToAll});
    EXPECT_TRUE(WinCloseAllAsk());
    EXPECT_EQ(WinCountKind(0), 0);
    EXPECT_EQ(seam::messageLog().size(), 1u);
    EXPECT_EQ(NoToAll, 0);
}

TEST_F(ScreensTest, CloseActiveAsksWithCancelAndTheNextWindowBecomesActive) {
    const QImage picture = testPicture(64, 48);
    const int16_t a = openWindow(picture), b = openWindow(picture);
    WinSetModified(true, a);
    WinSetActive(a);
    // Cancel keeps a open. The second close, answered No, closes it, and b becomes active.
    seam::scriptMessages({seam::Press::Cancel});
    WinCloseActive();
    EXPECT_TRUE(WinIsUsed(a));
    EXPECT_EQ(seam::messageLog().at(0).style, msgstyle::YesNoCancel);
    seam::scriptMessages({seam::Press::No});
    WinCloseActive();
    EXPECT_FALSE(WinIsUsed(a));
    EXPECT_EQ(WinActiveIndex(), b);
}

TEST_F(ScreensTest, DraggingAnEdgeKeepsThePicturesAspect) {
    const int16_t index = openWindow(testPicture(400, 200));
    MfScreen* form = WinForm(index);
    ASSERT_EQ(form->clientWidth(), 400);
    ASSERT_EQ(form->clientHeight(), 200);
    // frame is the outer size minus the client size, so each resize below asks for an exact client
    // size.
    const QSize frame = form->size() - form->client()->size();

    // Width 300 of a 2:1 picture gives height 150, overriding the 200 asked for.
    form->resize(300 + frame.width(), 200 + frame.height());  // the right edge
    QApplication::processEvents();
    EXPECT_EQ(form->clientWidth(), 300);
    EXPECT_EQ(form->clientHeight(), 150);
    EXPECT_EQ(form->PbGraph->box().width(), 300);
    EXPECT_EQ(form->PbGraph->box().height(), 150);

    // Now the height leads: 101 gives width 202 at 2:1.
    form->resize(300 + frame.width(), 101 + frame.height());  // the bottom edge
    QApplication::processEvents();
    EXPECT_EQ(form->clientHeight(), 101);
    EXPECT_EQ(form->clientWidth(), 202);
}

TEST_F(ScreensTest, TileAndCascadePlaceWindowsAsTheMenuSays) {
    const int16_t a = openWindow(testPicture(642, 442)), b = openWindow(testPicture(642, 442, 9));
    const QRect space = area.viewport()->rect();
    // 642 / 442 equals 321 / 221, so a client height of 221 gives width 321 exactly; the 1e-9
    // keeps floor from turning such an exact product into 320 when the division rounds low.
    const double aspect = 642.0 / 442.0;

    WinArrange(1);  // bands across the area, each as wide as its height allows
    for (int16_t i : {a, b}) {
        MfScreen* form = WinForm(i);
        // Two windows share the height, so each is at most half of it, one pixel allowed for
        // rounding.
        EXPECT_LE(form->height(), space.height() / 2 + 1);
        EXPECT_EQ(form->clientWidth(), int(std::floor(form->clientHeight() * aspect + 1e-9))) << i;
        EXPECT_FALSE(WinIsDefaultSize(i));
    }
    EXPECT_LT(WinForm(a)->y(), WinForm(b)->y());

    WinArrange(2);  // columns side by side, the height following the width
    for (int16_t i : {a, b}) {
        MfScreen* form = WinForm(i);
        // Likewise at most half the width, with the height now following the width through the
        // same aspect.
        EXPECT_LE(form->width(), space.width() / 2 + 1);
        EXPECT_EQ(form->clientHeight(), int(std::floor(form->clientWidth() / aspect + 1e-9))) << i;
    }
    EXPECT_LT(WinForm(a)->x(), WinForm(b)->x());

    WinArrange(0);  // cascade: every window at its picture size again
    for (int16_t i : {a, b}) EXPECT_TRUE(WinIsDefaultSize(i)) << i;
    // ActivatingWindow must be back at -1 once arranging has finished.
    EXPECT_EQ(ActivatingWindow, -1);
}

TEST_F(ScreensTest, DescriptionPaneIsSeventyBlanksWideAndTenLinesAtMost) {
    const int16_t index = openWindow(testPicture(642, 442));
    MfScreen* form = WinForm(index);
    // Cleared first, so the check below proves that showing the pane alone sets the change mark.
    WinSetModified(false, index);
    WinSetDescrVisible(true, index);
    QApplication::processEvents();
    ASSERT_TRUE(form->TbDescription->isVisible());
    EXPECT_TRUE(WinIsModified(index)) << "showing the description counts as a change";
    // The width is the font's advance for 70 spaces, truncated to whole pixels, and the pane is
    // centred in the client area within one pixel.
    const int blanks = int(QFontMetricsF(form->TbDescription->font()).horizontalAdvance(QString(70, ' ')));
    EXPECT_EQ(form->TbDescription->width(), blanks);
    EXPECT_NEAR(form->TbDescription->x() + form->TbDescription->width() / 2.0, form->clientWidth() / 2.0, 1);
    // A one-pixel separator, LnDescr, lies between picture and pane: the picture ends at its top,
    // and the pane fills from one pixel below it to the bottom.
    EXPECT_EQ(form->LnDescr->y() + 1 + form->TbDescription->height(), form->clientHeight());
    EXPECT_EQ(form->PbGraph->height(), form->LnDescr->y());

    form->TbDescription->setPlainText("one\ntwo\nthree");
    // The record holds CR LF line ends although the box holds LF.
    EXPECT_EQ(Windows[size_t(index)].Description, "one\r\ntwo\r\nthree");
    EXPECT_EQ(DescrLineCount(index), 3);
    // Eleven lines exceed the ten allowed, so the box goes back to its previous three lines.
    form->TbDescription->setPlainText("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11");
    EXPECT_EQ(form->TbDescription->toPlainText(), "one\ntwo\nthree") << "an eleventh line is undone";

    // State 2 is maximized; asking for the pane then empties the description and leaves the pane
    // hidden.
    WinSetWindowState(2, index, false);
    WinSetDescrVisible(true, index);
    EXPECT_EQ(Windows[size_t(index)].Description, "") << "shown while maximized: emptied";
    EXPECT_FALSE(WinDescrVisible(index));
}

TEST(DescriptionCut, KeepsTenDisplayedLines) {
    QStringList lines;
    for (int n = 1; n <= 12; ++n) lines << QString("line %1").arg(n);
    const QString twelve = lines.join("\r\n");
    // Twelve short lines keep the first ten, joined by CR LF.
    EXPECT_EQ(DescrCutLines(twelve, 70), lines.mid(0, 10).join("\r\n"));
    EXPECT_EQ(DescrCutLines("short", 70), "short");
    const QString long1 = QString(25, 'x');
    // Twenty-five characters at two a line make thirteen lines; ten are kept, so twenty characters
    // remain.
    EXPECT_EQ(DescrCutLines(long1, 2), QString(20, 'x')) << "every two characters end a line";
}

TEST_F(ScreensTest, CopyGraphicsPutsTheWindowAsShownOnTheClipboard) {
    const QImage picture = testPicture(320, 200);
    const int16_t index = openWindow(picture);
    QGuiApplication::clipboard()->clear();
    // With no active window, the copy leaves the cleared clipboard empty.
    WinSetActive(0);
    WinCopyGraphics();
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull()) << "no active window: nothing";
    WinSetActive(index);
    WinCopyGraphics();
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied, picture.convertToFormat(QImage::Format_RGB32));
    EXPECT_FALSE(PbPrint().hasPicture());

    WinSetDescrVisible(true, index);
    WinForm(index)->TbDescription->setPlainText("Band 3");
    WinCopyGraphics();
    const QImage withText = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    // With the pane shown, the copy is the client width wide and the picture height plus the pane
    // height tall; its first row below the picture is the black separator.
    EXPECT_EQ(withText.width(), WinForm(index)->clientWidth());
    EXPECT_EQ(withText.height(), WinGraphHeight(index) + DescrPaneHeight(index));
    const int y = WinGraphHeight(index);
    EXPECT_EQ(withText.pixel(5, y), qRgb(0, 0, 0)) << "the separator line in the text colour";
}

TEST_F(ScreensTest, PagesRenderTheStoredPictureAtFullResolution) {
    const QImage picture = testPicture(320, 200);
    const int16_t index = openWindow(picture);
    MfScreen* form = WinForm(index);
    // Halving the window shrinks the shown picture below 200 pixels wide, while the page is still
    // expected at 320 x 200 from the stored picture.
    form->resize(form->size() / 2);
    QApplication::processEvents();
    ASSERT_LT(WinGraphWidth(index), 200);

    // The page reports a 320:200 aspect, records the size it is asked for and places the render on
    // the whole sheet, so the result can be compared pixel for pixel.
    struct Page : PagePicture {
        bool bw = false;
        double aspect() override { return 320.0 / 200.0; }
        QRect placeOn(QPainter&, QSize size) override {
            asked = size;
            return QRect(QPoint(0, 0), size);
        }
        bool blackWhite() override { return bw; }
        QSize asked;
    } page;
    QImage sheet(320, 200, QImage::Format_RGB32);
    {
        QPainter p(&sheet);
        ASSERT_TRUE(ScRenderPage(index, p, page));
    }
    EXPECT_EQ(page.asked, QSize(320, 200));
    EXPECT_EQ(sheet, picture.convertToFormat(QImage::Format_RGB32));

    // The window is switched to black and white, but the page's blackWhite() answers false, and
    // the render stays in colour.
    ScSetPalette(PaletteBlackWhite, index, true);
    page.bw = false;
    {
        QPainter p(&sheet);
        ScRenderPage(index, p, page);
    }
    EXPECT_EQ(sheet, picture.convertToFormat(QImage::Format_RGB32)) << "the page, not the window, decides";
}

}  // namespace

namespace {

using scrtest::ScreensTest;
using scrtest::testPicture;

TEST_F(ScreensTest, ADragIsLaidOutOnceTheButtonIsReleasedOrAfterTwentyFiveTicks) {
    const int16_t a = openWindow(testPicture(400, 200)), b = openWindow(testPicture(400, 200, 3));
    MfScreen* form = WinForm(a);
    const QSize frame = form->size() - form->client()->size();
    // Holding the left button on the viewport makes the resize count as a drag, so layout is put
    // off and only marked pending.
    QTest::mousePress(area.viewport(), Qt::LeftButton);  // the frame is being dragged
    form->resize(300 + frame.width(), 200 + frame.height());
    QApplication::processEvents();
    EXPECT_TRUE(Windows[size_t(a)].RelayoutPending);
    EXPECT_EQ(form->clientHeight(), 200) << "not laid out while the button is down";
    // Twenty-four timer ticks still leave the layout waiting; the twenty-fifth lays it out, giving
    // the 2:1 height of 150 for width 300.
    for (int tick = 0; tick < 24; ++tick) WinTipsTimer();
    EXPECT_TRUE(RelayoutWaiting);
    WinTipsTimer();
    EXPECT_FALSE(RelayoutWaiting);
    EXPECT_EQ(form->clientHeight(), 150);

    // A window that closes while its layout waits is simply left out.
    WinForm(b)->resize(WinForm(b)->size() - QSize(50, 0));
    QApplication::processEvents();
    ASSERT_TRUE(Windows[size_t(b)].RelayoutPending);
    WinCloseWindow(b);
    QTest::mouseRelease(area.viewport(), Qt::LeftButton);
    WinTipsTimer();
    EXPECT_FALSE(RelayoutWaiting);
    EXPECT_FALSE(WinIsUsed(b));
}

TEST_F(ScreensTest, CloseButtonsAreOffWhileTheProgramIsBusy) {
    const int16_t index = openWindow(testPicture(64, 48)), other = openWindow(testPicture(64, 48));
    area.setActiveSubWindow(WinForm(index));
    // The close-button hint goes and comes back, while visibility and the active window stay as
    // they were.
    WinEnableClose(0, false);
    QApplication::processEvents();
    EXPECT_FALSE(WinForm(index)->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(WinForm(index)->isVisible() && WinForm(other)->isVisible());
    EXPECT_EQ(area.currentSubWindow(), WinForm(index)) << "refreshing the menus moves no activation";
    WinEnableClose(0, true);
    EXPECT_TRUE(WinForm(index)->windowFlags().testFlag(Qt::WindowCloseButtonHint));

    // Between StatusBeginAction and StatusEndAction the program is busy: closing a changed window
    // neither asks nor closes.
    StatusBeginAction();  // not idle: the close box asks nothing and closes nothing
    WinSetModified(true, index);
    WinForm(index)->close();
    StatusEndAction();
    EXPECT_TRUE(WinIsUsed(index));
    EXPECT_TRUE(seam::messageLog().empty());
}

}  // namespace

namespace {

using scrtest::ScreensTest;
using scrtest::testPicture;

TEST_F(ScreensTest, OutputListsTakeTheNewestFirstAndPicturesOnlyWhenAsked) {
    const QImage picture = testPicture(32, 24);
    const int16_t a = openWindow(picture), b = openWindow(picture, SubKindPicture), c = openWindow(picture);
    // CreatedAt 3, 2, 1 make a the newest and c the oldest, so every list runs a, b, c.
    Windows[size_t(a)].CreatedAt = 3;
    Windows[size_t(b)].CreatedAt = 2;
    Windows[size_t(c)].CreatedAt = 1;
    // SelectedWindows[0] holds the count, and the indices follow from element 1.
    auto selected = [] { return std::vector<int16_t>(SelectedWindows.begin() + 1, SelectedWindows.begin() + 1 + SelectedWindows[0]); };
    // With the second argument false, mode 2 leaves out b, the picture window, and true takes it
    // in; mode 3 lists b even with false, and mode 1 lists none of these windows.
    WinCollectForOutput(2, false);
    EXPECT_EQ(selected(), (std::vector<int16_t>{a, c}));
    WinCollectForOutput(2, true);
    EXPECT_EQ(selected(), (std::vector<int16_t>{a, b, c}));
    WinCollectForOutput(3, false);
    EXPECT_EQ(selected(), (std::vector<int16_t>{a, b, c}));
    WinCollectForOutput(1, true);
    EXPECT_TRUE(selected().empty());
}

}  // namespace

namespace {

using scrtest::ScreensTest;
using scrtest::testPicture;

TEST_F(ScreensTest, DescriptionOptionsSetTheLineWidthOfTheActiveWindow) {
    const int16_t index = openWindow(testPicture(642, 442));
    WinSetActive(index);
    WinSetDescrVisible(true, index);
    MfScreen* form = WinForm(index);
    form->TbDescription->setPlainText(QString(100, 'a'));
    bool shown = false;
    // The responder types 40 into the options dialog and closes it by its Close button.
    seam::setDialogResponder([&shown](QDialog* dialog) {
        auto* options = qobject_cast<FmDescription*>(dialog);
        ASSERT_NE(options, nullptr);
        shown = true;
        options->Tb->setText("40");
        options->BtClose->click();
    });
    DescrOptions();
    seam::setDialogResponder({});
    EXPECT_TRUE(shown);
    // The line width becomes 40, so the pane is as wide as 40 spaces and 100 characters fill lines
    // of 40, 40 and 20; the dialog is no longer marked open.
    EXPECT_EQ(Windows[size_t(index)].DescrLineWidth, 40);
    EXPECT_EQ(form->TbDescription->width(),
              int(QFontMetricsF(form->TbDescription->font()).horizontalAdvance(QString(40, ' '))));
    EXPECT_EQ(DescrLineCount(index), 3) << "100 characters at 40 a line";
    EXPECT_FALSE(DescrOptionsOpen);
}

// New windows stay inside the area, which has no scroll bars, and none lands exactly on
// another; Tile gives every window a place of its own, also when there are many.
TEST_F(ScreensTest, WindowsStayInsideTheAreaAndTiledWindowsDoNotOverlap) {
    // At 1280 x 640 two 642 x 442 windows do not fit side by side, so the six new windows must
    // overlap, yet each stays inside and none takes another's exact geometry.
    area.resize(1280, 640);
    QApplication::processEvents();
    const QRect space = area.viewport()->rect();
    std::vector<int16_t> opened;
    for (int k = 0; k < 6; ++k) opened.push_back(openWindow(testPicture(642, 442, unsigned(k))));
    for (size_t a = 0; a < opened.size(); ++a) {
        const QRect g = WinForm(opened[a])->geometry();
        EXPECT_TRUE(space.contains(g)) << a << ": " << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
        for (size_t b = 0; b < a; ++b) EXPECT_NE(g, WinForm(opened[b])->geometry()) << a << " covers " << b;
    }

    struct Case {
        int windows;
        int16_t mode;  // 1 tile horizontally, 2 vertically
    };
    // 25 windows tiled in mode 2, then mode 1, then 3 windows in mode 2. Each case starts from an
    // emptied table, unloaded the same way TearDown does it.
    for (const Case c : {Case{25, 2}, Case{25, 1}, Case{3, 2}}) {
        SCOPED_TRACE(std::to_string(c.windows) + " windows, mode " + std::to_string(c.mode));
        for (int16_t i = 1; i <= kMaxScreenWindows; ++i)
            if (MfScreen* form = WinForm(i)) form->unload();
        WinInitTable();
        std::vector<int16_t> tiled;
        for (int k = 0; k < c.windows; ++k) tiled.push_back(openWindow(testPicture(200, 140, unsigned(k))));
        WinArrange(c.mode);
        QApplication::processEvents();
        for (size_t a = 0; a < tiled.size(); ++a) {
            const QRect g = WinForm(tiled[a])->geometry();
            EXPECT_TRUE(space.contains(g)) << a;
            // QRect::intersects is strict, so windows may touch at an edge but may not share a
            // pixel.
            for (size_t b = 0; b < a; ++b) EXPECT_FALSE(g.intersects(WinForm(tiled[b])->geometry())) << a << " and " << b;
        }
    }
}

}  // namespace

namespace {

using scrtest::ScreensTest;
using scrtest::testPicture;

// View > Description, typing, Options > Description > Close, and the pane hidden and shown
// again between the typing: every word typed stays, and nothing is stored beyond it.
TEST_F(ScreensTest, TypedDescriptionSurvivesTheOptionsDialogAndHidingThePane) {
    const int16_t index = openWindow(testPicture(642, 442));
    WinSetActive(index);
    MfScreen* form = WinForm(index);
    // Two toggles hide and then show the pane; events are processed so both take effect before the
    // checks.
    auto toggleTwice = [] {
        WinToggleDescr();
        WinToggleDescr();
        QApplication::processEvents();
    };
    WinToggleDescr();
    ASSERT_TRUE(form->TbDescription->isVisible());
    QTest::keyClicks(form->TbDescription, "first line");
    bool shown = false;
    seam::setDialogResponder([&shown](QDialog* dialog) {
        shown = true;
        qobject_cast<FmDescription*>(dialog)->BtClose->click();
    });
    // Closing the options dialog stores the typed text.
    DescrOptions();
    seam::setDialogResponder({});
    EXPECT_TRUE(shown);
    EXPECT_EQ(Windows[size_t(index)].Description, "first line") << "stored without trailing blanks";
    toggleTwice();
    ASSERT_TRUE(form->TbDescription->isVisible());
    EXPECT_EQ(form->TbDescription->toPlainText(), "first line");
    // Ctrl+End puts the cursor after the stored text, so " more" is appended rather than inserted.
    QTest::keyClick(form->TbDescription, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(form->TbDescription, " more");
    toggleTwice();
    EXPECT_EQ(form->TbDescription->toPlainText(), "first line more");
    EXPECT_EQ(Windows[size_t(index)].Description, "first line more");
    EXPECT_EQ(DescrLineCount(index), 1);
}

// File > Close of the newest window: the window left becomes the active one, so the next
// File > Close asks about it by name.
TEST_F(ScreensTest, ClosingTheNewestWindowLeavesTheOtherActive) {
    const QImage picture = testPicture(64, 48);
    const int16_t older = openWindow(picture), newest = openWindow(picture);
    ASSERT_GT(newest, older);
    // Made active through the MDI area and confirmed by WinActiveIndex before the close.
    area.setActiveSubWindow(WinForm(newest));
    QApplication::processEvents();
    ASSERT_EQ(WinActiveIndex(), newest);
    WinCloseActive();
    QApplication::processEvents();
    EXPECT_FALSE(WinIsUsed(newest));
    EXPECT_EQ(WinActiveIndex(), older);

    // The question names the remaining window by its caption; after No it closes and no window is
    // active, index 0.
    WinSetModified(true, older);
    const QString question = "Do you want to save the changes\n you made to " + WinCaptionOf(older);
    seam::scriptMessages({seam::Press::No});
    WinCloseActive();
    ASSERT_EQ(seam::messageLog().size(), 1u);
    EXPECT_EQ(seam::messageLog()[0].text, question);
    EXPECT_FALSE(WinIsUsed(older));
    EXPECT_EQ(WinActiveIndex(), 0);
}

}  // namespace

namespace {

using scrtest::ScreensTest;
using scrtest::testPicture;

// Moving the mouse over the window's own surface, beside the description, clears the status
// help as moving over the picture does.
TEST_F(ScreensTest, MovingOverTheWindowClearsTheStatusHelp) {
    const int16_t index = openWindow(testPicture(642, 442));
    MfScreen* form = WinForm(index);
    WinSetDescrVisible(true, index);
    QApplication::processEvents();
    ASSERT_GT(form->TbDescription->x(), 2) << "room beside the description";
    // At x = 1 beside the description's top row childAt finds no child, so the move reaches the
    // client surface itself; (10, 10) reaches the picture box.
    const QPoint beside(1, form->TbDescription->y() + 1), onPicture(10, 10);
    for (const auto& [where, at] : {std::pair{form->client(), beside}, std::pair{static_cast<QWidget*>(form->PbGraph), onPicture}}) {
        StatusSetText(QStringLiteral("help text"));
        ASSERT_EQ(where->childAt(at), nullptr);
        QMouseEvent move(QEvent::MouseMove, at, where->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(where, &move);
        // Panel 1 holds the help text, and a move over either surface must empty it.
        EXPECT_EQ(StatusPanelText(1), QString()) << where->metaObject()->className();
    }
}

// Only the main window or a dialog on the dialog stack makes the program the active one; any
// other window of the program (a help viewer) does not.
TEST_F(ScreensTest, TheProgramIsActiveOnlyThroughTheMainWindowOrAStackedDialog) {
    // A plain top-level widget outside the dialog stack is made the active window, and the program
    // must not count as active.
    QWidget viewer;
    viewer.show();
    QApplication::setActiveWindow(&viewer);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &viewer);
    EXPECT_FALSE(WinIsAppActive());
    StackedDialog dialog;
    // Once the dialog is on the stack and active, the program counts as active; it is hidden and
    // popped afterwards so the stack is left empty.
    ASSERT_TRUE(DlgPush(&dialog, false));
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QApplication::processEvents();
    EXPECT_TRUE(WinIsAppActive());
    dialog.hide();
    DlgPop();
}

}  // namespace

// A screen reader reads a screen window's picture by the window's title and its description
// box by what it holds.
TEST_F(ScreensTest, AScreenWindowsPictureAndDescriptionAreNamed) {
    const int16_t index = openWindow(testPicture(320, 240));
    MfScreen* form = WinForm(index);
    ASSERT_NE(form, nullptr);
    WinSetDescrVisible(true, index);
    QApplication::processEvents();
    ASSERT_TRUE(form->TbDescription->isVisible());
    const auto unnamed = a11y::unnamedControls(form);
    EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
    // The title must be non-empty, so the equality below cannot pass with two empty names;
    // renaming the window renames the picture at once.
    EXPECT_FALSE(form->windowTitle().isEmpty());
    EXPECT_EQ(a11y::nameOf(form->PbGraph), form->windowTitle());
    EXPECT_EQ(a11y::nameOf(form->TbDescription), LangGetString(txt::LabelDescription));
    form->setWindowTitle("renamed.png");
    EXPECT_EQ(a11y::nameOf(form->PbGraph).toStdString(), "renamed.png");
}
