/*
 * Range-checks and stores the rows of the three antenna correction tables and interpolates their
 * values over frequency. FindSegment picks the two rows that bound a frequency. The k-factor
 * getters interpolate linearly between those rows. The omniphase and azimuth getters also wrap
 * their results around 360 degrees. An azimuth row first corrects a measured angle on its own grid
 * of values; the table then blends the results of two neighbouring rows. AzimuthTable caches the
 * last segment it looked up, and its Changed override drops that cache on every edit.
 */
#include "correction/correction_table.h"

#include <cmath>

#include "serialization/members.h"

namespace Yol::NK {

using Common::ParameterError;
using Common::RangeError;

// Shared by the three row types; each passes its own parameter id, so the range error names the
// field that was set.
void CheckFrequency(double f, int32_t parameterId) {
    if (!InRange(f, 0.0, kMaxFrequency)) throw RangeError("Invalid frequency", parameterId);
}

void KFactorItem::BuildMembers(Sys::Serialization::MemberMap& map) {
    map.add(0, frequency_);
    map.add(1, passive_);
    map.add(2, active_);
}

void KFactorItem::SetFrequency(double f) {
    CheckFrequency(f, kParamKFactorFrequency);
    frequency_ = f;
}

void KFactorItem::SetPassive(float v) {
    if (!InRange(v, kMinKFactor, kMaxKFactor)) throw RangeError("Invalid passive k-factor", kParamPassiveKFactor);
    passive_ = v;
}

void KFactorItem::SetActive(float v) {
    if (!InRange(v, kMinKFactor, kMaxKFactor)) throw RangeError("Invalid active k-factor", kParamActiveKFactor);
    active_ = v;
}

void OmniPhaseItem::SetFrequency(double f) {
    CheckFrequency(f, kParamOmniFrequency);
    frequency_ = f;
}

void OmniPhaseItem::SetOmniPhase(float v) {
    if (!InRange(v, 0.0, 360.0)) throw RangeError("Invalid omniphase correction", kParamOmniPhase);
    omniphase_ = v;
}

void AzimuthItem::SetFrequency(double f) {
    CheckFrequency(f, kParamAzimuthFrequency);
    frequency_ = f;
}

// An angle outside 0 to 360 and a 73rd value are refused with the same error, and the row keeps
// its earlier values.
void AzimuthItem::AppendValue(float v) {
    if (!InRange(v, 0.0, 360.0) || count_ >= kMaxAzimuthValues)
        throw RangeError("Invalid azimuth correction", kParamAzimuthValue);
    values_[count_++] = v;
}

float AzimuthItem::CorrectAzimuth(float x) const {
    const uint32_t n = count_;
    // Without a grid there is nothing to correct; one value is a constant offset from 0 degrees.
    if (n == 0) return x;
    if (n == 1) {
        float r = float(x + values_[0]);
        return r >= 360.0f ? float(r - 360.0f) : r;
    }
    // With four values the step is 90. For x = 100: q = 1, so e = 1 and g = 2, and the result lies
    // between values_[1] and values_[2]. For x = 300: e = 3 and g wraps to 0, giving a2 = 0 below
    // a1 = 270, so dg becomes 90.
    const float step = float(360.0 / n);
    const double q = std::trunc(double(x) / step);
    // A measured angle of 360 or more, or a negative one, falls back to cell 0 instead of indexing
    // past the grid.
    uint32_t e = (q >= 0.0 && q < double(n)) ? uint32_t(q) : 0;
    uint32_t g = e + 1;
    if (g >= n) g = 0;
    const float a1 = float(e * step);
    const float a2 = float(g * step);
    const float c = values_[e];
    const float d = values_[g];
    // Value, angle and cell-width differences each add 360 when they cross 0 degrees. For example,
    // c = 350 and d = 10 give dv = 20, so the result runs through 0 rather than backwards through
    // 180.
    float dv = d - c;
    if (d < c) dv += 360.0f;
    float da = x - a1;
    if (x < a1) da += 360.0f;
    float dg = a2 - a1;
    if (a1 > a2) dg += 360.0f;
    float r = float(c + dv * da / dg);
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

float NormalizeDegrees(float r) {
    // For example, -30 gives trunc(-0.08) = 0, so -30 + 360 = 330. -400 gives trunc(-1.11) = -1,
    // so -400 + 720 = 320. 725 gives 725 - 2 * 360 = 5.
    if (r < 0.0f) return float(r + (1.0 - std::trunc(r / 360.0)) * 360.0);
    if (r >= 360.0f) return float(r - std::trunc(r / 360.0) * 360.0);
    return r;
}

void KFactorTableBase::SetName(const std::u16string& name) {
    // At most 32 UTF-16 units are accepted; a longer string raises a parameter error and the old
    // value stays.
    if (name.size() > 32) throw ParameterError("Invalid k-factor table name", 234);
    name_ = name;
}

void KFactorTableBase::SetDescription(const std::u16string& text) {
    if (text.size() > 32) throw ParameterError("Invalid k-factor table description", 235);
    description_ = text;
}

namespace {

// Linear in long double. Outside [f0, f1] it extrapolates along the same line, because FindSegment
// returns the first or last segment there.
template <class Value>
long double Interpolate(double f, double f0, double f1, Value v0, Value v1) {
    const long double x = f;
    return (long double)v0 + (x - f0) / ((long double)f1 - f0) * ((long double)v1 - v0);
}

}  // namespace

long double KFactorTableBase::GetActiveKFactor(double f) const {
    const uint32_t i = FindSegment(f);
    const KFactorItem& a = At(i);
    const KFactorItem& b = At(i + 1);
    return Interpolate(f, a.Frequency(), b.Frequency(), a.Active(), b.Active());
}

long double KFactorTableBase::GetPassiveKFactor(double f) const {
    const uint32_t i = FindSegment(f);
    const KFactorItem& a = At(i);
    const KFactorItem& b = At(i + 1);
    return Interpolate(f, a.Frequency(), b.Frequency(), a.Passive(), b.Passive());
}

float OmniPhaseTable::GetOmniPhase(double f) const {
    const uint32_t i = FindSegment(f);
    const OmniPhaseItem& lo = At(i);
    const OmniPhaseItem& hi = At(i + 1);
    double a = lo.OmniPhase();
    double b = hi.OmniPhase();
    // Take the shorter way round the circle.
    if (b - a > 180.0)
        a += 360.0;
    else if (b - a < -180.0)
        b += 360.0;
    // For example, phases 350 and 10 give b - a = -340, so b becomes 370. Halfway between the two
    // rows this yields 360, which NormalizeDegrees turns into 0.
    const float r = float(a + (f - lo.Frequency()) / (hi.Frequency() - lo.Frequency()) * (b - a));
    return NormalizeDegrees(r);
}

float AzimuthTable::GetAzimuth(double f, float x) {
    // The lookup is cached per exact frequency. Each edit made through the table's own methods
    // calls Changed, which clears segmentValid_ before the next call.
    if (!segmentValid_ || segmentFrequency_ != f) {
        const uint32_t seg = FindSegment(f);
        segmentFrequency_ = f;
        segmentIndex_ = seg;
        segmentOffset_ = float(f - At(seg).Frequency());
        segmentWidth_ = float(At(seg + 1).Frequency() - At(seg).Frequency());
        segmentValid_ = true;
    }
    // Each bounding row corrects the angle on its own grid. The two results are then blended by
    // frequency, with the same wrap across 0 degrees.
    const float r1 = At(segmentIndex_).CorrectAzimuth(x);
    const float r2 = At(segmentIndex_ + 1).CorrectAzimuth(x);
    float diff = r2 - r1;
    if (r1 > r2) diff += 360.0f;
    float r = float(r1 + segmentOffset_ * diff / segmentWidth_);
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

}  // namespace Yol::NK
