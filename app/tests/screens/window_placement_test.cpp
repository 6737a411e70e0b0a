// Where screen windows go in the main window: new windows opened one after another through
// the File menu, Window > Tile Horizontal and Tile Vertical over few and many windows, and
// Window > Cascade.
#include "shell/app_info.h"
#include "shell/file_menu.h"
#include "shell/main_window.h"
#include "shell/menu_refresh.h"
#include "shell/settings_file.h"
#include "screens/screen_services.h"
#include "screens/screen_window.h"
#include "screens/window_table.h"
#include "shell/test_seam.h"
#include "screens_in_main_window.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QToolButton>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

namespace {

class WindowPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<MfMain>();
        MnInit();
        window->MDIForm_Init();
        screens.emplace(*window, 1280, 1024);
        // As in the running program: every menu action's bracket turns the close buttons off
        // and on again.
        AppInfo.StartupDone = 1;
        AutoTileOn = false;
    }
    void TearDown() override {
        AppInfo.StartupDone = 0;
        AutoTileOn = false;
        screens.reset();
        window.reset();
    }
    // File > Open of a picture file of that size; a file made once serves every opening of it.
    int16_t open(int width, int height, int k) {
        const QString path = files.filePath(QStringLiteral("picture%1-%2x%3.png").arg(k).arg(width).arg(height));
        if (!QFileInfo::exists(path)) {
            QImage image(width, height, QImage::Format_RGB32);
            image.fill(qRgb(20 * (k % 12), 100, 200 - 10 * (k % 12)));
            EXPECT_TRUE(image.save(path));
        }
        bool first = true;
        EXPECT_TRUE(FileOpenByExtension(path, first, true));
        QApplication::processEvents();
        return WinActiveIndex();
    }
    std::vector<QRect> geometries(const std::vector<int16_t>& windows) {
        std::vector<QRect> g;
        for (int16_t w : windows) g.push_back(WinForm(w) ? WinForm(w)->geometry() : QRect());
        return g;
    }
    // The area's viewport, where the windows lie.
    QRect space() const { return window->mdiArea()->viewport()->rect(); }
    void trigger(const char* item) {
        window->action(item)->trigger();
        QApplication::processEvents();
    }
    void closeAll() {
        for (int16_t i = 1; i <= kMaxScreenWindows; ++i)
            if (MfScreen* form = WinForm(i)) form->unload();
        WinInitTable();
    }
    // The share of the area that the windows cover.
    double coverage(const std::vector<int16_t>& windows) const {
        QRegion covered;
        for (int16_t w : windows) covered += WinForm(w)->geometry().intersected(space());
        long pixels = 0;
        for (const QRect& r : covered) pixels += long(r.width()) * r.height();
        return double(pixels) / (double(space().width()) * space().height());
    }
    // Every window inside the area and none over another.
    void expectInsideApart(const std::vector<int16_t>& windows) {
        const std::vector<QRect> g = geometries(windows);
        for (size_t a = 0; a < g.size(); ++a) {
            EXPECT_TRUE(space().contains(g[a])) << a << " " << text(g[a]) << " in " << text(space());
            for (size_t b = 0; b < a; ++b)
                EXPECT_FALSE(g[a].intersects(g[b])) << a << " " << text(g[a]) << " over " << b << " " << text(g[b]);
        }
    }
    // Every title bar in full view: inside the area, with no window above it in the stacking
    // order over any part of it.
    void expectTitleBarsShow() {
        const QList<QMdiSubWindow*> stack = window->mdiArea()->subWindowList(QMdiArea::StackingOrder);
        for (qsizetype k = 0; k < stack.size(); ++k) {
            const QRect g = stack[k]->geometry();
            const QRect bar(g.topLeft(), QSize(g.width(), stack[k]->widget()->y()));
            EXPECT_TRUE(space().contains(bar)) << stack[k]->windowTitle().toStdString() << " " << text(g);
            QRegion shown(bar);
            for (qsizetype above = k + 1; above < stack.size(); ++above) shown -= stack[above]->geometry();
            EXPECT_TRUE(shown == QRegion(bar)) << stack[k]->windowTitle().toStdString() << " " << text(g) << ": "
                                               << text((QRegion(bar) - shown).boundingRect()) << " covered";
        }
    }
    // Whether a window's title bar has room for its whole title beside its icon and buttons.
    static bool titleShowsWhole(QMdiSubWindow* w) {
        QStyleOptionTitleBar o;
        o.initFrom(w);
        o.rect = QRect(0, 0, w->width(), w->widget()->y());
        o.titleBarFlags = w->windowFlags();
        o.titleBarState = int(w->windowState());
        o.subControls = QStyle::SC_All;
        o.text = w->windowTitle();
        o.icon = w->windowIcon();
        const QRect label = w->style()->subControlRect(QStyle::CC_TitleBar, &o, QStyle::SC_TitleBarLabel, w);
        return label.width() >= QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(o.text);
    }
    static std::string text(const QRect& r) {
        return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height()) + ")";
    }

    std::unique_ptr<MfMain> window;
    std::optional<ScreensInMainWindow> screens;
    QTemporaryDir files;
};

