#pragma once
// The process-wide antenna correction set: a block file that is its own data source,
// keeping k-factor, omniphase and azimuth data as tables and converting them to and
// from blocks when a file is written or read.
#include <string>

#include "correction/corrset_file.h"
#include "correction/kfactor_table.h"

namespace Yol::NK {

class LumivoCorrectionSetItem : public AntennaCorrectionSetFile {
public:
    LumivoCorrectionSetItem();
    ~LumivoCorrectionSetItem() override = default;

    bool PutKFactorBlock(std::span<const uint8_t> block) override;
    bool GetKFactorBlock(uint32_t index, uint8_t* buf, size_t size) override;
    bool PutOmniPhaseBlock(std::span<const uint8_t> block) override;
    bool GetOmniPhaseBlock(uint32_t index, uint8_t* buf, size_t size) override;
    bool PutAzimuthBlock(std::span<const uint8_t> block) override;
    bool GetAzimuthBlock(uint32_t index, uint8_t* buf, size_t size) override;

    void ResetCorrectionSet();
    // A file that fails to load leaves the set as it was before.
    bool LoadCorrectionSet(const std::u16string& path);
    bool LoadCorrectionSet(ByteReader& in);
    bool SaveCorrectionSet(const std::u16string& path);

    KFactorTable& KFactors() { return kfactor_; }
    OmniPhaseTable& OmniPhases() { return omniphase_; }
    AzimuthTable& Azimuths() { return azimuth_; }

private:
    void BeginLoad();
    template <class Read>
    bool LoadKeepingOnFailure(Read read);
    // Starts a table from the first block of its kind: cleared and named after the antenna.
    template <class Table>
    void StartTable(Table& table, bool& fresh);
    bool KFactorBlockToTable(const uint8_t* block, uint32_t points);

    KFactorTable kfactor_;
    bool kfactorFresh_ = true;
    OmniPhaseTable omniphase_;
    bool omniphaseFresh_ = true;
    AzimuthTable azimuth_;
    bool azimuthFresh_ = true;
};

}  // namespace Yol::NK
