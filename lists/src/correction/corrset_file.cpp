/*
 * Holds an antenna correction set as raw blocks, with integers stored little-endian, and moves it
 * between those blocks and a file. ReadSet parses a module block, an identification block and then
 * a stream of checksummed blocks into three lists (k-factor, omni-phase, azimuth), and refuses the
 * whole input on any damage. BuildSetImage does the reverse: it seals each block's checksum and
 * records the total size in the module block, and WriteSetFile then replaces the file with that
 * image. The module and identification blocks live in fixed arrays whose fields are read and
 * written in place by offset. The editing methods grow list blocks while keeping their length and
 * count words in step, and checksums are sealed only on copies made while building an image.
 */
#include "correction/corrset_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "correction/file_commit.h"
#include "serialization/file.h"
#include "text/cp1252.h"

namespace Yol::NK {

using namespace CorrBlock;

// Byte order is fixed whatever the host: the bytes {0x34, 0x12} read as 0x1234.
uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
// The float helpers copy bytes as they lie, so floats keep the host's byte order, unlike the
// integer words.
double GetF64(const uint8_t* p) {
    double v;
    std::memcpy(&v, p, 8);
    return v;
}
float GetF32(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
void PutU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void PutF64(uint8_t* p, double v) { std::memcpy(p, &v, 8); }
void PutF32(uint8_t* p, float v) { std::memcpy(p, &v, 4); }

namespace {

// Adds the block as 16-bit little-endian words with wraparound; an odd last byte is left out of
// the sum.
uint16_t WordSum(const uint8_t* block, size_t length) {
    uint16_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2) sum = uint16_t(sum + GetU16(block + i));
    return sum;
}

// Sets the checksum word so that the 16-bit sum of the block's words is 0.
void Seal(uint8_t* block, size_t length) {
    // The old checksum is cleared first so it does not count. Example: other words summing to
    // 0x1234 give 0xEDCC, and a sum of 0 gives 0x10000, which truncates to 0.
    PutU16(block + 4, 0);
    PutU16(block + 4, uint16_t(0x10000u - WordSum(block, length)));
}

// Adapts a stdio stream to ByteReader without owning it; a short count from fread is what
// ReadBlock takes as the data running out.
class FileReader : public ByteReader {
public:
    explicit FileReader(std::FILE* f) : f_(f) {}
    size_t Read(uint8_t* dst, size_t n) override { return std::fread(dst, 1, n, f_); }

private:
    std::FILE* f_;
};

// Eof: the data ended where a block would begin.
enum class BlockRead { Block, End, Eof, Unreadable };

// One block into buf (kSlotSize bytes); the head's length is checked before the body is read.
// at counts the bytes read.
BlockRead ReadBlock(ByteReader& in, uint8_t* buf, size_t& at) {
    // The head is read first so that its length word can bound the body read to a single block.
    const size_t got = in.Read(buf, kHeadSize);
    at += got;
    // Nothing at all where a block should begin is not damage by itself; ReadSet decides from the
    // recorded total size whether this is a clean end.
    if (got == 0) return BlockRead::Eof;
    // The end block is 4 bytes; what may follow it is not read.
    if (got >= 4 && GetU16(buf) == kEndId) return BlockRead::End;
    // A head cut short that is not an end marker means the data stopped mid-block.
    if (got != kHeadSize) return BlockRead::Unreadable;
    const size_t length = GetU16(buf + 2);
    // A length below the head size would make the body size wrap around, so it is refused before
    // any body read.
    if (length < kHeadSize || length >= kLengthLimit) return BlockRead::Unreadable;
    const size_t body = in.Read(buf + kHeadSize, length - kHeadSize);
    at += body;
    if (body != length - kHeadSize) return BlockRead::Unreadable;
    // The checksum covers the whole length, head included.
    return ChecksumHolds(buf, length) ? BlockRead::Block : BlockRead::Unreadable;
}

// Reads a fixed-width byte field up to its first NUL or its width, trims spaces and tabs at both
// ends and keeps at most maxChars bytes. Each byte becomes one char16_t of the same value, so the
// bytes "  Horn \0" in an 8-byte field give u"Horn".
std::u16string TrimmedField(const uint8_t* field, size_t width, size_t maxChars) {
    size_t end = 0;
    while (end < width && field[end] != 0) ++end;
    size_t begin = 0;
    auto blank = [](uint8_t c) { return c == ' ' || c == '\t'; };
    while (begin < end && blank(field[begin])) ++begin;
    while (end > begin && blank(field[end - 1])) --end;
    if (end - begin > maxChars) end = begin + maxChars;
    std::u16string s;
    for (size_t i = begin; i < end; ++i) s.push_back(char16_t(field[i]));
    return s;
}

std::u16string WithoutLeadingBlanks(const std::u16string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
    return s.substr(i);
}

// Model and manufacturer names: 19 characters, blank-padded, terminated.
void PutPaddedName(uint8_t* field, const std::u16string& name) {
    // Example: u"  Horn" is stored as "Horn", then 15 spaces, then a NUL at byte 19; characters
    // past 19 are dropped and each is kept as its low byte.
    const std::u16string s = WithoutLeadingBlanks(name);
    for (size_t i = 0; i < 19; ++i) field[i] = i < s.size() ? uint8_t(s[i]) : uint8_t(' ');
    field[19] = 0;
}

}  // namespace


// A block is intact when all its words, checksum included, sum to zero modulo 0x10000, which is
// what Seal arranges.
bool ChecksumHolds(const uint8_t* block, size_t length) { return WordSum(block, length) == 0; }

AntennaCorrectionSetFile::AntennaCorrectionSetFile() { ResetSet(); }

// Restores the empty set. Both fixed blocks are zeroed except their id and length words (and the
// module's format word), and the checksum words stay zero until BuildSetImage seals copies.
void AntennaCorrectionSetFile::ResetSet() {
    std::memset(module_, 0, sizeof module_);
    PutU16(module_, kModuleId);
    PutU16(module_ + 2, kModuleSize);
    PutU16(module_ + 6, kModuleFormat);
    std::memset(ident_, 0, sizeof ident_);
    PutU16(ident_, kIdentId);
    PutU16(ident_ + 2, kIdentSize);
    kfactorBlocks_.clear();
    omniBlocks_.clear();
    azimuthBlocks_.clear();
}

// Any kind other than KFactor or OmniPhase selects the azimuth list.
std::vector<AntennaCorrectionSetFile::Block>& AntennaCorrectionSetFile::List(BlockKind kind) {
    switch (kind) {
        case BlockKind::KFactor: return kfactorBlocks_;
        case BlockKind::OmniPhase: return omniBlocks_;
        default: return azimuthBlocks_;
    }
}

// The const_cast only reaches List, which returns a reference and changes nothing.
const std::vector<AntennaCorrectionSetFile::Block>& AntennaCorrectionSetFile::Blocks(BlockKind kind) const {
    return const_cast<AntennaCorrectionSetFile*>(this)->List(kind);
}

// Stores a copy of the first length bytes, where length is the block's own length word. It refuses
// a span shorter than a head, or a length below a head, above the slot or beyond the span; bytes
// past the length are dropped.
bool AntennaCorrectionSetFile::PutInto(std::vector<Block>& list, std::span<const uint8_t> block, size_t slot) {
    if (block.size() < kHeadSize) return false;
    const size_t length = GetU16(block.data() + 2);
    if (length < kHeadSize || length > slot || length > block.size()) return false;
    list.emplace_back(block.begin(), block.begin() + length);
    return true;
}

// Copies the whole block into buf. It fails, leaving buf untouched, when the index is past the
// list or the block is larger than size.
bool AntennaCorrectionSetFile::GetFrom(const std::vector<Block>& list, uint32_t index, uint8_t* buf, size_t size) {
    if (index >= list.size() || list[index].size() > size) return false;
    std::memcpy(buf, list[index].data(), list[index].size());
    return true;
}

// K-factor and omni-phase blocks share kSlotSize; azimuth blocks are bounded by kAzimuthSlotSize.
bool AntennaCorrectionSetFile::PutKFactorBlock(std::span<const uint8_t> block) {
    return PutInto(kfactorBlocks_, block, kSlotSize);
}
bool AntennaCorrectionSetFile::GetKFactorBlock(uint32_t index, uint8_t* buf, size_t size) {
    return GetFrom(kfactorBlocks_, index, buf, size);
}
bool AntennaCorrectionSetFile::PutOmniPhaseBlock(std::span<const uint8_t> block) {
    return PutInto(omniBlocks_, block, kSlotSize);
}
bool AntennaCorrectionSetFile::GetOmniPhaseBlock(uint32_t index, uint8_t* buf, size_t size) {
    return GetFrom(omniBlocks_, index, buf, size);
}
bool AntennaCorrectionSetFile::PutAzimuthBlock(std::span<const uint8_t> block) {
    return PutInto(azimuthBlocks_, block, kAzimuthSlotSize);
}
bool AntennaCorrectionSetFile::GetAzimuthBlock(uint32_t index, uint8_t* buf, size_t size) {
    return GetFrom(azimuthBlocks_, index, buf, size);
}

// Used when building an image and refreshing lists; callers enumerate indices from 0 until this
// returns false.
bool AntennaCorrectionSetFile::GetSourceBlock(BlockKind kind, uint32_t index, uint8_t* buf, size_t size) {
    switch (kind) {
        case BlockKind::KFactor: return GetKFactorBlock(index, buf, size);
        case BlockKind::OmniPhase: return GetOmniPhaseBlock(index, buf, size);
        default: return GetAzimuthBlock(index, buf, size);
    }
}

// After fdopen succeeds the stream owns the descriptor, so fclose releases both; a failed fdopen
// needs the explicit close.
bool AntennaCorrectionSetFile::ReadSetFile(const std::u16string& path) {
    const std::string file = text::utf16ToUtf8(path);
    const int fd = Sys::Serialization::OpenRegularFile(file);
    if (fd < 0) return false;
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return false;
    }
    FileReader in(f);
    const bool ok = ReadSet(in);
    std::fclose(f);
    return ok;
}