// Each new window lies inside the area and keeps at least a title bar's height away, across
// or down, from the top left corner of every older window that it covers, so that it does
// not hide the older window.
TEST_F(WindowPlacement, NewWindowsKeepATitleBarOffTheCornerOfEveryWindowTheyCover) {
    const QRect space = window->mdiArea()->viewport()->rect();
    std::vector<int16_t> opened;
    for (int k = 0; k < 30; ++k) {
        // Pictures of a few sizes, the instrument's screen among them.
        const int16_t w = open(k % 3 == 0 ? 642 : 300 + 20 * (k % 5), k % 3 == 0 ? 442 : 200 + 10 * (k % 4), k);
        ASSERT_TRUE(WinIsUsed(w)) << k;
        opened.push_back(w);
        MfScreen* form = WinForm(w);
        const int bar = std::max(8, form->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, form));
        const QRect g = form->geometry();
        EXPECT_TRUE(space.contains(g)) << k << " " << text(g);
        for (size_t b = 0; b + 1 < opened.size(); ++b) {
            const QRect other = WinForm(opened[b])->geometry();
            if (!g.intersects(other)) continue;
            const bool clear = std::abs(g.x() - other.x()) >= bar || std::abs(g.y() - other.y()) >= bar;
            EXPECT_TRUE(clear) << "window " << k << " " << text(g) << " hides window " << b << " " << text(other);
        }
    }
}

// Tile Horizontal and Tile Vertical give every window a place of its own, with many windows
// too, and none narrower than its title bar needs (a desktop keeps a window that wide, and a
// band too low for it would make it reach into the next band). Where the windows of Tile
// Horizontal stand in a grid, each row of them spans the area's width.
TEST_F(WindowPlacement, TilingManyWindowsLeavesNoWindowOverAnother) {
    struct Case {
        int windows;
        const char* item;
        bool grid;  // too many for bands
    };
    for (const Case c : {Case{12, "MnWindowTileHoriz", true}, Case{25, "MnWindowTileHoriz", true},
                         Case{37, "MnWindowTileHoriz", true}, Case{12, "MnWindowTileVert", false},
                         Case{25, "MnWindowTileVert", false}, Case{3, "MnWindowTileHoriz", false}}) {
        SCOPED_TRACE(std::to_string(c.windows) + " windows, " + c.item);
        for (int16_t i = 1; i <= kMaxScreenWindows; ++i)
            if (MfScreen* form = WinForm(i)) form->unload();
        WinInitTable();
        std::vector<int16_t> tiled;
        for (int k = 0; k < c.windows; ++k) tiled.push_back(open(642, 442, k));
        window->action(c.item)->trigger();
        QApplication::processEvents();
        const QRect space = window->mdiArea()->viewport()->rect();
        const std::vector<QRect> g = geometries(tiled);
        for (size_t a = 0; a < g.size(); ++a) {
            EXPECT_TRUE(space.contains(g[a])) << a << " " << text(g[a]);
            EXPECT_GE(g[a].width(), WinForm(tiled[a])->minimumSizeHint().width()) << a << " " << text(g[a]);
            for (size_t b = 0; b < a; ++b)
                EXPECT_FALSE(g[a].intersects(g[b])) << a << " " << text(g[a]) << " over " << b << " " << text(g[b]);
        }
        if (!c.grid) continue;
        std::map<int, int> rowWidth;  // the windows' widths summed by their top edge
        for (const QRect& r : g) rowWidth[r.top()] += r.width();
        EXPECT_GT(rowWidth.size(), 1u);
        for (const auto& [top, width] : rowWidth)
            EXPECT_GE(width, space.width() * 4 / 5) << "the row at " << top << " spans " << width << " of " << space.width();
    }
}

