// Arbitrary bytes as a memory list file; a list read from them must sort and show every line.
// (No write-back here: a full list of 1024 entries per run would starve the read path.)
#include "fuzz_support.h"
#include "lists/memory_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Yol::NK::MemoryList list;  // like the library's own: read into an existing list
    list.Clear();
    if (fuzz::readListBytes(data, size, list)) {
        for (int key = 0; key < 3; ++key) list.Sort(key, size % 2 == 0);
        for (uint32_t line = 0; line < Yol::NK::kMemoryCount; ++line) {
            uint32_t number = list.ItemNumberAtLine(line);
            if (number < Yol::NK::kMemoryCount) (void)list.Entry(number);
        }
    }
    return 0;
}
