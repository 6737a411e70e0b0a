#pragma once
// Frequency-indexed antenna correction tables (k-factor, omniphase, azimuth): one table
// template over a row class, combined with a function class that interpolates a value.
#include <algorithm>
#include <cstdint>
#include <string>

#include "common/exceptions.h"
#include "common/ulp.h"
#include "serialization/serializeable.h"
#include "serialization/static_vector.h"

namespace Yol::NK {

inline constexpr double kMaxFrequency = 99999999999.0;
// The k-factor range is kept in single precision, as the values are.
inline constexpr float kMinKFactor = -99.9f;
inline constexpr float kMaxKFactor = 99.9f;
inline constexpr uint32_t kMaxAzimuthValues = 72;
inline constexpr uint32_t kCorrectionTableCapacity = 1000;

// Parameter ids of the rows' range errors.
enum CorrectionParameter : int32_t {
    kParamKFactorFrequency = 236,
    kParamPassiveKFactor = 237,
    kParamActiveKFactor = 238,
    kParamOmniFrequency = 239,
    kParamOmniPhase = 240,
    kParamAzimuthFrequency = 241,
    kParamAzimuthValue = 242,
};

// Inclusive range test that also refuses NaN, which would break sorting and interpolation.
inline bool InRange(double v, double lo, double hi) { return v >= lo && v <= hi; }

void CheckFrequency(double f, int32_t parameterId);

// Stored as members 0 frequency (double), 1 passive and 2 active (floats).
class KFactorItem : public Sys::Serialization::Serializeable {
public:
    ~KFactorItem() override = default;
    void BuildMembers(Sys::Serialization::MemberMap& map) override;
    double Frequency() const { return frequency_; }
    float Passive() const { return passive_; }
    float Active() const { return active_; }
    void SetFrequency(double f);
    void SetPassive(float v);
    void SetActive(float v);
    // Frequencies taken from a correction set file are kept as stored.
    void SetFrequencyUnchecked(double f) { frequency_ = f; }

protected:
    double frequency_ = 0.0;
    float passive_ = 0.0f;
    float active_ = 0.0f;
};

class OmniPhaseItem {
public:
    virtual ~OmniPhaseItem() = default;
    double Frequency() const { return frequency_; }
    float OmniPhase() const { return omniphase_; }
    void SetFrequency(double f);
    void SetOmniPhase(float v);
    // Stores a value without the range test (the exported setter and block conversion do so).
    void SetOmniPhaseUnchecked(float v) { omniphase_ = v; }
    void SetFrequencyUnchecked(double f) { frequency_ = f; }

protected:
    double frequency_ = 0.0;
    float omniphase_ = 0.0f;
};

class AzimuthItem {
public:
    virtual ~AzimuthItem() = default;
    double Frequency() const { return frequency_; }
    uint32_t ValueCount() const { return count_; }
    float Value(uint32_t i) const { return values_[i < kMaxAzimuthValues ? i : 0]; }
    void SetFrequency(double f);
    void AppendValue(float v);
    // Corrected azimuth for a measured one, from this row's grid of values.
    float CorrectAzimuth(float measured) const;

protected:
    double frequency_ = 0.0;
    uint32_t count_ = 0;
    float values_[kMaxAzimuthValues] = {};
};

// Shared by a table and its function class (held as a virtual base).
class IAbstractCorrection {
public:
    virtual ~IAbstractCorrection() = default;
    virtual double GetMinFrequency() const = 0;
    virtual double GetMaxFrequency() const = 0;
};

template <class Row, uint32_t Capacity = kCorrectionTableCapacity>
class AbstractCorrectionTable : public virtual IAbstractCorrection {
public:
    using RowType = Row;
    static constexpr uint32_t kCapacity = Capacity;

    explicit AbstractCorrectionTable(std::u16string name = u"") : name_(std::move(name)) {}
    ~AbstractCorrectionTable() override = default;

    virtual void SetName(const std::u16string& name) { name_ = name; }
    virtual void SetDescription(const std::u16string& text) { description_ = text; }

    virtual void Append(const Row& row) {
        if (rows_.size() >= Capacity) throw Common::ListError("Can't insert item because table is full");
        Changed();
        rows_.push_back(row);
    }

    virtual bool AppendUnique(const Row& row) {
        if (rows_.size() >= Capacity) throw Common::ListError("Can't insert item because table is full");
        if (!IsNewFrequency(row)) return false;
        Append(row);
        return true;
    }

    virtual void Remove(uint32_t index) {
        CheckIndex(index);
        Changed();
        rows_.erase(rows_.begin() + index);
    }

    virtual void Clear() {
        Changed();
        name_.clear();
        description_.clear();
        rows_.clear();
    }

    virtual void SetFrequency(uint32_t index, double f) {
        CheckIndex(index);
        Changed();
        rows_[index].SetFrequency(f);
    }

    virtual void Sort() {
        Changed();
        const auto byFrequency = [](const Row& a, const Row& b) { return a.Frequency() < b.Frequency(); };
        // The set's file code sorts once per azimuth block; an ordered table is left as it is
        // rather than moved through a merge buffer a thousand times.
        if (std::is_sorted(rows_.begin(), rows_.end(), byFrequency)) return;
        std::stable_sort(rows_.begin(), rows_.end(), byFrequency);
    }

