/*
 * Keeps 100 antenna rows indexed by number and the set of included numbers, and reads and writes
 * them through the serialization framework. Row 0, the default antenna, is set up by the
 * constructor as used and included. Resets skip row 0, and Include, Exclude and StoreAntenna
 * refuse it, so only reading a file replaces it. Every change to a row's inclusion updates
 * included_ together with the row's include flag, which must agree.
 */
#include "lists/antenna_list.h"

#include <cstdio>

#include "common/exceptions.h"
#include "common/receiver_settings.h"

namespace Yol::NK {

using namespace Yol::Common;
using Sys::Serialization::MemberMap;
using Sys::Serialization::Source;
using Sys::Serialization::Destination;
using Sys::Serialization::TypeCode;

namespace {

// 7 gives "Antenna_07" and 42 gives "Antenna_42"; the ASCII bytes are widened one by one into
// UTF-16.
std::u16string defaultAntennaName(uint32_t number) {
    char text[24];
    std::snprintf(text, sizeof(text), "Antenna_%02u", number);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

[[noreturn]] void badNumber() { throw RangeError("Antenna number out of range", ParameterId::AntennaNumber); }

}  // namespace

void AntennaItem::Reset(uint32_t newNumber) {
    *this = AntennaItem();
    number = newNumber;
    name = defaultAntennaName(newNumber);
}

void AntennaItem::Validate() const {
    if (start < 0.0 || start > kAntennaMaxFrequency)
        throw RangeError("Invalid start frequency", ParameterId::AntennaStart);
    if (stop < 0.0 || stop > kAntennaMaxFrequency) throw RangeError("Invalid stop frequency", ParameterId::AntennaStop);
    if (start > stop)
        throw SettingConflict("start frequency shall not be greater than stop frequency",
                              {ParameterId::AntennaStart, ParameterId::AntennaStop});
    if (converterOffset < -kAntennaMaxConverterOffset || converterOffset > kAntennaMaxConverterOffset)
        throw RangeError("Antenna converter frequency offset out of range", ParameterId::AntennaConverterOffset);
    if (passiveBits > 3) throw RangeError("Antenna passive bit pattern out of range", ParameterId::AntennaPassiveBits);
    if (activeBits > 3) throw RangeError("Antenna active bit pattern out of range", ParameterId::AntennaActiveBits);
    // Written as !(northOffset < 360.0) so that a NaN offset is refused too; the allowed range is
    // 0 up to but not including 360.
    if (northOffset < 0.0 || !(northOffset < 360.0))
        throw RangeError("Antenna north offset out of range", ParameterId::AntennaNorthOffset);
}

// used is not registered, so it is never written; PostRead sets it for every item read.
void AntennaItem::BuildMembers(MemberMap& map) {
    map.add(0, number);
    map.add(1, include);
    map.add(2, name);
    map.add(3, kFactorTableName);
    map.add(4, start);
    map.add(5, stop);
    map.add(6, converterOffset);
    map.add(7, passiveBits);
    map.add(8, activeBits);
    map.add(9, code);
    map.add(10, correctionSetName);
    map.add(11, northOffset);
}

void AntennaItem::PreWrite() {
    if (!used) throw Sys::Serialization::WriteError("Can't write an antenna item that is not used");
}

void AntennaItem::PreRead() { Reset(number); }

void AntennaItem::PostRead() { used = true; }

// The antennas member: only the used rows are stored, and reading rebuilds the rows by number.
class AntennaContainer : public Sys::Serialization::Member {
public:
    explicit AntennaContainer(AntennaList& list) : list_(list) {}

    void Write(Destination& d) override {
        uint32_t used = 0;
        for (const AntennaItem& row : list_.rows_) used += row.used ? 1 : 0;
        d.writeTypeCode(TypeCode::Collection);
        d.writeUInt32(used);
        d.writeTypeCode(TypeCode::Object);
        for (AntennaItem& row : list_.rows_)
            if (row.used) WriteObject(row, d);
    }

