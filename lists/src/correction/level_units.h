#pragma once
// Level unit conversion between the instrument's level-unit codes; every conversion
// runs through dBm with 50-ohm constants.
#include <cstdint>

namespace Yol::NK {

// Missing sample; passes through every conversion unchanged.
inline constexpr double kNoValueMarker = 1.7976931348623e308;

// Internal unit of a level-unit code byte; codes outside the table give 24.
int MapLevelUnit(uint8_t code);

// value in unit `from` converted to unit `to`; reference level and its unit serve
// the relative units (dB and percent of the reference).
double ConvertLevel(double value, uint8_t from, uint8_t referenceUnit, double reference, uint8_t to);

}  // namespace Yol::NK
