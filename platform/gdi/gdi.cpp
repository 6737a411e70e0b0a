/*
 * Gives drawing code device contexts and pens in the GDI style on top of a QPainter: a Dc holds
 * its painter, which it owns when the context began it, plus the selected pen and the current
 * point. Pens are Objects whose selection count blocks deleteObject while any context holds them,
 * and one shared stock black pen is selected into each new context. Each call that draws or reads
 * goes through settled first, which pays a background owed by an image context exactly once.
 * lineTo asks linePixels only for the pixels inside the drawable bounds and plots each one as a
 * single device pixel.
 */
#include "gdi/gdi.h"

#include <QColor>
#include <QImage>
#include <QPaintDevice>
#include <QPixmap>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <memory>

namespace gdi {

struct Object {
    bool stock = false;
    // Number of contexts that have this object selected; deleteObject refuses while it is above
    // zero.
    int selections = 0;
    int style = kPenSolid;
    ColorRef color = 0;
};

struct Dc {
    QPainter* painter = nullptr;
    std::unique_ptr<QPainter> own;
    Object* pen = nullptr;
    int32_t x = 0, y = 0;
    // Also the marker for nothing owed; createDc masks the background to 24 bits, so a real colour
    // can never equal kInvalidColor.
    ColorRef owedBackground = kInvalidColor;  // still to be painted over the whole device
};

namespace {

Object* blackPen() {
    // Stock, so deleteObject never frees it; its count rises with each context that selects it.
    static Object pen{true, 0, kPenSolid, 0};
    return &pen;
}

void release(Object* o) {
    // Never goes below zero, so a stray release cannot make a selected object look free.
    if (o && o->selections > 0) --o->selections;
}

// The device's pixels in the painter's logical units, so that far-off lines cost nothing.
bool drawableBounds(QPainter& p, QRect* bounds) {
    QPaintDevice* device = p.device();
    if (!device) return false;
    QRect area(0, 0, device->width(), device->height());
    bool invertible = true;
    QTransform back = p.combinedTransform().inverted(&invertible);
    if (!invertible) return false;
    // Widened by a pixel on each side so that rounding in the inverse mapping does not cut off
    // edge pixels.
    QRect logical = back.mapRect(QRectF(area)).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (p.hasClipping()) logical &= p.clipBoundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    if (logical.isEmpty()) return false;
    *bounds = logical;
    return true;
}

// Draws single device pixels in one colour, leaving the caller's painter state as it was.
void plot(QPainter& p, const std::vector<Pixel>& pixels, ColorRef color) {
    if (pixels.empty()) return;
    std::vector<QPoint> points;
    points.reserve(pixels.size());
    for (const Pixel& px : pixels) points.emplace_back(px.x, px.y);
    // save and restore keep the caller's pen, brush and antialiasing, because plot changes all
    // three.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(toQColor(color));
    pen.setWidth(1);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPoints(points.data(), int(points.size()));
    p.restore();
}

// The context's painter, once the device has the background the context owes it.
QPainter& settled(HDC dc) {
    QPainter& p = *dc->painter;
    if (dc->owedBackground == kInvalidColor) return p;
    const QColor colour = toQColor(dc->owedBackground);
    // Cleared before the fill, so the background is painted only once even when settled runs
    // again.
    dc->owedBackground = kInvalidColor;
    p.save();
    // With no transform, clip or opacity and in Source mode, the fill replaces every device pixel
    // whatever state the caller left the painter in.
    p.resetTransform();
    p.setClipping(false);
    p.setOpacity(1.0);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(0, 0, p.device()->width(), p.device()->height()), colour);
    p.restore();
    return p;
}

// Minor coordinate of step i: rounds i * dMinor / steps to the nearest, halves away from the start.
int64_t minorAt(int64_t minor0, int sign, int64_t dMinor, int64_t steps, int64_t i) {
    // This gives floor(i*dMinor/steps + 1/2). For steps 4, dMinor 2 and i 1 it is (4+4)/8 = 1.
    // Using __int128 keeps 2*i*dMinor from overflowing when both come near 2^32.
    __int128 num = __int128(2) * i * dMinor + steps;
    return minor0 + sign * int64_t(num / (__int128(2) * steps));
}

}  // namespace

