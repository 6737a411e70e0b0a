// Correction set block file: the base set without list blocks, block editing limits and the
// text dump's number formats. Whole files through the exports are judged in correction_set_test.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "correction/corrset_dump.h"
#include "correction/corrset_file.h"
#include "correction/corrset_item.h"
#include "correction/corrset_sample.h"

namespace {

using namespace Yol::NK;

// Reads from a byte vector held in memory, so a test can hand the set reader a whole image or one
// cut short.
class MemoryReader : public ByteReader {
public:
    explicit MemoryReader(std::vector<uint8_t> data) : data_(std::move(data)) {}
    size_t Read(uint8_t* dst, size_t n) override {
        // Gives back fewer bytes than asked once the data runs out, and 0 after that. pos_ never
        // passes the size, so the subtraction cannot wrap.
        const size_t k = std::min(n, data_.size() - pos_);
        std::memcpy(dst, data_.data() + pos_, k);
        pos_ += k;
        return k;
    }

private:
    std::vector<uint8_t> data_;
    size_t pos_ = 0;
};

// Splits only on CRLF and drops any text after the last CRLF, so a final line without its CRLF is
// never returned and never matched.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Matches whole lines only, so the padding inside a dump line must be exact.
bool HasLine(const std::string& text, const std::string& line) {
    for (const auto& l : Lines(text))
        if (l == line) return true;
    return false;
}

// The 140 bytes are a 44-byte head, a 92-byte block and a 4-byte end block at offset 136 that
// reads 0xFFFF. The total size is stored at offset 8, and each of the first two parts carries its
// own checksum.
TEST(CorrectionSetFile, SetWithoutListBlocksIs140Bytes) {
    AntennaCorrectionSetFile set;
    set.SetModuleName(u"  Name");
    std::vector<uint8_t> image;
    ASSERT_TRUE(set.BuildSetImage(u"dir/x.bin", image));
    ASSERT_EQ(image.size(), 140u);
    EXPECT_EQ(GetU32(image.data() + 8), 140u);
    EXPECT_TRUE(ChecksumHolds(image.data(), 44));
    EXPECT_TRUE(ChecksumHolds(image.data() + 44, 92));
    // The two leading spaces given to SetModuleName appear neither in the stored bytes nor in the
    // name read back.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data() + 30), 4), "Name");
    EXPECT_EQ(GetU16(image.data() + 136), 0xFFFF);

    MemoryReader in(image);
    AntennaCorrectionSetFile back;
    ASSERT_TRUE(back.ReadSet(in));
    EXPECT_EQ(back.ModuleName(), u"Name");
    EXPECT_TRUE(back.Blocks(BlockKind::KFactor).empty());

    // Without its end block, or its last byte, the file is shorter than it records: refused.
    for (const size_t size : {size_t(136), size_t(139)}) {
        // 136 bytes is the image without its end block and 139 is the image without its last byte.
        // Both are shorter than the 140 stored at offset 8.
        MemoryReader cut(std::vector<uint8_t>(image.begin(), image.begin() + std::ptrdiff_t(size)));
        AntennaCorrectionSetFile refused;
        EXPECT_FALSE(refused.ReadSet(cut)) << size;
    }
}

// Both kinds of separator end a folder here, and the extension is dropped. The stem
// "averyveryverylongname" is cut to its first 14 characters. BuildSetImage also stores the derived
// name on the set.
TEST(CorrectionSetFile, ModuleNameComesFromThePathWhenEmpty) {
    AntennaCorrectionSetFile set;
    std::vector<uint8_t> image;
    ASSERT_TRUE(set.BuildSetImage(u"C:\\sets/averyveryverylongname.bin", image));
    EXPECT_EQ(set.ModuleName(), u"averyveryveryl");
}

TEST(CorrectionSetFile, BlockEditingLimits) {
    AntennaCorrectionSetFile set;
    // -1 means the kind has no blocks, and NextBlock gives -1 after the last one.
    EXPECT_EQ(set.FirstBlock(BlockKind::KFactor), -1);
    const int k = set.AddBlock(BlockKind::KFactor);
    EXPECT_EQ(set.FirstBlock(BlockKind::KFactor), k);
    EXPECT_EQ(set.NextBlock(BlockKind::KFactor, k), -1);
    EXPECT_TRUE(set.AppendPoint(BlockKind::KFactor, k, 1e6, 1.0));
    EXPECT_FALSE(set.AppendPoint(BlockKind::KFactor, k, 1e6, 2.0));  // not above the last point
    // k + 1 names no block, so the point is refused.
    EXPECT_FALSE(set.AppendPoint(BlockKind::KFactor, k + 1, 2e6, 2.0));
    uint32_t n = 0;
    // Starts at 2e6 and steps up by 1e6, so the frequencies always rise and only the block length
    // can end the loop. The 1022 counted below includes the 1e6 point.
    for (double f = 2e6; set.AppendPoint(BlockKind::KFactor, k, f, 0.0); f += 1e6) {
    }
    ASSERT_TRUE(set.GetPointCount(BlockKind::KFactor, k, n));
    EXPECT_EQ(n, 1022u);  // 16 + 16 * 1022 = 16368, the last length below 0x4000

    const int o = set.AddBlock(BlockKind::OmniPhase);
    EXPECT_TRUE(set.AppendPoint(BlockKind::OmniPhase, o, 1e6, 0.0));
    // An omniphase point must stay below 360 degrees, while 359.5 is taken.
    EXPECT_FALSE(set.AppendPoint(BlockKind::OmniPhase, o, 2e6, 360.0));
    EXPECT_TRUE(set.AppendPoint(BlockKind::OmniPhase, o, 2e6, 359.5));

    const int a = set.AddBlock(BlockKind::Azimuth);
    // The azimuth value -180 is taken and 540 is not. The -180 is one of the 122 values counted
    // below.
    EXPECT_FALSE(set.AppendAzimuthValue(a, 540.0f));
    EXPECT_TRUE(set.AppendAzimuthValue(a, -180.0f));
    while (set.AppendAzimuthValue(a, 1.0f)) {
    }
    ASSERT_TRUE(set.GetAzimuthValueCount(a, n));
    EXPECT_EQ(n, 122u);  // 20 + 4 * 122 = 508, the last length below 512
    EXPECT_FALSE(set.AppendPoint(BlockKind::Azimuth, a, 1e6, 0.0));
}

TEST(CorrectionSetFile, PutRefusesBlocksLongerThanTheirSlotOrData) {
    AntennaCorrectionSetFile set;
    // The length stored at offset 2 is what decides each call here. PutKFactorBlock takes 600 even
    // though the id at offset 0 is 18340.
    std::vector<uint8_t> block(600, 0);
    PutU16(block.data(), 18340);
    PutU16(block.data() + 2, 600);
    // 600 is more than an azimuth block may take, since its length stays below 512, but it fits a
    // k-factor block.
    EXPECT_FALSE(set.PutAzimuthBlock(block));
    EXPECT_TRUE(set.PutKFactorBlock(block));
    // 700 claims more bytes than the 600 in the buffer.
    PutU16(block.data() + 2, 700);
    EXPECT_FALSE(set.PutKFactorBlock(block));
    // 4 is shorter than the 16 bytes an empty omniphase block takes in an image.
    PutU16(block.data() + 2, 4);
    EXPECT_FALSE(set.PutOmniPhaseBlock(block));
}

TEST(CorrectionSetDump, NumberFormats) {
    AntennaCorrectionSetFile set;
    // 125678 prints as "0012.5678": the part above 10000 is padded to four digits, and group 3
    // follows as ".07".
    set.SetPartNumber(12 * 10000 + 5678);
    set.SetPartNumberGroup3(7);
    // The serial is printed as the thousands, a slash and the last three digits padded: 100009016
    // becomes "100009/016".
    set.SetSerialNumber(100009 * 1000 + 16);
    // The date is packed as (year - 1980) * 512 + month * 32 + day: 31 * 512 + 192 + 8 = 16072
    // reads back as 2011-06-08.
    set.SetProductDate((2011 - 1980) * 512 + 6 * 32 + 8);
    const int a = set.AddBlock(BlockKind::Azimuth);
    set.SetAzimuthFrequency(a, 15e6);
    // Four values split the circle into 90-degree steps, so the fourth value belongs to 270
    // degrees.
    for (float v : {1.0f, 2.0f, 3.0f, 4.0f}) set.AppendAzimuthValue(a, v);
    const std::string text = SetTextDump(set);
    EXPECT_TRUE(HasLine(text, "PARTNUMBER:         0012.5678.07"));
    EXPECT_TRUE(HasLine(text, "SN:                 100009/016"));
    EXPECT_TRUE(HasLine(text, "PRODUCTDATE:        2011-06-08"));
    EXPECT_TRUE(HasLine(text, "# 15.000 MHz"));
    EXPECT_TRUE(HasLine(text, "# 90.0 deg interval"));
    EXPECT_TRUE(HasLine(text, "4.0                            # new azimuth value for 270.0 [degrees]"));
    // The 25 characters are "ID:" padded to the 20-character label width, then "END" and CRLF, so
    // the dump ends on that line.
    EXPECT_EQ(text.substr(text.size() - 25), "ID:                 END\r\n");
}

TEST(CorrectionSetDump, SampleSetSections) {
    AntennaCorrectionSetFile set;
    BuildSampleSet(set);
    const std::vector<std::string> lines = Lines(SetTextDump(set));
    auto count = [&](const std::string& s) { return std::count(lines.begin(), lines.end(), s); };
    EXPECT_EQ(count("ID:                 USER_18310"), 2);
    EXPECT_EQ(count("ID:                 USER_18320"), 1);
    EXPECT_EQ(count("ID:                 USER_18340"), 4);
    EXPECT_EQ(count("# PASSIVE DF "), 1);
    EXPECT_EQ(count("# ACTIVE DF "), 1);
    EXPECT_EQ(count("44                            # number of frequency points * 2"), 1);
}

// The empty item image is 44 + 92 + 3 * 16 + 4 = 188 bytes, with three empty 16-byte blocks from
// offset 136. Byte 8 of each block reads 2 and 1 for the two 18310 blocks and 3 for the 18320
// block.
TEST(CorrectionSetItem, EmptySetWritesTwoFactorBlocksAndOneOmniphaseBlock) {
    auto set = std::make_unique<LumivoCorrectionSetItem>();
    std::vector<uint8_t> image;
    ASSERT_TRUE(set->BuildSetImage(u"e.bin", image));
    ASSERT_EQ(image.size(), 44u + 92 + 3 * 16 + 4);
    const uint8_t* b = image.data() + 136;
    EXPECT_EQ(GetU16(b), 18310);
    EXPECT_EQ(b[8], 2);
    EXPECT_EQ(GetU16(b + 16), 18310);
    EXPECT_EQ(b[16 + 8], 1);
    EXPECT_EQ(GetU16(b + 32), 18320);
    EXPECT_EQ(b[32 + 8], 3);
}

TEST(CorrectionSetItem, SampleSetLoadsIntoTablesNamedAfterTheAntenna) {
    AntennaCorrectionSetFile sample;
    BuildSampleSet(sample);
    std::vector<uint8_t> image;
    ASSERT_TRUE(sample.BuildSetImage(u"sample.bin", image));
    auto set = std::make_unique<LumivoCorrectionSetItem>();
    MemoryReader in(image);
    // The set loads from a reader over an image made by the file class, so these checks cover the
    // step between the two classes.
    ASSERT_TRUE(set->LoadCorrectionSet(in));
    EXPECT_EQ(set->KFactors().Name(), u"Corvan");
    EXPECT_EQ(set->KFactors().Description(), u"Tarvenix");
    EXPECT_EQ(set->OmniPhases().Name(), u"Corvan");
    EXPECT_EQ(set->Azimuths().Count(), 4u);
    EXPECT_DOUBLE_EQ(double(set->KFactors().GetPassiveKFactor(510e6)), 11.5);
    EXPECT_DOUBLE_EQ(double(set->KFactors().GetActiveKFactor(510e6)), 11.5);
}

}  // namespace