// Tiled windows keep their pictures' shapes, lie inside the area apart from each other and use
// it: a single window reaches across the area or down it, three or seven windows cover most
// of it and show their whole titles, in either direction and with pictures of any shape.
TEST_F(WindowPlacement, TiledWindowsLieInsideTheAreaAndUseIt) {
    const QSize screen(642, 442), tall(200, 600), wide(900, 200);
    struct Case {
        std::vector<QSize> pictures;
        double least;  // the share of the area covered at least
    };
    const std::vector<QSize> three(3, screen), seven(7, screen);
    for (const char* item : {"MnWindowTileHoriz", "MnWindowTileVert"})
        for (const Case& c : {Case{{screen}, 0.8}, Case{{wide}, 0.3}, Case{{tall}, 0.2}, Case{three, 0.6},
                              Case{seven, 0.6}, Case{{tall, wide, screen}, 0.35}, Case{{tall, tall, tall, tall}, 0.4}}) {
            SCOPED_TRACE(std::to_string(c.pictures.size()) + " windows, " + item);
            closeAll();
            std::vector<int16_t> tiled;
            for (const QSize& p : c.pictures) tiled.push_back(open(p.width(), p.height(), int(tiled.size())));
            trigger(item);
            expectInsideApart(tiled);
            EXPECT_GE(coverage(tiled), c.least);
            for (int16_t w : tiled) EXPECT_TRUE(titleShowsWhole(WinForm(w))) << text(WinForm(w)->geometry());
            for (int16_t w : tiled) {
                MfScreen* form = WinForm(w);
                const double aspect = double(WinPictureWidth(w)) / WinPictureHeight(w);
                EXPECT_NEAR(form->clientWidth(), form->clientHeight() * aspect, aspect + 1) << text(form->geometry());
            }
            if (tiled.size() == 1) {
                const QRect g = WinForm(tiled[0])->geometry();
                EXPECT_TRUE(g.width() >= space().width() - 2 || g.height() >= space().height() - 2) << text(g);
            }
        }
}

// Cascade lays the windows out in their stacking order, each a title bar lower than the one
// below it, so that every title bar shows and the active window stays active and on top; the
// windows have their pictures' sizes again, and one larger than the area is made to fit it.
TEST_F(WindowPlacement, CascadeShowsEveryTitleBarWithTheActiveWindowOnTop) {
    const QSize screen(642, 442);
    for (const std::vector<QSize>& pictures :
         {std::vector<QSize>{screen, screen}, std::vector<QSize>(4, screen), std::vector<QSize>(7, screen),
          std::vector<QSize>{screen, QSize(200, 600), QSize(1900, 1500), QSize(900, 200)}}) {
        SCOPED_TRACE(std::to_string(pictures.size()) + " windows");
        closeAll();
        std::vector<int16_t> opened;
        for (const QSize& p : pictures) opened.push_back(open(p.width(), p.height(), int(opened.size())));
        window->mdiArea()->setActiveSubWindow(WinForm(opened[1]));
        QApplication::processEvents();
        ASSERT_EQ(WinActiveIndex(), opened[1]);
        trigger("MnWindowCascade");
        expectTitleBarsShow();
        EXPECT_EQ(WinActiveIndex(), opened[1]);
        EXPECT_EQ(window->mdiArea()->subWindowList(QMdiArea::StackingOrder).constLast(), WinForm(opened[1]));
        for (int16_t w : opened) {
            const QRect g = WinForm(w)->geometry();
            EXPECT_TRUE(space().contains(g)) << text(g);
            if (WinPictureWidth(w) < space().width() / 2) {
                EXPECT_TRUE(WinIsDefaultSize(w)) << text(g);
            }
        }
    }
}