bool AntennaCorrectionSetFile::ReadSet(ByteReader& in) {
    // Starting empty, and resetting on every refusal below, means a refused read never leaves a
    // mix of old and new blocks.
    ResetSet();
    // One kSlotSize buffer is reused for every block; PutInto copies out of it before the next
    // read overwrites it.
    auto buf = std::make_unique<uint8_t[]>(kSlotSize);
    uint8_t* b = buf.get();
    // The module block is taken only if it is complete, its checksum holds and its first word lies
    // in 2 to 99.
    if (in.Read(b, kModuleSize) != kModuleSize || !ChecksumHolds(b, kModuleSize) || GetU16(b) < 2 ||
        GetU16(b) > 99) {
        ResetSet();
        return false;
    }
    std::memcpy(module_, b, kModuleSize);

    // The identification block is held at its own size: a shorter one leaves the rest zero,
    // a longer one is cut, and its length word says what is held.
    auto takeIdent = [&](size_t length) {
        std::memset(ident_, 0, sizeof ident_);
        std::memcpy(ident_, b, length < kIdentSize ? length : kIdentSize);
        PutU16(ident_ + 2, kIdentSize);
    };
    // at counts the bytes consumed so far, starting after the module block, and is compared with
    // the total size that the module block records.
    size_t at = kModuleSize;
    // The identification block must come directly after the module block.
    if (ReadBlock(in, b, at) != BlockRead::Block || GetU16(b) != kIdentId) {
        ResetSet();
        return false;
    }
    takeIdent(GetU16(b + 2));

    try {
        for (;;) {
            // A file is read whole or refused: a block cut short or damaged refuses it, and
            // so does an end before the end block short of the size the module block records
            // (a file without end block that records no more than it holds is whole).
            const BlockRead got = ReadBlock(in, b, at);
            if (got == BlockRead::End) break;
            // Example: with 1000 bytes recorded, data ending right after a block at byte 1000 is
            // accepted and data ending at 800 is refused. BuildSetImage counts the 4-byte end
            // block in the total, so a written file missing only its end block is 4 bytes short
            // and refused.
            if (got == BlockRead::Eof && at >= GetU32(module_ + 8)) break;
            if (got != BlockRead::Block) {
                ResetSet();
                return false;
            }
            // ReadBlock has already bounded this length, so the span stays inside buf.
            const size_t length = GetU16(b + 2);
            const std::span<const uint8_t> block(b, length);
            bool ok = true;
            switch (GetU16(b)) {
                // A later identification block replaces the one taken before.
                case kIdentId: takeIdent(length); break;
                case kKFactorId: ok = PutKFactorBlock(block); break;
                case kOmniPhaseId: ok = PutOmniPhaseBlock(block); break;
                case kAzimuthId: ok = PutAzimuthBlock(block); break;
                // Blocks with other ids are skipped, not refused.
                default: break;
            }
            if (!ok) {
                ResetSet();
                return false;
            }
        }
    } catch (...) {
        // A data source that refuses a block by exception fails the read like a refused put.
        ResetSet();
        return false;
    }
    return true;
}

