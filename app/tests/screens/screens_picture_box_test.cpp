/*
 * These tests check PictureBox drawing and font helpers against exact pixels and sizes: fills and
 * frames, frame captions, inverted grey, stretching, resizing, vertical labels and font selection.
 * Most tests start from a white box made by whiteBox. They then find what changed with
 * paintedArea, which counts the pixels that differ from the background and returns their bounding
 * rectangle. The vertical-label test also relies on the shared scratch box PbTmp1 being left
 * empty.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>

#include "gdi/fonts.h"
#include "screens/picture_box.h"
#include "screens/picture_box_drawing.h"
#include "shell/settings_file.h"

namespace {

constexpr gdi::ColorRef kWhite = 0xFFFFFF, kBlack = 0, kRed = 0x0000FF, kBlue = 0xFF0000;

// Converts a ColorRef through gdi::toQColor, so expected colours compare directly with image
// pixels.
QRgb rgb(gdi::ColorRef c) { return gdi::toQColor(c).rgb(); }

// Pixels that differ from the colour, and the rectangle around them.
QRect paintedArea(const QImage& image, QRgb background, int* count = nullptr) {
    QRect area;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                // Uniting with an empty QRect yields the single pixel, so the result stays empty
                // only when nothing differs.
                area |= QRect(x, y, 1, 1);
                ++n;
            }
    if (count) *count = n;
    return area;
}

// backColor is set before resizing and clearing, so the whole new image starts white.
void whiteBox(PictureBox& box, int w, int h) {
    box.backColor = kWhite;
    box.setPixelSize(w, h);
    box.clear();
}

TEST(PictureBoxDrawing, FillAndFrameChangeExactlyTheirPixels) {
    PictureBox box;
    whiteBox(box, 40, 30);
    // The rectangle's edges are inclusive, so equal left and right, and equal top and bottom,
    // cover exactly one pixel.
    PbFillRect(box, {10, 10, 10, 10}, kRed);
    int n = 0;
    EXPECT_EQ(paintedArea(box.image(), rgb(kWhite), &n), QRect(10, 10, 1, 1));
    EXPECT_EQ(n, 1);

    whiteBox(box, 40, 30);
    // Edges 5..20 and 6..16 give a 16 x 11 frame, 176 pixels, all changed: a red border around a
    // blue interior.
    PbDrawFrame(box, {5, 6, 20, 16}, kBlue, kRed, kBlack, "");
    EXPECT_EQ(paintedArea(box.image(), rgb(kWhite), &n), QRect(QPoint(5, 6), QPoint(20, 16)));
    EXPECT_EQ(n, 16 * 11);
    for (QPoint edge : {QPoint(5, 6), QPoint(20, 16), QPoint(12, 6), QPoint(5, 11), QPoint(20, 11), QPoint(12, 16)})
        EXPECT_EQ(box.image().pixel(edge), rgb(kRed)) << edge.x() << "," << edge.y();
    // The interior spans 6..19 by 7..15 (14 x 9), and no pixel in it differs from blue.
    EXPECT_EQ(paintedArea(box.image().copy(6, 7, 14, 9), rgb(kBlue), &n), QRect());
}

TEST(PictureBoxDrawing, FrameCaptionSitsCentredOnTheTopEdge) {
    PictureBox box;
    whiteBox(box, 200, 80);
    PbSetDefaultFont(box);
    PbDrawFrame(box, {10, 30, 189, 70}, kWhite, kRed, kBlack, "Level");
    const QImage& image = box.image();
    int n = 0;
    // Rows 0..28 lie above the top edge at y 30, so anything painted there belongs to the caption.
    // Its centre should be near the middle of 10..189.
    const QRect text = paintedArea(image.copy(0, 0, 200, 29), rgb(kWhite), &n);  // the caption above the edge
    ASSERT_GT(n, 0);
    EXPECT_NEAR(text.center().x(), 100, 3);
    // The top edge is hidden across the caption's whole width.
    for (int x = text.left(); x <= text.right(); ++x) EXPECT_NE(image.pixel(x, 30), rgb(kRed)) << "edge shows at " << x;
}

TEST(PictureBoxDrawing, InvertGreyTurnsColoursIntoInvertedGreyLevels) {
    PictureBox box;
    whiteBox(box, 4, 1);
    QImage& image = box.image();
    const QRgb in[] = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 255, 0), qRgb(206, 207, 206)};
    // Each value is 255 minus the rounded luma. For (206, 207, 206): 61.594 + 121.509 + 23.484 =
    // 206.587, which rounds to 207, giving 48.
    const int grey[] = {255, 0, 105, 48};
    for (int x = 0; x < 4; ++x) image.setPixel(x, 0, in[x]);
    PbInvertGrey(box);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(box.image().pixel(x, 0), qRgb(grey[x], grey[x], grey[x])) << x;
}

TEST(PictureBoxDrawing, StretchCopiesPixelsWithoutSmoothing) {
    PictureBox source, target;
    whiteBox(source, 2, 2);
    whiteBox(target, 4, 4);
    source.image().setPixel(0, 0, qRgb(255, 0, 0));
    source.image().setPixel(1, 1, qRgb(0, 0, 255));
    // Stretched 2 x 2 to 4 x 4, each source pixel becomes an unblended 2 x 2 block. Unstretched,
    // only the top-left 2 x 2 (red at 0,0 and blue at 1,1) differs from white.
    PbCopyPicture(source, target, true);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(target.image().pixel(x, y), source.image().pixel(x / 2, y / 2)) << x << "," << y;

    whiteBox(target, 4, 4);
    PbCopyPicture(source, target, false);
    EXPECT_EQ(paintedArea(target.image(), qRgb(255, 255, 255)), QRect(0, 0, 2, 2));
}

TEST(PictureBoxDrawing, PixelSizeKeepsTheDrawingAndFillsNewPartsWithTheBackColour) {
    PictureBox box;
    whiteBox(box, 3, 3);
    box.image().setPixel(2, 2, qRgb(1, 2, 3));
    box.backColor = kBlue;
    // Growing from 3 x 3 to 5 x 4 keeps the old pixels, including the old white at 0,0. Only the
    // added area takes the new blue back colour.
    PbSetPixelSize(box, 5, 4);
    EXPECT_EQ(box.image().size(), QSize(5, 4));
    EXPECT_EQ(box.image().pixel(2, 2), qRgb(1, 2, 3));
    EXPECT_EQ(box.image().pixel(4, 3), rgb(kBlue));
    EXPECT_EQ(box.image().pixel(0, 0), rgb(kWhite));
    PbRect r = PbClientRect(box);
    // Here Right and Bottom come back as the width and height, 5 and 4.
    EXPECT_EQ((QRect(r.Left, r.Top, r.Right, r.Bottom)), QRect(0, 0, 5, 4));
}

TEST(PictureBoxDrawing, VerticalLabelIsTheHorizontalTextTurnedToReadUpwards) {
    PictureBox box, flat;
    whiteBox(box, 60, 120);
    PbFontRec font{"MS Sans Serif", 8.25f};
    PbDrawLabel(box, {0, 60, 0, 60}, "Level dB", 20, kWhite, kBlack, font, true);

    whiteBox(flat, 200, 40);
    PbSetFontRec(flat, font);
    flat.foreColor = kBlack;
    PbTextOut(flat, 0, 0, "Level dB");
    // The reference is the same text drawn flat, cropped to its extent and rotated -90° to read
    // upwards. It is converted to RGB32 so that pixels compare exactly with the box.
    const QImage turned = flat.image().copy(0, 0, flat.textWidth("Level dB"), flat.textHeight())
                              .transformed(QTransform().rotate(-90))
                              .convertToFormat(QImage::Format_RGB32);
    const QRect drawn = paintedArea(box.image(), rgb(kWhite));
    const QRect expected = paintedArea(turned, rgb(kWhite));
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_EQ(drawn.size(), expected.size());
    EXPECT_EQ(box.image().copy(drawn), turned.copy(expected));
    EXPECT_NEAR(drawn.center().y(), 60, 2) << "centred on the rectangle's top";
    EXPECT_GE(drawn.left(), 20);
    EXPECT_FALSE(PbTmp1().hasPicture()) << "the scratch box is emptied";
}

TEST(PictureBoxFonts, TableCodesAndSizeSteps) {
    PictureBox box;
    PbSetFont(box, "Courier New", 10);
    // Code 3 gives -1. Code 1 names a missing face and returns 0 without changing the font. Code 0
    // switches to MS Sans Serif at 8.25.
    EXPECT_EQ(PbSetFontByCode(box, 3), -1);
    EXPECT_EQ(PbSetFontByCode(box, 1), 0) << "a face the system lacks";
    EXPECT_EQ(box.fontName, "Courier New");
    EXPECT_EQ(PbSetFontByCode(box, 0), 7.8);
    EXPECT_EQ(box.fontName, "MS Sans Serif");
    EXPECT_EQ(box.fontSize(), 8.25);

    struct Case {
        double start, step;
        bool changed;
        double after;
    } cases[] = {
        {8.25, 0.1, true, 9.0},    // sizes exist in whole pixels: 11 px to 12 px
        {8.25, -0.1, true, 7.5},
        {9.0, 1.0, true, 9.75},
        {1.5, -0.1, true, 0.75},   // the smallest size tried is 1 point
        {0.75, -0.1, false, 0.75},
    };
    for (const Case& c : cases) {
        box.setFontSize(c.start);
        EXPECT_EQ(PbFontSizeStep(box, c.step), c.changed) << c.start << " by " << c.step;
        EXPECT_EQ(box.fontSize(), c.after) << c.start << " by " << c.step;
    }
    PbFontRec rec = PbGetFontRec(box);
    EXPECT_EQ(rec.Name, "MS Sans Serif");
    // PbSetFontRec trims the padding in the caller's record as well.
    PbFontRec padded{"Courier New         ", 12};
    PbSetFontRec(box, padded);
    EXPECT_EQ(padded.Name, "Courier New");
    EXPECT_EQ(box.fontName, "Courier New");
    EXPECT_FALSE(box.fontBold);
}

TEST(PictureBoxFonts, FitToHeightTakesTheLargestFontBelowTheLimit) {
    PictureBox box;
    PbSetDefaultFont(box);
    const int nominal = box.textHeight();
    // Limits above the nominal height keep the default font. Limits at or below it switch to Small
    // Fonts, and the next size up, when one exists at 7 pt or below, must reach the limit, so the
    // chosen size is the largest that fits.
    for (double limit : {100.0, nominal + 1.0, double(nominal), nominal - 3.0, 6.0}) {
        PbFitFontToHeight(box, limit);
        EXPECT_LT(box.textHeight(), limit) << limit;
        if (limit > nominal) {
            EXPECT_EQ(box.fontName, "MS Sans Serif") << limit;
            EXPECT_EQ(box.fontSize(), 8.25) << limit;
        } else {
            EXPECT_EQ(box.fontName, "Small Fonts") << limit;
            PictureBox larger;
            PbSetFont(larger, "Small Fonts", box.fontSize());
            if (PbFontSizeStep(larger, 0.1) && larger.fontSize() <= 7) {
                EXPECT_GE(larger.textHeight(), limit) << limit;
            }
        }
    }
}

TEST(PictureBoxFonts, NumberWidthCountsDigitsSeparatorAndSign) {
    PictureBox box;
    PbSetDefaultFont(box);
    const QString sep = IniGetDecimalSeparator();
    const int zero = box.textWidth("0");
    // Every digit is counted at the width of "0", plus the widths of the separator and the sign.
    EXPECT_EQ(PbNumberWidth(box, "-12" + sep + "5"), 3 * zero + box.textWidth(sep) + box.textWidth("-"));
    EXPECT_EQ(PbNumberWidth(box, "125"), 3 * zero);
}

TEST(PictureBoxFonts, WindowsFacesAreDrawnWithTheirSubstitutes) {
    // Face names are matched regardless of case, and a face counts as installed when a substitute
    // exists; 9 pt comes out at 12 px.
    EXPECT_EQ(gdi::fontFamilyFor("MS Sans Serif"), "Liberation Sans");
    EXPECT_EQ(gdi::fontFamilyFor("courier new"), "Liberation Mono");
    EXPECT_TRUE(gdi::fontInstalled("Courier New"));
    EXPECT_FALSE(gdi::fontInstalled("MS Dialog Light"));
    EXPECT_EQ(QFontInfo(gdi::makeFont("Courier New", 9)).family(), "Liberation Mono");
    EXPECT_EQ(QFontInfo(gdi::makeFont("Courier New", 9)).pixelSize(), 12);
}

}  // namespace
