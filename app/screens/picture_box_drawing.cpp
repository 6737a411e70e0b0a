/*
 * Draws on picture boxes: text placed by its line's top-left, filled rectangles, framed captions,
 * flat or upright labels, copies and grey inversion. The font helpers pick faces and sizes. The
 * fitter walks kFontTable face by face and, within a face, lowers the size in 0.1-point steps
 * until a line fits. Upright labels are drawn flat in PbTmp1, then turned a quarter turn pixel by
 * pixel.
 */
#include "screens/picture_box_drawing.h"

#include <QPainter>

#include <cmath>

#include "gdi/fonts.h"
#include "shell/settings_file.h"

namespace {

struct TableFont {
    const char* face;
    double nominal, smallest;
};

// The line-height fitter's faces, tried in this order.
constexpr TableFont kFontTable[] = {
    {"MS Sans Serif", 8.25, 7.8},
    {"MS Dialog Light", 6, 6},
    {"Small Fonts", 7, 1},
};

const QString kDefaultFace = QStringLiteral("MS Sans Serif");
constexpr double kDefaultSize = 8.25;

// Text positions are whole pixels: halves go to the even one.
int32_t pixel(double v) { return int32_t(std::nearbyint(v)); }

// y is the top of the line, and the baseline sits one ascent lower. The box is not refreshed here.
void paintText(PictureBox& box, int32_t x, int32_t y, const QString& text) {
    QPainter p(&box.image());
    const QFont font = box.font();
    p.setFont(font);
    p.setPen(gdi::toQColor(box.foreColor));
    p.drawText(QPoint(x, y + QFontMetrics(font).ascent()), text);
}

}  // namespace

void PbClearPicture(PictureBox& box) { box.clearPicture(); }

void PbSetPixelSize(PictureBox& box, int16_t width, int16_t height) { box.setPixelSize(width, height); }

PbRect PbClientRect(const PictureBox& box) { return {0, 0, box.width(), box.height()}; }

void PbTextOut(PictureBox& box, int32_t x, int32_t y, const QString& text) {
    paintText(box, x, y, text);
    box.refresh();
}

void PbTextOutColor(PictureBox& box, int32_t x, int32_t y, const QString& text, gdi::ColorRef colour, bool flag) {
    box.foreColor = colour;
    box.fontUnderline = flag;
    PbTextOut(box, x, y, text);
}

void PbFillRect(PictureBox& box, const PbRect& rect, gdi::ColorRef colour) {
    // Both corners are inclusive, so Left equal to Right gives a one-pixel column, and an inverted
    // rectangle draws nothing. No refresh happens here.
    if (rect.Right < rect.Left || rect.Bottom < rect.Top) return;
    QPainter p(&box.image());
    p.fillRect(QRect(QPoint(rect.Left, rect.Top), QPoint(rect.Right, rect.Bottom)), gdi::toQColor(colour));
}

void PbDrawFrame(PictureBox& box, const PbRect& rect, gdi::ColorRef background, gdi::ColorRef frame,
                 gdi::ColorRef captionColour, const QString& caption) {
    PbFillRect(box, rect, background);
    for (const PbRect& edge : {PbRect{rect.Left, rect.Top, rect.Right, rect.Top},
                               PbRect{rect.Left, rect.Bottom, rect.Right, rect.Bottom},
                               PbRect{rect.Left, rect.Top, rect.Left, rect.Bottom},
                               PbRect{rect.Right, rect.Top, rect.Right, rect.Bottom}})
        PbFillRect(box, edge, frame);
    box.foreColor = frame;
    if (!caption.isEmpty()) {
        const int32_t width = box.textWidth(caption);
        const int32_t lineHeight = box.textHeight();
        // The caption is centred across the width and straddles the top edge. With Left 10, Right
        // 110 and a 40-pixel caption, x = 10 + (100 - 40) / 2 = 40. Its background fill hides the
        // edge behind it.
        const int32_t x = pixel(rect.Left + ((rect.Right - rect.Left) - width) / 2.0);
        const int32_t y = rect.Top - lineHeight / 2;
        PbFillRect(box, {x, y, x + width, y + lineHeight}, background);
        PbTextOutColor(box, x, y, caption, captionColour, false);
    }
    box.refresh();
}

