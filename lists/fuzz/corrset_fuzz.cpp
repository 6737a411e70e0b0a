// Arbitrary bytes as a correction set file: a set read from them must dump, interpolate and
// save, and the saved set must read back.
#include <cstring>
#include <cstdlib>
#include <memory>
#include <vector>

#include "correction/corrset_dump.h"
#include "correction/corrset_item.h"

namespace {

class MemoryReader : public Yol::NK::ByteReader {
public:
    MemoryReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t Read(uint8_t* dst, size_t n) override {
        const size_t k = n < size_ - pos_ ? n : size_ - pos_;
        if (k) std::memcpy(dst, data_ + pos_, k);
        pos_ += k;
        return k;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto set = std::make_unique<Yol::NK::LumivoCorrectionSetItem>();
    MemoryReader in(data, size);
    if (!set->LoadCorrectionSet(in)) return 0;
    (void)Yol::NK::SetTextDump(*set);
    auto& omni = set->OmniPhases();
    if (omni.IsValidFor(omni.GetMinFrequency())) (void)omni.GetOmniPhase(omni.GetMinFrequency());
    auto& az = set->Azimuths();
    if (az.IsValidFor(az.GetMaxFrequency())) (void)az.GetAzimuth(az.GetMaxFrequency(), 123.0f);

    std::vector<uint8_t> image;
    if (!set->BuildSetImage(u"fuzz.bin", image)) return 0;
    auto again = std::make_unique<Yol::NK::LumivoCorrectionSetItem>();
    MemoryReader back(image.data(), image.size());
    if (!again->LoadCorrectionSet(back)) std::abort();  // what we write must read back
    return 0;
}
