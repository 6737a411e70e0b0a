// Trazel's exported functions: null records give the "nothing" value of each function.
#include "trazel.h"

#include <algorithm>

#include "trace_math.h"

using namespace trazel;

// Returns the clamped count even when dc or diagram is null and nothing is drawn.
LUMIVO_EXPORT int16_t SwpDrawTraces(gdi::Dc* dc, const SwpTraceSet* set, const SwpDiagram* diagram) {
    if (!set) return 0;
    // The record has room for four series, whatever the count says.
    const int count = std::clamp<int>(set->SeriesCount, 0, 4);
    if (dc && diagram) {
        // No exception leaves the export; a series that throws ends the drawing of those after it.
        try {
            for (int i = 0; i < count; ++i) drawSeries(dc, *set, *diagram, i);
        } catch (...) {
        }
    }
    return int16_t(count);
}

// Returns the raw count, not clamped to 0..4 as in SwpDrawTraces.
LUMIVO_EXPORT int16_t SwpGetNofYseries(const SwpTraceSet* set) { return set ? set->SeriesCount : 0; }

// -1 stands for true, the header's convention for a valid value.
LUMIVO_EXPORT int16_t SwpYvalueIsValid(double y) { return isValidValue(y) ? -1 : 0; }

LUMIVO_EXPORT double SwpXsampleToXvalue(int32_t sample, const SwpTraceSet* set) {
    // A null set gives kSwpNoValue, the missing-value marker.
    return set ? sampleToXvalue(sample, *set) : kSwpNoValue;
}

LUMIVO_EXPORT int32_t SwpXvalueToXsample(double x, const SwpTraceSet* set) {
    // A null set gives kSwpInvalidPixel, which also serves as the "no sample" result.
    return set ? xvalueToSample(x, *set) : kSwpInvalidPixel;
}

LUMIVO_EXPORT int32_t SwpXvalueToXpixel(double x, const SwpDiagram* diagram) {
    return diagram ? xvalueToPixel(x, *diagram) : kSwpInvalidPixel;
}

LUMIVO_EXPORT double SwpXpixelToXvalue(int32_t pixel, const SwpDiagram* diagram) {
    // A null diagram gives 0.0 here, not kSwpNoValue.
    return diagram ? pixelToXvalue(pixel, *diagram) : 0.0;
}

LUMIVO_EXPORT int32_t SwpXsampleToXpixel(int32_t sample, const SwpDiagram* diagram, const SwpTraceSet* set) {
    if (!diagram || !set) return kSwpInvalidPixel;
    // Chains the two conversions through the sample's x value.
    return xvalueToPixel(sampleToXvalue(sample, *set), *diagram);
}

LUMIVO_EXPORT int32_t SwpYvalueToYpixel(double y, const SwpYseries* series, const SwpDiagram* diagram) {
    return series && diagram ? yvalueToPixel(y, *series, *diagram) : kSwpInvalidPixel;
}

LUMIVO_EXPORT double SwpYpixelToYvalue(int32_t pixel, const SwpYseries* series, const SwpDiagram* diagram) {
    return series && diagram ? pixelToYvalue(pixel, *series, *diagram) : kSwpNoValue;
}

LUMIVO_EXPORT double SwpXsampleToYvalue(int32_t sample, const SwpYseries* series) {
    return series ? sampleToYvalue(sample, *series) : kSwpNoValue;
}

LUMIVO_EXPORT int32_t SwpXsampleToYpixel(int32_t sample, const SwpYseries* series, const SwpDiagram* diagram) {
    if (!series || !diagram) return kSwpInvalidPixel;
    const double y = sampleToYvalue(sample, *series);
    // A missing sample value gives kSwpInvalidPixel instead of being converted as a number.
    return isValidValue(y) ? yvalueToPixel(y, *series, *diagram) : kSwpInvalidPixel;
}

LUMIVO_EXPORT double SwpXvalueToYvalue(double x, int16_t seriesIndex, const SwpTraceSet* set) {
    return set ? xvalueToYvalue(x, seriesIndex, *set) : kSwpNoValue;
}

// Does nothing and keeps no state.
LUMIVO_EXPORT void VbLoad() {}
