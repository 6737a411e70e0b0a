/*
 * Tests the gdi drawing layer: the clipped line rasterizer is checked against a plain reference
 * line, and device contexts are checked on an image, through a caller's painter and on a pixmap.
 * Colours are passed as ColorRef values, where the low byte is red, so 0x0000FF comes back from
 * the image as qRgb(255, 0, 0). Each context test follows the same order of calls: create the
 * context, select a pen and keep the old object, draw, select the old object back, delete the pen,
 * delete the context.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <functional>
#include <random>
#include <set>
#include <utility>

#include "gdi/gdi.h"

// Fontconfig keeps its caches to the end of the process; the pixmap test loads it.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer reads this string and ignores any leak whose stack passes through
    // libfontconfig.
    return "leak:libfontconfig\n";
}

namespace {

using gdi::Pixel;

// Plain integer line, one pixel per step of the longer axis, halves rounded away from the start.
std::vector<Pixel> referenceLine(int x0, int y0, int x1, int y1) {
    // Each pixel is rounded to the nearest step on its own. The end point is left out, and equal
    // ends give no pixels.
    std::vector<Pixel> out;
    int dx = x1 - x0, dy = y1 - y0;
    int n = std::max(std::abs(dx), std::abs(dy));
    for (int i = 0; i < n; ++i) {
        auto along = [&](int start, int d) {
            // This is floor(|d|*i/n + 1/2). For (0,0) to (4,2), n is 4, and the y steps for i =
            // 0..3 are 0, 1, 1, 2, which gives (0,0), (1,1), (2,1), (3,2).
            int a = std::abs(d) * i * 2 + n;  // 2 * |d| * i / n rounded
            int step = a / (2 * n);
            return start + (d < 0 ? -step : step);
        };
        out.push_back({along(x0, dx), along(y0, dy)});
    }
    return out;
}

TEST(LinePixels, MatchesPlainLineInsideAnyBounds) {
    // The seed is fixed, so a failing round can be reproduced from the message.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-40, 40);
    for (int round = 0; round < 4000; ++round) {
        int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
        int l = coord(rng), t = coord(rng);
        // r >= l and b >= t, so the box can be a single row or column but is never inverted.
        int r = l + std::abs(coord(rng)), b = t + std::abs(coord(rng));
        std::vector<Pixel> want;
        // The expected pixels are the reference line filtered to the box, so clipping must not
        // move or add any pixel.
        for (const Pixel& p : referenceLine(x0, y0, x1, y1))
            if (p.x >= l && p.x <= r && p.y >= t && p.y <= b) want.push_back(p);
        std::vector<Pixel> got;
        gdi::linePixels(x0, y0, x1, y1, l, t, r, b, got);
        ASSERT_EQ(got, want) << x0 << "," << y0 << " -> " << x1 << "," << y1 << " in " << l << "," << t << ","
                             << r << "," << b;
    }
}

TEST(LinePixels, FarEndsCostOnlyTheVisiblePixels) {
    std::vector<Pixel> got;
    // The ends lie about 2^32 apart, but only the 100 pixels inside the box come back.
    gdi::linePixels(-2147483647, 5, 2147483647, 5, 0, 0, 99, 99, got);
    ASSERT_EQ(got.size(), 100u);
    EXPECT_EQ(got.front(), (Pixel{0, 5}));
    EXPECT_EQ(got.back(), (Pixel{99, 5}));

    got.clear();  // a steep line from far above crosses the box once
    gdi::linePixels(50, -2147483647, 52, 2147483647, 0, 0, 99, 99, got);
    ASSERT_EQ(got.size(), 100u);
    // The box lies near the middle of a run that moves x by 2, so every visible pixel rounds to x
    // = 51.
    for (const Pixel& p : got) EXPECT_EQ(p.x, 51);

    got.clear();
    // The vertical line lies far left of the box, so it yields nothing.
    gdi::linePixels(-2147483647, -2147483647, -2147483647, 2147483647, 0, 0, 99, 99, got);
    EXPECT_TRUE(got.empty());
}

class DcOnImage : public ::testing::Test {
protected:
    // 20 x 10 = 200 pixels, a count the background test relies on.
    DcOnImage() : image(20, 10, QImage::Format_RGB32) { image.fill(Qt::white); }

    std::set<std::pair<int, int>> pixelsOf(QRgb colour) const {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == colour) out.insert({x, y});
        return out;
    }

    QImage image;
};

TEST_F(DcOnImage, LineLeavesOutItsEndAndPixelSetsOne) {
    gdi::HDC dc = gdi::createDc(&image);
    ASSERT_NE(dc, nullptr);
    gdi::HPEN red = gdi::createPen(gdi::kPenSolid, 1, 0x0000FF);
    gdi::HGDIOBJ old = gdi::selectObject(dc, red);
    ASSERT_NE(old, nullptr);
    gdi::moveToEx(dc, 1, 1);
    EXPECT_TRUE(gdi::lineTo(dc, 5, 1));
    EXPECT_TRUE(gdi::lineTo(dc, 5, 4));
    // A line to the current point is accepted but draws nothing, because the end pixel is never
    // drawn.
    EXPECT_TRUE(gdi::lineTo(dc, 5, 4));  // to the current point: nothing
    EXPECT_EQ(gdi::setPixel(dc, 10, 8, 0x00FF00), 0x00FF00u);
    // x = 20 is one past the last column, so it counts as outside the image, just like x = -1.
    EXPECT_EQ(gdi::setPixel(dc, 20, 8, 0x00FF00), gdi::kInvalidColor);
    EXPECT_EQ(gdi::setPixel(dc, -1, 0, 0x00FF00), gdi::kInvalidColor);
    int32_t px = 0, py = 0;
    // moveToEx reports the point it replaces, which is the end of the last line.
    gdi::moveToEx(dc, 0, 0, &px, &py);
    EXPECT_EQ(px, 5);
    EXPECT_EQ(py, 4);
    EXPECT_FALSE(gdi::deleteObject(red));  // still selected
    EXPECT_EQ(gdi::selectObject(dc, old), red);
    EXPECT_TRUE(gdi::deleteObject(red));
    gdi::deleteDc(dc);

    // (5,1) comes from the second segment's start. (5,4) is missing because each segment leaves
    // out its end.
    std::set<std::pair<int, int>> want = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 2}, {5, 3}};
    EXPECT_EQ(pixelsOf(qRgb(255, 0, 0)), want);
    EXPECT_EQ(pixelsOf(qRgb(0, 255, 0)), (std::set<std::pair<int, int>>{{10, 8}}));
}

TEST_F(DcOnImage, DiagonalAndNullPenAndDefaultBlack) {
    gdi::HDC dc = gdi::createDc(&image);
    gdi::moveToEx(dc, 0, 0);
    gdi::lineTo(dc, 4, 2);  // default pen: black
    gdi::HPEN none = gdi::createPen(gdi::kPenNull, 1, 0x0000FF);
    gdi::HGDIOBJ old = gdi::selectObject(dc, none);
    // The null pen draws nothing, so no red shows anywhere.
    gdi::lineTo(dc, 19, 9);
    gdi::selectObject(dc, old);
    gdi::deleteObject(none);
    gdi::deleteDc(dc);
    EXPECT_EQ(pixelsOf(qRgb(0, 0, 0)), (std::set<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 1}, {3, 2}}));
    EXPECT_EQ(pixelsOf(qRgb(255, 0, 0)).size(), 0u);
}

// A context on an image whose pixels are not set yet (here a colour no case draws) paints its
// background before anything draws or reads through it, and at the latest when it is deleted;
// only a picture written whole, straight into the image, spares that painting.
TEST_F(DcOnImage, OwedBackgroundIsPaintedUnlessAWholePictureIsWritten) {
    const QRgb unset = qRgb(1, 2, 3), background = qRgb(0, 128, 255);
    // 0xFF8000 as a ColorRef is red 0x00, green 0x80, blue 0xFF, which is `background` above.
    const gdi::ColorRef backgroundRef = 0xFF8000;
    struct Case {
        const char* name;
        std::function<void(gdi::HDC)> use;
        size_t backgroundPixels;  // of the 200
        bool readBackground;      // what the use read was the background
    };
    bool read = false;
    const QImage redDot = [] {
        QImage dot(2, 2, QImage::Format_RGB32);
        dot.fill(Qt::red);
        return dot;
    }();
    const Case cases[] = {
        {"nothing", [](gdi::HDC) {}, 200, false},
        {"line", [](gdi::HDC dc) {
             gdi::moveToEx(dc, 0, 0);
             gdi::lineTo(dc, 4, 0);
         }, 196, false},
        {"pixel", [&](gdi::HDC dc) { gdi::setPixel(dc, 3, 3, 0x0000FF); }, 199, false},
        {"image", [&](gdi::HDC dc) { gdi::drawImage(dc, 1, 1, redDot); }, 196, false},
        {"read", [&](gdi::HDC dc) {
             QImage copy;
             read = gdi::readImage(dc, 20, 10, copy) && copy.pixel(7, 7) == background;
         }, 200, true},
        {"device image", [&](gdi::HDC dc) { read = gdi::deviceImage(dc)->pixel(7, 7) == background; }, 200, true},
        {"painter", [&](gdi::HDC dc) { read = gdi::painterOf(dc) != nullptr; }, 200, true},
        {"smaller picture", [&](gdi::HDC dc) {
             // A picture one column narrower than the image does not cover it whole, so the
             // background is painted first.
             QImage* target = gdi::opaqueCopyTarget(dc, 19, 10);
             read = target && target->pixel(19, 9) == background;
         }, 200, true},
        {"whole picture", [&](gdi::HDC dc) { read = gdi::opaqueCopyTarget(dc, 20, 10) == &image; }, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image.fill(unset);
        read = false;
        gdi::HDC dc = gdi::createDc(&image, backgroundRef);
        ASSERT_NE(dc, nullptr);
        c.use(dc);
        gdi::deleteDc(dc);
        EXPECT_EQ(pixelsOf(background).size(), c.backgroundPixels);
        // Either the background was painted everywhere, or not a single pixel was touched.
        EXPECT_EQ(pixelsOf(unset).size(), c.backgroundPixels == 0 ? 200u : 0u);
        EXPECT_EQ(read, c.readBackground);
    }
}

TEST_F(DcOnImage, DrawsThroughTheCallersPainterAndLeavesItsState) {
    QPainter painter(&image);
    painter.setPen(QColor(1, 2, 3));
    painter.translate(10, 0);
    // The translation maps logical x 0..2 onto image x 10..12, and the context must respect both
    // the translation and the clip.
    painter.setClipRect(0, 0, 3, 10);  // logical x 0..2 -> image x 10..12
    gdi::HDC dc = gdi::createDc(&painter);
    ASSERT_NE(dc, nullptr);
    gdi::HPEN blue = gdi::createPen(gdi::kPenSolid, 0, 0xFF0000);
    gdi::HGDIOBJ old = gdi::selectObject(dc, blue);
    gdi::moveToEx(dc, -5, 2);
    gdi::lineTo(dc, 9, 2);
    gdi::selectObject(dc, old);
    gdi::deleteObject(blue);
    gdi::deleteDc(dc);
    EXPECT_TRUE(painter.isActive());
    // The context must give back the painter still active and with the pen it had.
    EXPECT_EQ(painter.pen().color(), QColor(1, 2, 3));
    painter.end();
    EXPECT_EQ(pixelsOf(qRgb(0, 0, 255)), (std::set<std::pair<int, int>>{{10, 2}, {11, 2}, {12, 2}}));
}

TEST(Dc, RefusesWhatItCannotDraw) {
    EXPECT_EQ(gdi::createDc(static_cast<QPaintDevice*>(nullptr)), nullptr);
    QImage empty;
    EXPECT_EQ(gdi::createDc(&empty), nullptr);
    // A width of 2 is refused, while widths 0 and 1 are accepted elsewhere.
    EXPECT_EQ(gdi::createPen(gdi::kPenSolid, 2, 0), nullptr);
    EXPECT_EQ(gdi::createPen(1, 1, 0), nullptr);
    EXPECT_FALSE(gdi::lineTo(nullptr, 1, 1));
    EXPECT_EQ(gdi::setPixel(nullptr, 1, 1, 0), gdi::kInvalidColor);
}

TEST(Dc, DrawsOnAPixmap) {
    // The argument storage is static because the application object is never deleted and keeps
    // referring to argc and argv.
    static int argc = 1;
    static char name[] = "plat_gdi_tests";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::white);
    gdi::HDC dc = gdi::createDc(&pixmap);
    ASSERT_NE(dc, nullptr);
    gdi::HPEN green = gdi::createPen(gdi::kPenSolid, 1, 0x00FF00);
    gdi::HGDIOBJ old = gdi::selectObject(dc, green);
    gdi::moveToEx(dc, 0, 7);
    gdi::lineTo(dc, 7, 0);
    gdi::selectObject(dc, old);
    gdi::deleteObject(green);
    gdi::deleteDc(dc);
    QImage image = pixmap.toImage();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(image.pixel(i, 7 - i), i < 7 ? qRgb(0, 255, 0) : qRgb(255, 255, 255)) << i;
}

}  // namespace
