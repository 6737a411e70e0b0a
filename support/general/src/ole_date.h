#pragma once
// OLE date values: days since 30 December 1899 with the time of day as the fraction,
// and the digit-run date texts of the instrument's catalogs and picture files.
#include <cstdint>
#include <string_view>

namespace fennick {

struct DateParts {
    int32_t year = 1899, month = 12, day = 30;
    int32_t hour = 0, minute = 0, second = 0;
};

double dateFromParts(int64_t day, int64_t month, int64_t year, int64_t hour, int64_t minute, int64_t second);
// Inverse of dateFromParts; the time is rounded up by a millisecond before it is truncated
// to whole seconds. Values beyond years 0..9999 (and NaN) are held to that range.
DateParts partsFromDate(double date);

// Reads up to count digit runs, each followed by exactly one separator character. Runs
// missing at the end of the text read as 0; a run longer than 9 digits keeps its first 9.
// Returns how many runs were present.
int readDigitRuns(std::string_view text, int32_t* out, int count);

// A year below 100: 20xx below 80, 19xx otherwise.
int32_t fullYear(int32_t year);

}  // namespace fennick
