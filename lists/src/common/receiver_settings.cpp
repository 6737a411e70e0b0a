/*
 * Decides which pairs of receiver settings may stand together, using a bandwidth-by-demodulation
 * table, a fixed AFC rule and a step range per span. It also maps and validates a VFODataItem.
 * Validate runs its checks in a fixed order and throws on the first failure, so the error names
 * the earliest failing parameter. Its floating-point limits use tolerant comparisons.
 */
#include "common/receiver_settings.h"

#include <array>

#include "common/exceptions.h"
#include "common/ulp.h"

namespace Yol::Common {
namespace {

// The column count, also used as the row stride of the pair table.
constexpr int kDemodulations = 9;
constexpr int kBandwidths = 16;

// Allowed bandwidth (row) and demodulation (column) pairs.
constexpr std::array<uint8_t, kBandwidths * kDemodulations> kBandwidthDemodulation = {
    1, 1, 1, 1, 0, 1, 1, 1, 1,  // 0
    1, 1, 1, 1, 0, 1, 1, 1, 1,  // 1
    1, 1, 1, 1, 0, 1, 1, 1, 1,  // 2
    1, 1, 1, 1, 1, 1, 1, 1, 1,  // 3
    1, 1, 1, 1, 1, 1, 1, 1, 1,  // 4
    1, 1, 1, 1, 1, 1, 1, 1, 1,  // 5
    1, 1, 1, 1, 1, 1, 1, 1, 1,  // 6
    1, 1, 0, 0, 1, 0, 1, 1, 1,  // 7
    1, 1, 0, 0, 1, 0, 1, 1, 1,  // 8
    1, 1, 0, 0, 0, 0, 1, 1, 1,  // 9
    1, 1, 0, 0, 0, 0, 1, 1, 1,  // 10
    1, 1, 0, 0, 0, 0, 1, 1, 1,  // 11
    1, 1, 0, 0, 0, 0, 1, 1, 1,  // 12
    1, 1, 0, 0, 0, 0, 1, 1, 1,  // 13
    1, 1, 0, 0, 0, 0, 1, 1, 1,  // 14
    1, 1, 0, 0, 0, 0, 1, 1, 1,  // 15
};

// Both bounds are inclusive.
struct StepRange {
    int32_t lowest;
    int32_t highest;
};

// Allowed DF steps (inclusive) per frequency span.
constexpr std::array<StepRange, 13> kSpanSteps = {{
    {0, 11}, {0, 13}, {2, 16}, {3, 18}, {4, 20}, {6, 23}, {7, 26},
    {9, 28}, {12, 29}, {14, 30}, {16, 31}, {19, 32}, {21, 33},
}};

// Validate's frequency bounds, accepted within the ULP tolerance.
constexpr double kMinFrequency = 9000.0;
constexpr double kMaxFrequency = 107499999990.0;

// A value a few ULPs outside a bound counts as inside. For example, a frequency a hair below 9000
// passes.
bool withinOrNear(double v, double low, double high) {
    return (v >= low || IsAlmostEqual(v, low, kUlpTolerance)) &&
           (v <= high || IsAlmostEqual(v, high, kUlpTolerance));
}

}  // namespace

int16_t CheckBandwidthAndDemodulation(int32_t bandwidth, int32_t demodulation) {
    if (bandwidth < 0 || bandwidth >= kBandwidths || demodulation < 0 || demodulation >= kDemodulations)
        return 0;
    // For example, bandwidth 7 with demodulation 4 reads index 7*9+4 = 67, which holds 1.
    return kBandwidthDemodulation[bandwidth * kDemodulations + demodulation];
}

int16_t CheckAutoFreqControlAndDemodulation(int32_t afc, int32_t demodulation) {
    // AFC off passes even with a demodulation outside the table.
    if (afc == 0) return 1;
    if (afc != 1) return 0;
    switch (demodulation) {
    case 0: case 1: case 5: case 6: case 7: case 8: return 1;
    default: return 0;
    }
}

int16_t CheckIfPanSpanAndIfPanStep(int32_t span, int32_t step) {
    // For example, span 2 with step 1 fails, since span 2 allows steps 2 to 16.
    if (span < 0 || span >= static_cast<int32_t>(kSpanSteps.size())) return 0;
    return kSpanSteps[span].lowest <= step && step <= kSpanSteps[span].highest ? 1 : 0;
}

}  // namespace Yol::Common

namespace Yol::NK {

using namespace Yol::Common;

// The ids skip 8 to 14. reserved2 and reserved3 get no id.
void VFODataItem::BuildMembers(Sys::Serialization::MemberMap& map) {
    map.add(0, frequency);
    map.add(1, demodulation);
    map.add(2, bandwidth);
    map.add(3, attenuator);
    map.add(4, afc);
    map.add(5, squelch);
    map.add(6, squelchLevel);
    map.add(7, antennaNumber);
    map.add(15, dfSquelchMode);
    map.add(16, dfSquelchLevel);
    map.add(17, dfMeasurementTime);
    map.add(18, frequencySpan);
    map.add(19, dfStep);
    map.add(20, dfBandwidth);
}

void VFODataItem::Validate() const {
    if (!withinOrNear(frequency, kMinFrequency, kMaxFrequency))
        throw ParameterError("Rx Frequency out of range", ParameterId::Frequency);
    // A refused pair names both bandwidth and demodulation.
    if (CheckBandwidthAndDemodulation(bandwidth, demodulation) != 1)
        throw SettingConflict("Incorrect combi BW and MOD", {ParameterId::Bandwidth, ParameterId::Demodulation});
    if (IsDefinitelyLess(squelchLevel, -30.0) || IsDefinitelyGreater(squelchLevel, 110.0))
        throw ParameterError("Squelch level out of range", ParameterId::SquelchLevel);
    // The field is unsigned, so one upper bound covers it.
    if (antennaNumber > 99) throw ParameterError("Antenna number out of range", ParameterId::AntennaNumber);
    if (dfSquelchMode > 2) throw ParameterError("DF squelch mode out of range", ParameterId::DfSquelchMode);
    if (IsDefinitelyLess(dfSquelchLevel, -50.0) || IsDefinitelyGreater(dfSquelchLevel, 110.0))
        throw ParameterError("DF squelch level out of range", ParameterId::DfSquelchLevel);
    if (IsDefinitelyLess(dfMeasurementTime, 0.1) || IsDefinitelyGreater(dfMeasurementTime, 10.0))
        throw ParameterError("DF measurement time out of range", ParameterId::DfMeasurementTime);
    // The span and step bounds are checked before the pair check. A negative span or step passes
    // these and then fails the pair check as a SettingConflict.
    if (frequencySpan > 12) throw ParameterError("Frequency Span out of range", ParameterId::FrequencySpan);
    if (dfStep > 33) throw ParameterError("Df Step out of range", ParameterId::DfStep);
    if (CheckIfPanSpanAndIfPanStep(frequencySpan, dfStep) != 1)
        throw SettingConflict("DF Step value is not consistent with Span Settings",
                              {ParameterId::FrequencySpan, ParameterId::DfStep});
    // The DF bandwidth is checked last, so an error here means every check above passed.
    if (dfBandwidth > 32) throw ParameterError("Df Bw out of range", ParameterId::DfBandwidth);
}

}  // namespace Yol::NK
