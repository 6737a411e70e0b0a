#pragma once
// The receiver and direction-finding settings of a memory entry, and their validation
// against the instrument's limits.
#include <cstdint>

#include "serialization/serialization.h"

enum ModType : int32_t {};
enum BwType : int32_t {};
enum OffOnType : int32_t {};
enum DfSquelchType : int32_t {};
enum IfPanSpanType : int32_t {};
enum IfPanStepType : int32_t {};

namespace Yol::Common {

// Parameter ids named by ParameterError, RangeError and SettingConflict.
namespace ParameterId {
inline constexpr int32_t Frequency = 25;
inline constexpr int32_t Demodulation = 31;
inline constexpr int32_t Bandwidth = 32;
inline constexpr int32_t SquelchLevel = 34;
inline constexpr int32_t DfStep = 41;
inline constexpr int32_t DfSquelchMode = 43;
inline constexpr int32_t DfSquelchLevel = 44;
inline constexpr int32_t DfMeasurementTime = 57;
inline constexpr int32_t FrequencySpan = 115;
inline constexpr int32_t DfBandwidth = 117;
inline constexpr int32_t SuppressStart = 185;
inline constexpr int32_t SuppressStop = 186;
inline constexpr int32_t AntennaNumber = 212;
inline constexpr int32_t AntennaConverterOffset = 217;
inline constexpr int32_t AntennaName = 219;
inline constexpr int32_t AntennaStart = 223;
inline constexpr int32_t AntennaStop = 224;
inline constexpr int32_t AntennaPassiveBits = 225;
inline constexpr int32_t AntennaActiveBits = 226;
inline constexpr int32_t AntennaNorthOffset = 227;
}  // namespace ParameterId

// Whether the pair may stand together; values outside the tables are refused (0).
int16_t CheckBandwidthAndDemodulation(int32_t bandwidth, int32_t demodulation);
int16_t CheckAutoFreqControlAndDemodulation(int32_t afc, int32_t demodulation);
int16_t CheckIfPanSpanAndIfPanStep(int32_t span, int32_t step);

}  // namespace Yol::Common

namespace Yol::NK {

class VFODataItem : public Sys::Serialization::Serializeable {
public:
    double frequency = 0.0;
    ModType demodulation{0};
    BwType bandwidth{0};
    OffOnType attenuator{0};
    OffOnType afc{0};
    OffOnType squelch{0};
    double squelchLevel = 0.0;
    uint32_t antennaNumber = 0;
    DfSquelchType dfSquelchMode{0};
    double dfSquelchLevel = 10.0;
    double dfMeasurementTime = 0.1;
    IfPanSpanType frequencySpan{12};
    IfPanStepType dfStep{23};
    uint32_t dfBandwidth = 19;
    uint32_t reserved2 = 1;  // not stored in files
    uint32_t reserved3 = 1;  // not stored in files

    void BuildMembers(Sys::Serialization::MemberMap& map) override;

    // Throws the first failing check's exception; the record itself never changes.
    void Validate() const;
};

}  // namespace Yol::NK