// A new window goes where it covers no other window while the area has room for it anywhere,
// also after Tile, which leaves its room at the right and the bottom.
TEST_F(WindowPlacement, ANewWindowTakesFreeSpaceBeforeCoveringAnother) {
    // Whether a window of that size fits anywhere in the area clear of the others: every
    // place tried, through the sums of covered pixels above and left of each point.
    auto roomFor = [this](QSize size, const std::vector<QRect>& others) {
        const int w = space().width(), h = space().height();
        std::vector<int> sums(size_t(w + 1) * size_t(h + 1), 0);
        auto at = [&](int x, int y) -> int& { return sums[size_t(y) * size_t(w + 1) + size_t(x)]; };
        std::vector<char> covered(size_t(w) * size_t(h), 0);
        for (const QRect& o : others) {
            const QRect r = o.intersected(space());
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::fill_n(covered.begin() + qsizetype(y) * w + r.left(), r.width(), 1);
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                at(x + 1, y + 1) = covered[size_t(y) * size_t(w) + size_t(x)] + at(x, y + 1) + at(x + 1, y) - at(x, y);
        for (int y = 0; y + size.height() <= h; ++y)
            for (int x = 0; x + size.width() <= w; ++x)
                if (at(x + size.width(), y + size.height()) - at(x, y + size.height()) - at(x + size.width(), y) + at(x, y) == 0)
                    return true;
        return false;
    };
    int withRoom = 0;
    std::vector<int16_t> opened;
    auto openAndCheck = [&](QSize picture) {
        const std::vector<QRect> before = geometries(opened);
        opened.push_back(open(picture.width(), picture.height(), int(opened.size())));
        const QRect g = WinForm(opened.back())->geometry();
        if (!roomFor(g.size(), before)) return;
        ++withRoom;
        for (size_t b = 0; b < before.size(); ++b)
            EXPECT_FALSE(g.intersects(before[b])) << "window " << opened.size() << " " << text(g) << " over " << b << " "
                                                  << text(before[b]);
    };
    for (const QSize& p : {QSize(400, 300), QSize(642, 442), QSize(400, 300), QSize(400, 300), QSize(300, 200),
                           QSize(200, 600), QSize(900, 200), QSize(400, 300), QSize(642, 442)})
        openAndCheck(p);
    EXPECT_GE(withRoom, 5);

    // Tiling leaves its free room in one place: an empty cell, or beside windows narrower than
    // their cells.
    struct Tiled {
        QSize pictures;
        const char* item;
        QSize next;
    };
    for (const Tiled& t : {Tiled{QSize(642, 442), "MnWindowTileHoriz", QSize(400, 300)},
                           Tiled{QSize(200, 600), "MnWindowTileVert", QSize(300, 200)}}) {
        SCOPED_TRACE(t.item);
        closeAll();
        opened.clear();
        for (int k = 0; k < 3; ++k) opened.push_back(open(t.pictures.width(), t.pictures.height(), k));
        trigger(t.item);
        const int tiled = withRoom;
        openAndCheck(t.next);
        EXPECT_EQ(withRoom, tiled + 1) << "no room left by tiling";
        expectInsideApart(opened);
    }
}

// Free room that begins at other windows' right and bottom edges, and nowhere else: a hole
// framed by four windows along the area's sides. A window dragged over them is kept inside
// by moving into the hole, which only fits it at the corner of the left window's right edge
// and the top window's bottom edge.
TEST_F(WindowPlacement, AWindowOverOthersMovesIntoTheRoomBesideTheirRightAndBottomEdges) {
    const QSize hole(400, 300);
    const int16_t mover = open(hole.width(), hole.height(), 0);
    MfScreen* form = WinForm(mover);
    ASSERT_NE(form, nullptr);
    const QSize frame = form->size() - QSize(form->clientWidth(), form->clientHeight());
    const QSize size = form->size();
    const QSize area = space().size();
    const QPoint at(200, 150);  // the hole's corner, well off the area's edges
    ASSERT_GT(area.width(), at.x() + size.width() + 200);
    ASSERT_GT(area.height(), at.y() + size.height() + 200);
    // Each blocker as a window of that outer size at that place.
    const QRect blockers[] = {
        {0, 0, at.x(), area.height()},                                    // left
        {0, 0, area.width(), at.y()},                                     // top
        {0, at.y() + size.height(), area.width(), area.height() - at.y() - size.height()},  // bottom
        {at.x() + size.width(), 0, area.width() - at.x() - size.width(), area.height()},    // right
    };
    std::vector<int16_t> others;
    for (const QRect& b : blockers) {
        others.push_back(open(b.width() - frame.width(), b.height() - frame.height(), int(others.size()) + 1));
        WinForm(others.back())->move(b.topLeft());
    }
    QApplication::processEvents();
    for (size_t k = 0; k < others.size(); ++k) ASSERT_EQ(text(WinForm(others[k])->geometry()), text(blockers[k])) << k;
    form->move(area.width() / 2, area.height() / 2);
    WinKeepInside(mover);
    EXPECT_EQ(text(form->geometry()), text(QRect(at, size)));
    for (size_t k = 0; k < others.size(); ++k)
        EXPECT_FALSE(form->geometry().intersects(blockers[k])) << text(form->geometry()) << " over " << text(blockers[k]);
}

// Arranging in sequence, with a new window, a minimized one and a smaller area between: after
// every Tile the windows, a minimized one's bar among them, lie inside the area, apart and
// over most of it; after every Cascade every title bar shows.
TEST_F(WindowPlacement, ArrangingInSequenceKeepsEveryWindowInView) {
    std::vector<int16_t> opened;
    for (int k = 0; k < 3; ++k) opened.push_back(open(642, 442, k));
    auto tile = [&](const char* item, double least) {
        trigger(item);
        expectInsideApart(opened);
        EXPECT_GE(coverage(opened), least);
    };
    auto cascade = [&] {
        trigger("MnWindowCascade");
        expectTitleBarsShow();
        for (int16_t w : opened) EXPECT_TRUE(space().contains(WinForm(w)->geometry())) << text(WinForm(w)->geometry());
    };
    {
        SCOPED_TRACE("cascade, then tile");
        cascade();
        tile("MnWindowTileHoriz", 0.6);
    }
    {
        SCOPED_TRACE("a new window after tile, then tile");
        opened.push_back(open(400, 300, 3));
        tile("MnWindowTileVert", 0.6);
    }
    {
        SCOPED_TRACE("tile, then cascade");
        cascade();
    }
    {
        SCOPED_TRACE("one window minimized");
        WinForm(opened[2])->showMinimized();
        QApplication::processEvents();
        tile("MnWindowTileHoriz", 0.5);
        cascade();
        EXPECT_FALSE(WinIsMinimized(opened[2]));
    }
    {
        SCOPED_TRACE("a smaller area");
        window->resize(1000, 700);
        QApplication::processEvents();
        tile("MnWindowTileVert", 0.6);
        cascade();
        tile("MnWindowTileHoriz", 0.6);
    }
}


// The shapes of the mix: the instrument's screen, a tall and a wide picture.
const QSize kScreenShape(642, 442), kTall(200, 600), kWide(900, 200);

std::vector<QSize> mixed(int count) {
    const QSize shapes[] = {kScreenShape, kTall, kWide};
    std::vector<QSize> pictures;
    for (int k = 0; k < count; ++k) pictures.push_back(shapes[k % 3]);
    return pictures;
}

// Every arrangement of the Window menu in main windows made smaller: Tile Horizontal and
// Tile Vertical put each window inside the area and none over another; Cascade, with the
// first, a middle or the last window active, keeps every window inside and every title bar in
// view.
TEST_F(WindowPlacement, ArrangementsHoldInsideAnyAreaWithAnyWindowActive) {
    struct Case {
        QSize main;
        std::vector<QSize> pictures;
    };
    const Case cases[] = {{{700, 500}, mixed(12)}, {{700, 500}, mixed(7)},  {{1000, 700}, mixed(12)},
                          {{1280, 1024}, mixed(12)}, {{600, 420}, mixed(5)}, {{1280, 1024}, mixed(7)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pictures.size()) + " windows in a main window of " + std::to_string(c.main.width()) +
                     "x" + std::to_string(c.main.height()));
        // The windows opened in a full main window, which is then made smaller.
        closeAll();
        window->resize(1280, 1024);
        QApplication::processEvents();
        std::vector<int16_t> opened;
        for (const QSize& p : c.pictures) opened.push_back(open(p.width(), p.height(), int(opened.size())));
        window->resize(c.main);
        QApplication::processEvents();
        for (const char* item : {"MnWindowTileHoriz", "MnWindowTileVert"}) {
            SCOPED_TRACE(item);
            trigger(item);
            expectInsideApart(opened);
        }
        for (int16_t active : {opened.front(), opened[opened.size() / 2], opened.back()}) {
            SCOPED_TRACE("cascade with window " + std::to_string(active) + " active");
            window->mdiArea()->setActiveSubWindow(WinForm(active));
            trigger("MnWindowCascade");
            expectTitleBarsShow();
            for (int16_t w : opened) EXPECT_TRUE(space().contains(WinForm(w)->geometry())) << text(WinForm(w)->geometry());
            EXPECT_EQ(window->mdiArea()->subWindowList(QMdiArea::StackingOrder).constLast(), WinForm(active));
        }
    }
}