void PbDrawLabel(PictureBox& box, const PbRect& rect, const QString& text, int32_t x, gdi::ColorRef background,
                 gdi::ColorRef textColour, PbFontRec& font, bool vertical) {
    PbFillRect(box, rect, background);
    PbSetFontRec(box, font);
    const int32_t h = box.textHeight();
    box.foreColor = textColour;
    if (!vertical) {
        // The text is centred on rect.Top: with Top 100 and a 13-pixel line, 93.5 rounds to 94.
        PbTextOut(box, x, pixel(rect.Top - h / 2.0), text);
        return;
    }
    const int32_t w = box.textWidth(text);
    if (w < 1) return;
    // Upright text is drawn flat and without underline in PbTmp1. Pixel (j, i) then goes to (x +
    // i, top + w - j), so the text reads upwards from the bottom with the tops of its lines facing
    // left.
    PictureBox& scratch = PbTmp1();
    scratch.setPixelSize(w, h);
    scratch.backColor = background;
    scratch.clear();
    scratch.fontName = box.fontName;
    scratch.setFontSize(box.fontSize());
    scratch.fontBold = box.fontBold;
    scratch.fontItalic = box.fontItalic;
    scratch.fontUnderline = false;
    scratch.foreColor = textColour;
    paintText(scratch, 0, 0, text);
    const QImage& drawn = scratch.constImage();
    QImage& target = box.image();
    const QRgb back = gdi::toQColor(background).rgb();
    // Rounded once: rounding each row's half-pixel position apart would fold rows together.
    const int32_t top = pixel(rect.Top - w / 2.0);
    for (int32_t i = 0; i < h; ++i)
        for (int32_t j = 0; j < w; ++j) {
            const QRgb c = drawn.pixel(j, i);
            const int32_t tx = x + i, ty = top + w - j;
            // Background-coloured pixels are skipped, so only glyphs land on the box, and pixels
            // outside it are dropped. With w = 40 and Top = 100, top is 80 and the text spans rows
            // 81 to 120.
            if (c != back && target.rect().contains(tx, ty)) target.setPixel(tx, ty, c);
        }
    scratch.clearPicture();
    box.refresh();
}

// Every digit is taken as wide as 0, plus one separator and one minus if present. For -12.5 with
// separator ".", that is 5 - 1 - 1 = 3 digits.
int32_t PbNumberWidth(const PictureBox& box, const QString& number) {
    const QString separator = IniGetDecimalSeparator();
    const bool hasSeparator = !separator.isEmpty() && number.contains(separator);
    const bool hasMinus = number.contains('-');
    const int32_t digits = int32_t(number.size()) - (hasSeparator ? 1 : 0) - (hasMinus ? 1 : 0);
    return digits * box.textWidth(QStringLiteral("0")) + (hasSeparator ? box.textWidth(separator) : 0) +
           (hasMinus ? box.textWidth(QStringLiteral("-")) : 0);
}

void PbSetFont(PictureBox& box, const QString& face, double size) {
    if (size > 0) box.setFontSize(size);
    box.fontName = face;
    if (size > 0) box.setFontSize(size);
    box.fontBold = false;
    box.fontItalic = false;
}

void PbSetDefaultFont(PictureBox& box) { PbSetFont(box, kDefaultFace, kDefaultSize); }

void PbSetFontRec(PictureBox& box, PbFontRec& font) {
    while (font.Name.endsWith(' ')) font.Name.chop(1);
    PbSetFont(box, font.Name, font.Size);
}

PbFontRec PbGetFontRec(const PictureBox& box) { return {box.fontName.left(20), float(box.fontSize())}; }

void PbCopyFontRec(const PbFontRec& source, PbFontRec& destination) {
    destination.Name = source.Name;
    destination.Size = source.Size;
}

// Tries start + k * step until the realised size moves in the step's direction, staying within 5
// points of the start and never below 1. From 8.25 with step -0.1, the tries run 8.15, 8.05 and on
// down to 3.25. If none moves it, the start size is put back and false is returned; a zero step
// tries once.
bool PbFontSizeStep(PictureBox& box, double step) {
    const double start = box.fontSize();
    const double lowest = std::max(start - 5, 1.0);
    for (int k = 1;; ++k) {
        const double tried = start + k * step;
        if (step >= 0 ? tried > start + 5 + 1e-9 : tried < lowest - 1e-9) break;
        box.setFontSize(tried);
        if (step >= 0 ? box.fontSize() > start : box.fontSize() < start) return true;
        if (step == 0) break;
    }
    box.setFontSize(start);
    return false;
}

