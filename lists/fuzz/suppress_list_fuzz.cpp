// Arbitrary bytes as a suppress list file; a list read from them must merge, sort and save.
#include "fuzz_support.h"
#include "lists/suppress_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Yol::NK::SuppressList list;
    if (fuzz::readListBytes(data, size, list)) {
        fuzz::roundTrip(list);
        list.SortAndMerge();
        list.Sort();
    }
    return 0;
}