// One to twenty windows, one more at each step, in a small main window, and from sixteen on in
// a full one: after every Tile each window lies inside the area apart from the others, after
// every Cascade every title bar shows; cascaded windows that reach the area's bottom do not
// start again over the first ones' title bars.
TEST_F(WindowPlacement, OneToTwentyWindowsTileAndCascadeInView) {
    std::vector<int16_t> opened;
    const std::vector<QSize> pictures = mixed(20);
    for (const QSize& p : pictures) {
        opened.push_back(open(p.width(), p.height(), int(opened.size())));
        // The full area holds up to sixteen windows in one diagonal.
        for (const QSize main : {QSize(700, 500), QSize(1280, 1024)}) {
            if (main.width() > 700 && opened.size() < 16) continue;
            SCOPED_TRACE(std::to_string(opened.size()) + " windows in " + std::to_string(main.width()) + "x" +
                         std::to_string(main.height()));
            window->resize(main);
            QApplication::processEvents();
            trigger("MnWindowTileHoriz");
            expectInsideApart(opened);
            trigger("MnWindowTileVert");
            expectInsideApart(opened);
            trigger("MnWindowCascade");
            expectTitleBarsShow();
            for (int16_t w : opened) EXPECT_TRUE(space().contains(WinForm(w)->geometry())) << text(WinForm(w)->geometry());
        }
    }
}

// Tiled windows follow the area when the main window is made smaller or larger: they stay
// inside it and apart, and take up the larger area again. Cascaded windows keep their title
// bars in view the same way; with Auto Tile on, windows that were never tiled are tiled.
TEST_F(WindowPlacement, TiledWindowsFollowTheAreaWhenTheMainWindowIsResized) {
    std::vector<int16_t> opened;
    for (const QSize& p : mixed(12)) opened.push_back(open(p.width(), p.height(), int(opened.size())));
    auto resizeMain = [&](QSize size) {
        window->resize(size);
        QApplication::processEvents();
    };
    for (const char* item : {"MnWindowTileHoriz", "MnWindowTileVert"}) {
        SCOPED_TRACE(item);
        resizeMain({1280, 1024});
        trigger(item);
        for (const QSize main : {QSize(700, 500), QSize(900, 600), QSize(1280, 1024)}) {
            SCOPED_TRACE(std::to_string(main.width()) + "x" + std::to_string(main.height()));
            resizeMain(main);
            expectInsideApart(opened);
            EXPECT_GE(coverage(opened), 0.3);
        }
    }
    {
        SCOPED_TRACE("cascade, then a smaller main window");
        trigger("MnWindowCascade");
        resizeMain({700, 500});
        expectTitleBarsShow();
        for (int16_t w : opened) EXPECT_TRUE(space().contains(WinForm(w)->geometry())) << text(WinForm(w)->geometry());
    }
    {
        SCOPED_TRACE("auto tile on, windows placed as they were opened");
        closeAll();
        resizeMain({1280, 1024});
        opened.clear();
        for (const QSize& p : mixed(4)) opened.push_back(open(p.width(), p.height(), int(opened.size())));
        AutoTileOn = true;
        resizeMain({700, 500});
        AutoTileOn = false;
        expectInsideApart(opened);
    }
}


