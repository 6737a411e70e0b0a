#pragma once
// Conversions between sample numbers, x values, y values and pixels of a trace diagram.
#include <cstdint>

#include "trazel.h"

namespace trazel {

// trunc(v) held inside 32 bits: far-off values saturate, NaN has no pixel. Saturated
// values stop one short of kSwpInvalidPixel so that they never read as "no pixel".
int32_t truncToPixel(double v);

bool isValidValue(double y);
double sampleToXvalue(int32_t sample, const SwpTraceSet& set);
int32_t xvalueToSample(double x, const SwpTraceSet& set);
int32_t xvalueToPixel(double x, const SwpDiagram& d);
double pixelToXvalue(int32_t pixel, const SwpDiagram& d);
int32_t yvalueToPixel(double y, const SwpYseries& s, const SwpDiagram& d);
double pixelToYvalue(int32_t pixel, const SwpYseries& s, const SwpDiagram& d);
double sampleToYvalue(int32_t sample, const SwpYseries& s);
double xvalueToYvalue(double x, int seriesIndex, const SwpTraceSet& set);

// Draws one series (see SwpDrawTraces); nothing when it cannot.
void drawSeries(gdi::Dc* dc, const SwpTraceSet& set, const SwpDiagram& d, int index);

}  // namespace trazel
