// Correction tables: validity, unique appends, capacity, interpolation and the azimuth cache.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "correction/correction_table.h"
#include "correction/kfactor_table.h"

namespace {

using namespace Yol::NK;
using Yol::Common::ListError;
using Yol::Common::RangeError;

// The row setters check their ranges, so an out-of-range argument throws here, before the row
// reaches a table.
KFactorItem KRow(double f, float passive = 0, float active = 0) {
    KFactorItem r;
    r.SetFrequency(f);
    r.SetPassive(passive);
    r.SetActive(active);
    return r;
}

OmniPhaseItem ORow(double f, float v) {
    OmniPhaseItem r;
    r.SetFrequency(f);
    r.SetOmniPhase(v);
    return r;
}

// Values are appended in order, each through the range-checked AppendValue.
AzimuthItem ARow(double f, std::initializer_list<float> values) {
    AzimuthItem r;
    r.SetFrequency(f);
    for (float v : values) r.AppendValue(v);
    return r;
}

TEST(CorrectionTable, ValidityNeedsTwoStrictlyAscendingRows) {
    KFactorTable t;
    const struct {
        std::vector<double> freqs;
        bool valid;
    } cases[] = {{{}, false}, {{1e6}, false}, {{1e6, 1e6}, false}, {{2e6, 1e6}, false}, {{1e6, 2e6, 3e6}, true}};
    for (const auto& c : cases) {
        t.Clear();
        for (double f : c.freqs) t.Append(KRow(f));
        EXPECT_EQ(t.IsValid(), c.valid) << c.freqs.size();
        // Invalid tables report 0 for both bounds.
        EXPECT_EQ(t.GetMinFrequency(), c.valid ? 1e6 : 0.0);
        EXPECT_EQ(t.GetMaxFrequency(), c.valid ? 3e6 : 0.0);
        EXPECT_EQ(t.IsValidFor(1.5e6), c.valid);
    }
    // The cached answer follows every change.
    t.SetFrequency(2, 1.5e6);
    EXPECT_FALSE(t.IsValid());
    t.Sort();
    EXPECT_TRUE(t.IsValid());
    EXPECT_FALSE(t.IsValidFor(2.1e6));
}

// Two ulps above and exactly ten ulps below 1e6 both count as the same frequency. Eleven ulps
// below is new, so the limit is a distance of ten or less.
TEST(CorrectionTable, AppendUniqueUsesTenUlps) {
    KFactorTable t;
    ASSERT_TRUE(t.AppendUnique(KRow(1e6)));
    const double near = std::nextafter(std::nextafter(1e6, 2e6), 2e6);
    double ten = 1e6;
    for (int i = 0; i < 10; ++i) ten = std::nextafter(ten, 0.0);
    EXPECT_FALSE(t.AppendUnique(KRow(near)));
    EXPECT_FALSE(t.AppendUnique(KRow(ten)));
    EXPECT_TRUE(t.AppendUnique(KRow(std::nextafter(ten, 0.0))));
    EXPECT_EQ(t.Count(), 2u);
}

TEST(CorrectionTable, CapacityAndIndexes) {
    OmniPhaseTable t;
    // kCapacity is 1000 here, as the count below shows.
    for (uint32_t i = 0; i < OmniPhaseTable::kCapacity; ++i) t.Append(ORow(1e3 * (i + 1), 0));
    EXPECT_THROW(t.Append(ORow(5e9, 0)), ListError);
    EXPECT_THROW(t.AppendUnique(ORow(1e3, 0)), ListError);  // full before duplicate
    EXPECT_EQ(t.Count(), 1000u);
    // Removing the last row makes 999 an index past the end.
    t.Remove(999);
    EXPECT_EQ(t.Count(), 999u);
    EXPECT_THROW(t.Remove(999), ListError);
    EXPECT_THROW(t.SetFrequency(uint32_t(-1), 1.0), ListError);
    // Removing row 0 moves every later row down one place.
    t.Remove(0);
    EXPECT_EQ(t.At(0).Frequency(), 2e3);
    t.Clear();
    // A segment needs two rows, so both the empty table and the one-row table throw.
    EXPECT_THROW(t.FindSegment(1.0), ListError);
    t.Append(ORow(1.0, 0));
    EXPECT_THROW(t.FindSegment(1.0), ListError);
    EXPECT_THROW(t.GetOmniPhase(1.0), ListError);
}

TEST(CorrectionTable, RowSettersCheckTheirRanges) {
    KFactorItem k;
    EXPECT_THROW(k.SetFrequency(-1.0), RangeError);
    EXPECT_THROW(k.SetFrequency(std::nan("")), RangeError);
    // About 1e11 is accepted, while 2e11 is refused further down with id 241.
    EXPECT_NO_THROW(k.SetFrequency(99999999999.0));
    EXPECT_NO_THROW(k.SetPassive(99.9f));
    // 99.9 is the inclusive top for a factor, and the next float above it fails. -100 fails for
    // active, as seen below.
    EXPECT_THROW(k.SetPassive(std::nextafter(99.9f, 100.0f)), RangeError);
    EXPECT_THROW(k.SetActive(-100.0f), RangeError);
    OmniPhaseItem o;
    // A single omniphase row accepts 360 itself, while -0.5 fails.
    EXPECT_NO_THROW(o.SetOmniPhase(360.0f));
    EXPECT_THROW(o.SetOmniPhase(-0.5f), RangeError);
    AzimuthItem a;
    // 72 values fill an azimuth row, so a 73rd throws.
    for (int i = 0; i < 72; ++i) a.AppendValue(float(i));
    EXPECT_THROW(a.AppendValue(1.0f), RangeError);
    AzimuthItem b;
    EXPECT_THROW(b.AppendValue(360.5f), RangeError);
    try {
        b.SetFrequency(2e11);
        FAIL();
    } catch (const RangeError& e) {
        EXPECT_EQ(e.parameterId(), 241);
        EXPECT_STREQ(e.what(), "Invalid frequency");
    }
}

// Each value is a straight line between neighbouring rows. At 300e6 the passive value is halfway
// from 20 to 0, which gives 10.
TEST(CorrectionTable, KFactorInterpolation) {
    KFactorTable t;
    t.Append(KRow(100e6, 10.0f, 20.0f));
    t.Append(KRow(200e6, 20.0f, 10.0f));
    t.Append(KRow(400e6, 0.0f, 30.0f));
    const struct {
        double f, passive, active;
    } cases[] = {{100e6, 10, 20}, {150e6, 15, 15}, {200e6, 20, 10}, {300e6, 10, 20},
                 {400e6, 0, 30},  {50e6, 5, 25},   {500e6, -10, 40}};  // outside: the end segments go on
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(double(t.GetPassiveKFactor(c.f)), c.passive) << c.f;
        EXPECT_DOUBLE_EQ(double(t.GetActiveKFactor(c.f)), c.active) << c.f;
    }
}

