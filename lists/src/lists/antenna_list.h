#pragma once
// The instrument's antenna list: up to 100 antennas it can switch to. Antenna 0 is a fixed
// default antenna; at most nine antennas, the default one counted, are included at a time.
#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "serialization/serialization.h"

namespace Yol::NK {

inline constexpr uint32_t kAntennaCount = 100;
inline constexpr uint32_t kMaxAntennasIncluded = 9;
inline constexpr double kAntennaMaxFrequency = 99999999999.0;
inline constexpr double kAntennaMaxConverterOffset = 99999999990.0;

class AntennaItem : public Sys::Serialization::Serializeable {
public:
    uint32_t number = 0;
    bool used = false;  // not stored: a stored antenna is used
    bool include = false;
    uint32_t code = 0;
    std::u16string name;
    std::u16string kFactorTableName;
    std::u16string correctionSetName;
    double start = 0.0;
    double stop = 0.0;
    double converterOffset = 0.0;
    uint32_t passiveBits = 0;
    uint32_t activeBits = 0;
    double northOffset = 0.0;

    // Back to the defaults of a row with this number ("Antenna_%02d", not used).
    void Reset(uint32_t newNumber);
    // Throws the first failing check's exception.
    void Validate() const;

    void BuildMembers(Sys::Serialization::MemberMap& map) override;
    void PreWrite() override;
    void PreRead() override;
    void PostRead() override;
};

class AntennaList : public Sys::Serialization::Serializeable {
public:
    // The antennas: every antenna list file holds them (antenna 0 at least).
    static constexpr uint8_t kRowsMember = 10;

    AntennaList();

    void Clear();
    void SetName(const std::u16string& name);
    void SetDescription(const std::u16string& description);
    const std::u16string& Name() const { return name_; }
    const std::u16string& Description() const { return description_; }

    // Validates the record and stores it as row index (1 to 99), including it when it asks to be.
    void StoreAntenna(uint32_t index, const AntennaItem& record);
    const AntennaItem& Row(uint32_t index) const;
    bool Used(uint32_t index) const { return Row(index).used; }
    bool Included(uint32_t index) const { return Row(index).include; }
    const std::set<uint32_t>& IncludedAntennas() const { return included_; }

    void Include(uint32_t index);
    void Exclude(uint32_t index);

    void BuildMembers(Sys::Serialization::MemberMap& map) override;

private:
    friend class AntennaContainer;
    void ResetRow(uint32_t index);
    // Puts a read antenna into the row of its number, including it when it is marked so.
    void InsertRead(AntennaItem antenna);

    std::u16string name_;
    std::u16string description_;
    std::array<AntennaItem, kAntennaCount> rows_;
    std::set<uint32_t> included_;
};

}  // namespace Yol::NK