// ColorRef stores red in the low byte, so 0x000000FF is pure red.
QColor toQColor(ColorRef c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

ColorRef fromQColor(const QColor& c) { return ColorRef(c.red()) | ColorRef(c.green()) << 8 | ColorRef(c.blue()) << 16; }

HDC createDc(QPaintDevice* device) {
    if (!device) return nullptr;
    auto painter = std::make_unique<QPainter>();
    // If begin fails, the unique_ptr destroys the painter and no context is made.
    if (!painter->begin(device)) return nullptr;
    HDC dc = createDc(painter.get());
    // The owning pointer is stored only after the borrowing overload succeeds. That overload
    // cannot fail here, because begin just made the painter active.
    dc->own = std::move(painter);
    return dc;
}

HDC createDc(QImage* image, ColorRef background) {
    HDC dc = createDc(static_cast<QPaintDevice*>(image));
    // Masking turns even kInvalidColor into 0x00FFFFFF (white), so an image context always owes a
    // background.
    if (dc) dc->owedBackground = background & 0x00FFFFFF;
    return dc;
}

HDC createDc(QPainter* painter) {
    if (!painter || !painter->isActive()) return nullptr;
    auto* dc = new Dc;
    dc->painter = painter;
    dc->pen = blackPen();
    ++dc->pen->selections;
    return dc;
}

bool deleteDc(HDC dc) {
    if (!dc) return false;
    release(dc->pen);
    // Pays any owed background even when nothing was drawn, so the image never stays unset.
    settled(dc);
    // Only a painter the context began is ended; a borrowed painter stays active for its caller.
    if (dc->own) dc->own->end();
    delete dc;
    return true;
}

// Settled first, so drawing the caller does through this painter lands on top of the background.
QPainter* painterOf(HDC dc) { return dc ? &settled(dc) : nullptr; }

HPEN createPen(int style, int width, ColorRef color) {
    if ((style != kPenSolid && style != kPenNull) || width < 0 || width > 1) return nullptr;
    // The colour is masked to 24 bits, so a pen can never carry the kInvalidColor marker.
    return new Object{false, 0, style, color & 0x00FFFFFF};
}

HGDIOBJ selectObject(HDC dc, HGDIOBJ object) {
    if (!dc || !object) return nullptr;
    Object* previous = dc->pen;
    // The count goes up before the old pen is released, so selecting the already selected pen
    // leaves its count unchanged.
    ++object->selections;
    release(previous);
    dc->pen = object;
    return previous;
}

bool deleteObject(HGDIOBJ object) {
    if (!object || object->selections > 0) return false;
    // A stock object reports success but stays alive, since other contexts may still use it.
    if (!object->stock) delete object;
    return true;
}

bool moveToEx(HDC dc, int32_t x, int32_t y, int32_t* previousX, int32_t* previousY) {
    if (!dc) return false;
    if (previousX) *previousX = dc->x;
    if (previousY) *previousY = dc->y;
    dc->x = x;
    dc->y = y;
    return true;
}

bool lineTo(HDC dc, int32_t x, int32_t y) {
    if (!dc) return false;
    int32_t fromX = dc->x, fromY = dc->y;
    // The current point moves even when nothing is drawn, with a null pen or no drawable area.
    dc->x = x;
    dc->y = y;
    if (dc->pen->style == kPenNull) return true;
    QRect bounds;
    QPainter& p = settled(dc);
    if (!drawableBounds(p, &bounds)) return true;
    std::vector<Pixel> pixels;
    // Only the visible part of the line is generated, so endpoints anywhere in 32 bits cost work
    // only for on-screen pixels.
    linePixels(fromX, fromY, x, y, bounds.left(), bounds.top(), bounds.right(), bounds.bottom(), pixels);
    plot(p, pixels, dc->pen->color);
    return true;
}

ColorRef setPixel(HDC dc, int32_t x, int32_t y, ColorRef color) {
    if (!dc) return kInvalidColor;
    QPainter& p = settled(dc);
    // A pixel counts as inside when its mapped centre falls in the device, which makes scaled
    // contexts test the right device pixel.
    const QPointF centre = p.combinedTransform().map(QPointF(x + 0.5, y + 0.5));
    if (!QRectF(0, 0, p.device()->width(), p.device()->height()).contains(centre)) return kInvalidColor;
    if (p.hasClipping() && !p.clipRegion().contains(QPoint(x, y))) return kInvalidColor;
    color &= 0x00FFFFFF;
    plot(p, {Pixel{x, y}}, color);
    return color;
}

bool readImage(HDC dc, int32_t width, int32_t height, QImage& out) {
    if (!dc || width <= 0 || height <= 0) return false;
    QPaintDevice* device = settled(dc).device();
    if (!device) return false;
    QImage area;
    if (device->devType() == QInternal::Image) {
        // QImage::copy fills the part outside the source with zero, which with alpha is
        // transparent and is turned black below.
        area = static_cast<QImage*>(device)->copy(0, 0, width, height);
    } else if (device->devType() == QInternal::Pixmap) {
        area = static_cast<QPixmap*>(device)->toImage().copy(0, 0, width, height);
    } else {
        return false;
    }
    if (area.isNull()) return false;
    // Pixels beyond the device come back transparent: they read as black.
    if (area.hasAlphaChannel()) {
        QImage black(area.size(), QImage::Format_RGB32);
        black.fill(Qt::black);
        QPainter p(&black);
        p.drawImage(0, 0, area);
        p.end();
        area = black;
    }
    out = area.convertToFormat(QImage::Format_RGB888);
    return !out.isNull();
}

const QImage* deviceImage(HDC dc) {
    // Settled so that a caller reading pixels in place sees the owed background.
    QPaintDevice* device = dc && dc->painter ? settled(dc).device() : nullptr;
    return device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device) : nullptr;
}