TEST(CorrectionTable, OmniPhaseTakesTheShorterWayRound) {
    const struct {
        float a, b;
        double f;
        float expected;
    } cases[] = {{350, 10, 150e6, 0}, {10, 350, 150e6, 0}, {350, 10, 125e6, 355}, {10, 350, 175e6, 355},
                 {0, 180, 150e6, 90}, {180, 0, 150e6, 90}, {20, 40, 200e6, 40},   {100, 300, 150e6, 20}};
    for (const auto& c : cases) {
        OmniPhaseTable t;
        t.Append(ORow(100e6, c.a));
        t.Append(ORow(200e6, c.b));
        EXPECT_FLOAT_EQ(t.GetOmniPhase(c.f), c.expected) << c.a << " " << c.b << " " << c.f;
    }
}

TEST(CorrectionTable, NormalizeDegrees) {
    // Angles are brought back by whole turns: 370 gives 10, -370 gives 350, and 720 gives 0.
    const std::pair<float, float> cases[] = {{-360, 360}, {-10, 350}, {-370, 350}, {0, 0},
                                             {359.5f, 359.5f}, {360, 0}, {370, 10}, {720, 0}};
    for (auto [in, out] : cases) EXPECT_FLOAT_EQ(NormalizeDegrees(in), out) << in;
}

