#pragma once
// The instrument's suppress list: 100 frequency ranges that a scan leaves out, each included
// (active) or not, with a short description.
#include <array>
#include <cstdint>
#include <string>

#include "serialization/serialization.h"

namespace Yol::NK {

inline constexpr uint32_t kSuppressCount = 100;
inline constexpr size_t kSuppressDescriptionChars = 20;

class SuppressItem : public Sys::Serialization::Serializeable {
public:
    bool used = false;
    bool include = false;
    double start = 0.0;
    double stop = 0.0;
    std::u16string description;

    void BuildMembers(Sys::Serialization::MemberMap& map) override;
};

class SuppressList : public Sys::Serialization::Serializeable {
public:
    // The ranges: every suppress list file holds them.
    static constexpr uint8_t kRowsMember = 2;

    void Clear();
    void SetName(const std::u16string& name);
    void SetDescription(const std::u16string& description);
    const std::u16string& Name() const { return name_; }
    const std::u16string& Description() const { return description_; }

    // Checks start against stop and stores the row as used (ListError, SettingConflict).
    void StoreRow(uint32_t index, const SuppressItem& row);
    const SuppressItem& Row(uint32_t index) const;
    // The lowest row not in use; ListError "End of list reached." when all are.
    uint32_t FirstFreeIndex() const;
    void Sort();
    void SortAndMerge();

    void BuildMembers(Sys::Serialization::MemberMap& map) override;
    void EndRead(bool ok) override;

private:
    std::u16string name_;
    std::u16string description_;
    std::array<SuppressItem, kSuppressCount> rows_;
};

}  // namespace Yol::NK