// The smallest size every one of the windows takes: their title bars' least size.
QSize leastOf(const std::vector<int16_t>& windows) {
    QSize least;
    for (int16_t w : windows) least = least.expandedTo(WinForm(w)->minimumSizeHint());
    return least;
}

// Whether the area holds that many windows of that size side by side.
bool holds(QSize space, QSize least, int count) {
    for (int rows = 1; rows <= count; ++rows) {
        const int columns = (count + rows - 1) / rows;
        if (space.width() / columns >= least.width() && space.height() / rows >= least.height()) return true;
    }
    return false;
}

// One to twenty windows of mixed shapes in a main window of each size: each Tile, from the
// menu or by a resize of the main window to each other size, puts every window inside the
// area, none over another, and, where the area holds them all at their least size, each as
// wide as its title bar needs. Edit > Copy Graphics after it, with any window active, leaves
// every window where it was: the bracket of a menu action changes the close buttons only.
class TiledWindows : public WindowPlacement, public ::testing::WithParamInterface<QSize> {};

TEST_P(TiledWindows, StayApartInsideAnyAreaAndMenuActionsLeaveThem) {
    auto check = [&](const std::vector<int16_t>& opened, const char* how) {
        SCOPED_TRACE(how);
        expectInsideApart(opened);
        if (!holds(space().size(), leastOf(opened), int(opened.size()))) return;
        for (int16_t w : opened)
            EXPECT_GE(WinForm(w)->width(), WinForm(w)->minimumSizeHint().width()) << text(WinForm(w)->geometry());
    };
    const QSize main = GetParam();
    int held = 0;
    window->resize(main);
    QApplication::processEvents();
    std::vector<int16_t> opened;
    for (const QSize& p : mixed(20)) {
        opened.push_back(open(p.width(), p.height(), int(opened.size())));
        SCOPED_TRACE(std::to_string(opened.size()) + " windows in " + std::to_string(main.width()) + "x" +
                     std::to_string(main.height()));
        held += holds(space().size(), leastOf(opened), int(opened.size()));
        for (const char* item : {"MnWindowTileHoriz", "MnWindowTileVert"}) {
            trigger(item);
            check(opened, item);
        }
        const std::vector<QRect> tiled = geometries(opened);
        // Each window active in turn on the larger steps, the newest on every step.
        std::vector<int16_t> actives{opened.back()};
        if (opened.size() % 6 == 1) actives = opened;
        for (int16_t active : actives) {
            window->mdiArea()->setActiveSubWindow(WinForm(active));
            QApplication::processEvents();
            trigger("MnEditCopyGraph");
            for (size_t k = 0; k < opened.size(); ++k)
                EXPECT_EQ(text(WinForm(opened[k])->geometry()), text(tiled[k]))
                    << "window " << k << " after Copy Graphics with window " << active << " active";
        }
    }
    // The tiled windows tiled again by the resize of the main window, to each other size.
    for (const QSize other : {QSize(400, 300), QSize(700, 500), QSize(1280, 1024)}) {
        if (other == main) continue;
        SCOPED_TRACE("20 windows tiled in " + std::to_string(main.width()) + "x" + std::to_string(main.height()) +
                     ", main window made " + std::to_string(other.width()) + "x" + std::to_string(other.height()));
        window->resize(other);
        QApplication::processEvents();
        check(opened, "after the resize");
        trigger("MnEditCopyGraph");
        check(opened, "after Copy Graphics");
        window->resize(main);
        QApplication::processEvents();
    }
    EXPECT_GT(held, 10) << "few cases where the area holds the windows";
}

