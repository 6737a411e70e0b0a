#pragma once
// The drawing helpers of picture boxes: sizing in pixels, fonts and their fitting, text
// (also rotated), filled and framed rectangles, stretched copies and inverted grey.
#include <QRect>
#include <QString>

#include <cstdint>

#include "gdi/gdi.h"
#include "screens/picture_box.h"

class QImage;
class QPainter;

struct PbFontRec {
    QString Name;  // at most 20 characters
    float Size = 0;
};

// Left, Top, Right, Bottom in pixels.
struct PbRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

void PbClearPicture(PictureBox& box);
void PbSetPixelSize(PictureBox& box, int16_t width, int16_t height);
PbRect PbClientRect(const PictureBox& box);
void PbTextOut(PictureBox& box, int32_t x, int32_t y, const QString& text);
// The flag is the box's underline switch (off: no underline).
void PbTextOutColor(PictureBox& box, int32_t x, int32_t y, const QString& text, gdi::ColorRef colour, bool flag);
// Fills Left..Right by Top..Bottom, both edges included.
void PbFillRect(PictureBox& box, const PbRect& rect, gdi::ColorRef colour);
void PbDrawFrame(PictureBox& box, const PbRect& rect, gdi::ColorRef background, gdi::ColorRef frame,
                 gdi::ColorRef captionColour, const QString& caption);
// A label whose vertical centre lies on rect.Top; vertical labels read from bottom to top
// with their first row at column x.
void PbDrawLabel(PictureBox& box, const PbRect& rect, const QString& text, int32_t x, gdi::ColorRef background,
                 gdi::ColorRef textColour, PbFontRec& font, bool vertical);
int32_t PbNumberWidth(const PictureBox& box, const QString& number);

void PbSetFont(PictureBox& box, const QString& face, double size);
void PbSetDefaultFont(PictureBox& box);
void PbSetFontRec(PictureBox& box, PbFontRec& font);
PbFontRec PbGetFontRec(const PictureBox& box);
void PbCopyFontRec(const PbFontRec& source, PbFontRec& destination);
// Steps the size until the size actually set differs from the start (at most 5 points away,
// never below 1 point); true when it changed, else the start size is set again.
bool PbFontSizeStep(PictureBox& box, double step);
// The code's smallest size when its face is installed (then set at its nominal size), 0
// when it is not installed, -1 for a code outside the table.
double PbSetFontByCode(PictureBox& box, int16_t code);
void PbFitFontToHeight(PictureBox& box, double maxLineHeight);
void PbFitFontToLines(PictureBox& box, double height, int32_t lines);
bool PbShrinkFont(PictureBox& box);
bool PbFitFontRec(PictureBox& box, PbFontRec& font);

// Copies sourceArea of the picture to destArea of the painter's device, stretched pixel
// by pixel (no smoothing). Areas are left, top, width, height.
void PbStretchBitmap(QPainter& destination, const QRect& destArea, const QImage& source, const QRect& sourceArea);
void PbCopyPicture(PictureBox& source, PictureBox& destination, bool stretch);
// Every pixel becomes 255 minus its grey level (0.299 R + 0.587 G + 0.114 B).
void PbInvertGrey(PictureBox& box);
