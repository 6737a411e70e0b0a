// Paths are typed, dropped or read from settings: any bytes must split into parts that
// join back to the whole path.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fennick.h"
#include "oleaut/bstr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    BSTR path = oleaut::allocBytes(input);
    BSTR parts[4] = {};
    GenSplitPath(path, &parts[0], &parts[1], &parts[2], &parts[3]);
    std::string joined;
    for (BSTR p : parts) joined += std::string(oleaut::byteView(p));
    if (joined != input) std::abort();
    for (BSTR p : parts) oleaut::freeString(p);
    oleaut::freeString(path);
    return 0;
}
