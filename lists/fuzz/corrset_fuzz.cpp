// Arbitrary bytes as a correction set file: a set read from them must dump, interpolate and
// save, and the saved set must read back.
#include <cstring>
#include <cstdlib>
#include <memory>
#include <vector>

#include "correction/corrset_dump.h"
#include "correction/corrset_item.h"

namespace {

void PutChecksum(uint8_t* block, size_t length) {
    Yol::NK::PutU16(block + 4, 0);
    uint16_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2) sum = uint16_t(sum + Yol::NK::GetU16(block + i));
    Yol::NK::PutU16(block + 4, uint16_t(0x10000u - sum));
}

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

// The same bytes with every block's checksum made to hold, so that mutations reach the
// conversions behind the checksum test.
std::vector<uint8_t> Sealed(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out(data, data + size);
    if (out.size() < 44) return out;
    PutChecksum(out.data(), 44);
    for (size_t pos = 44; pos + 8 <= out.size();) {
        const size_t length = Yol::NK::GetU16(out.data() + pos + 2);
        if (length < 8 || length >= 0x4000 || pos + length > out.size()) break;
        PutChecksum(out.data() + pos, length);
        pos += length;
    }
    return out;
}

}  // namespace

static void ReadWriteRead(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadWriteRead(data, size);
    const std::vector<uint8_t> sealed = Sealed(data, size);
    ReadWriteRead(sealed.data(), sealed.size());
    return 0;
}

static void ReadWriteRead(const uint8_t* data, size_t size) {
    auto set = std::make_unique<Yol::NK::LumivoCorrectionSetItem>();
    MemoryReader in(data, size);
    if (!set->LoadCorrectionSet(in)) return;
    (void)Yol::NK::SetTextDump(*set);
    auto& omni = set->OmniPhases();
    if (omni.IsValidFor(omni.GetMinFrequency())) (void)omni.GetOmniPhase(omni.GetMinFrequency());
    auto& az = set->Azimuths();
    if (az.IsValidFor(az.GetMaxFrequency())) (void)az.GetAzimuth(az.GetMaxFrequency(), 123.0f);

    std::vector<uint8_t> image;
    if (!set->BuildSetImage(u"fuzz.bin", image)) return;
    auto again = std::make_unique<Yol::NK::LumivoCorrectionSetItem>();
    MemoryReader back(image.data(), image.size());
    if (!again->LoadCorrectionSet(back)) std::abort();  // what we write must read back
}
