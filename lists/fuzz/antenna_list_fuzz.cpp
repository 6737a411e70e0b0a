// Arbitrary bytes as an antenna list file; a list read from them must save and clear.
#include "fuzz_support.h"
#include "lists/antenna_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Yol::NK::AntennaList list;
    if (fuzz::readListBytes(data, size, list)) {
        fuzz::roundTrip(list);
        list.Clear();
    } else {
        list.Clear();  // a partly read list must still clear cleanly
    }
    return 0;
}
