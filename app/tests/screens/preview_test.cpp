// The print preview's pages, drawing and editing without its dialog: page 8.25 x 11.7
// inches with 1-inch margins shown in a page view of 825 x 1170 pixels (100 per inch).
#include "screens/preview_drawing.h"
#include "screens/preview_editing.h"
#include "screens/preview_pages.h"
#include "screens/printer_setup.h"
#include "screens_test_support.h"
#include "judge_process.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Preview : public scrtest::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        clearPages();
        PrintBorder = true;
        PrintTitle = false;
        PicturesPerPage = 4;
        PrvControls() = PreviewControls{};
        PrvGesture() = PreviewGesture{};
        PrnResetPages();
        PrvSetViewSize(825, 1170);
    }
    void TearDown() override {
        clearPages();
        PrvControls() = PreviewControls{};
        ScreensTest::TearDown();
    }
    static void clearPages() {
        for (PrintPageType& p : PrintPages) p = PrintPageType{};
        PrvRememberWindows();
    }
    int16_t screen(int w = 400, int h = 300) { return openWindow(scrtest::testPicture(w, h)); }
    // Pictures of the given windows on a page, placed as the preview adds them.
    void fill(int16_t page, const std::vector<int16_t>& windows) {
        PrintPageType& p = PrintPages[page];
        PrnClampMargins(page);
        for (int16_t w : windows) {
            p.Pictures[p.PictureCount].WindowIndex = w;
            PrvAddPicture(p.PictureCount, page);
        }
        PrnSortPictures(page);
    }
    static PrintRectType& rect(int16_t i, int16_t page = 0) { return PrintPages[page].Pictures[i].ViewRect; }
};

TEST_F(Preview, InchesAndPixelsRoundTripAndTheMarginRectangleFollowsThePage) {
    EXPECT_EQ(PrvInchToPixel(1.0f, true), 100);
    EXPECT_EQ(PrvInchToPixel(0.125f, false), 12);  // 12.5 rounds to the even neighbour
    EXPECT_FLOAT_EQ(PrvPixelToInch(250, true), 2.5f);
    const PrintRectType m = PrvMarginRect(0);
    EXPECT_EQ(m.Left, 100);
    EXPECT_EQ(m.Top, 100);
    EXPECT_EQ(m.Width, 625);
    EXPECT_EQ(m.Height, 970);
    // A rectangle reaching out of the margins has its near edges moved and its size cut.
    PrintRectType r{50, 1000, 900, 200};
    PrvClampToMargins(r, 0);
    EXPECT_EQ(r.Left, 100);
    EXPECT_EQ(r.Width, 625);
    EXPECT_EQ(r.Top, 1000);
    EXPECT_EQ(r.Height, 70);
}

TEST_F(Preview, DefaultLayoutPicksTheGridWithTheLargestAreaFillingColumnByColumn) {
    std::vector<int16_t> windows;
    for (int k = 0; k < 10; ++k) windows.push_back(screen());
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        PrintPages[0] = PrintPageType{};
        fill(0, std::vector<int16_t>(windows.begin(), windows.begin() + n));
        PrvDefaultLayout(0);
        const PrintPageType& p = PrintPages[0];
        ASSERT_EQ(p.PictureCount, n);
        double area = 0;
        for (int i = 0; i < n; ++i) area += double(p.Pictures[i].Width) * p.Pictures[i].Height;
        // No other row count gives more area; the chosen one is the first of equals.
        int16_t best = 0;
        for (int16_t rows = 1; rows <= n; ++rows) {
            PrintPageType copy = p;
            int16_t r = rows;
            PrvGridLayout(r, 0);
            double a = 0;
            for (int i = 0; i < n; ++i) a += double(p.Pictures[i].Width) * p.Pictures[i].Height;
            if (best == 0 && std::abs(a - area) < 1e-6) best = rows;
            EXPECT_LE(a, area + 1e-6) << rows;
            PrintPages[0] = copy;
        }
        ASSERT_GT(best, 0);
        for (int i = 0; i < n; ++i) {
            const PagePictureType& a = p.Pictures[i];
            // 4:3 pictures anchored at their cell's top-left, column-major.
            EXPECT_NEAR(a.Width / a.Height, 4.0 / 3.0, 1e-3);
            EXPECT_NEAR(a.Left, p.Pictures[(i / best) * best].Left, 1e-4);
            EXPECT_NEAR(a.Top, p.Pictures[i % best].Top, 1e-4);
            if (i % best) {
                EXPECT_GT(a.Top, p.Pictures[i - 1].Top + p.Pictures[i - 1].Height);
            }
            if (i >= best) {
                EXPECT_GT(a.Left, p.Pictures[i - best].Left + p.Pictures[i - best].Width);
            }
            EXPECT_GE(a.Left, 1 - 1e-4);
            EXPECT_LE(a.Top + a.Height, 10.7 + 1e-4);
            const PrintRectType& r = a.ViewRect;
            EXPECT_EQ(r.Left, PrvInchToPixel(a.Left, true));
            EXPECT_EQ(r.Top, PrvInchToPixel(a.Top, false));
        }
    }
    // One picture takes the whole width between the default margins.
    PrintPages[0] = PrintPageType{};
    fill(0, {windows[0]});
    PrvDefaultLayout(0);
    EXPECT_NEAR(PrintPages[0].Pictures[0].Width, 6.25, 1e-4);
}