    void Read(Source& s) override {
        s.expectType(TypeCode::Collection);
        uint32_t count;
        s.readUInt32(count);
        s.expectType(TypeCode::Object);
        // Rows 1 to 99 are reset, dropping their inclusions. Row 0 is not reset and stays used, so
        // it counts in the check at the end whether or not the file holds it.
        for (uint32_t i = 1; i < kAntennaCount; ++i) list_.ResetRow(i);
        s.checkCount(count, static_cast<uint8_t>(TypeCode::Object));
        for (uint32_t i = 0; i < count; ++i) {
            AntennaItem antenna;
            ReadObject(antenna, s);
            list_.InsertRead(std::move(antenna));
        }
        // Each item lands in the row of its number, so the rows filled are compared with the items
        // read: antennas 0 and 5 with count 2 leave rows 0 and 5 used and pass.
        uint32_t used = 0;
        for (const AntennaItem& row : list_.rows_) used += row.used ? 1 : 0;
        if (used != count) throw Sys::Serialization::ReadError(Sys::Serialization::Text::SizeMismatch);
    }

private:
    AntennaList& list_;
};

AntennaList::AntennaList() {
    // Rows 1 to 99 start unused with their default names.
    for (uint32_t i = 1; i < kAntennaCount; ++i) rows_[i].Reset(i);
    AntennaItem& fixed = rows_[0];
    fixed = AntennaItem();
    fixed.used = true;
    fixed.stop = kAntennaMaxFrequency;
    included_.insert(0);
}

void AntennaList::ResetRow(uint32_t index) {
    // Exclude needs the row still used. After the reset the row is unused, so excluding afterwards
    // would throw and leave the number in included_.
    if (included_.count(index)) Exclude(index);
    rows_[index].Reset(index);
}

void AntennaList::Clear() {
    for (uint32_t i = 1; i < kAntennaCount; ++i) ResetRow(i);
}

void AntennaList::SetName(const std::u16string& name) { name_ = name.substr(0, 32); }

void AntennaList::SetDescription(const std::u16string& description) { description_ = description.substr(0, 32); }

const AntennaItem& AntennaList::Row(uint32_t index) const {
    if (index >= kAntennaCount) badNumber();
    return rows_[index];
}

void AntennaList::Include(uint32_t index) {
    if (index == 0 || index >= kAntennaCount) badNumber();
    if (!rows_[index].used) throw ListError("Antenna number not in use");
    if (included_.count(index)) return;
    // included_ always holds 0, so with the limit of 9 an antenna beyond eight others is refused.
    if (included_.size() >= kMaxAntennasIncluded) {
        char text[80];
        std::snprintf(text, sizeof(text), "Can't include more than %d antennas (incl. default antenna)",
                      static_cast<int>(kMaxAntennasIncluded));
        throw ListError(text);
    }
    included_.insert(index);
    rows_[index].include = true;
}

void AntennaList::Exclude(uint32_t index) {
    if (index == 0 || index >= kAntennaCount) badNumber();
    if (!rows_[index].used) throw ListError("Antenna number not in use");
    if (included_.erase(index)) rows_[index].include = false;
}

void AntennaList::StoreAntenna(uint32_t index, const AntennaItem& record) {
    if (index == 0 || index >= kAntennaCount) badNumber();
    // The row is excluded while the record is checked and included again if validation throws, so
    // a rejected record leaves its inclusion unchanged.
    const bool wasIncluded = included_.count(index) != 0;
    if (wasIncluded) Exclude(index);
    try {
        record.Validate();
    } catch (...) {
        if (wasIncluded) Include(index);
        throw;
    }
    AntennaItem& row = rows_[index];
    row.used = true;
    // Inclusion is set again only through Include, which can still throw at the limit; the row is
    // then stored but not included.
    row.include = false;
    row.code = record.code;
    row.name = record.name.substr(0, 32);
    row.kFactorTableName = record.kFactorTableName.substr(0, 32);
    row.correctionSetName = record.correctionSetName.substr(0, 32);
    row.start = record.start;
    row.stop = record.stop;
    row.converterOffset = record.converterOffset;
    row.passiveBits = record.passiveBits;
    row.activeBits = record.activeBits;
    row.northOffset = record.northOffset;
    if (record.include) Include(index);
}

void AntennaList::InsertRead(AntennaItem antenna) {
    if (antenna.number >= kAntennaCount) throw ListError("Error inserting Antenna with invalid antenna number");
    const uint32_t n = antenna.number;
    // An antenna stored twice must not leave its number counted as included.
    if (n != 0 && included_.erase(n)) rows_[n].include = false;
    // Cleared before the move so that the row reads as included only once Include has accepted it
    // and added n to included_.
    const bool wantsInclude = antenna.include;
    antenna.include = false;
    rows_[n] = std::move(antenna);
    if (wantsInclude) Include(n);
}

void AntennaList::BuildMembers(MemberMap& map) {
    map.add(0, name_);
    map.add(1, description_);
    map.emplace<AntennaContainer>(kRowsMember, *this);
}

}  // namespace Yol::NK
