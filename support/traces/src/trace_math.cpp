/*
 * Converts between sample numbers, x values, y values and pixel positions of a trace diagram. X
 * maps linearly onto the span from PixelLeft to PixelRight, on log10 values when LogX is 1. Y is
 * first converted from the series' stored unit into its display unit, then mapped downward from
 * PixelTop. Failures come back as kSwpInvalidPixel or kSwpNoValue, and every pixel result passes
 * through truncToPixel.
 */
#include "trace_math.h"

#include <cmath>
#include <limits>

#include "dorvane.h"
#include "fennick.h"

namespace trazel {
namespace {

// Unit of the reference level handed to the level conversion.
constexpr int32_t kReferenceUnit = 22;

// The axis ends and a value as the axis measures them: logarithms on a logarithmic axis.
struct XAxis {
    // The axis start and stop, which on a logarithmic axis are already log10 of those ends.
    double a = 0, b = 0;
    bool log = false;
};

bool xAxisOf(const SwpDiagram& d, XAxis* axis) {
    if (d.LogX != 1) {
        *axis = {d.XStart, d.XStop, false};
        return true;
    }
    double start = d.XStart;
    // A start that is not positive, or is below XLogLow/1e9, is replaced by XLogLow. For example,
    // XStart 0 with XLogLow 10 gives a = 1.
    if (!(start > 0 && start >= d.XLogLow / 1e9)) {
        if (!(d.XLogLow > 0)) return false;
        start = d.XLogLow;
    }
    if (!(d.XStop > 0)) return false;
    *axis = {std::log10(start), std::log10(d.XStop), true};
    return true;
}

}  // namespace

int32_t truncToPixel(double v) {
    if (std::isnan(v)) return kSwpInvalidPixel;
    v = std::trunc(v);
    if (v >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    // Clamps here rather than returning kSwpInvalidPixel, so a far-off value still yields a usable
    // edge pixel.
    if (v <= double(kSwpInvalidPixel + 1)) return kSwpInvalidPixel + 1;
    return int32_t(v);
}

bool isValidValue(double y) { return y != kSwpNoValue && y != -kSwpNoValue; }

double sampleToXvalue(int32_t sample, const SwpTraceSet& set) {
    if (sample < 0 || sample > kSwpGridSteps) return kSwpNoValue;
    // Sample 0 gives XFirst and sample kSwpGridSteps gives XLast.
    return set.XFirst + sample * (set.XLast - set.XFirst) / kSwpGridSteps;
}

int32_t xvalueToSample(double x, const SwpTraceSet& set) {
    const double span = set.XLast - set.XFirst;
    if (!(span > 0)) return kSwpInvalidPixel;
    // Adding 0.5 before truncating rounds to the nearest sample when x is at or past XFirst.
    return truncToPixel((x - set.XFirst) * kSwpGridSteps / span + 0.5);
}

int32_t xvalueToPixel(double x, const SwpDiagram& d) {
    if (x == kSwpNoValue) return kSwpInvalidPixel;
    XAxis axis;
    if (!xAxisOf(d, &axis)) return kSwpInvalidPixel;
    double v = x;
    if (axis.log) {
        if (!(x > 0)) return kSwpInvalidPixel;
        v = std::log10(x);
    }
    if (axis.b == axis.a) return kSwpInvalidPixel;
    const double width = double(d.PixelRight) - double(d.PixelLeft);
    // Example: pixels 0 to 100 on a log axis from 10 to 1000 (a=1, b=3), x=100 gives v=2, so the
    // pixel is 0 + trunc(100·0.5 + 0.5) = 50.
    return truncToPixel(double(d.PixelLeft) + std::trunc(width * (v - axis.a) / (axis.b - axis.a) + 0.5));
}

double pixelToXvalue(int32_t pixel, const SwpDiagram& d) {
    XAxis axis;
    // An unusable axis yields 0.0 here, not kSwpNoValue.
    if (d.PixelRight == d.PixelLeft || !xAxisOf(d, &axis)) return 0.0;
    const double v = axis.a + (double(pixel) - d.PixelLeft) * (axis.b - axis.a) / (double(d.PixelRight) - d.PixelLeft);
    return axis.log ? std::pow(10.0, v) : v;
}

int32_t yvalueToPixel(double y, const SwpYseries& s, const SwpDiagram& d) {
    if (!isValidValue(y) || s.StoredUnit == 0 || s.DisplayUnit == 0) return kSwpInvalidPixel;
    const double c = ConvertQvYvalueToUnit(y, s.StoredUnit, kReferenceUnit, s.ConversionParameter, 0, s.DisplayUnit);
    if (c == kSwpNoValue || d.YMax == d.YMin) return kSwpInvalidPixel;
    const double height = double(d.PixelBottom) - double(d.PixelTop);
    // Measured from YMax downward: c equal to YMax lands on PixelTop, and c equal to YMin lands on
    // PixelBottom.
    return truncToPixel(double(d.PixelTop) + std::trunc(height * (d.YMax - c) / (d.YMax - d.YMin) + 0.5));
}

double pixelToYvalue(int32_t pixel, const SwpYseries& s, const SwpDiagram& d) {
    if (d.YMax == d.YMin || d.PixelBottom == d.PixelTop) return kSwpNoValue;
    const double v =
        d.YMax - (d.YMax - d.YMin) * (double(pixel) - d.PixelTop) / (double(d.PixelBottom) - d.PixelTop);
    // Undoes yvalueToPixel by converting from the display unit back to the stored unit.
    return ConvertQvYvalueToUnit(v, s.DisplayUnit, kReferenceUnit, s.ConversionParameter, 0, s.StoredUnit);
}

double sampleToYvalue(int32_t sample, const SwpYseries& s) {
    if (sample < 0 || sample >= s.SampleCount || s.Samples == 0) return kSwpNoValue;
    GenElemsHandle h = s.Samples;
    return GenElemsDblGet(&h, sample);
}

double xvalueToYvalue(double x, int seriesIndex, const SwpTraceSet& set) {
    // Without this check, an x just below XFirst would round up into sample 0.
    if (x < set.XFirst) return kSwpNoValue;
    const int32_t sample = xvalueToSample(x, set);
    // The record holds four series whatever its count says.
    if (sample < 0 || sample > kSwpGridSteps || seriesIndex < 0 || seriesIndex >= set.SeriesCount || seriesIndex >= 4)
        return kSwpNoValue;
    const double y = sampleToYvalue(sample, set.Series[seriesIndex]);
    // Stored no-value markers of either sign are reported as kSwpNoValue.
    return isValidValue(y) ? y : kSwpNoValue;
}

}  // namespace trazel
