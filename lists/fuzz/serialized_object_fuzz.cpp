// Arbitrary bytes as the body of any serialized object: a class that knows none of the stored
// members skips them all, a receiver settings record takes what it knows.
#include <sstream>

#include "common/receiver_settings.h"
#include "fuzz_support.h"

namespace {

struct KnowsNothing : Sys::Serialization::Serializeable {
    void BuildMembers(Sys::Serialization::MemberMap&) override {}
};

template <class T> void readBody(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Sys::Serialization::StreamSource source(in);
    T object;
    try {
        Sys::Serialization::ReadObject(object, source);
    } catch (const std::exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readBody<KnowsNothing>(data, size);
    readBody<Yol::NK::VFODataItem>(data, size);
    return 0;
}