    virtual bool IsNewFrequency(const Row& row) const {
        for (const Row& r : rows_)
            if (Common::UlpDistance(r.Frequency(), row.Frequency()) <= Common::kUlpTolerance) return false;
        return true;
    }

    const std::u16string& Name() const { return name_; }
    const std::u16string& Description() const { return description_; }
    uint32_t Count() const { return uint32_t(rows_.size()); }

    const Row& At(uint32_t index) const {
        CheckIndex(index);
        return rows_[index];
    }
    // A row to be written in place; the table's cached validity no longer holds.
    Row& MutableAt(uint32_t index) {
        CheckIndex(index);
        Changed();
        return rows_[index];
    }

    // At least two rows with strictly ascending frequencies.
    bool IsValid() const {
        if (!validComputed_) {
            bool ok = rows_.size() >= 2;
            for (size_t i = 1; ok && i < rows_.size(); ++i) ok = rows_[i - 1].Frequency() < rows_[i].Frequency();
            valid_ = ok;
            validComputed_ = true;
        }
        return valid_;
    }

    double GetMinFrequency() const override { return IsValid() ? rows_[0].Frequency() : 0.0; }
    double GetMaxFrequency() const override { return IsValid() ? rows_[rows_.size() - 1].Frequency() : 0.0; }

    // Index of the segment (rows i and i + 1) holding f; outside the table the first or last.
    uint32_t FindSegment(double f) const {
        uint32_t lo = 0;
        uint32_t hi = Count() - 1;
        while (lo != hi && hi - lo != 1) {
            const uint32_t mid = (lo + hi) / 2;
            if (f < At(mid).Frequency())
                hi = mid;
            else
                lo = mid;
        }
        At(lo + 1);  // a table of fewer than two rows has no segment
        return lo;
    }

protected:
    void CheckIndex(uint32_t index) const {
        if (index >= rows_.size()) throw Common::ListError("index out of range");
    }
    // Every change drops the cached validity; tables with caches of their own add to it.
    virtual void Changed() { validComputed_ = false; }

    std::u16string name_;
    std::u16string description_;
    Sys::StaticVector<Row, Capacity> rows_;  // rows 0 to count-1 live
    mutable bool validComputed_ = false;
    mutable bool valid_ = false;
};

class KFactorFunction : public virtual IAbstractCorrection {
public:
    virtual bool IsValidFor(double f) const { return GetMinFrequency() <= f && f <= GetMaxFrequency(); }
    virtual long double GetActiveKFactor(double f) const = 0;
    virtual long double GetPassiveKFactor(double f) const = 0;
};

class OmniPhaseFunction : public virtual IAbstractCorrection {
public:
    virtual bool IsValidFor(double f) const { return GetMinFrequency() <= f && f <= GetMaxFrequency(); }
    virtual float GetOmniPhase(double f) const = 0;
};

class AzimuthFunction : public virtual IAbstractCorrection {
public:
    virtual bool IsValidFor(double f) const { return GetMinFrequency() <= f && f <= GetMaxFrequency(); }
    virtual float GetAzimuth(double f, float measured) = 0;

protected:
    bool segmentValid_ = false;
    double segmentFrequency_ = 0.0;
    uint32_t segmentIndex_ = 0;
    float segmentOffset_ = 0.0f;  // f - f(seg)
    float segmentWidth_ = 0.0f;   // f(seg + 1) - f(seg)
};

// Angle brought into [0, 360) (an input of exactly -360 gives 360).
float NormalizeDegrees(float r);

class KFactorTableBase : public AbstractCorrectionTable<KFactorItem>, public KFactorFunction {
public:
    explicit KFactorTableBase(std::u16string name = u"") : AbstractCorrectionTable(std::move(name)) {}
    void SetName(const std::u16string& name) override;
    void SetDescription(const std::u16string& text) override;
    bool IsValidFor(double f) const override { return IsValid() && KFactorFunction::IsValidFor(f); }
    long double GetActiveKFactor(double f) const override;
    long double GetPassiveKFactor(double f) const override;
};

class OmniPhaseTable : public AbstractCorrectionTable<OmniPhaseItem>, public OmniPhaseFunction {
public:
    explicit OmniPhaseTable(std::u16string name = u"") : AbstractCorrectionTable(std::move(name)) {}
    bool IsValidFor(double f) const override { return IsValid() && OmniPhaseFunction::IsValidFor(f); }
    float GetOmniPhase(double f) const override;
};

class AzimuthTable : public AbstractCorrectionTable<AzimuthItem>, public AzimuthFunction {
public:
    explicit AzimuthTable(std::u16string name = u"") : AbstractCorrectionTable(std::move(name)) {}
    bool IsValidFor(double f) const override { return IsValid() && AzimuthFunction::IsValidFor(f); }
    float GetAzimuth(double f, float measured) override;
    // Whether the last GetAzimuth could reuse its segment (for tests of the cache).
    bool SegmentCached() const { return segmentValid_; }

protected:
    void Changed() override {
        segmentValid_ = false;
        AbstractCorrectionTable::Changed();
    }
};

}  // namespace Yol::NK