// Returns -1 past the table's end and 0 when the face is not installed, leaving the box as it was.
// Otherwise it sets the nominal size and returns the smallest.
double PbSetFontByCode(PictureBox& box, int16_t code) {
    if (code < 0 || code >= int16_t(std::size(kFontTable))) return -1;
    const TableFont& f = kFontTable[code];
    if (!gdi::fontInstalled(QLatin1String(f.face))) return 0;
    PbSetFont(box, QLatin1String(f.face), f.nominal);
    return f.smallest;
}

void PbFitFontToHeight(PictureBox& box, double maxLineHeight) {
    for (int16_t code = 0;; ++code) {
        const double smallest = PbSetFontByCode(box, code);
        if (smallest < 0) return;
        if (smallest == 0) continue;
        // A face still too tall at its smallest size is skipped. Otherwise the nominal size is
        // stepped down until a line is strictly lower than the limit; failing to shrink, or
        // dropping below smallest, moves on to the next face. Past the last face, the box keeps
        // what the last try left.
        box.setFontSize(smallest);
        if (box.textHeight() >= maxLineHeight) continue;
        PbSetFontByCode(box, code);
        for (;;) {
            if (box.fontSize() < smallest) break;
            if (box.textHeight() < maxLineHeight) return;
            if (!PbFontSizeStep(box, -0.1)) break;
        }
    }
}

void PbFitFontToLines(PictureBox& box, double height, int32_t lines) {
    if (lines < 1) return;
    // The extra 0.1 lets an exact fit pass the strict test: 100 pixels for 10 lines gives 10.1, so
    // a 10-pixel line is accepted.
    PbFitFontToHeight(box, height / lines + 0.1);
}

bool PbShrinkFont(PictureBox& box) {
    const int before = box.textHeight();
    // The limit is the current line height, so the fit must come out strictly lower, and the
    // fitter may also change the face.
    PbFitFontToHeight(box, before);
    return box.textHeight() < before;
}

bool PbFitFontRec(PictureBox& box, PbFontRec& font) {
    PbSetFontRec(box, font);
    if (!PbShrinkFont(box)) return false;
    font = PbGetFontRec(box);
    return true;
}

void PbStretchBitmap(QPainter& destination, const QRect& destArea, const QImage& source, const QRect& sourceArea) {
    if (source.isNull() || destArea.isEmpty() || sourceArea.isEmpty()) return;
    destination.save();
    destination.setRenderHint(QPainter::SmoothPixmapTransform, false);
    destination.drawImage(destArea, source, sourceArea);
    destination.restore();
}

void PbCopyPicture(PictureBox& source, PictureBox& destination, bool stretch) {
    const QRect sourceArea(0, 0, source.width(), source.height());
    const QRect destArea(0, 0, stretch ? destination.width() : source.width(),
                         stretch ? destination.height() : source.height());
    // An opaque picture that covers the destination 1:1 would be copied pixel for pixel: the
    // destination shares it instead.
    const QImage& picture = source.constImage();
    if (picture.format() == QImage::Format_RGB32 && picture.size() == sourceArea.size() &&
        destArea.size() == sourceArea.size() && destArea.size() == QSize(destination.width(), destination.height())) {
        // The drawing is shared only when the source is RGB32 and its drawing matches both its own
        // size and the destination's. Otherwise it is scaled into the destination, or copied at
        // the source's size when stretch is false.
        destination.sharePicture(source);
        destination.refresh();
        return;
    }
    {
        QPainter p(&destination.image());
        PbStretchBitmap(p, destArea, source.image(), sourceArea);
    }
    destination.refresh();
}

void PbInvertGrey(PictureBox& box) {
    QImage& image = box.image();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            // Grey uses the 0.299, 0.587 and 0.114 luma weights and is then inverted, with alpha
            // kept. Pure red gives 76 and becomes 179.
            const int grey = int(std::nearbyint(0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c)));
            const int v = 255 - grey;
            line[x] = (c & 0xFF000000u) | QRgb(v << 16 | v << 8 | v);
        }
    }
    box.refresh();
}
