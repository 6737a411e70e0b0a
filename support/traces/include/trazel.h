#pragma once
// Trazel: draws up to four sweep traces into a device context and converts between
// sample numbers, x values, y values and pixels. The records are shared with the program
// byte for byte (4-byte packing); samples are Fennick element blocks of doubles.
#include <cstddef>
#include <cstdint>

#include "lumivo_export.h"

namespace gdi {
struct Dc;
}

// A missing value: this double or its negative.
inline constexpr double kSwpNoValue = 1.7976931348623e308;
// The pixel of a conversion that has none (also the sample of an x value without one).
inline constexpr int32_t kSwpInvalidPixel = -2147483647;
// Samples lie on a grid of kSwpGridSteps + 1 positions.
inline constexpr int32_t kSwpGridSteps = 630;

#pragma pack(push, 4)

struct SwpYseries {
    int32_t SampleCount;
    int16_t InUse;  // the program's
    uint8_t Padding1[2];
    uint32_t Samples;  // element block of doubles
    int16_t Reserved1;
    uint8_t StoredUnit;  // level unit code of the samples
    uint8_t Tag;         // the program's
    double ConversionParameter;  // reference level of the unit conversion
    uint8_t DisplayUnit;
    uint8_t Padding2[3];
    double Reserved2, Reserved3;
    uint8_t Reserved4;
    uint8_t Padding3[3];
    uint32_t Colour;  // 0x00BBGGRR
};

struct SwpTraceSet {
    double XStep;   // the program's
    double XFirst;  // x of sample 0
    double XLast;   // x of grid position 630
    double YPerDivision, YBottom, YTop;  // the program's
    int16_t SeriesCount;  // at most 4
    int16_t Padding;
    SwpYseries Series[4];
};

struct SwpDiagram {
    uint8_t Reserved0[12];
    int32_t LabelColumn[4];
    uint8_t Reserved1[28];
    double YStep;
    double YMin, YMax;  // display values at the bottom and top edge
    double YStep2, YMin2, YMax2;
    double XLogLow;  // lower limit of a logarithmic x axis
    double XStart, XStop;
    uint8_t LogX;  // 1 logarithmic
    uint8_t Reserved2;
    uint8_t Padding[2];
    int32_t PixelLeft, PixelTop, PixelRight, PixelBottom;
};

#pragma pack(pop)

static_assert(sizeof(SwpYseries) == 52 && sizeof(SwpYseries::InUse) == 2 && offsetof(SwpYseries, Samples) == 8 &&
              offsetof(SwpYseries, ConversionParameter) == 16 && offsetof(SwpYseries, Colour) == 48);
static_assert(sizeof(SwpTraceSet) == 260 && offsetof(SwpTraceSet, Series) == 52);
static_assert(sizeof(SwpDiagram) == 148 && offsetof(SwpDiagram, YMin) == 64 && offsetof(SwpDiagram, XLogLow) == 104 &&
              offsetof(SwpDiagram, LogX) == 128 && offsetof(SwpDiagram, PixelLeft) == 132);

// Draws series 0 .. SeriesCount-1 as one-pixel polylines; returns the number drawn over.
LUMIVO_EXPORT int16_t SwpDrawTraces(gdi::Dc* dc, const SwpTraceSet* set, const SwpDiagram* diagram);
LUMIVO_EXPORT int16_t SwpGetNofYseries(const SwpTraceSet* set);
// 0 for a missing value, -1 otherwise.
LUMIVO_EXPORT int16_t SwpYvalueIsValid(double y);
LUMIVO_EXPORT double SwpXsampleToXvalue(int32_t sample, const SwpTraceSet* set);
LUMIVO_EXPORT int32_t SwpXvalueToXsample(double x, const SwpTraceSet* set);
LUMIVO_EXPORT int32_t SwpXvalueToXpixel(double x, const SwpDiagram* diagram);
LUMIVO_EXPORT double SwpXpixelToXvalue(int32_t pixel, const SwpDiagram* diagram);
LUMIVO_EXPORT int32_t SwpXsampleToXpixel(int32_t sample, const SwpDiagram* diagram, const SwpTraceSet* set);
LUMIVO_EXPORT int32_t SwpYvalueToYpixel(double y, const SwpYseries* series, const SwpDiagram* diagram);
LUMIVO_EXPORT double SwpYpixelToYvalue(int32_t pixel, const SwpYseries* series, const SwpDiagram* diagram);
LUMIVO_EXPORT double SwpXsampleToYvalue(int32_t sample, const SwpYseries* series);
LUMIVO_EXPORT int32_t SwpXsampleToYpixel(int32_t sample, const SwpYseries* series, const SwpDiagram* diagram);
LUMIVO_EXPORT double SwpXvalueToYvalue(double x, int16_t seriesIndex, const SwpTraceSet* set);
LUMIVO_EXPORT void VbLoad();