TEST_F(Preview, DefaultLayoutKeepsTheReadingOrderOfWherePicturesWereDragged) {
    const int16_t a = screen(), b = screen(), c = screen();
    fill(0, {a, b, c});
    PrintPageType& p = PrintPages[0];
    PrvDefaultLayout(0);
    // Three pictures stack in one column; drag picture 0 below picture 1.
    ASSERT_LT(p.Pictures[0].Top, p.Pictures[1].Top);
    rect(0).Top = rect(1).Top + 5;
    rect(0).Left = rect(1).Left;
    PrvDefaultLayout(0);
    EXPECT_EQ(p.Pictures[0].WindowIndex, b);
    EXPECT_EQ(p.Pictures[1].WindowIndex, a);
    EXPECT_EQ(p.Pictures[2].WindowIndex, c);
    // The selected picture is drawn last.
    EXPECT_EQ(p.Pictures[p.SelectedPicture].Order, 2);
}

TEST_F(Preview, ComposingAppendsEveryWindowPageByPageAndOpeningAgainAppendsOnlyNewOnes) {
    for (int k = 0; k < 7; ++k) screen();
    EXPECT_EQ(PrvComposePages(), 1);
    EXPECT_EQ(PrintPages[0].PictureCount, 4);
    EXPECT_EQ(PrintPages[1].PictureCount, 3);
    EXPECT_EQ(PrvControls().barMax, 1);
    EXPECT_TRUE(PrvControls().barEnabled);
    // Newest window first.
    EXPECT_EQ(PrintPages[0].Pictures[0].WindowIndex, 7);
    PrvComposePages();
    int total = 0;
    for (const PrintPageType& p : PrintPages) total += p.PictureCount;
    EXPECT_EQ(total, 7) << "every window once";
    // Page 1 is arranged now and has no free place as large as the Default grid of four
    // would make the eighth picture: it opens page 2 rather than print as a thumbnail.
    const int16_t eighth = screen();
    PrvComposePages();
    EXPECT_EQ(PrintPages[1].PictureCount, 3);
    EXPECT_EQ(PrintPages[2].PictureCount, 1);
    EXPECT_EQ(PrintPages[2].Pictures[0].WindowIndex, eighth);
    EXPECT_EQ(PrintPages[3].PictureCount, 0);
}

TEST_F(Preview, PicturesOfWindowsClosedSinceTheLastOpeningLeaveThePages) {
    const int16_t a = screen(), b = screen();
    PrvComposePages();
    ASSERT_EQ(PrintPages[0].PictureCount, 2);
    // Window a closes and a new window takes its index.
    WinForm(a)->unload();
    ASSERT_EQ(screen(), a);
    PrvComposePages();  // the stale picture goes; b stays and the new a is appended after it
    const PrintPageType& p = PrintPages[0];
    ASSERT_EQ(p.PictureCount, 2);
    EXPECT_EQ(p.Pictures[0].WindowIndex, b);
    int16_t seenA = 0;
    for (int16_t i = 0; i < p.PictureCount; ++i) seenA += p.Pictures[i].WindowIndex == a;
    EXPECT_EQ(seenA, 1);
    // A window that is simply closed leaves too.
    WinForm(b)->unload();
    PrvComposePages();
    for (int16_t i = 0; i < PrintPages[0].PictureCount; ++i) EXPECT_NE(PrintPages[0].Pictures[i].WindowIndex, b);
}

