/*
 * Converts a level between the instrument's unit codes. Each code is first mapped to an internal
 * unit number through kUnitMap, with 24 for any code not listed; the value then goes to dBm and
 * from dBm to the target unit, with the arithmetic in long double. Pairs without a conversion, an
 * unknown unit and the no-value marker all give kNoValueMarker, and the two relative units convert
 * straight into each other without the reference.
 */
#include "correction/level_units.h"

#include <cmath>

#include "dorvane.h"

namespace Yol::NK {
namespace {

struct UnitKey {
    uint8_t code;
    uint8_t internal;
};

// Searched front to back; the order is the instrument's own.
constexpr UnitKey kUnitMap[] = {
    {0, 0},   {1, 5},   {2, 6},   {4, 7},   {7, 13},  {10, 16}, {11, 15}, {14, 17}, {22, 1},
    {23, 2},  {24, 3},  {25, 4},  {27, 12}, {28, 9},  {29, 8},  {30, 14}, {31, 10}, {37, 11},
    {39, 18}, {26, 23}, {35, 21}, {5, 24},  {6, 24},  {8, 24},  {9, 24},  {12, 24}, {13, 24},
    {32, 24}, {33, 24}, {34, 24}, {36, 22}, {3, 19},  {38, 24}, {43, 24}, {15, 24}, {16, 24},
    {17, 24}, {18, 24}, {19, 24}, {20, 24}, {21, 24},
};
// A lookup returns the first entry with the code; many codes share internal value 24, which
// IsConvertible refuses.
static_assert(sizeof(kUnitMap) / sizeof(kUnitMap[0]) == 41);

enum Internal : int {
    kNone = 0,
    kDbm = 1,
    kDbmv = 2,
    kDbuv = 3,
    kDbRef = 4,
    kVolt = 5,
    kWatt = 7,
    kFieldDb = 8,
    kDbOffset73 = 9,
    kFieldLinear = 10,
    kPowerDensity = 11,
    kPercentRef = 17,
};

using Ext = long double;

// The constants are doubles; the arithmetic around them runs in extended precision.
constexpr Ext kDbmvOffset = 46.98970004336019;
constexpr Ext kDbuvOffset = 106.98970004336019;
constexpr Ext kVoltOffset = 13.010299956639813;
constexpr Ext kOffset73 = 73.01029995663981;
constexpr Ext kZ0 = 376.73031346177066;
// Returned where a logarithm would be taken of zero or a negative amount.
constexpr Ext kLogOfNothing = -1000000.0L;

// Only the eleven named units convert, each through dBm; any other internal value, such as 24,
// leads ConvertLevel to the marker.
bool IsConvertible(int u) {
    switch (u) {
        case kDbm: case kDbmv: case kDbuv: case kDbRef: case kVolt: case kWatt:
        case kFieldDb: case kDbOffset73: case kFieldLinear: case kPowerDensity: case kPercentRef:
            return true;
        default:
            return false;
    }
}

bool IsRelative(int u) { return u == kDbRef || u == kPercentRef; }
// Internal units 8 to 11: kFieldDb, kDbOffset73, kFieldLinear and kPowerDensity.
bool IsField(int u) { return u >= kFieldDb && u <= kPowerDensity; }

// Scale of the percent unit: a power reference counts in tens, a level reference in twenties.
Ext PercentScale(int referenceUnit) {
    switch (referenceUnit) {
        case kDbm: case kDbmv: case kDbuv: case kDbRef: case kVolt:
        case kFieldDb: case kDbOffset73: case kFieldLinear: case kPercentRef:
            return 20;
        case kWatt: case kPowerDensity:
            return 10;
        default:
            return 0;
    }
}

// Brings x to dBm: 1 in kVolt gives 20 * log10(1) + 13.0103 = 13.01, 1 in kWatt gives 30, and 0 in
// kDbmv gives -46.99.
Ext ToDbm(int unit, Ext x, Ext ref, int referenceUnit) {
    switch (unit) {
        case kDbm: return x;
        case kDbmv: return x - kDbmvOffset;
        // kFieldDb uses the same offset as kDbuv.
        case kDbuv: case kFieldDb: return x - kDbuvOffset;
        case kDbRef: return x + ref;
        case kDbOffset73: return x - kOffset73;
        case kVolt: case kFieldLinear:
            return x <= 0 ? kLogOfNothing : 20 * std::log10(x) + kVoltOffset;
        case kWatt:
            return x <= 0 ? kLogOfNothing : 10 * std::log10(x) + 30;
        case kPowerDensity: {
            // The amount goes through kZ0 and then the same log as kVolt: x = 1 gives sqrt(376.73)
            // = 19.41, i.e. 38.77 dBm; a negative x makes the root NaN, which the negated test
            // also sends to kLogOfNothing.
            Ext root = std::sqrt(x * kZ0);
            return !(root > 0) ? kLogOfNothing : 20 * std::log10(root) + kVoltOffset;
        }
        case kPercentRef:
            // Example: 50 against a reference of 0 in a level unit gives 20 * log10(0.5) = -6.02;
            // against kWatt, 10 * log10(0.5) = -3.01.
            return x <= 0 ? kLogOfNothing : PercentScale(referenceUnit) * std::log10(x / 100) + ref;
        default: return x;
    }
}

// Inverse of ToDbm for each unit: 30 dBm to kWatt gives 10^0 = 1, and 13.0103 dBm to kVolt gives
// 1.
Ext FromDbm(int unit, Ext level, Ext ref, int referenceUnit) {
    switch (unit) {
        case kDbm: return level;
        case kDbmv: return level + kDbmvOffset;
        case kDbuv: case kFieldDb: return level + kDbuvOffset;
        case kDbRef: return level - ref;
        case kDbOffset73: return level + kOffset73;
        case kVolt: case kFieldLinear: return std::pow(10.0L, (level - kVoltOffset) / 20);
        case kWatt: return std::pow(10.0L, (level - 30) / 10);
        case kPowerDensity: {
            Ext volts = std::pow(10.0L, (level - kVoltOffset) / 20);
            // Squaring and dividing by kZ0 undoes the square root taken in ToDbm.
            return volts * volts / kZ0;
        }
        case kPercentRef: return 100 * std::pow(10.0L, (level - ref) / PercentScale(referenceUnit));
        default: return level;
    }
}

}  // namespace

int MapLevelUnit(uint8_t code) {
    for (const UnitKey& k : kUnitMap)
        if (k.code == code) return k.internal;
    // Codes not found map to 24.
    return 24;
}

double ConvertLevel(double value, uint8_t fromCode, uint8_t referenceCode, double reference, uint8_t toCode) {
    const int from = MapLevelUnit(fromCode);
    const int to = MapLevelUnit(toCode);
    // Equal internal units return the value unchanged, even the marker or two unknown codes that
    // both map to 24.
    if (from == to) return value;
    if (value == kNoValueMarker || from == kNone || to == kNone) return kNoValueMarker;
    // Pairs without a conversion: units of their own, or a relative unit against a field scale.
    if (!IsConvertible(from) || !IsConvertible(to)) return kNoValueMarker;
    // A relative unit never converts to or from a field unit: kDbRef to kFieldDb gives the marker.
    if ((IsRelative(from) && IsField(to)) || (IsField(from) && IsRelative(to))) return kNoValueMarker;

    const Ext x = value;
    // The relative units convert into each other directly: 0 dB is 100 and -20 dB is 10, and 10
    // back gives -20; the reference plays no part.
    if (from == kDbRef && to == kPercentRef) return double(100 * std::pow(10.0L, x / 20));
    if (from == kPercentRef && to == kDbRef) return x <= 0 ? double(kLogOfNothing) : double(20 * std::log10(x / 100));

    // The reference only matters for kDbRef and kPercentRef, where ref is added or subtracted and
    // its unit picks the percent scale.
    const int referenceUnit = MapLevelUnit(referenceCode);
    const Ext ref = reference;
    return double(FromDbm(to, ToDbm(from, x, ref, referenceUnit), ref, referenceUnit));
}

}  // namespace Yol::NK

// The fifth argument is ignored; codes are cut to uint8_t, so 256 becomes code 0, which maps to
// kNone.
LUMIVO_EXPORT double ConvertQvYvalueToUnit(double value, int32_t unit, int32_t referenceUnit, double reference,
                                           int32_t /*unused*/, int32_t targetUnit) {
    return Yol::NK::ConvertLevel(value, uint8_t(unit), uint8_t(referenceUnit), reference, uint8_t(targetUnit));
}
