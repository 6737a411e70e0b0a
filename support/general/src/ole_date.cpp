/*
 * Converts between OLE day numbers and civil date and time parts, and reads numbers out of
 * digit-run texts. dateFromParts counts days with March-based year arithmetic, and floorDiv keeps
 * years before 1600 rounding the same way. partsFromDate clamps its input, splits whole days from
 * seconds and runs an inverse built on 400-year eras.
 */
#include "ole_date.h"

#include <cmath>

namespace fennick {
namespace {

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    // Rounds toward minus infinity: floorDiv(-7, 2) gives -4 where plain division gives -3.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days of 1 January 0000 and 31 December 9999 counted from 30 December 1899.
constexpr double kFirstDay = -693959.0;
constexpr double kLastDay = 2958465.0;

}  // namespace

double dateFromParts(int64_t day, int64_t month, int64_t year, int64_t hour, int64_t minute, int64_t second) {
    // March-based year: January and February count with the year before.
    int64_t y = year - 1600;
    if (month < 3) --y;
    // Worked check: 30 December 1899 gives y 299, then 109209 + 30 + 275 + 0 - 2 - 109512 = 0; 1
    // January 1900 gives 2.
    int64_t days = floorDiv(y * 1461, 4) + day + floorDiv((month < 3 ? 3672 : 0) + month * 306 - 913, 10) +
                   floorDiv(y, 400) - floorDiv(y, 100) - 109512;
    return double(days) + double(hour * 3600 + minute * 60 + second) / 86400.0;
}

DateParts partsFromDate(double date) {
    if (std::isnan(date)) date = 0.0;
    if (date < kFirstDay) date = kFirstDay;
    if (date > kLastDay + 0.99999) date = kLastDay + 0.99999;
    double whole = std::floor(date);
    // The added millisecond keeps a fraction stored just below a whole second from losing that
    // second; 0.5 gives 43200, which is 12:00:00.
    auto seconds = int64_t((date - whole) * 86400.0 + 0.001);
    auto days = int64_t(whole);
    // A fraction close enough to 1 rounds to 86400, which rolls over to 0:00:00 of the next day.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++days;
    }

    // Civil date from a day count (days since 1 March 0000 in 400-year eras).
    int64_t z = days + 693959 - 60;  // day 0 = 30 December 1899 -> days since 1 March 0000
    // Day 0 gives z 693899, era 4, doe 109511, yoe 299, doy 304, month 12, day 30, year 1899.
    int64_t era = floorDiv(z, 146097);
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);

    DateParts p;
    p.year = int32_t(y);
    p.month = int32_t(m);
    p.day = int32_t(d);
    p.hour = int32_t(seconds / 3600);
    p.minute = int32_t(seconds / 60 % 60);
    p.second = int32_t(seconds % 60);
    return p;
}

int readDigitRuns(std::string_view text, int32_t* out, int count) {
    size_t pos = 0;
    int present = 0;
    for (int i = 0; i < count; ++i) {
        out[i] = 0;
        // A run counts as present once any text remains, even when it has no digits, so "12//5"
        // reads 12, 0, 5.
        if (pos >= text.size()) continue;
        ++present;
        int digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            if (digits < 9) out[i] = out[i] * 10 + (text[pos] - '0');
            ++digits;
            ++pos;
        }
        if (pos < text.size()) ++pos;  // the one separator
    }
    return present;
}

int32_t fullYear(int32_t year) {
    // 79 gives 2079, 80 gives 1980, 150 stays 150.
    if (year < 80) return year + 2000;
    if (year < 100) return year + 1900;
    return year;
}

}  // namespace fennick
