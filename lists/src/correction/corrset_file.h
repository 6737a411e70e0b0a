#pragma once
// Antenna correction set file (".BIN"): checksummed blocks in the instrument's storage
// layout, moved to and from the instrument unchanged. The set keeps its blocks in memory;
// a derived class may act as the data source that produces and takes the list blocks.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Yol::NK {

// Little-endian field access inside a block.
uint16_t GetU16(const uint8_t* p);
uint32_t GetU32(const uint8_t* p);
double GetF64(const uint8_t* p);
float GetF32(const uint8_t* p);
void PutU16(uint8_t* p, uint16_t v);
void PutU32(uint8_t* p, uint32_t v);
void PutF64(uint8_t* p, double v);
void PutF32(uint8_t* p, float v);

// Whether the words of the first length bytes (odd last byte left out) sum to 0.
bool ChecksumHolds(const uint8_t* block, size_t length);

namespace CorrBlock {
inline constexpr uint16_t kModuleId = 2;
inline constexpr uint16_t kIdentId = 18300;
inline constexpr uint16_t kKFactorId = 18310;
inline constexpr uint16_t kOmniPhaseId = 18320;
inline constexpr uint16_t kAzimuthId = 18340;
inline constexpr uint16_t kEndId = 0xFFFF;
inline constexpr size_t kHeadSize = 8;
inline constexpr size_t kModuleSize = 44;
inline constexpr size_t kIdentSize = 92;
inline constexpr size_t kSlotSize = 16384;
inline constexpr size_t kAzimuthSlotSize = 512;
inline constexpr size_t kLengthLimit = 0x4000;  // every block length stays below it
inline constexpr size_t kPointsHeadSize = 16;
inline constexpr size_t kAzimuthHeadSize = 20;
inline constexpr uint16_t kModuleFormat = 32;
}  // namespace CorrBlock

// The block lists: bit values of the refresh mask.
enum class BlockKind : uint32_t { KFactor = 1, OmniPhase = 2, Azimuth = 4 };

// Source of the bytes of a set file (a file or memory).
class ByteReader {
public:
    virtual ~ByteReader() = default;
    // Up to n bytes; fewer only at the end of the data.
    virtual size_t Read(uint8_t* dst, size_t n) = 0;
};

class IModuleData {
public:
    virtual ~IModuleData() = default;
};

class AntennaCorrectionSetFile : public IModuleData {
public:
    using Block = std::vector<uint8_t>;

    AntennaCorrectionSetFile();
    ~AntennaCorrectionSetFile() override = default;

    // A copy of the block joins its list; false when the block is longer than its slot
    // (or than the bytes given).
    virtual bool PutKFactorBlock(std::span<const uint8_t> block);
    // Block index copied into buf; false when there is none or buf is too small.
    virtual bool GetKFactorBlock(uint32_t index, uint8_t* buf, size_t size);
    virtual bool PutOmniPhaseBlock(std::span<const uint8_t> block);
    virtual bool GetOmniPhaseBlock(uint32_t index, uint8_t* buf, size_t size);
    virtual bool PutAzimuthBlock(std::span<const uint8_t> block);
    virtual bool GetAzimuthBlock(uint32_t index, uint8_t* buf, size_t size);

    void ResetSet();
    bool ReadSetFile(const std::u16string& path);
    bool ReadSet(ByteReader& in);
    bool WriteSetFile(const std::u16string& path);
    // The complete file as WriteSetFile stores it; false when a block is refused.
    bool BuildSetImage(const std::u16string& path, std::vector<uint8_t>& image);
    // Refills the selected block lists from the data source's get operations.
    void RefreshBlocks(uint32_t mask);

    // Raw blocks as held.
    const uint8_t* ModuleBlock() const { return module_; }
    const uint8_t* IdentBlock() const { return ident_; }
    const std::vector<Block>& Blocks(BlockKind kind) const;

    // Block editing for sets built in code; indexes of missing blocks give false / -1.
    int FirstBlock(BlockKind kind) const;
    int NextBlock(BlockKind kind, int index) const;
    int AddBlock(BlockKind kind);
    bool GetBlockSettings(BlockKind kind, int index, uint8_t& preamp, uint8_t& mode, uint8_t& polarization) const;
    bool SetBlockSettings(BlockKind kind, int index, uint8_t preamp, uint8_t mode, uint8_t polarization);
    bool GetPointCount(BlockKind kind, int index, uint32_t& count) const;
    bool GetPoint(BlockKind kind, int index, uint32_t i, double& frequency, double& value) const;
    bool AppendPoint(BlockKind kind, int index, double frequency, double value);
    bool GetAzimuthFrequency(int index, double& frequency) const;
    bool SetAzimuthFrequency(int index, double frequency);
    bool GetAzimuthValueCount(int index, uint32_t& count) const;
    bool GetAzimuthValue(int index, uint32_t i, float& value) const;
    bool AppendAzimuthValue(int index, float value);

    // Module block fields.
    uint32_t TotalSize() const;
    uint32_t PartNumber() const;
    void SetPartNumber(uint32_t v);
    uint8_t PartNumberGroup3() const;
    void SetPartNumberGroup3(uint8_t v);
    uint8_t HardwareCode() const;
    void SetHardwareCode(uint8_t v);
    uint16_t ProductIndex() const;
    void SetProductIndex(uint16_t v);
    uint32_t SerialNumber() const;
    void SetSerialNumber(uint32_t v);
    uint16_t ProductDate() const;
    void SetProductDate(uint16_t v);
    uint16_t ReadCode() const;
    void SetReadCode(uint16_t v);
    uint16_t TestInstruction() const;
    void SetTestInstruction(uint16_t v);
    std::u16string ModuleName() const;
    void SetModuleName(const std::u16string& name);

    // Identification block fields.
    uint16_t AntennaCode() const;
    void SetAntennaCode(uint16_t v);
    uint16_t Year() const;
    uint16_t Month() const;
    uint16_t Day() const;
    void SetDate(uint16_t year, uint16_t month, uint16_t day);
    double BeginFrequency() const;
    void SetBeginFrequency(double f);
    double EndFrequency() const;
    void SetEndFrequency(double f);
    uint16_t AntennaType() const;
    void SetAntennaType(uint16_t v);
    std::u16string ModelName() const;
    void SetModelName(const std::u16string& name);
    std::u16string ManufacturerName() const;
    void SetManufacturerName(const std::u16string& name);

protected:
    std::vector<Block>& List(BlockKind kind);
    const Block* Find(BlockKind kind, int index) const;
    Block* Find(BlockKind kind, int index);
    static bool PutInto(std::vector<Block>& list, std::span<const uint8_t> block, size_t slot);
    static bool GetFrom(const std::vector<Block>& list, uint32_t index, uint8_t* buf, size_t size);
    // The data source's get operation of a kind.
    bool GetSourceBlock(BlockKind kind, uint32_t index, uint8_t* buf, size_t size);

    uint8_t module_[CorrBlock::kModuleSize];
    uint8_t ident_[CorrBlock::kIdentSize];
    std::vector<Block> kfactorBlocks_;
    std::vector<Block> omniBlocks_;
    std::vector<Block> azimuthBlocks_;
};

}  // namespace Yol::NK