// Lays out the module block, the sealed identification block, each list's blocks in k-factor,
// omni-phase, azimuth order, and then the end marker. The module block is filled in last because
// it must record the final size.
bool AntennaCorrectionSetFile::BuildSetImage(const std::u16string& path, std::vector<uint8_t>& image) {
    // Zeros hold the module block's place until its total size is known.
    image.assign(kModuleSize, 0);
    auto append = [&](const uint8_t* p, size_t n) { image.insert(image.end(), p, p + n); };

    uint8_t ident[kIdentSize];
    // Sealing works on a copy, so ident_ keeps whatever checksum word it holds.
    std::memcpy(ident, ident_, kIdentSize);
    Seal(ident, kIdentSize);
    append(ident, kIdentSize);

    auto buf = std::make_unique<uint8_t[]>(kSlotSize);
    for (BlockKind kind : {BlockKind::KFactor, BlockKind::OmniPhase, BlockKind::Azimuth}) {
        // Each block is sealed in buf, not in its list, so the stored blocks keep their old
        // checksum words.
        for (uint32_t i = 0; GetSourceBlock(kind, i, buf.get(), kSlotSize); ++i) {
            const size_t length = GetU16(buf.get() + 2);
            // A block with an out-of-range length word fails the whole build; image is then left
            // partial, and module_ has not yet been changed.
            if (length < kHeadSize || length >= kLengthLimit) return false;
            Seal(buf.get(), length);
            append(buf.get(), length);
        }
    }
    const uint8_t end[4] = {0xFF, 0xFF, 0x00, 0x00};
    append(end, sizeof end);

    // An unnamed module takes the last path component: u"sets/horn.set" gives u"horn.set", which
    // SetModuleName cuts to 14 bytes.
    if (ModuleName().empty()) {
        const size_t cut = path.find_last_of(u"/\\");
        SetModuleName(cut == std::u16string::npos ? path : path.substr(cut + 1));
    }
    // These writes change module_ itself, which WriteSetFile undoes if the write fails; the size
    // counts the end block.
    PutU32(module_ + 8, uint32_t(image.size()));
    Seal(module_, kModuleSize);
    std::memcpy(image.data(), module_, kModuleSize);
    return true;
}