TEST_F(Preview, DeletingThePagesLastPictureClosesThePageUp) {
    PicturesPerPage = 1;
    const int16_t w0 = screen(), w1 = screen(), w2 = screen(), w3 = screen();
    (void)w1;
    PrvComposePages();  // newest first: w3, w2, w1, w0 on pages 0..3
    ASSERT_EQ(PrvControls().barMax, 3);
    ASSERT_EQ(PrintPages[3].PictureCount, 1);
    PrvSetBarValue(2);
    PrvDeletePicture(2);
    EXPECT_EQ(PrvControls().barMax, 2);
    EXPECT_EQ(PrintPages[2].Pictures[0].WindowIndex, w0);
    EXPECT_EQ(PrintPages[3].PictureCount, 0);
    EXPECT_EQ(PrintPages[kMaxPreviewPage].PictureCount, 0);
    EXPECT_EQ(PrintPages[0].Pictures[0].WindowIndex, w3);
    // Deleting one of several keeps the page and selects the topmost of the rest.
    PicturesPerPage = 4;
    PrvReflowPages();
    ASSERT_EQ(PrintPages[0].PictureCount, 3);
    PrvSelectPicture(0, 0);
    PrvDeletePicture(0);
    EXPECT_EQ(PrintPages[0].PictureCount, 2);
    EXPECT_EQ(PrintPages[0].Pictures[0].WindowIndex, w2);
    const PrintPageType& p = PrintPages[0];
    EXPECT_EQ(p.Pictures[p.SelectedPicture].Order, std::max(p.Pictures[0].Order, p.Pictures[1].Order));
}

TEST_F(Preview, ReflowSpreadsThePicturesAndRefusesMoreThanThePagesHold) {
    const int16_t a = screen(), b = screen(), c = screen();
    PrvComposePages();
    PicturesPerPage = 2;
    PrvReflowPages();
    EXPECT_EQ(PrintPages[0].PictureCount, 2);
    EXPECT_EQ(PrintPages[1].PictureCount, 1);
    EXPECT_EQ(PrvControls().barMax, 1);
    // 600 pictures do not fit 500 pages of one.
    for (int16_t page = 0; page < 60; ++page) {
        PrintPages[page].PictureCount = 10;
        for (PagePictureType& pic : PrintPages[page].Pictures) pic.WindowIndex = a;
    }
    const PrintPageType before = PrintPages[0];
    PicturesPerPage = 1;
    seam::scriptMessages({seam::Press::Ok});
    PrvReflowPages();
    ASSERT_EQ(seam::messageLog().size(), 1u);
    EXPECT_EQ(seam::messageLog()[0].text, QStringLiteral("Maximum number of pages (500) reached."));
    EXPECT_EQ(PrintPages[59].PictureCount, 10);
    EXPECT_EQ(PrintPages[0].Pictures[0].WindowIndex, before.Pictures[0].WindowIndex);
    (void)b, (void)c;
}

TEST_F(Preview, LayoutSlotsTakeTheArrangementAndClearTheRest) {
    const int16_t a = screen(), b = screen();
    fill(0, {a, b});
    // The selected picture was just moved in pixels: its placement follows.
    rect(1).Left = 300;
    rect(1).Top = 400;
    PrvStoreLayoutSlots();
    const PrintPageType& p = PrintPages[0];
    EXPECT_EQ(p.Layout[0].Type, 2);
    EXPECT_NEAR(p.Layout[1].Left, 3.0, 1e-4);
    EXPECT_NEAR(p.Layout[1].Top, 4.0, 1e-4);
    EXPECT_EQ(p.Layout[1].Border, p.Pictures[1].Border);
    EXPECT_EQ(p.Layout[2].Type, 0);
    EXPECT_EQ(p.Layout[2].Left, -1);
    EXPECT_EQ(PrintPages[1].Layout[0].Type, 0);
}

// Editing: one 4:3 screen picture at (200, 200) 200 x 150 pixels.
class Editing : public Preview {
protected:
    void SetUp() override {
        Preview::SetUp();
        fill(0, {screen()});
        PrvRedrawPage(0);
        rect(0) = {200, 200, 200, 150};
        PrvGesture() = PreviewGesture{};
    }
};

