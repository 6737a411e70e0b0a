/*
 * Holds 1024 memory entries and a line index that maps each display line to an entry number; Sort
 * rewrites only the line index, never the entries. Clear resets every entry to unused with a
 * default name and sets line i to entry i. Reading may bring vectors of other lengths, so PostRead
 * and a failed read resize both back to 1024 before anything indexes them.
 */
#include "lists/memory_list.h"

#include <algorithm>

#include "common/exceptions.h"

namespace Yol::NK {

using Sys::Serialization::MemberMap;
using Sys::Serialization::VectorMember;

void MemoryItem::BuildMembers(MemberMap& map) {
    map.add(0, used);
    map.add(1, name);
    map.add(2, suppressed);
    map.add(3, settings);
}

MemoryList::MemoryList() : entries_(kMemoryCount), lineIndex_(kMemoryCount) { Clear(); }

namespace {

// "Memory_%04u" of the number, written into name's own room: a clear names 1024 entries.
void setDefaultEntryName(std::u16string& name, uint32_t number) {
    char16_t digits[10];
    size_t count = 0;
    // Digits are collected lowest first and padded to four: 7 gives "Memory_0007" and 1023 gives
    // "Memory_1023".
    for (; number > 0 || count < 4; number /= 10) digits[count++] = char16_t(u'0' + number % 10);
    name.assign(u"Memory_");
    while (count > 0) name.push_back(digits[--count]);
}

std::u16string firstChars(const std::u16string& text, size_t n) { return text.substr(0, n); }

}  // namespace

void MemoryList::Clear() {
    for (uint32_t i = 0; i < kMemoryCount; ++i) {
        MemoryItem& entry = entries_[i];
        entry.used = false;
        entry.suppressed = false;
        entry.settings = VFODataItem();
        setDefaultEntryName(entry.name, i);
        lineIndex_[i] = i;
    }
}

void MemoryList::SetName(const std::u16string& name) { name_ = firstChars(name, kListTextChars); }

void MemoryList::SetDescription(const std::u16string& description) {
    description_ = firstChars(description, kListTextChars);
}

void MemoryList::StoreEntry(uint32_t index, const MemoryRecord& record) {
    if (index >= kMemoryCount) throw Common::ListError("Invalid memory number.");
    // Validated before anything is changed, so a rejected record leaves the entry as it was; the
    // name is cut to 32 code units.
    record.settings.Validate();
    MemoryItem& entry = entries_[index];
    entry.settings = record.settings;
    entry.used = true;
    entry.name.assign(record.name, 0, kListTextChars);
    entry.suppressed = record.suppressed;
}

void MemoryList::Sort(int key, bool ascending) {
    if (key == static_cast<int>(SortKey::Number)) {
        for (uint32_t i = 0; i < kMemoryCount; ++i) lineIndex_[i] = ascending ? i : kMemoryCount - 1 - i;
        return;
    }
    if (key != static_cast<int>(SortKey::Frequency) && key != static_cast<int>(SortKey::Name)) return;
    const bool byFrequency = key == static_cast<int>(SortKey::Frequency);
    // A line-index value read from a file may lie past the table: it ranks like an entry not
    // in use (by its number) and is never used to reach an entry.
    auto inUse = [&](uint32_t n) { return n < kMemoryCount && entries_[n].used; };
    auto before = [&](uint32_t a, uint32_t b) {
        bool ua = inUse(a), ub = inUse(b);
        // Entries in use come first. Unused ones follow by number, ascending whatever the
        // direction, and stable_sort keeps equal frequencies or names in their current line order.
        if (ua != ub) return ua;
        if (!ua) return a < b;
        const MemoryItem& ea = entries_[a];
        const MemoryItem& eb = entries_[b];
        if (byFrequency)
            return ascending ? ea.settings.frequency < eb.settings.frequency
                             : eb.settings.frequency < ea.settings.frequency;
        return ascending ? ea.name < eb.name : eb.name < ea.name;
    };
    std::stable_sort(lineIndex_.begin(), lineIndex_.end(), before);
}

void MemoryList::BuildMembers(MemberMap& map) {
    map.add(0, name_);
    map.add(1, description_);
    // More than 1024 entries or line values is no memory list this kind writes: refused.
    map.emplace<VectorMember<MemoryItem>>(kRowsMember, entries_, kMemoryCount);
    map.emplace<VectorMember<uint32_t>>(101, lineIndex_, kMemoryCount);
}

void MemoryList::FitToSize() {
    entries_.resize(kMemoryCount);
    lineIndex_.resize(kMemoryCount, 0);
}

void MemoryList::PostRead() { FitToSize(); }

void MemoryList::EndRead(bool ok) {
    if (ok) return;
    // Resized first because Clear indexes all 1024 entries and lines.
    FitToSize();
    Clear();
}

}  // namespace Yol::NK
