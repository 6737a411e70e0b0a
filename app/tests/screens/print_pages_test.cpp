// The print page layout without a printer (page 8.25 x 11.7 inches, minimum margins of
// 1 inch, 150 dots per inch) over the real window table.
#include "gdi/fonts.h"
#include "screens/picture_box.h"
#include "screens/print_pages.h"
#include "screens/printer_setup.h"
#include "shell/settings_file.h"
#include "child_run.h"
#include "screens_test_support.h"

#include <QFile>

#include <cmath>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Layout : public scrtest::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        for (PrintPageType& p : PrintPages) p = PrintPageType{};
        for (PrintPageType& p : PrintPages)
            for (PictureLayoutType& l : p.Layout) l.Type = 0;
        PrintBorder = true;
        PrintTitle = false;
        PrnResetPages();  // margins 1 inch: content (1, 1, 6.25, 9.7)
    }
    void TearDown() override {
        for (PrintPageType& p : PrintPages) p = PrintPageType{};
        ScreensTest::TearDown();
    }
    // A screen window whose picture shows at width x height.
    int16_t screen(int width, int height) {
        const int16_t w = openWindow(scrtest::testPicture(width, height));
        EXPECT_EQ(WinGraphWidth(w), width);
        EXPECT_EQ(WinGraphHeight(w), height);
        return w;
    }
    // Records of a kind without a form: only their kind counts.
    static void kinds(std::initializer_list<std::pair<int16_t, int16_t>> indexKinds) {
        for (const auto& [w, k] : indexKinds) Windows[size_t(w)].Kind = k;
    }
    void slot(int16_t page, int16_t s, int16_t type, int16_t order, PicturePosition at = {}) {
        PictureLayoutType& l = PrintPages[page].Layout[s];
        l.Type = type;
        l.Order = order;
        l.Left = at.Left, l.Top = at.Top, l.Width = at.Width, l.Height = at.Height;
    }
    // PrnPrintPageWindows' filling of a page from a window list.
    void fill(int16_t page, std::initializer_list<int16_t> windowIndexes) {
        PrintPages[page].PictureCount = 0;
        PrintPages[page].SelectedPicture = 0;
        int16_t i = 0;
        for (int16_t w : windowIndexes) {
            PrintPages[page].Pictures[i].WindowIndex = w;
            PrnAddPicture(i++, page);
        }
    }
};

#define EXPECT_POSITION(pic, l, t, w, h)       \
    do {                                        \
        EXPECT_NEAR((pic).Left, l, 1e-3);       \
        EXPECT_NEAR((pic).Top, t, 1e-3);        \
        EXPECT_NEAR((pic).Width, w, 1e-3);      \
        EXPECT_NEAR((pic).Height, h, 1e-3);     \
    } while (0)

TEST_F(Layout, WithoutSlotsTheFirstPictureTakesTheDefaultPlaceAndTheNextGoBelowOrAside) {
    const int16_t a = screen(642, 442), b = screen(642, 442), c = screen(642, 442);
    fill(0, {a, b, c});
    const PrintPageType& p = PrintPages[0];
    ASSERT_EQ(p.PictureCount, 3);
    // Block 642 x 442: 6.25 inches wide at the default margin of 1 inch.
    const double h = 6.25 * 442 / 642;
    EXPECT_POSITION(p.Pictures[0], 1, 1, 6.25, h);
    EXPECT_POSITION(p.Pictures[1], 1, 1 + h + 0.1, 6.25, h);
    // Below the second would leave the printable area: 0.2 right and down, then fitted back.
    EXPECT_POSITION(p.Pictures[2], 1, 1 + h + 0.1 + 0.2, 6.25, h);
    EXPECT_NEAR(p.Pictures[0].PictureFraction, 1, 1e-6);
    EXPECT_NEAR(p.Pictures[0].StatusFraction, 0, 1e-6);
    EXPECT_TRUE(p.Pictures[0].Border);
    EXPECT_FALSE(p.Pictures[0].Title);
    EXPECT_EQ(p.SelectedPicture, 2);
    for (const PagePictureType& pic : p.Pictures) EXPECT_TRUE(pic.Order == 5120 || pic.WindowIndex == 0);
}