bool AntennaCorrectionSetFile::WriteSetFile(const std::u16string& path) {
    // The image names the module after the path and records the total size; a file that
    // cannot be written leaves the module block as it was, so a later save names it afresh.
    uint8_t module[kModuleSize];
    std::memcpy(module, module_, kModuleSize);
    std::vector<uint8_t> image;
    // The module block saved above is restored when either the build or the write fails.
    if (BuildSetImage(path, image) && WriteFileReplacing(text::utf16ToUtf8(path), image.data(), image.size()))
        return true;
    std::memcpy(module_, module, kModuleSize);
    return false;
}

// Each selected list is emptied and then refilled from GetSourceBlock, index by index; blocks that
// PutInto refuses are skipped without ending the loop.
void AntennaCorrectionSetFile::RefreshBlocks(uint32_t mask) {
    auto buf = std::make_unique<uint8_t[]>(kSlotSize);
    for (BlockKind kind : {BlockKind::KFactor, BlockKind::OmniPhase, BlockKind::Azimuth}) {
        // uint32_t(kind) is used as the bit tested in mask.
        if (!(mask & uint32_t(kind))) continue;
        std::vector<Block>& list = List(kind);
        list.clear();
        const size_t slot = kind == BlockKind::Azimuth ? kAzimuthSlotSize : kSlotSize;
        for (uint32_t i = 0; GetSourceBlock(kind, i, buf.get(), kSlotSize); ++i)
            PutInto(list, std::span<const uint8_t>(buf.get(), kSlotSize), slot);
    }
}

// ---- block editing ----

