#pragma once
// The instrument's memory list: 1024 memory entries, each a stored receiver setting with a
// name and flags, and the line index that gives the order in which they are shown.
#include <cstdint>
#include <string>
#include <vector>

#include "common/exceptions.h"
#include "common/receiver_settings.h"
#include "serialization/serialization.h"

namespace Yol::NK {

inline constexpr uint32_t kMemoryCount = 1024;
inline constexpr size_t kListTextChars = 32;

class MemoryItem : public Sys::Serialization::Serializeable {
public:
    bool used = false;
    std::u16string name;
    bool suppressed = false;
    VFODataItem settings;

    void BuildMembers(Sys::Serialization::MemberMap& map) override;
};

// What MemorySetData hands over: an entry's name, flag and settings to validate and store.
struct MemoryRecord {
    std::u16string name;
    bool suppressed = false;
    VFODataItem settings;
};

class MemoryList : public Sys::Serialization::Serializeable {
public:
    enum class SortKey { Number = 0, Frequency = 1, Name = 2 };
    // The entries: every memory list file holds them.
    static constexpr uint8_t kRowsMember = 100;

    MemoryList();

    void Clear();
    void SetName(const std::u16string& name);
    void SetDescription(const std::u16string& description);
    const std::u16string& Name() const { return name_; }
    const std::u16string& Description() const { return description_; }

    // Validates the record and stores it as entry index (ListError / the validation's errors).
    void StoreEntry(uint32_t index, const MemoryRecord& record);
    // Read for every field the editors read back: kept beside the callers.
    const MemoryItem& Entry(uint32_t index) const {
        if (index >= kMemoryCount) throw Common::ListError("Invalid memory number.");
        return entries_[index];
    }
    uint32_t ItemNumberAtLine(uint32_t line) const {
        if (line >= kMemoryCount) throw Common::ListError("Invalid line number.");
        return lineIndex_[line];
    }
    void Sort(int key, bool ascending);

    void BuildMembers(Sys::Serialization::MemberMap& map) override;
    void PostRead() override;
    void EndRead(bool ok) override;

private:
    void FitToSize();

    std::u16string name_;
    std::u16string description_;
    std::vector<MemoryItem> entries_;
    std::vector<uint32_t> lineIndex_;
};

}  // namespace Yol::NK