TEST_F(Editing, HandleZonesAroundTheEdges) {
    struct Case {
        int16_t x, y, state;
    };
    for (const Case c : {Case{198, 198, 8}, Case{202, 202, 8}, Case{300, 198, 1}, Case{396, 200, 1}, Case{397, 200, 2},
                         Case{401, 202, 2}, Case{401, 300, 3}, Case{401, 351, 4}, Case{300, 347, 5}, Case{198, 351, 6},
                         Case{198, 300, 7}, Case{300, 300, 9}, Case{197, 300, 0}, Case{402, 300, 0}, Case{300, 352, 0}}) {
        EXPECT_EQ(PrvHandleAt(0, c.x, c.y, 0), c.state) << c.x << "," << c.y;
    }
    EXPECT_EQ(PrvPointerFor(9), int16_t(Qt::SizeAllCursor));
    EXPECT_EQ(PrvPointerFor(2), int16_t(Qt::SizeBDiagCursor));
}

TEST_F(Editing, ThePictureUnderAPointPrefersTheSelectedThenTheTopmost) {
    fill(0, {screen(), screen()});
    rect(1) = {300, 250, 200, 150};
    rect(2) = {100, 100, 150, 150};
    PrintPageType& p = PrintPages[0];
    p.Pictures[0].Order = 0, p.Pictures[1].Order = 2, p.Pictures[2].Order = 1;
    p.SelectedPicture = 0;
    EXPECT_EQ(PrvPictureAt(350, 300, 0), 0);  // inside the selected one, though 1 is above it
    EXPECT_EQ(PrvPictureAt(450, 300, 0), 1);
    EXPECT_EQ(PrvPictureAt(150, 150, 0), 2);
    EXPECT_EQ(PrvPictureAt(700, 900, 0), -1);
    p.SelectedPicture = 1;
    EXPECT_EQ(PrvPictureAt(260, 260, 0), 0);
    EXPECT_EQ(PrvPictureAt(210, 210, 0), 2);  // 2 is drawn above 0
}

TEST_F(Editing, ResizingWithTheAspectLockAtEachHandle) {
    // a = 4/3; (dx, dy) chosen mostly horizontal and mostly vertical.
    struct Case {
        int16_t state, dx, dy;
        PrintRectType expected;
    };
    for (const Case c : {Case{1, 0, -30, {200, 170, 240, 180}}, Case{2, 40, 3, {200, 170, 240, 180}},
                         Case{2, 3, -30, {200, 170, 240, 180}}, Case{3, 40, 0, {200, 200, 240, 180}},
                         Case{4, 40, 3, {200, 200, 240, 180}}, Case{4, 3, 30, {200, 200, 240, 180}},
                         Case{5, 0, 30, {200, 200, 240, 180}}, Case{6, -40, 3, {160, 200, 240, 180}},
                         Case{6, 3, 30, {160, 200, 240, 180}}, Case{7, -40, 0, {160, 200, 240, 180}},
                         Case{8, -40, 3, {160, 170, 240, 180}}, Case{8, 3, -30, {160, 170, 240, 180}}}) {
        rect(0) = {200, 200, 200, 150};
        PrvGesture().DragState = c.state;
        PrvResizeStep(c.dx, c.dy, 0);
        const PrintRectType& r = rect(0);
        EXPECT_EQ(r.Left, c.expected.Left) << c.state << " " << c.dx << "," << c.dy;
        EXPECT_EQ(r.Top, c.expected.Top) << c.state << " " << c.dx << "," << c.dy;
        EXPECT_EQ(r.Width, c.expected.Width) << c.state << " " << c.dx << "," << c.dy;
        EXPECT_EQ(r.Height, c.expected.Height) << c.state << " " << c.dx << "," << c.dy;
    }
    // Not below 8 x 8, and a step past the margins is ignored as a whole.
    rect(0) = {200, 200, 200, 150};
    PrvGesture().DragState = 3;
    PrvResizeStep(-400, 0, 0);
    EXPECT_EQ(rect(0).Width, 8);
    rect(0) = {200, 200, 200, 150};
    PrvGesture().DragState = 4;
    PrvResizeStep(600, 0, 0);
    EXPECT_EQ(rect(0).Width, 200);
}

