/*
 * Fills a correction set with a fixed example through the base class's field setters and block
 * editing, so the blocks are built directly and no tables take part; WriteSampleSet writes such an
 * object with WriteSetFile.
 */
#include "correction/corrset_sample.h"

#include "correction/corrset_file.h"

namespace Yol::NK {
namespace {

// (year - 1980) * 512 + month * 32 + day
constexpr uint16_t PackDate(unsigned year, unsigned month, unsigned day) {
    // Example: 2011-06-08 gives 31 * 512 + 6 * 32 + 8 = 16072.
    return uint16_t((year - 1980) * 512 + month * 32 + day);
}

}  // namespace

void BuildSampleSet(AntennaCorrectionSetFile& set) {
    set.ResetSet();
    // Stored as the single number 40729001; the group 3 part is set separately below.
    set.SetPartNumber(4072 * 10000 + 9001);  // 4072.9001.02
    set.SetPartNumberGroup3(2);
    set.SetHardwareCode(3);
    set.SetProductIndex(205);  // 2.05
    set.SetSerialNumber(100009 * 1000 + 16);  // 100009/016
    set.SetProductDate(PackDate(2011, 6, 8));
    set.SetReadCode(32);
    set.SetTestInstruction(1245);  // 12.45

    set.SetAntennaCode(49);
    set.SetDate(2011, 6, 8);
    set.SetBeginFrequency(20e6);
    set.SetEndFrequency(1e9);
    set.SetAntennaType(1);
    set.SetModelName(u"Corvan");
    set.SetManufacturerName(u"Tarvenix");

    // Passive and active antenna factors at the two ends of the range.
    const struct {
        uint8_t preamp;
        double low, high;
    } factors[] = {{1, 10.0, 13.0}, {2, 7.0, 16.0}};
    // Two k-factor blocks, preamp 1 and preamp 2, each with a point at both ends of 20 MHz to 1
    // GHz; read back by LumivoCorrectionSetItem, preamp 1 fills the passive column and preamp 2
    // the active one.
    for (const auto& f : factors) {
        const int b = set.AddBlock(BlockKind::KFactor);
        set.SetBlockSettings(BlockKind::KFactor, b, f.preamp, 3, 1);
        set.AppendPoint(BlockKind::KFactor, b, 20e6, f.low);
        set.AppendPoint(BlockKind::KFactor, b, 1e9, f.high);
    }

    // Omniphase: 22 points evenly from 20 MHz to 200 MHz.
    const int omni = set.AddBlock(BlockKind::OmniPhase);
    set.SetBlockSettings(BlockKind::OmniPhase, omni, 3, 3, 1);
    // The step 180e6 / 21 puts point 21 exactly on 200 MHz; values rise by 15 from 10 to 325.
    for (int i = 0; i < 22; ++i) set.AppendPoint(BlockKind::OmniPhase, omni, 20e6 + i * (180e6 / 21), 10.0 + 15.0 * i);

    // Azimuth corrections: eight values at 15 MHz, four at 16, 17 and 18 MHz.
    const struct {
        double frequency;
        int count;
        float offset;
    } azimuths[] = {{15e6, 8, 2.0f}, {16e6, 4, 1.0f}, {17e6, 4, 2.5f}, {18e6, 4, 3.0f}};
    for (const auto& a : azimuths) {
        const int b = set.AddBlock(BlockKind::Azimuth);
        set.SetAzimuthFrequency(b, a.frequency);
        // Integer division spreads the values over the full circle: eight values step by 45 (2,
        // 47, ... 317), four by 90.
        for (int i = 0; i < a.count; ++i) set.AppendAzimuthValue(b, a.offset + float(i * 360 / a.count));
    }
}

bool WriteSampleSet(const std::u16string& path) {
    AntennaCorrectionSetFile set;
    BuildSampleSet(set);
    return set.WriteSetFile(path);
}

}  // namespace Yol::NK