const AntennaCorrectionSetFile::Block* AntennaCorrectionSetFile::Find(BlockKind kind, int index) const {
    // The returned pointer stays valid only until the list grows or is cleared, for example by
    // AddBlock or ReadSet.
    const std::vector<Block>& list = Blocks(kind);
    return index >= 0 && size_t(index) < list.size() ? &list[size_t(index)] : nullptr;
}

AntennaCorrectionSetFile::Block* AntennaCorrectionSetFile::Find(BlockKind kind, int index) {
    std::vector<Block>& list = List(kind);
    return index >= 0 && size_t(index) < list.size() ? &list[size_t(index)] : nullptr;
}

// Indices run from 0 to n-1, and -1 means none.
int AntennaCorrectionSetFile::FirstBlock(BlockKind kind) const { return Blocks(kind).empty() ? -1 : 0; }

// Gives -1 both after the last block and for an index not in the list: with three blocks,
// NextBlock(kind, 2) and NextBlock(kind, 5) both give -1.
int AntennaCorrectionSetFile::NextBlock(BlockKind kind, int index) const {
    return Find(kind, index) && Find(kind, index + 1) ? index + 1 : -1;
}

// A new block is a zeroed head with only its id and length set, so it holds no points or values.
// Its checksum is sealed only when an image is built, and its index is returned.
int AntennaCorrectionSetFile::AddBlock(BlockKind kind) {
    const bool azimuth = kind == BlockKind::Azimuth;
    Block block(azimuth ? kAzimuthHeadSize : kPointsHeadSize, 0);
    const uint16_t id = kind == BlockKind::KFactor ? kKFactorId : kind == BlockKind::OmniPhase ? kOmniPhaseId : kAzimuthId;
    PutU16(block.data(), id);
    PutU16(block.data() + 2, uint16_t(block.size()));
    std::vector<Block>& list = List(kind);
    list.push_back(std::move(block));
    return int(list.size() - 1);
}

bool AntennaCorrectionSetFile::GetBlockSettings(BlockKind kind, int index, uint8_t& preamp, uint8_t& mode,
                                                uint8_t& polarization) const {
    // Preamp, mode and polarization are bytes 8, 9 and 10 of a k-factor or omni-phase block;
    // azimuth blocks are refused.
    const Block* b = kind == BlockKind::Azimuth ? nullptr : Find(kind, index);
    if (!b || b->size() < kPointsHeadSize) return false;
    preamp = (*b)[8];
    mode = (*b)[9];
    polarization = (*b)[10];
    return true;
}

bool AntennaCorrectionSetFile::SetBlockSettings(BlockKind kind, int index, uint8_t preamp, uint8_t mode,
                                                uint8_t polarization) {
    Block* b = kind == BlockKind::Azimuth ? nullptr : Find(kind, index);
    if (!b || b->size() < kPointsHeadSize) return false;
    (*b)[8] = preamp;
    (*b)[9] = mode;
    (*b)[10] = polarization;
    return true;
}

bool AntennaCorrectionSetFile::GetPointCount(BlockKind kind, int index, uint32_t& count) const {
    const Block* b = kind == BlockKind::Azimuth ? nullptr : Find(kind, index);
    if (!b || b->size() < kPointsHeadSize) return false;
    // The word at offset 14 counts doubles, two per 16-byte point, and the count is capped by what
    // the block holds. Example: a stored word of 7 gives 3 points, but a block with room for only
    // 2 points gives 2.
    const uint32_t stored = GetU16(b->data() + 14) / 2;
    const uint32_t held = uint32_t((b->size() - kPointsHeadSize) / 16);
    count = stored < held ? stored : held;
    return true;
}

bool AntennaCorrectionSetFile::GetPoint(BlockKind kind, int index, uint32_t i, double& frequency, double& value) const {
    uint32_t n;
    if (!GetPointCount(kind, index, n) || i >= n) return false;
    // GetPointCount has already shown that the block exists and holds point i.
    const uint8_t* p = Find(kind, index)->data() + kPointsHeadSize + 16 * size_t(i);
    frequency = GetF64(p);
    value = GetF64(p + 8);
    return true;
}

