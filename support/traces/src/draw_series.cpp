/*
 * Draws one series of a trace set as a polyline in a device context, turning each sample into a
 * pixel through trace_math's conversions. It selects a pen of the series colour and locks the
 * sample block for the length of the drawing. On each exit after a step has succeeded, that step
 * is released again, the pen put back last.
 */
#include <algorithm>
#include <cstdint>

#include "fennick.h"
#include "gdi/gdi.h"
#include "trace_math.h"

namespace trazel {

// One series as a polyline through its samples' pixels. Missing samples break the line;
// a valid sample between two missing ones shows as a single pixel. Nothing is clipped:
// the caller clips the device context.
void drawSeries(gdi::Dc* dc, const SwpTraceSet& set, const SwpDiagram& d, int index) {
    const SwpYseries& s = set.Series[index];
    if (s.SampleCount < 1) return;
    const int64_t first = std::max<int32_t>(xvalueToSample(d.XStart, set), 0);
    int64_t last = xvalueToSample(d.XStop, set);
    // At least two sample steps must lie between XStart and XStop: samples 10 to 11 draw nothing,
    // while 10 to 12 go on. The sample count clips only afterwards, so SampleCount 5 with first 10
    // ends at the next check.
    if (last - first <= 1) return;
    last = std::min<int64_t>(last, int64_t(s.SampleCount) - 1);
    if (last < first) return;

    gdi::HPEN pen = gdi::createPen(gdi::kPenSolid, 1, s.Colour);
    gdi::HGDIOBJ previousPen = pen ? gdi::selectObject(dc, pen) : nullptr;
    GenElemsHandle block = s.Samples;
    // On failure the previous pen goes back into the context before the new pen is deleted.
    if (!previousPen || !GenElemsLock(&block)) {
        if (previousPen) gdi::selectObject(dc, previousPen);
        gdi::deleteObject(pen);
        return;
    }

    auto pixelOf = [&](int32_t k, double y) {
        return gdi::Pixel{xvalueToPixel(sampleToXvalue(k, set), d), yvalueToPixel(y, s, d)};
    };
    double prevValue = sampleToYvalue(int32_t(first), s);
    gdi::Pixel prev = pixelOf(int32_t(first), prevValue);
    gdi::moveToEx(dc, prev.x, prev.y);
    for (int64_t k = first + 1; k <= last; ++k) {
        const double value = sampleToYvalue(int32_t(k), s);
        const gdi::Pixel here = pixelOf(int32_t(k), value);
        // A sample on the same pixel as the previous one draws nothing, but its value still
        // becomes the previous value.
        if (!(here == prev)) {
            const bool prevValid = isValidValue(prevValue), valid = isValidValue(value);
            // Where a run of valid samples ends, its last pixel is set, so a valid sample between
            // missing ones shows as a dot.
            if (prevValid && valid)
                gdi::lineTo(dc, here.x, here.y);
            else if (prevValid)
                gdi::setPixel(dc, prev.x, prev.y, s.Colour);
            else if (valid)
                gdi::moveToEx(dc, here.x, here.y);
        }
        prevValue = value;
        prev = here;
    }
    // A run that lasts to the final sample gets its last pixel set here.
    if (isValidValue(prevValue)) gdi::setPixel(dc, prev.x, prev.y, s.Colour);

    GenElemsUnlock(&block);
    gdi::selectObject(dc, previousPen);
    gdi::deleteObject(pen);
}

}  // namespace trazel