TEST_F(Layout, SlotsPlaceByKindAndSortingRanksByTheirOrder) {
    const int16_t s1 = screen(642, 442), s2 = screen(642, 442), s3 = screen(642, 442);
    const int16_t sweep = 150;
    kinds({{sweep, 1}});
    slot(0, 0, 2, 1, {1, 1, 3, 2});
    slot(0, 1, 1, 0, {4, 1, 3, 2});
    slot(0, 2, 2, 0, {1, 5, 3, 2});
    PrintPages[0].Layout[2].Title = false;
    fill(0, {sweep, s1, s2, s3});  // a sweep window, then three screen windows
    PrintPageType& p = PrintPages[0];
    EXPECT_EQ(p.Pictures[0].Order, 2 * 256 + 0);  // the sweep window in its slot 1
    EXPECT_EQ(p.Pictures[1].Order, 1 * 256 + 1);  // first screen window: slot 0
    EXPECT_EQ(p.Pictures[2].Order, 3 * 256 + 0);  // second: slot 2
    EXPECT_EQ(p.Pictures[3].Order, 5120);         // third: no slot left
    EXPECT_NEAR(p.Pictures[0].Left, 4, 1e-6);
    EXPECT_FALSE(p.Pictures[2].Title);

    PrnSortPictures(0);
    // Slot 0, slot 1, slot 2, the free one; ranked by the slots' own orders.
    const int16_t windows[] = {s1, sweep, s2, s3}, orders[] = {2, 0, 1, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.Pictures[i].WindowIndex, windows[i]) << i;
        EXPECT_EQ(p.Pictures[i].Order, orders[i]) << i;
    }
    EXPECT_EQ(p.SelectedPicture, 3);  // followed its picture
    EXPECT_EQ(PrnTopPicture(0), 3);
}

TEST_F(Layout, SortingTurnsOrderCodesIntoRanks) {
    struct Case {
        std::vector<int16_t> codes, orders;  // orders after sorting
    };
    const Case cases[] = {
        {{5120, 259, 513}, {1, 0, 2}},  // free, slot 0 with order 3, slot 1 with order 1
        {{5120, 5120}, {0, 1}},         // free ones by index
        {{300, 290}, {1, 0}},           // one slot group: the slot orders decide
        {{2, 0, 1}, {2, 0, 1}},         // already ranks
        {{}, {}},
    };
    for (const Case& c : cases) {
        PrintPageType& p = PrintPages[0];
        p.PictureCount = int16_t(c.codes.size());
        for (size_t i = 0; i < c.codes.size(); ++i) {
            p.Pictures[i].Order = c.codes[i];
            p.Pictures[i].WindowIndex = int16_t(i + 1);
        }
        PrnSortPictures(0);
        for (size_t i = 0; i < c.codes.size(); ++i) {
            EXPECT_EQ(p.Pictures[i].Order, c.orders[i]) << c.codes[0] << " at " << i;
        }
    }
    // The first case moves the records: slot 0's, slot 1's, then the free one.
    PrintPageType& p = PrintPages[0];
    p.PictureCount = 3;
    const int16_t codes[] = {5120, 259, 513};
    for (int i = 0; i < 3; ++i) p.Pictures[i].Order = codes[i], p.Pictures[i].WindowIndex = int16_t(i + 1);
    PrnSortPictures(0);
    EXPECT_EQ(p.Pictures[0].WindowIndex, 2);
    EXPECT_EQ(p.Pictures[1].WindowIndex, 3);
    EXPECT_EQ(p.Pictures[2].WindowIndex, 1);
}

