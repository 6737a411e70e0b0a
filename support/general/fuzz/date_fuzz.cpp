// Date texts come from instrument catalogs and picture files: any bytes must give a finite
// date whose fixed-width forms stay inside their buffers.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fennick.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\n');
    std::string date = input.substr(0, split);
    std::string time = split == std::string::npos ? std::string() : input.substr(split + 1);

    for (double v : {GenStrToDate(date.c_str(), time.c_str()), GenPngStrToDateC(input.c_str())}) {
        if (!std::isfinite(v)) std::abort();
        char ymd[9], hms[7], local[32];
        if (GenDate_YYYYMMDD(v, ymd) != 8 || GenDate_HHMMSS(v, hms) != 6) std::abort();
        GenDateShortDate(v, local, sizeof local);
        GenDateLongTime(v, local, sizeof local);
    }
    return 0;
}