bool AntennaCorrectionSetFile::AppendPoint(BlockKind kind, int index, double frequency, double value) {
    Block* b = kind == BlockKind::Azimuth ? nullptr : Find(kind, index);
    if (!b || b->size() < kPointsHeadSize) return false;
    const uint32_t n = GetU16(b->data() + 14) / 2;
    // The block must hold exactly its stored points with nothing after them, and must stay below
    // kLengthLimit once grown.
    if (b->size() != kPointsHeadSize + 16 * size_t(n) || b->size() + 16 >= kLengthLimit) return false;
    // Frequencies must rise strictly; a NaN fails this test because every comparison with it is
    // false.
    if (n > 0 && !(frequency > GetF64(b->data() + b->size() - 16))) return false;
    // Omni-phase values must lie in [0, 360).
    if (kind == BlockKind::OmniPhase && !(value >= 0.0 && value < 360.0)) return false;
    uint8_t point[16];
    PutF64(point, frequency);
    PutF64(point + 8, value);
    b->insert(b->end(), point, point + 16);
    // The length word and the count word grow together, so GetPointCount and a later ReadBlock
    // agree on the new size.
    PutU16(b->data() + 2, uint16_t(b->size()));
    PutU16(b->data() + 14, uint16_t(2 * (n + 1)));
    return true;
}

// An azimuth block keeps its frequency as a double at offset 8 and a plain value count at offset
// 18, followed by 4-byte floats.
bool AntennaCorrectionSetFile::GetAzimuthFrequency(int index, double& frequency) const {
    const Block* b = Find(BlockKind::Azimuth, index);
    if (!b || b->size() < kAzimuthHeadSize) return false;
    frequency = GetF64(b->data() + 8);
    return true;
}

bool AntennaCorrectionSetFile::SetAzimuthFrequency(int index, double frequency) {
    Block* b = Find(BlockKind::Azimuth, index);
    if (!b || b->size() < kAzimuthHeadSize) return false;
    PutF64(b->data() + 8, frequency);
    return true;
}

bool AntennaCorrectionSetFile::GetAzimuthValueCount(int index, uint32_t& count) const {
    const Block* b = Find(BlockKind::Azimuth, index);
    if (!b || b->size() < kAzimuthHeadSize) return false;
    const uint32_t stored = GetU16(b->data() + 18);
    // As with points, the stored count is capped by the floats the block actually holds.
    const uint32_t held = uint32_t((b->size() - kAzimuthHeadSize) / 4);
    count = stored < held ? stored : held;
    return true;
}

bool AntennaCorrectionSetFile::GetAzimuthValue(int index, uint32_t i, float& value) const {
    uint32_t n;
    if (!GetAzimuthValueCount(index, n) || i >= n) return false;
    value = GetF32(Find(BlockKind::Azimuth, index)->data() + kAzimuthHeadSize + 4 * size_t(i));
    return true;
}

bool AntennaCorrectionSetFile::AppendAzimuthValue(int index, float value) {
    Block* b = Find(BlockKind::Azimuth, index);
    if (!b || b->size() < kAzimuthHeadSize) return false;
    const uint32_t n = GetU16(b->data() + 18);
    // Same exact-size rule as AppendPoint, but bounded by kAzimuthSlotSize.
    if (b->size() != kAzimuthHeadSize + 4 * size_t(n) || b->size() + 4 >= kAzimuthSlotSize) return false;
    // Values must lie in [-180, 540); a NaN fails this test.
    if (!(value >= -180.0f && value < 540.0f)) return false;
    uint8_t raw[4];
    PutF32(raw, value);
    b->insert(b->end(), raw, raw + 4);
    PutU16(b->data() + 2, uint16_t(b->size()));
    PutU16(b->data() + 18, uint16_t(n + 1));
    return true;
}

// ---- module block fields ----