TEST(CorrectionTable, CorrectAzimuth) {
    // The four values sit at 0, 90, 180 and 270 degrees. An angle is interpolated between its two
    // grid points: 45 lies halfway from 10 to 100, which gives 55. 359 lies between 280 and 10 +
    // 360, which gives 369, that is 9.
    const AzimuthItem row = ARow(1e6, {10, 100, 190, 280});
    const std::pair<float, float> cases[] = {{45, 55}, {300, 310}, {0, 10}, {90, 100}, {359, 9}, {-5, 5}};
    for (auto [x, expected] : cases) EXPECT_FLOAT_EQ(row.CorrectAzimuth(x), expected) << x;
    // A decrease between neighbours passes 360.
    EXPECT_FLOAT_EQ(ARow(1e6, {350, 20}).CorrectAzimuth(90), 5);
    // Without a grid: none corrects nothing, one value shifts every angle.
    EXPECT_FLOAT_EQ(ARow(1e6, {}).CorrectAzimuth(42), 42);
    // A single value acts as an offset: 358 + 5 = 363 gives 3.
    EXPECT_FLOAT_EQ(ARow(1e6, {5}).CorrectAzimuth(358), 3);
}

TEST(CorrectionTable, AzimuthBetweenRowsAndItsSegmentCache) {
    AzimuthTable t;
    t.Append(ARow(10e6, {10, 100, 190, 280}));
    t.Append(ARow(20e6, {30, 120, 210, 300}));
    t.Append(ARow(30e6, {350, 80, 170, 260}));
    // The result blends the two rows' corrected angles by frequency: 55 and 75 halfway give 65.
    EXPECT_FLOAT_EQ(t.GetAzimuth(15e6, 45), 65);
    EXPECT_TRUE(t.SegmentCached());
    EXPECT_FLOAT_EQ(t.GetAzimuth(15e6, 0), 20);
    // Unlike the omniphase, only a decrease between rows is read as passing 360: 30 to 350 is
    // taken as it is, 350 to 30 goes round.
    EXPECT_FLOAT_EQ(t.GetAzimuth(25e6, 0), 190);
    AzimuthTable down;
    down.Append(ARow(20e6, {350, 80, 170, 260}));
    down.Append(ARow(30e6, {30, 120, 210, 300}));
    EXPECT_FLOAT_EQ(down.GetAzimuth(25e6, 0), 10);
    // Each change must drop the cached segment. GetAzimuth fills the cache again before the next
    // change, and the loop stops once Clear leaves fewer than two rows.
    const auto changes = {+[](AzimuthTable& x) { x.Append(ARow(40e6, {1})); },
                          +[](AzimuthTable& x) { x.Sort(); }, +[](AzimuthTable& x) { x.SetFrequency(3, 45e6); },
                          +[](AzimuthTable& x) { x.Remove(3); }, +[](AzimuthTable& x) { x.Clear(); }};
    for (auto change : changes) {
        t.GetAzimuth(12e6, 1);
        ASSERT_TRUE(t.SegmentCached());
        change(t);
        EXPECT_FALSE(t.SegmentCached());
        if (t.Count() < 2) break;
    }
}

TEST(CorrectionTable, KFactorNameAndDescriptionLimits) {
    KFactorTable t;
    EXPECT_NO_THROW(t.SetName(std::u16string(32, u'n')));
    // A k-factor name and description may hold up to 32 characters. A refused name leaves the old
    // one in place, while an omniphase name takes 40.
    EXPECT_THROW(t.SetName(std::u16string(33, u'n')), Yol::Common::ParameterError);
    EXPECT_EQ(t.Name(), std::u16string(32, u'n'));
    EXPECT_THROW(t.SetDescription(std::u16string(33, u'd')), Yol::Common::ParameterError);
    OmniPhaseTable o;
    EXPECT_NO_THROW(o.SetName(std::u16string(40, u'n')));
}

}  // namespace
