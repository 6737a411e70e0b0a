/*
 * Turns the blocks of a correction set file into k-factor, omniphase and azimuth tables as blocks
 * are handed in, and rebuilds blocks from those tables when they are asked for. Each Put override
 * first lets the base class keep its raw copy, then parses the block into its table; each Get
 * override sorts its table and writes a fresh block from it. Per-kind fresh flags make the first
 * block of a kind clear and name its table, and BeginLoad sets them again. A load works on a saved
 * copy of the whole object and restores it when reading fails.
 */
#include "correction/corrset_item.h"

#include <cstring>
#include <memory>

namespace Yol::NK {

using namespace CorrBlock;

namespace {

// Points a block holds: its count word, refused when odd or when it claims more than the
// block's length carries.
bool PointsOf(std::span<const uint8_t> block, uint32_t& points) {
    // The count word at byte 14 holds two per point, so 6 means 3 points; with the 16-byte head
    // and 16 bytes per point, 3 points need at least 64 bytes.
    if (block.size() < kPointsHeadSize) return false;
    const uint32_t word = GetU16(block.data() + 14);
    points = word / 2;
    return word % 2 == 0 && kPointsHeadSize + 16 * size_t(points) <= block.size();
}

// Writes the head that PointsOf reads back: id, total length (16 plus 16 per point, e.g. 48 for
// two points), preamp at byte 8, fixed mode and polarization bytes, and the count word as twice
// the points; the rest of the head stays zero.
void PutPointsHead(uint8_t* buf, uint16_t id, uint8_t preamp, uint32_t points) {
    std::memset(buf, 0, kPointsHeadSize);
    PutU16(buf, id);
    PutU16(buf + 2, uint16_t(kPointsHeadSize + 16 * points));
    buf[8] = preamp;
    buf[9] = 3;   // monitoring and direction finding
    buf[10] = 1;  // vertical
    PutU16(buf + 14, uint16_t(2 * points));
}

}  // namespace

// Starts with empty tables, every fresh flag set and the block data reset.
LumivoCorrectionSetItem::LumivoCorrectionSetItem() { ResetCorrectionSet(); }

void LumivoCorrectionSetItem::BeginLoad() {
    kfactor_.Clear();
    omniphase_.Clear();
    azimuth_.Clear();
    // The fresh flags make the next block of each kind start its table anew instead of merging
    // into rows already held.
    kfactorFresh_ = omniphaseFresh_ = azimuthFresh_ = true;
}

void LumivoCorrectionSetItem::ResetCorrectionSet() {
    BeginLoad();
    ResetSet();
}

template <class Read>
bool LumivoCorrectionSetItem::LoadKeepingOnFailure(Read read) {
    // A file that is refused leaves the set as it was: its module block, identification and
    // tables are still the ones a later save writes, not the remains of a half-read file.
    const auto kept = std::make_unique<LumivoCorrectionSetItem>(*this);
    // The copy is taken before BeginLoad clears the tables, so the assignment below brings back
    // tables, flags and held blocks together.
    BeginLoad();
    if (read()) return true;
    *this = *kept;
    return false;
}

bool LumivoCorrectionSetItem::LoadCorrectionSet(const std::u16string& path) {
    return LoadKeepingOnFailure([&] { return ReadSetFile(path); });
}

bool LumivoCorrectionSetItem::LoadCorrectionSet(ByteReader& in) {
    return LoadKeepingOnFailure([&] { return ReadSet(in); });
}

bool LumivoCorrectionSetItem::SaveCorrectionSet(const std::u16string& path) {
    try {
        // Any exception thrown while writing becomes false instead of leaving the call.
        return WriteSetFile(path);
    } catch (...) {
        return false;
    }
}

template <class Table>
void LumivoCorrectionSetItem::StartTable(Table& table, bool& fresh) {
    table.Clear();
    // Name and description come from the identification block as held when the first block of the
    // kind arrives.
    table.SetName(ModelName());
    table.SetDescription(ManufacturerName());
    fresh = false;
}

bool LumivoCorrectionSetItem::PutKFactorBlock(std::span<const uint8_t> block) {
    // The raw copy is kept first; if the block then fails to parse, that copy stays in the base
    // list.
    if (!AntennaCorrectionSetFile::PutKFactorBlock(block)) return false;
    uint32_t points;
    if (!PointsOf(block, points)) return false;
    // The first k-factor block fixes the rows; a following block must carry the same count and the
    // same frequencies in the order of the sorted table, e.g. a second block of two points must
    // list them ascending.
    if (kfactorFresh_) {
        StartTable(kfactor_, kfactorFresh_);
    } else {
        // Later blocks complete the table: same points, frequencies within 10 ULPs.
        if (points != kfactor_.Count()) return false;
        for (uint32_t i = 0; i < points; ++i)
            if (!Common::IsAlmostEqual(GetF64(block.data() + kPointsHeadSize + 16 * i), kfactor_.At(i).Frequency(),
                                       int32_t(Common::kUlpTolerance)))
                return false;
    }
    if (!KFactorBlockToTable(block.data(), points)) return false;
    // Sorting after each block keeps At(i) in frequency order for the comparison against the next
    // block.
    kfactor_.Sort();
    return true;
}

bool LumivoCorrectionSetItem::KFactorBlockToTable(const uint8_t* block, uint32_t points) {
    uint8_t preamp = block[8];
    // Preamp 0 is taken as 3, so the values go into both the passive (bit 1) and active (bit 2)
    // columns; preamp 2 fills only the active one.
    if (preamp == 0) preamp = 3;
    const bool passive = preamp & 1;
    const bool active = preamp & 2;
    // Only the first block appends rows, and a repeated frequency refuses the block; later blocks
    // write into row i, already matched by frequency.
    const bool empty = kfactor_.Count() == 0;
    for (uint32_t i = 0; i < points; ++i) {
        const uint8_t* p = block + kPointsHeadSize + 16 * size_t(i);
        // Values are 8-byte doubles in the block but held as float in the row.
        const float value = float(GetF64(p + 8));
        if (empty) {
            KFactorItem row;
            row.SetFrequencyUnchecked(GetF64(p));
            if (passive) row.SetPassive(value);
            if (active) row.SetActive(value);
            if (!kfactor_.AppendUnique(row)) return false;
        } else {
            KFactorItem& row = kfactor_.MutableAt(i);
            if (passive) row.SetPassive(value);
            if (active) row.SetActive(value);
        }
    }
    return true;
}

bool LumivoCorrectionSetItem::PutOmniPhaseBlock(std::span<const uint8_t> block) {
    if (!AntennaCorrectionSetFile::PutOmniPhaseBlock(block)) return false;
    uint32_t points;
    // Only one omniphase block is taken per load: once the first has started the table the flag is
    // clear and any further block gives false.
    if (!PointsOf(block, points) || !omniphaseFresh_) return false;
    StartTable(omniphase_, omniphaseFresh_);
    for (uint32_t i = 0; i < points; ++i) {
        const uint8_t* p = block.data() + kPointsHeadSize + 16 * size_t(i);
        OmniPhaseItem row;
        row.SetFrequencyUnchecked(GetF64(p));
        row.SetOmniPhaseUnchecked(float(GetF64(p + 8)));
        if (!omniphase_.AppendUnique(row)) return false;
    }
    omniphase_.Sort();
    return true;
}

bool LumivoCorrectionSetItem::PutAzimuthBlock(std::span<const uint8_t> block) {
    // A block beyond its slot is not kept, but its row still counts.
    AntennaCorrectionSetFile::PutAzimuthBlock(block);
    if (block.size() < kAzimuthHeadSize) return false;
    // Azimuth layout: frequency as a double at byte 8, value count at byte 18, then that many
    // 4-byte floats from byte 20; four values need 36 bytes.
    const uint32_t n = GetU16(block.data() + 18);
    if (kAzimuthHeadSize + 4 * size_t(n) > block.size()) return false;
    if (azimuthFresh_) StartTable(azimuth_, azimuthFresh_);
    AzimuthItem row;
    row.SetFrequency(GetF64(block.data() + 8));
    for (uint32_t i = 0; i < n; ++i) row.AppendValue(GetF32(block.data() + kAzimuthHeadSize + 4 * size_t(i)));
    // Each block is one row; a repeated frequency gives false, and the table is sorted either way.
    const bool added = azimuth_.AppendUnique(row);
    azimuth_.Sort();
    return added;
}

bool LumivoCorrectionSetItem::GetKFactorBlock(uint32_t index, uint8_t* buf, size_t size) {
    // One table yields two k-factor blocks: index 0 with preamp 2 carrying the active column,
    // index 1 with preamp 1 carrying the passive one; any higher index ends the list.
    if (index > 1) return false;
    kfactor_.Sort();
    const uint32_t n = kfactor_.Count();
    // The whole block must fit in buf: 16 bytes plus 16 per row, e.g. 80 bytes for four rows.
    if (size < kPointsHeadSize + 16 * size_t(n)) return false;
    // The active values go first, the passive ones second.
    PutPointsHead(buf, kKFactorId, index == 0 ? 2 : 1, n);
    for (uint32_t i = 0; i < n; ++i) {
        const KFactorItem& row = kfactor_.At(i);
        uint8_t* p = buf + kPointsHeadSize + 16 * size_t(i);
        PutF64(p, row.Frequency());
        PutF64(p + 8, index == 0 ? row.Active() : row.Passive());
    }
    return true;
}

bool LumivoCorrectionSetItem::GetOmniPhaseBlock(uint32_t index, uint8_t* buf, size_t size) {
    // A single omniphase block, written with preamp 3.
    if (index != 0) return false;
    omniphase_.Sort();
    const uint32_t n = omniphase_.Count();
    if (size < kPointsHeadSize + 16 * size_t(n)) return false;
    PutPointsHead(buf, kOmniPhaseId, 3, n);
    for (uint32_t i = 0; i < n; ++i) {
        const OmniPhaseItem& row = omniphase_.At(i);
        uint8_t* p = buf + kPointsHeadSize + 16 * size_t(i);
        PutF64(p, row.Frequency());
        PutF64(p + 8, row.OmniPhase());
    }
    return true;
}

bool LumivoCorrectionSetItem::GetAzimuthBlock(uint32_t index, uint8_t* buf, size_t size) {
    // One block per row, in frequency order after sorting; the index is checked before the sort,
    // which leaves the count unchanged.
    if (index >= azimuth_.Count()) return false;
    azimuth_.Sort();
    const AzimuthItem& row = azimuth_.At(index);
    const uint32_t n = row.ValueCount();
    // The length covers the 20-byte head and 4 bytes per value, e.g. 52 for eight values.
    const size_t length = kAzimuthHeadSize + 4 * size_t(n);
    if (size < length) return false;
    std::memset(buf, 0, kAzimuthHeadSize);
    PutU16(buf, kAzimuthId);
    PutU16(buf + 2, uint16_t(length));
    PutF64(buf + 8, row.Frequency());
    PutU16(buf + 18, uint16_t(n));
    for (uint32_t i = 0; i < n; ++i) PutF32(buf + kAzimuthHeadSize + 4 * size_t(i), row.Value(i));
    return true;
}

}  // namespace Yol::NK