uint32_t AntennaCorrectionSetFile::TotalSize() const { return GetU32(module_ + 8); }
// Module fields are read and written in place at fixed offsets; none of these setters reseals the
// checksum.
uint32_t AntennaCorrectionSetFile::PartNumber() const { return GetU32(module_ + 12); }
void AntennaCorrectionSetFile::SetPartNumber(uint32_t v) { PutU32(module_ + 12, v); }
uint8_t AntennaCorrectionSetFile::PartNumberGroup3() const { return module_[16]; }
void AntennaCorrectionSetFile::SetPartNumberGroup3(uint8_t v) { module_[16] = v; }
uint8_t AntennaCorrectionSetFile::HardwareCode() const { return module_[17]; }
void AntennaCorrectionSetFile::SetHardwareCode(uint8_t v) { module_[17] = v; }
uint16_t AntennaCorrectionSetFile::ProductIndex() const { return GetU16(module_ + 18); }
void AntennaCorrectionSetFile::SetProductIndex(uint16_t v) { PutU16(module_ + 18, v); }
uint32_t AntennaCorrectionSetFile::SerialNumber() const { return GetU32(module_ + 20); }
void AntennaCorrectionSetFile::SetSerialNumber(uint32_t v) { PutU32(module_ + 20, v); }
uint16_t AntennaCorrectionSetFile::ProductDate() const { return GetU16(module_ + 24); }
void AntennaCorrectionSetFile::SetProductDate(uint16_t v) { PutU16(module_ + 24, v); }
uint16_t AntennaCorrectionSetFile::ReadCode() const { return GetU16(module_ + 26); }
void AntennaCorrectionSetFile::SetReadCode(uint16_t v) { PutU16(module_ + 26, v); }
uint16_t AntennaCorrectionSetFile::TestInstruction() const { return GetU16(module_ + 28); }
void AntennaCorrectionSetFile::SetTestInstruction(uint16_t v) { PutU16(module_ + 28, v); }
// The name field is 14 bytes at offset 30 with no room reserved for a terminator, so reading stops
// at 14 bytes when no NUL is present.
std::u16string AntennaCorrectionSetFile::ModuleName() const { return TrimmedField(module_ + 30, 14, 14); }
void AntennaCorrectionSetFile::SetModuleName(const std::u16string& name) {
    const std::u16string s = WithoutLeadingBlanks(name);
    // Leading blanks are dropped, characters past 14 are cut off, each is stored as its low byte
    // and the rest of the field is zero-filled.
    for (size_t i = 0; i < 14; ++i) module_[30 + i] = i < s.size() ? uint8_t(s[i]) : 0;
}

// ---- identification block fields ----

uint16_t AntennaCorrectionSetFile::AntennaCode() const { return GetU16(ident_ + 8); }
// Identification fields sit at fixed offsets in ident_ and, like the module fields, are not
// resealed here.
void AntennaCorrectionSetFile::SetAntennaCode(uint16_t v) { PutU16(ident_ + 8, v); }
uint16_t AntennaCorrectionSetFile::Year() const { return GetU16(ident_ + 10); }
uint16_t AntennaCorrectionSetFile::Month() const { return GetU16(ident_ + 12); }
uint16_t AntennaCorrectionSetFile::Day() const { return GetU16(ident_ + 14); }
// The date is stored as given, without any range check.
void AntennaCorrectionSetFile::SetDate(uint16_t year, uint16_t month, uint16_t day) {
    PutU16(ident_ + 10, year);
    PutU16(ident_ + 12, month);
    PutU16(ident_ + 14, day);
}
double AntennaCorrectionSetFile::BeginFrequency() const { return GetF64(ident_ + 16); }
void AntennaCorrectionSetFile::SetBeginFrequency(double f) { PutF64(ident_ + 16, f); }
double AntennaCorrectionSetFile::EndFrequency() const { return GetF64(ident_ + 24); }
void AntennaCorrectionSetFile::SetEndFrequency(double f) { PutF64(ident_ + 24, f); }
uint16_t AntennaCorrectionSetFile::AntennaType() const { return GetU16(ident_ + 32); }
void AntennaCorrectionSetFile::SetAntennaType(uint16_t v) { PutU16(ident_ + 32, v); }
// The model name is read from all 20 bytes but written as 19 characters plus a NUL, while the
// manufacturer name is read up to 19 characters.
std::u16string AntennaCorrectionSetFile::ModelName() const { return TrimmedField(ident_ + 52, 20, 20); }
void AntennaCorrectionSetFile::SetModelName(const std::u16string& name) { PutPaddedName(ident_ + 52, name); }
std::u16string AntennaCorrectionSetFile::ManufacturerName() const { return TrimmedField(ident_ + 72, 20, 19); }
void AntennaCorrectionSetFile::SetManufacturerName(const std::u16string& name) { PutPaddedName(ident_ + 72, name); }

}  // namespace Yol::NK