QImage* opaqueCopyTarget(HDC dc, int32_t width, int32_t height) {
    // Takes the painter directly, not through settled, so a full-size copy can skip the background
    // fill.
    QPainter* p = dc ? dc->painter : nullptr;
    QPaintDevice* device = p && p->isActive() ? p->device() : nullptr;
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    const bool copies = p->compositionMode() == QPainter::CompositionMode_SourceOver ||
                        p->compositionMode() == QPainter::CompositionMode_Source;
    // A shared image would be copied by the first write, away from what the painter draws on.
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
         format != QImage::Format_ARGB32_Premultiplied) ||
        !copies || p->hasClipping() || p->opacity() != 1.0 || image->devicePixelRatio() != 1.0 ||
        !image->isDetached() || width > image->width() || height > image->height())
        return nullptr;
    // The caller promises to set every pixel, so the owed fill is dropped unpainted. A smaller
    // picture needs the background around it, so the fill is paid first.
    if (width == image->width() && height == image->height()) dc->owedBackground = kInvalidColor;
    else settled(dc);
    return image;
}

bool drawImage(HDC dc, int32_t x, int32_t y, const QImage& image) {
    if (!dc || image.isNull()) return false;
    QPainter& p = settled(dc);
    p.save();
    // With the transform reset, image pixels map 1:1 onto device pixels at (x, y).
    p.resetTransform();
    p.drawImage(x, y, image);
    p.restore();
    return true;
}

void linePixels(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t left, int32_t top, int32_t right,
                int32_t bottom, std::vector<Pixel>& out) {
    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    // A zero-length line draws nothing, as the end pixel is left out; inverted bounds hold no
    // pixels.
    if ((adx == 0 && ady == 0) || left > right || top > bottom) return;

    // Walk the major axis one pixel a step; steps 0 .. steps-1 (the end is left out).
    const bool xMajor = adx >= ady;
    const int64_t steps = xMajor ? adx : ady;
    const int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
    const int majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const int64_t dMinor = xMajor ? ady : adx;
    const int64_t majLo = xMajor ? left : top, majHi = xMajor ? right : bottom;
    const int64_t minLo = xMajor ? top : left, minHi = xMajor ? bottom : right;

    // Steps whose major coordinate lies inside the bounds.
    int64_t first = majorSign > 0 ? majLo - major0 : major0 - majHi;
    int64_t last = majorSign > 0 ? majHi - major0 : major0 - majLo;
    first = std::max<int64_t>(first, 0);
    // steps - 1 drops the end pixel. From x 0 to 10 with bounds 3 to 20, the steps run from 3 to
    // 9.
    last = std::min<int64_t>(last, steps - 1);
    if (first > last) return;

    // The minor coordinate moves one way only: narrow to the steps inside its bounds.
    auto minor = [&](int64_t i) { return minorAt(minor0, minorSign, dMinor, steps, i); };
    auto inFront = [&](int64_t i) { return minorSign > 0 ? minor(i) < minLo : minor(i) > minHi; };
    auto beyond = [&](int64_t i) { return minorSign > 0 ? minor(i) > minHi : minor(i) < minLo; };
    int64_t lo = first, hi = last + 1;  // first step not in front
    // Binary search works because the minor coordinate is monotonic in the step. This finds the
    // first step that is not before minLo, or after minHi for a line going down.
    while (lo < hi) {
        int64_t mid = lo + (hi - lo) / 2;
        if (inFront(mid)) lo = mid + 1; else hi = mid;
    }
    first = lo;
    lo = first, hi = last + 1;  // first step beyond
    // Searches for the first step past the far minor bound; the steps before it stay inside both
    // axes.
    while (lo < hi) {
        int64_t mid = lo + (hi - lo) / 2;
        if (beyond(mid)) hi = mid; else lo = mid + 1;
    }
    last = lo - 1;

    for (int64_t i = first; i <= last; ++i) {
        int64_t major = major0 + majorSign * i, m = minor(i);
        // Both coordinates lie within the 32-bit bounds, so narrowing them back to int32_t loses
        // nothing.
        out.push_back(xMajor ? Pixel{int32_t(major), int32_t(m)} : Pixel{int32_t(m), int32_t(major)});
    }
}

}  // namespace gdi