TEST_F(Editing, DraggingStopsAtTheMarginAndTheAnchorFollowsTheMouse) {
    PrvMouseDown(300, 300, 0);
    ASSERT_EQ(PrvGesture().DragState, 9);
    PrvMouseMove(900, 300, true, 0);  // right margin at 725
    EXPECT_EQ(rect(0).Left, 525);
    PrvMouseMove(890, 300, true, 0);  // back at once
    EXPECT_EQ(rect(0).Left, 515);
    PrvMouseMove(890, 0, true, 0);
    EXPECT_EQ(rect(0).Top, 100);
    const QImage during = PrvPageImage().copy();
    PrvMouseUp(0);
    EXPECT_EQ(PrvGesture().DragState, 0);
    EXPECT_NEAR(PrintPages[0].Pictures[0].Left, 5.15, 1e-4);
    EXPECT_NEAR(PrintPages[0].Pictures[0].Top, 1.0, 1e-4);
    // Clamping a delta per moving part.
    struct Case {
        int16_t state, dx, dy, wantDx, wantDy;
        bool limited;
    };
    for (const Case c : {Case{3, 500, 0, 10, 0, true}, Case{7, 500, 0, 500, 0, false}, Case{7, -600, 0, -415, 0, true},
                         Case{1, 0, -50, 0, 0, true}, Case{5, 0, 900, 0, 820, true}, Case{9, 15, -5, 10, 0, true}}) {
        rect(0) = {515, 100, 200, 150};
        PrvGesture().DragState = c.state;
        int16_t dx = c.dx, dy = c.dy;
        EXPECT_EQ(PrvClampDelta(dx, dy, 0), c.limited) << c.state;
        EXPECT_EQ(dx, c.wantDx) << c.state;
        EXPECT_EQ(dy, c.wantDy) << c.state;
    }
}

TEST_F(Editing, KeyboardGestures) {
    const int shift = Qt::ShiftModifier, alt = Qt::AltModifier, ctrl = Qt::ControlModifier;
    // Shift + Right twice then Shift + Left: the right edge moves two out and one back.
    EXPECT_TRUE(PrvArrowKey(Qt::Key_Right, shift, 0));
    PrvArrowKey(Qt::Key_Right, shift, 0);
    PrvArrowKey(Qt::Key_Left, shift, 0);
    EXPECT_EQ(PrvGesture().DragState, 3);
    PrvModifierReleased(Qt::Key_Shift, 0);
    EXPECT_EQ(rect(0).Width, 201);
    EXPECT_EQ(rect(0).Left, 200);
    EXPECT_EQ(PrvGesture().DragState, 0);
    EXPECT_TRUE(PrvGesture().KeyGestureIdle);
    EXPECT_NEAR(PrintPages[0].Pictures[0].Width, 2.01, 1e-4);
    // Shift + Up moves the top edge; Shift + Down then moves the same edge back.
    PrvArrowKey(Qt::Key_Up, shift, 0);
    EXPECT_EQ(PrvGesture().DragState, 1);
    EXPECT_EQ(rect(0).Top, 199);
    PrvArrowKey(Qt::Key_Down, shift, 0);
    EXPECT_EQ(rect(0).Top, 200);
    PrvModifierReleased(Qt::Key_Shift, 0);
    // Alt + arrows move; releasing Shift does not end an Alt gesture.
    PrvArrowKey(Qt::Key_Left, alt, 0);
    PrvArrowKey(Qt::Key_Down, alt, 0);
    PrvModifierReleased(Qt::Key_Shift, 0);
    EXPECT_EQ(PrvGesture().DragState, 9);
    PrvModifierReleased(Qt::Key_Alt, 0);
    EXPECT_EQ(rect(0).Left, 199);
    EXPECT_EQ(rect(0).Top, 201);
    EXPECT_NEAR(PrintPages[0].Pictures[0].Left, 1.99, 1e-4);
    // Arrows alone go to the buttons; Ctrl steps the selection round.
    EXPECT_FALSE(PrvArrowKey(Qt::Key_Left, 0, 0));
    fill(0, {screen(), screen()});
    ASSERT_EQ(PrintPages[0].SelectedPicture, 2);
    PrvArrowKey(Qt::Key_Right, ctrl, 0);
    EXPECT_EQ(PrintPages[0].SelectedPicture, 0);
    PrvArrowKey(Qt::Key_Up, ctrl, 0);
    EXPECT_EQ(PrintPages[0].SelectedPicture, 2);
}

// The drawn page judged by PIL.
bool pilJudge(const QImage& image, const QString& checks) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.png"));
    if (!image.save(path)) return false;
    const QString script = QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
                                          "px = im.load()\n") + checks;
    // The system interpreter, which has the distribution's PIL.
    const JudgeResult r = runJudge(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    if (r.finished && r.exitCode != 0) ADD_FAILURE() << r.err.toStdString();
    return r.exitCode == 0;
}