TEST_F(Layout, FittingKeepsPicturesInsideThePrintableArea) {
    struct Case {
        PicturePosition in;
        bool keep;
        float aspect;
        PicturePosition out;
    };
    const Case cases[] = {
        {{5, 2, 4, 2}, true, 2, {3.25f, 2, 4, 2}},            // past the right margin: moved back inside
        {{0, 0, 10, 5}, true, 2, {1, 1, 6.25f, 3.125f}},      // wider than the area: shrunk, aspect kept
        {{2, 3, 6, 12}, true, 0.5f, {2, 1, 4.85f, 9.7f}},     // taller: shrunk, moved up
        {{1, 1, 4, 4}, true, 2, {1, 1, 4, 2}},                // height follows the aspect
        {{0, 0, 10, 20}, false, 2, {1, 1, 6.25f, 9.7f}},      // without aspect: cut to the area
        {{1, 1, 4, 4}, true, 0, {1, 1, 4, 4}},                // no aspect to keep
    };
    for (const Case& c : cases) {
        PicturePosition p = c.in;
        PrnFitPosition(p, c.keep, c.aspect, 0);
        EXPECT_POSITION(p, c.out.Left, c.out.Top, c.out.Width, c.out.Height);
    }
}

TEST_F(Layout, PrintRectIsInPrinterPixelsFromThePrintableArea) {
    PrnSetPrintRect({1.5f, 2, 4, 3}, 0);  // 150 dots per inch, printable area 1 inch inside
    const PrintRectType& r = PrintPages[0].PrintRect;
    EXPECT_EQ(r.Left, 75);
    EXPECT_EQ(r.Top, 150);
    EXPECT_EQ(r.Width, 590);
    EXPECT_EQ(r.Height, 440);
}

TEST_F(Layout, PagesTakeWindowsByTheSlotsOfTheirKindAndNeverMoreThanTen) {
    for (int16_t w = 1; w <= 12; ++w) kinds({{w, int16_t(w % 3 == 2 ? 1 : 2)}});
    auto pages = [](WindowList list) {
        std::vector<std::vector<int16_t>> out;
        while (list[0] > 0) {
            WindowList page;
            PrnTakePageWindows(list, page);
            out.emplace_back(page.begin() + 1, page.end());
            EXPECT_EQ(page[0], int16_t(page.size() - 1));
            EXPECT_EQ(list[0], int16_t(list.size() - 1));
        }
        return out;
    };
    using Pages = std::vector<std::vector<int16_t>>;
    // No slots: one window a page.
    EXPECT_EQ(pages({3, 1, 2, 3}), (Pages{{1}, {2}, {3}}));
    // One sweep slot and two screen slots: window 2 is the sweep window.
    slot(0, 0, 2, 0);
    slot(0, 1, 2, 0);
    slot(0, 2, 1, 0);
    EXPECT_EQ(pages({5, 1, 2, 3, 4, 5}), (Pages{{1, 2, 3}, {4, 5}}));
    // Screen slots on two pages add up to 20, but a page holds ten.
    for (int16_t s = 0; s < kPicturesPerPage; ++s) slot(0, s, 2, 0), slot(1, s, 2, 0);
    for (int16_t w = 1; w <= 12; ++w) kinds({{w, 2}});
    EXPECT_EQ(pages({12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
              (Pages{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {11, 12}}));
    // A full page takes no eleventh picture.
    PrintPageType& p = PrintPages[2];
    p.PictureCount = kPicturesPerPage;
    PrnAddPicture(9, 2);
    EXPECT_EQ(p.PictureCount, kPicturesPerPage);
}

TEST_F(Layout, SettingsSlotsOutOfRangeCountAsNotSet) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Lumivo.ini"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Print]\r\nPict0Type=7\r\nPict0Order=3\r\nPict1Type=2\r\nPict1Order=300\r\nPict2Type=-1\r\n"
            "Pict3Type=1\r\nPict3Order=255\r\nPage Left=0.25\r\nTitle=1\r\n");
    f.close();
    PrnLoadSettings(file);
    const PictureLayoutType* l = PrintPages[0].Layout;
    EXPECT_EQ(l[0].Type, 0);
    EXPECT_EQ(l[0].Order, 3);
    EXPECT_EQ(l[1].Type, 2);
    EXPECT_EQ(l[1].Order, 0);
    EXPECT_EQ(l[2].Type, 0);
    EXPECT_EQ(l[3].Type, 1);
    EXPECT_EQ(l[3].Order, 255);
    EXPECT_FLOAT_EQ(PrintPages[0].MarginLeft, 1.0f);  // raised to the minimum
    EXPECT_TRUE(PrintTitle);
}

}  // namespace

