/*
 * Keeps 100 fixed rows of frequency ranges. StoreRow writes a row in place, while the sorts
 * reorder whole rows, so a row's index changes after Sort or SortAndMerge. SortAndMerge collects
 * the included rows first, joins overlapping ones and then sorts all rows again.
 */
#include "lists/suppress_list.h"

#include <algorithm>

#include "common/exceptions.h"
#include "common/receiver_settings.h"
#include "common/ulp.h"

namespace Yol::NK {

using Sys::Serialization::MemberMap;

void SuppressItem::BuildMembers(MemberMap& map) {
    map.add(0, used);
    map.add(1, include);
    map.add(2, start);
    map.add(3, stop);
    map.add(4, description);
}

void SuppressList::Clear() {
    for (SuppressItem& row : rows_) row = SuppressItem();
}

void SuppressList::SetName(const std::u16string& name) { name_ = name.substr(0, 32); }

void SuppressList::SetDescription(const std::u16string& description) { description_ = description.substr(0, 32); }

void SuppressList::StoreRow(uint32_t index, const SuppressItem& row) {
    if (index >= kSuppressCount) throw Common::ListError("Invalid Suppress number.");
    // A start equal to stop passes; only a start that Common::IsDefinitelyGreater finds above stop
    // is refused.
    if (Common::IsDefinitelyGreater(row.start, row.stop))
        throw Common::SettingConflict("Suppress: Stop < Start",
                                      {Common::ParameterId::SuppressStart, Common::ParameterId::SuppressStop});
    SuppressItem& target = rows_[index];
    target.used = true;
    target.include = row.include;
    target.start = row.start;
    target.stop = row.stop;
    target.description = row.description.substr(0, kSuppressDescriptionChars);
}

const SuppressItem& SuppressList::Row(uint32_t index) const {
    if (index >= kSuppressCount) throw Common::ListError("Invalid Suppress number.");
    return rows_[index];
}

uint32_t SuppressList::FirstFreeIndex() const {
    for (uint32_t i = 0; i < kSuppressCount; ++i)
        if (!rows_[i].used) return i;
    throw Common::ListError("End of list reached.");
}

namespace {

// Rows in use first, then by start, then by stop.
bool listOrder(const SuppressItem& a, const SuppressItem& b) {
    if (a.used != b.used) return a.used;
    // Two unused rows compare equal, so stable sorting keeps them in their current order.
    if (!a.used) return false;
    if (a.start != b.start) return a.start < b.start;
    return a.stop < b.stop;
}

}  // namespace

void SuppressList::Sort() { std::stable_sort(rows_.begin(), rows_.end(), listOrder); }

void SuppressList::SortAndMerge() {
    std::stable_sort(rows_.begin(), rows_.end(), [](const SuppressItem& a, const SuppressItem& b) {
        if (a.include != b.include) return a.include;
        // Included rows come first, in listOrder among themselves; the rest keep their order.
        return a.include && listOrder(a, b);
    });
    // Overlapping or touching included ranges end as one range in the last row of the chain.
    for (uint32_t i = 1; i < kSuppressCount && rows_[i - 1].include && rows_[i].include; ++i) {
        SuppressItem& previous = rows_[i - 1];
        SuppressItem& current = rows_[i];
        // Tests that neither range lies wholly past the other: [10,20] and [20,30] touch and end
        // as [10,30] in the second row, with the first reset to an unused default.
        if (!(current.start > previous.stop) && !(previous.start > current.stop)) {
            current.used = true;
            current.include = true;
            current.start = std::min(previous.start, current.start);
            current.stop = std::max(previous.stop, current.stop);
            current.description.clear();
            // The merged row becomes previous in the next pass, so chains keep merging: [10,20],
            // [15,25] and [30,40] leave [10,25] and [30,40].
            previous = SuppressItem();
        }
    }
    // Moves the rows emptied by merging behind the used ones.
    Sort();
}

void SuppressList::BuildMembers(MemberMap& map) {
    map.add(0, name_);
    map.add(1, description_);
    map.add(kRowsMember, rows_);
}

void SuppressList::EndRead(bool ok) {
    if (ok) return;
    try {
        Clear();
    } catch (...) {
        // A failed read already reports its own failure.
    }
}

}  // namespace Yol::NK