TEST_F(Preview, TheDrawnPageShowsFrameMarginPicturesAndHandles) {
    QImage blue(400, 300, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 160));
    fill(0, {openWindow(blue), openWindow(blue)});
    PrintPages[0].Pictures[0].Border = false;
    rect(0) = {120, 150, 100, 75};
    rect(1) = {200, 300, 200, 150};  // selected, with Border
    PrvRedrawPage(0);
    const QImage page = PrvPageImage().copy();
    // Not-xor of the grey handles: 255 - (192 ^ c) per channel.
    EXPECT_TRUE(pilJudge(page, QStringLiteral(
        "white, grey, blue, black = (255, 255, 255), (192, 192, 192), (0, 0, 160), (0, 0, 0)\n"
        "def nxor(c): return tuple(255 - (192 ^ v) for v in c)\n"
        "frame = [px[x, 99] for x in range(99, 726)] + [px[725, y] for y in range(99, 1071)]\n"
        "assert set(frame) == {grey, white} and frame.count(grey) > len(frame) // 3, set(frame)\n"
        "assert px[99, 99] == grey and px[98, 98] == white and px[100, 100] == white\n"
        "assert px[170, 190] == blue and px[120, 190] == grey and px[219, 190] == grey\n"
        "assert px[300, 320] == blue and px[205, 360] == blue\n"
        "assert px[250, 300] == black and px[399, 420] == black\n"
        "for x, y in [(200, 300), (300, 300), (399, 300), (399, 375), (399, 449), (300, 449), (200, 449), (200, 375)]:\n"
        "    ix = x + (2 if x == 200 else -2 if x == 399 else 0)\n"
        "    iy = y + (2 if y == 300 else -2 if y == 449 else 0)\n"
        "    assert px[x, y] == nxor(black) and px[ix, iy] == nxor(blue), (x, y, px[x, y], px[ix, iy])\n"
        "    assert px[x - 3, y - 3] != px[x - 4, y - 4] or px[x - 4, y - 4] == blue\n"
        "assert px[201, 301] == nxor(blue) and px[198, 298] == grey\n"
        "assert px[500, 500] == white and px[300, 460] == white\n")));
    // Drawing the handles again restores the page exactly.
    PrvToggleSelection(true, rect(0), 0);
    PrvToggleSelection(true, rect(0), 0);
    EXPECT_EQ(PrvPageImage(), page);
    PrvToggleSelection(true, rect(0), 0);
    EXPECT_NE(PrvPageImage(), page);
}

TEST_F(Preview, TheGridKeepsInsideWideMarginsAndABorderlessFullViewOutlineStaysInside) {
    const int16_t a = screen();
    fill(0, {a});
    PrintPages[0].MarginLeft = 2.0f;
    PrvDefaultLayout(0);
    // The picture starts at the wide margin and keeps its shape, in the view as on paper.
    const PagePictureType& placed = PrintPages[0].Pictures[0];
    EXPECT_NEAR(placed.Left, 2.0, 1e-4);
    EXPECT_NEAR(placed.Left + placed.Width, PrnPageSize(true) - PrnDefaultMargin(), 1e-4);
    EXPECT_EQ(rect(0).Left, 200);
    EXPECT_EQ(rect(0).Width, PrvInchToPixel(placed.Width, true));
    EXPECT_EQ(rect(0).Height, PrvInchToPixel(placed.Height, false));
    PrintPages[0].Pictures[0].Border = false;
    PrintPages[0].MarginLeft = PrintPages[0].MarginTop = 0;
    PrintPages[0].MarginRight = PrintPages[0].MarginBottom = 0;
    rect(0) = {0, 0, 825, 1170};
    PrvClearView(0);
    PrvDrawOutline(0, 0);
    const QImage& v = PrvPageImage();
    EXPECT_EQ(v.pixel(823, 500), kPreviewGrey);
    EXPECT_EQ(v.pixel(500, 1168), kPreviewGrey);
}

TEST_F(Preview, SelectingAPictureUnderAnotherRedrawsItOnTop) {
    fill(0, {screen(), screen()});
    rect(0) = {200, 200, 200, 150};
    rect(1) = {300, 250, 200, 150};
    PrvRedrawPage(0);
    PrvSelectPicture(0, 0);
    const PrintPageType& p = PrintPages[0];
    EXPECT_EQ(p.SelectedPicture, 0);
    EXPECT_EQ(p.Pictures[0].Order, 1);
    EXPECT_EQ(p.Pictures[1].Order, 0);
    EXPECT_FALSE(p.Pictures[0].RedrawPending);
    // Picture 0's own black outline now crosses picture 1 where 1 used to be on top.
    EXPECT_EQ(PrvPageImage().pixel(350, 349), 0xFF000000u);
}

}  // namespace
