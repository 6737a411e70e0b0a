// Arbitrary bytes as a k-factor table file; a table read from them must interpolate, sort
// and save, and what it saves must read back.
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "correction/kfactor_table.h"
#include "serialization/serialization.h"

namespace ser = Sys::Serialization;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto table = std::make_unique<Yol::NK::KFactorTable>();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        ser::ReadListStream(in, *table, Yol::NK::KFactorTable::kRowsMember);
    } catch (const std::exception&) {
        table->Clear();  // every failure is an exception; a partly read table still clears
        return 0;
    }
    if (table->IsValid()) {
        const double lo = table->GetMinFrequency();
        const double hi = table->GetMaxFrequency();
        for (double f : {lo, hi, lo / 2 + hi / 2}) {
            if (table->IsValidFor(f)) {
                (void)table->GetActiveKFactor(f);
                (void)table->GetPassiveKFactor(f);
            }
        }
    }
    table->Sort();

    std::ostringstream out;
    try {
        ser::StreamDestination destination(out);
        ser::WriteObject(*table, destination);
    } catch (const ser::WriteError&) {
        return 0;  // an invalid table refuses to be written
    }
    std::istringstream back(out.str());
    ser::StreamSource source(back);
    auto again = std::make_unique<Yol::NK::KFactorTable>();
    try {
        ser::ReadObject(*again, source);
    } catch (const std::exception&) {
        std::abort();  // what we wrote must read back
    }
    if (again->Count() != table->Count()) std::abort();
    return 0;
}
