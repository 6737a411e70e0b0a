// Where screen windows go in the main window: new windows opened one after another through
// the File menu, and Window > Tile Horizontal and Tile Vertical over many windows.
#include "shell/file_menu.h"
#include "shell/main_window.h"
#include "shell/menu_refresh.h"
#include "screens/screen_services.h"
#include "screens/screen_window.h"
#include "screens/window_table.h"
#include "shell/test_seam.h"
#include "screens_in_main_window.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QStyle>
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
    }
    void TearDown() override {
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

}  // namespace
