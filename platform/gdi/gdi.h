#pragma once
// Device contexts, pens and the line and pixel operations the drawing code was written
// against, drawn through a QPainter on a QImage, QPixmap or QPrinter.
//
// Pixel rules: a line covers the pixels of the integer line from its start to its end and
// leaves out the end pixel (so a polyline sets every vertex once and the last not at all);
// a line to the current point draws nothing. Coordinates are logical units of the painter.
//
// Handles are pointers to objects of this layer; a library that links this layer can draw
// into a device context made by the program, since both use the same layout.
#include <cstdint>
#include <vector>

class QPaintDevice;
class QPainter;
class QPoint;
class QRect;
class QColor;
class QImage;

namespace gdi {

using ColorRef = uint32_t;  // 0x00BBGGRR
constexpr ColorRef kInvalidColor = 0xFFFFFFFF;

struct Dc;
struct Object;
using HDC = Dc*;
using HGDIOBJ = Object*;
using HPEN = Object*;

enum PenStyle : int { kPenSolid = 0, kPenNull = 5 };

QColor toQColor(ColorRef c);
ColorRef fromQColor(const QColor& c);

// Starts painting on device; the context owns that painter. Null when painting cannot start.
HDC createDc(QPaintDevice* device);
// The same on an image whose pixels are not set yet: the context paints all of it in background
// before the first drawing or reading through it, and at the latest when it is deleted, unless
// a picture that covers the whole image is written straight into it (opaqueCopyTarget).
HDC createDc(QImage* image, ColorRef background);
// Draws through a painter that is already active and stays the caller's.
HDC createDc(QPainter* painter);
// Ends the context's own painting; selected objects go back to their owners.
bool deleteDc(HDC dc);
QPainter* painterOf(HDC dc);

// Solid or null pens of width 0 or 1 (one pixel); other pens are not made (null).
HPEN createPen(int style, int width, ColorRef color);
// Selects a pen; returns the one it replaced, null on failure.
HGDIOBJ selectObject(HDC dc, HGDIOBJ object);
// False while the object is selected into a context.
bool deleteObject(HGDIOBJ object);

// Sets the current point; previous (x, y) gets the old one when given.
bool moveToEx(HDC dc, int32_t x, int32_t y, int32_t* previousX = nullptr, int32_t* previousY = nullptr);
// Line in the selected pen from the current point, end pixel left out; the end becomes current.
bool lineTo(HDC dc, int32_t x, int32_t y);
// The colour set, or kInvalidColor when the pixel lies outside the device.
ColorRef setPixel(HDC dc, int32_t x, int32_t y, ColorRef color);

// The device's pixels of the area (0, 0)-(width, height) as 8-bit RGB, as drawn so far;
// parts outside the device read black. False without a raster device or for an empty area.
bool readImage(HDC dc, int32_t width, int32_t height, QImage& out);
// The image the context draws on, when it is a QImage; null for other devices. Its pixels
// are read in place, without a copy.
const QImage* deviceImage(HDC dc);
// Copies the image 1:1 with its top-left corner at (x, y) of the device, not transformed.
bool drawImage(HDC dc, int32_t x, int32_t y, const QImage& image);
// The 32-bit image the context draws on, when drawImage would put an opaque picture's pixels
// into it unchanged (no clip, no opacity, no scale, a copying composition mode), so that a
// decoder may write the rows of such a picture of width x height, at most the image's size,
// there itself; null otherwise.
// A picture that covers the whole image spares the background the context still owes it: the
// caller then sets every pixel, or on failure paints the image itself.
QImage* opaqueCopyTarget(HDC dc, int32_t width, int32_t height);

// Pixels of the line from (x0, y0) towards (x1, y1), end left out, only those inside the
// inclusive bounds [left, right] x [top, bottom]. Coordinates may be anywhere in 32 bits.
struct Pixel {
    int32_t x, y;
    bool operator==(const Pixel&) const = default;
};
void linePixels(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t left, int32_t top, int32_t right,
                int32_t bottom, std::vector<Pixel>& out);

}  // namespace gdi
