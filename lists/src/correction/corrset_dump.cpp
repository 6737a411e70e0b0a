/*
 * Renders a correction set as CR LF terminated text in a fixed line layout. The module
 * identification section comes first, then the antenna identification section, then one section
 * per stored k-factor, omniphase and azimuth block in that order, and an end marker. The section
 * writers read the raw bytes of each block through the GetU16, GetF32 and GetF64 helpers, so the
 * dump shows what the blocks hold. A small buffer class gathers the lines, and SetTextDump hands
 * the finished text to the file-replacing writer.
 */
#include "correction/corrset_dump.h"

#include <cstdarg>
#include <cstdio>

#include "correction/corrset_file.h"
#include "correction/file_commit.h"
#include "text/cp1252.h"

namespace Yol::NK {
namespace {

const char* const kRule22 = "# --------------------";
const char* const kRule23 = "# ---------------------";
const char* const kRule25 = "# -----------------------";
const char* const kReserved = "0                              # reserved";
const char* const kPolarization = "                              # antenna pol.: 1:VERT,2:HOR,4:LEFT,8:RIGHT";

// Gathers the dump text; every line ends in CR LF whatever platform runs it.
class Dump {
public:
    void Line(const std::string& s = std::string()) {
        text_ += s;
        text_ += "\r\n";
    }
    void Linef(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char buf[512];  // room for the widest double in fixed-point
        va_list args;
        va_start(args, format);
        // vsnprintf cuts output that does not fit, so an overlong formatted line is shortened
        // rather than written past buf.
        std::vsnprintf(buf, sizeof buf, format, args);
        va_end(args);
        Line(buf);
    }
    // Moves the text out; SetTextDump calls it once, after the last line.
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

// Names were stored as one byte per character.
std::string Bytes(const std::u16string& s) {
    std::string out;
    // Each UTF-16 unit keeps only its low byte, so a character above 255 comes out as an unrelated
    // byte.
    for (char16_t c : s) out.push_back(char(uint8_t(c)));
    return out;
}

void ModuleSection(Dump& d, const AntennaCorrectionSetFile& set) {
    d.Line("#EEPROM ASCII FILE Tarvenix");
    d.Line();
    d.Line(kRule22);
    d.Line("# IDENTIFICATION_BLOCK");
    d.Line(kRule22);
    d.Line();
    d.Line("ID:                 IDENT_2");
    d.Line("ALIGNMENT:          32");
    d.Line("EEPROMSIZE:         0");
    const uint32_t part = set.PartNumber();
    // Part number 12345678 prints as 1234.5678 followed by the two-digit third group.
    d.Linef("PARTNUMBER:         %04u.%04u.%02u", part / 10000, part % 10000, unsigned(set.PartNumberGroup3()));
    d.Linef("HWCODE:             %u", unsigned(set.HardwareCode()));
    // Product index 305 prints as 03.05; the test instruction below is split the same way.
    d.Linef("PRODUCTINDEX:       %02u.%02u", set.ProductIndex() / 100u, set.ProductIndex() % 100u);
    // Serial number 123456789 prints as 123456/789.
    d.Linef("SN:                 %06u/%03u", set.SerialNumber() / 1000, set.SerialNumber() % 1000);
    const unsigned date = set.ProductDate();
    // The date is packed into one word: bits 9 and up count years from 1980, bits 5 to 8 hold the
    // month and bits 0 to 4 the day.
    d.Linef("PRODUCTDATE:        %u-%02u-%02u", (date >> 9) + 1980, (date >> 5) & 15, date & 31);
    d.Linef("READCODE:           %u", unsigned(set.ReadCode()));
    d.Linef("TESTINSTRUCTION:    %02u.%02u", set.TestInstruction() / 100u, set.TestInstruction() % 100u);
    d.Line("NAME:               " + Bytes(set.ModuleName()));
    d.Line();
}

void IdentSection(Dump& d, const AntennaCorrectionSetFile& set) {
    d.Line(kRule23);
    d.Line("# USERBLK_ANTENNA_IDENT");
    d.Line(kRule23);
    d.Line();
    d.Line("ID:                 USER_18300");
    d.Line("FORMAT:             UINT16");
    d.Linef("%u                           # antenna code", unsigned(set.AntennaCode()));
    d.Linef("%u                           # year of correction data generation", unsigned(set.Year()));
    d.Linef("%u                             # month of correction data generation", unsigned(set.Month()));
    d.Linef("%u                             # day of correction data generation", unsigned(set.Day()));
    d.Line("FORMAT:             DOUBLE");
    d.Linef("%.1f                      # begin frequency of correction data [Hz]", set.BeginFrequency());
    d.Linef("%.1f                   # end frequency of correction data [Hz]", set.EndFrequency());
    d.Line("FORMAT:             UINT16");
    d.Linef("%u                              # antenna type 0: RX, 1:DF antenna", unsigned(set.AntennaType()));
    d.Line(kReserved);
    d.Line("FORMAT:             UINT32");
    d.Line(kReserved);
    d.Line(kReserved);
    d.Line("FORMAT:             STRING");
    d.Line("#max      1 2 length");
    d.Line(Bytes(set.ModelName()) + "                       # name of antenna model");
    d.Line("FORMAT:             STRING");
    d.Line(Bytes(set.ManufacturerName()) + "             # name of manufacturer of antenna");
}

// Points a block holds: its count word, never more than its length carries.
uint32_t PointCount(const AntennaCorrectionSetFile::Block& b) {
    // The count word at offset 14 holds twice the number of points. Each point takes 16 bytes (a
    // frequency double and a value double). For example, a count word of 10 means 5 points, but a
    // block with only 48 bytes after its head holds 3, so 3 are read.
    if (b.size() < CorrBlock::kPointsHeadSize) return 0;
    const uint32_t stored = GetU16(b.data() + 14) / 2;
    const uint32_t held = uint32_t((b.size() - CorrBlock::kPointsHeadSize) / 16);
    return stored < held ? stored : held;
}

void SettingsLines(Dump& d, const AntennaCorrectionSetFile::Block& b) {
    // Bytes 8, 9 and 10 of a points block hold the preamplifier, mode and polarization codes.
    d.Linef("%u                              # antenna preamplifier: 1:PASSIVE, 2:ACTIVE", unsigned(b[8]));
    d.Linef("%u                              # antenna mode: 1:AF, 2:DF", unsigned(b[9]));
    d.Linef("%u%s", unsigned(b[10]), kPolarization);
}

void KFactorSection(Dump& d, const AntennaCorrectionSetFile::Block& b) {
    if (b.size() < CorrBlock::kPointsHeadSize) return;
    const uint32_t n = PointCount(b);
    d.Line();
    d.Line();
    d.Line(kRule25);
    d.Line("# USERBLK_ANT_FACTOR_RXDF");
    d.Line(kRule25);
    // Byte 8 equal to 1 labels the block passive and any other value active; byte 9 equal to 1
    // labels it AF and anything else DF.
    d.Line(std::string("# ") + (b[8] == 1 ? "PASSIVE " : "ACTIVE ") + (b[9] == 1 ? "AF " : "DF "));
    d.Line(kRule25);
    d.Line();
    d.Line("ID:                 USER_18310");
    d.Line("FORMAT:             UINT8 ");
    SettingsLines(d, b);
    for (int i = 0; i < 3; ++i) d.Line(kReserved);
    d.Line("FORMAT:             COUNT16");
    // This prints the raw count word, while the loop below prints only the capped point count, so
    // the two can differ for a short block.
    d.Linef("%u                             # number of frequency points * 2", unsigned(GetU16(b.data() + 14)));
    d.Line("FORMAT:             DOUBLE");
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* p = b.data() + CorrBlock::kPointsHeadSize + 16 * size_t(i);
        // The point number runs straight into the label, so point 3 reads "# 3frequency [Hz]".
        d.Linef("%.1f                     # %ufrequency [Hz]", GetF64(p), i);
        d.Linef("%.1f                            # %uantenna factor [dB]", GetF64(p + 8), i);
    }
}

void OmniPhaseSection(Dump& d, const AntennaCorrectionSetFile::Block& b) {
    if (b.size() < CorrBlock::kPointsHeadSize) return;
    const uint32_t n = PointCount(b);
    d.Line();
    d.Line(kRule25);
    d.Line("# USERBLK_OMNI_PHASE");
    d.Line(kRule25);
    d.Line("# ALL, ALL, ALL");
    d.Line(kRule25);
    d.Line();
    d.Line("ID:                 USER_18320");
    d.Line("FORMAT:             UINT8");
    SettingsLines(d, b);
    d.Line(kReserved);
    d.Line("FORMAT:             COUNT16");
    d.Linef("%u                            # number of frequency points * 2", unsigned(GetU16(b.data() + 14)));
    d.Line("FORMAT:             DOUBLE");
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* p = b.data() + CorrBlock::kPointsHeadSize + 16 * size_t(i);
        d.Linef("%.1f                     # frequency [Hz] %u", GetF64(p), i);
        d.Linef("%.1f                          # omniphase [grad] %u", GetF64(p + 8), i);
    }
}

void AzimuthSection(Dump& d, const AntennaCorrectionSetFile::Block& b) {
    // An azimuth block holds its frequency double at offset 8 and its value count at 18, followed
    // by 4-byte floats after the head; the count is capped to what the block length holds.
    if (b.size() < CorrBlock::kAzimuthHeadSize) return;
    const double f = GetF64(b.data() + 8);
    const uint32_t stored = GetU16(b.data() + 18);
    const uint32_t held = uint32_t((b.size() - CorrBlock::kAzimuthHeadSize) / 4);
    const uint32_t n = stored < held ? stored : held;
    d.Line();
    d.Line(kRule23);
    d.Line("# USERBLK_AZIMUT");
    d.Line(kRule23);
    d.Linef("# %.3f MHz", f / 1e6);
    // 72 values give a 5.0 degree interval. A zero count prints 0.0 instead of dividing by zero.
    d.Linef("# %.1f deg interval", stored ? 360.0 / stored : 0.0);
    d.Line(kRule23);
    d.Line();
    d.Line("ID:                 USER_18340");
    d.Line("FORMAT:             DOUBLE");
    d.Linef("%.1f                     # frequency point of azimuth correction [Hz]", f);
    d.Line("FORMAT:             UINT8");
    d.Line(std::string("1") + kPolarization);
    d.Line(kReserved);
    d.Line("FORMAT:             COUNT16");
    d.Linef("%u                                # number of azimuth correction values", stored);
    d.Line("FORMAT:             FLOAT");
    for (uint32_t i = 0; i < n; ++i) {
        const float v = GetF32(b.data() + CorrBlock::kAzimuthHeadSize + 4 * size_t(i));
        // n never exceeds stored, so this division only runs with a nonzero count; with 72 values,
        // value i is labelled i * 5.0.
        d.Linef("%.1f                            # new azimuth value for %.1f [degrees]", double(v),
                i * 360.0 / stored);
    }
}

}  // namespace

// Sections appear grouped by kind, not in the order the blocks sit in the set.
std::string SetTextDump(const AntennaCorrectionSetFile& set) {
    Dump d;
    ModuleSection(d, set);
    IdentSection(d, set);
    for (const auto& b : set.Blocks(BlockKind::KFactor)) KFactorSection(d, b);
    for (const auto& b : set.Blocks(BlockKind::OmniPhase)) OmniPhaseSection(d, b);
    for (const auto& b : set.Blocks(BlockKind::Azimuth)) AzimuthSection(d, b);
    d.Line();
    d.Line("# ---------");
    d.Line("# END BLOCK");
    d.Line("# ---------");
    d.Line("ID:                 END");
    return d.Take();
}

void WriteSetTextDump(const AntennaCorrectionSetFile& set, const std::u16string& path) {
    // The whole text is built before the file is touched.
    const std::string text = SetTextDump(set);
    WriteFileReplacing(text::utf16ToUtf8(path), text.data(), text.size());
}

}  // namespace Yol::NK