INSTANTIATE_TEST_SUITE_P(EachMainWindowSize, TiledWindows,
                         ::testing::Values(QSize(400, 300), QSize(700, 500), QSize(1280, 1024)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

// Small pictures open at their own size, narrower than their title bars need: a menu action
// leaves them so, and every other window where it was.
TEST_F(WindowPlacement, MenuActionsLeaveSmallPicturesAtTheirOwnSize) {
    window->resize(1280, 1024);
    QApplication::processEvents();
    std::vector<int16_t> small;
    for (const QSize p : {QSize(60, 180), QSize(40, 40), QSize(642, 442), QSize(90, 300)})
        small.push_back(open(p.width(), p.height(), int(small.size())));
    ASSERT_LT(WinForm(small[0])->width(), WinForm(small[0])->minimumSizeHint().width());
    const std::vector<QRect> before = geometries(small);
    for (int16_t active : small) {
        window->mdiArea()->setActiveSubWindow(WinForm(active));
        trigger("MnEditCopyGraph");
        for (size_t k = 0; k < small.size(); ++k)
            EXPECT_EQ(text(WinForm(small[k])->geometry()), text(before[k])) << "window " << k << ", window " << active << " active";
    }
}

// With Auto Tile on, each window opened tiles the windows again, and so does each window
// closed, through Window > Close or its close button: the windows then lie as Tile
// Horizontal lays them, apart inside the area, with no gap left where a closed one was.
TEST_F(WindowPlacement, AutoTileTilesAgainAsWindowsOpenAndClose) {
    struct Case {
        QSize main;
        int most, fewest;
    };
    for (const Case& c : {Case{{1280, 1024}, 6, 4}, Case{{1280, 1024}, 13, 11}, Case{{700, 500}, 8, 5}}) {
        SCOPED_TRACE(std::to_string(c.most) + " windows to " + std::to_string(c.fewest) + " in " +
                     std::to_string(c.main.width()) + "x" + std::to_string(c.main.height()));
        closeAll();
        AutoTileOn = false;
        window->resize(c.main);
        QApplication::processEvents();
        trigger("MnWindowAutotile");
        ASSERT_TRUE(AutoTileOn);
        std::vector<int16_t> opened;
        auto asTiled = [&](const char* how) {
            SCOPED_TRACE(how);
            const std::vector<QRect> auto_ = geometries(opened);
            expectInsideApart(opened);
            trigger("MnWindowTileHoriz");
            for (size_t k = 0; k < opened.size(); ++k)
                EXPECT_EQ(text(auto_[k]), text(WinForm(opened[k])->geometry())) << "window " << k;
        };
        for (const QSize& p : mixed(c.most)) {
            opened.push_back(open(p.width(), p.height(), int(opened.size())));
            if (opened.size() > 1) asTiled("opened");
        }
        bool byButton = false;
        while (int(opened.size()) > c.fewest) {
            const int16_t active = opened[opened.size() / 2];
            window->mdiArea()->setActiveSubWindow(WinForm(active));
            QApplication::processEvents();
            if (byButton) ASSERT_TRUE(WinForm(active)->close() || !WinIsUsed(active));
            else trigger("MnWindowClose");
            QApplication::processEvents();
            ASSERT_FALSE(WinIsUsed(active));
            opened.erase(std::find(opened.begin(), opened.end(), active));
            asTiled(byButton ? "closed by its button" : "closed by Window > Close");
            byButton = !byButton;
        }
        trigger("MnWindowAutotile");
        EXPECT_FALSE(AutoTileOn);
    }
}

// Cascade in small areas and with many windows, each window active in turn: every window
// inside the area, every title bar in view with its buttons and as wide as it needs, the
// active window on top; a menu action after it moves nothing.
TEST_F(WindowPlacement, CascadedWindowsKeepTheirTitleBarsInViewInSmallAreas) {
    struct Case {
        QSize main;
        std::vector<QSize> pictures;
    };
    const Case cases[] = {{{400, 300}, mixed(12)}, {{900, 700}, std::vector<QSize>(30, kScreenShape)},
                          {{700, 500}, mixed(20)}, {{400, 300}, mixed(3)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pictures.size()) + " windows in " + std::to_string(c.main.width()) + "x" +
                     std::to_string(c.main.height()));
        closeAll();
        window->resize(1280, 1024);
        QApplication::processEvents();
        std::vector<int16_t> opened;
        for (const QSize& p : c.pictures) opened.push_back(open(p.width(), p.height(), int(opened.size())));
        window->resize(c.main);
        QApplication::processEvents();
        const std::vector<int16_t> actives = {opened.front(), opened[opened.size() / 2], opened.back()};
        for (int16_t active : actives) {
            SCOPED_TRACE("window " + std::to_string(active) + " active");
            window->mdiArea()->setActiveSubWindow(WinForm(active));
            trigger("MnWindowCascade");
            trigger("MnEditCopyGraph");
            expectTitleBarsShow();
            for (int16_t w : opened) {
                const QRect g = WinForm(w)->geometry();
                EXPECT_TRUE(space().contains(g)) << text(g);
                EXPECT_GE(g.width(), WinForm(w)->minimumSizeHint().width()) << text(g);
            }
            EXPECT_EQ(window->mdiArea()->subWindowList(QMdiArea::StackingOrder).constLast(), WinForm(active));
        }
    }
}

// A picture larger than the area opens in a window that fits the area at its picture's shape:
// its title bar and buttons show, in small and large main windows, one window alone or after
// others.
TEST_F(WindowPlacement, AWindowLargerThanTheAreaOpensFittedInsideIt) {
    for (const QSize main : {QSize(640, 480), QSize(1270, 990)})
        for (int before : {0, 2}) {
            SCOPED_TRACE(std::to_string(before) + " windows before, main window " + std::to_string(main.width()) + "x" +
                         std::to_string(main.height()));
            closeAll();
            window->resize(main);
            QApplication::processEvents();
            for (int k = 0; k < before; ++k) open(300, 200, k);
            const int16_t large = open(1500, 1100, 9);
            MfScreen* form = WinForm(large);
            ASSERT_NE(form, nullptr);
            // The new window lies on top: its title bar shows whole inside the area.
            EXPECT_EQ(window->mdiArea()->subWindowList(QMdiArea::StackingOrder).constLast(), form);
            EXPECT_TRUE(space().contains(form->geometry())) << text(form->geometry()) << " in " << text(space());
            EXPECT_GE(form->width(), form->minimumSizeHint().width());
            EXPECT_NEAR(form->clientWidth(), form->clientHeight() * 1500.0 / 1100, 2) << text(form->geometry());
            // Copy Graphics leaves it as it opened.
            const QRect opened = form->geometry();
            trigger("MnEditCopyGraph");
            EXPECT_EQ(text(form->geometry()), text(opened));
        }
}

// The window forms are kept for reuse: a window that opens after a maximised or minimised one
// was closed (by File > Close or its close button) opens as a new one would, at its picture's
// size, whichever window had been which.
TEST_F(WindowPlacement, AWindowOpensAtItsPicturesSizeAfterAMaximisedOrMinimisedOneClosed) {
    for (const int16_t state : {int16_t(2), int16_t(1)})
        for (const bool byMenu : {true, false})
            for (const int others : {0, 1}) {
                SCOPED_TRACE(std::string(state == 2 ? "maximised" : "minimised") + ", closed by " +
                             (byMenu ? "File > Close" : "its close button") + ", " + std::to_string(others) +
                             " other windows");
                closeAll();
                for (int k = 0; k < others; ++k) open(300, 200, k);
                const int16_t first = open(500, 400, 5);
                MfScreen* form = WinForm(first);
                ASSERT_NE(form, nullptr);
                if (state == 2) form->showMaximized();
                else form->showMinimized();
                QApplication::processEvents();
                ASSERT_EQ(form->stateCode(), state);
                if (byMenu) {
                    window->mdiArea()->setActiveSubWindow(form);
                    trigger("MnFileClose");
                } else {
                    form->close();
                    QApplication::processEvents();
                }
                ASSERT_FALSE(WinIsUsed(first));
                for (int16_t i = 1; i <= kMaxScreenWindows; ++i)
                    if (MfScreen* other = WinForm(i)) other->showNormal();
                QApplication::processEvents();
                const int16_t next = open(642, 442, 6);
                MfScreen* opened = WinForm(next);
                ASSERT_NE(opened, nullptr);
                EXPECT_EQ(opened->stateCode(), 0);
                EXPECT_EQ(WinGraphWidth(next), 642);
                EXPECT_EQ(WinGraphHeight(next), 442);
                EXPECT_TRUE(space().contains(opened->geometry())) << text(opened->geometry()) << " in " << text(space());
            }
}

// The focus on a toolbar button, where start-up puts it: the toolbar's Print Preview (which
// finds no printer here and says so) and Copy Graphics run in the action bracket, which
// disables the buttons; the window active before is active after, whichever of three it was.
TEST_F(WindowPlacement, TheActiveWindowStaysActiveThroughAToolbarAction) {
    const std::vector<int16_t> opened = {open(400, 300, 0), open(400, 300, 1), open(400, 300, 2)};
    for (const int tool : {4, 5})
        for (int16_t active : {opened[2], opened[1], opened[0]}) {
            SCOPED_TRACE("tool " + std::to_string(tool) + ", window " + std::to_string(active) + " active");
            window->mdiArea()->setActiveSubWindow(WinForm(active));
            QApplication::processEvents();
            ASSERT_EQ(WinActiveIndex(), active);
            QToolButton* button = window->tool(tool);
            ASSERT_TRUE(button->isEnabled());
            button->setFocus();
            seam::messageLog().clear();
            button->click();
            QApplication::processEvents();
            if (tool == 4) {
                EXPECT_EQ(seam::messageLog().size(), 1u) << "the preview's bracket did not run";
            }
            EXPECT_EQ(WinActiveIndex(), active);
            EXPECT_EQ(window->mdiArea()->activeSubWindow(), WinForm(active));
        }
}

}  // namespace