namespace {

// The title band is measured in the one size of the System font, whatever size the work box
// was left at by the drawing before.
TEST_F(Layout, TheTitleBandDoesNotDependOnWhatWasDrawnBefore) {
    const int16_t w = screen(400, 300);
    PrintPages[0].Pictures[0].WindowIndex = w;
    PrintPages[0].Pictures[0].Title = true;
    std::vector<float> fractions;
    for (double leftAt : {8.25, 2.0, 30.0}) {
        PbPrint().setFontSize(leftAt);
        PrnSectionFractions(0, 0);
        fractions.push_back(PrintPages[0].Pictures[0].TitleFraction);
        EXPECT_EQ(PbPrint().fontSize(), gdi::realizedPointSize(leftAt)) << "the box keeps its font";
    }
    EXPECT_GT(fractions[0], 0);
    EXPECT_EQ(fractions[1], fractions[0]);
    EXPECT_EQ(fractions[2], fractions[0]);
}

}  // namespace

namespace {

// Margins far beyond the paper in the settings: start-up reads them and brings them back
// within the page at once, in a child bounded in time and memory. The page here is
// 8.25 x 11.7 inches with minimum margins of 1 inch, so the margins end where 2 inches of
// the page are left between them, or at the minimum.
TEST_F(Layout, HugeMarginsInTheSettingsAreClampedAtOnce) {
    constexpr float kAny = -1;  // a margin far beyond any paper ends anywhere within the rule
    struct Case {
        const char* keys;
        float left, right, top, bottom;  // expected, within one 0.1-inch step
    };
    const Case cases[] = {
        {"Page Left=10000000\r\n", 5.25f, 1, 1, 1},
        {"Page Left=10000000\r\nPage Right=10000000\r\n", 3.125f, 3.125f, 1, 1},
        {"Page Bottom=3e38\r\nPage Top=2\r\n", 1, 1, kAny, kAny},
        {"Page Top=-5\r\nPage Bottom=4\r\n", 1, 1, 1, 4},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Lumivo.ini"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("[Print]\r\n") + c.keys);
        f.close();
        const childrun::Outcome out = childrun::runInChild(
            [&] {
                PrnLoadSettings(file);
                const PrintPageType& p = PrintPages[0];
                const float got[4] = {p.MarginLeft, p.MarginRight, p.MarginTop, p.MarginBottom};
                const float want[4] = {c.left, c.right, c.top, c.bottom};
                int wrong = 0;
                for (int k = 0; k < 4; ++k)
                    if (got[k] < 1 || (want[k] != kAny && std::fabs(got[k] - want[k]) > 0.1f + 1e-4f)) wrong |= 1 << k;
                // Two inches stay between the margins of each axis, or both are at the minimum.
                const float pages[2] = {8.25f, 11.7f};
                for (int axis = 0; axis < 2; ++axis) {
                    const float a = got[2 * axis], b = got[2 * axis + 1];
                    if (pages[axis] - a - b < 2 - 1e-4f && (a > 1 || b > 1)) wrong |= 16 << axis;
                }
                return std::to_string(wrong);
            },
            {20});
        ASSERT_TRUE(out.ended) << "start-up did not finish";
        EXPECT_EQ(out.answer, "0") << "wrong, one bit each: left, right, top, bottom, the width rule, the height rule";
        EXPECT_LT(out.grownKiB, 16 * 1024);
    }
}

}  // namespace
