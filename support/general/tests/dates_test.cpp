/*
 * Tests the date helpers against known day counts, where day 0 is 30 December 1899 and the
 * fraction is the time of day. It covers building a count from parts, reading parts back, parsing
 * texts, and writing fixed and locale formats into buffers whose bounds are checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fennick.h"
#include "ole_date.h"

namespace {

// 1900 is a common year here, so 1 March is day 61: two December days, 31 in January and 28 in
// February. 31 December 1899 at 06:00 is 1 + 6/24 = 1.25.
TEST(Dates, PartsToOleDate) {
    struct Case {
        int d, m, y, hh, mm, ss;
        double value;
    } cases[] = {
        {30, 12, 1899, 0, 0, 0, 0.0},       {1, 1, 2000, 12, 0, 0, 36526.5}, {31, 12, 1899, 6, 0, 0, 1.25},
        {1, 3, 1900, 0, 0, 0, 61.0},        {29, 2, 2000, 0, 0, 0, 36585.0}, {1, 1, 1600, 0, 0, 0, -109571.0},
        {31, 12, 9999, 23, 59, 59, 2958465.0 + 86399.0 / 86400},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GenCDTTD(c.d, c.m, c.y, c.hh, c.mm, c.ss), c.value) << c.y << "-" << c.m << "-" << c.d;
}

TEST(Dates, PartsRoundTripAcrossCenturies) {
    for (int y : {1600, 1899, 1900, 2000, 2024, 2100, 9999})
        for (int m = 1; m <= 12; ++m) {
            // 23:59:58 on the 28th of every month checks that the time fraction never rounds into
            // the next day or shifts the month.
            double v = GenCDTTD(28, m, y, 23, 59, 58);
            fennick::DateParts p = fennick::partsFromDate(v);
            EXPECT_EQ(p.year, y);
            EXPECT_EQ(p.month, m);
            EXPECT_EQ(p.day, 28);
            EXPECT_EQ(p.hour * 3600 + p.minute * 60 + p.second, 86398);
        }
}

// Two-digit years pivot between 79 and 80: "79" gives 2079 and "80" gives 1980. Empty texts read
// year 0 as two-digit, which gives 2000.
TEST(Dates, DigitRunTexts) {
    struct Case {
        const char* date;
        const char* time;
        double value;
    } cases[] = {
        {"12-01-26", "16:40:39", GenCDTTD(26, 1, 2012, 16, 40, 39)},
        {"79-01-01", "0:0:0", GenCDTTD(1, 1, 2079, 0, 0, 0)},
        {"80-01-01", "0:0:0", GenCDTTD(1, 1, 1980, 0, 0, 0)},
        {"2024.02.29", "23.59.59", GenCDTTD(29, 2, 2024, 23, 59, 59)},
        {"12-01", "16", GenCDTTD(0, 1, 2012, 16, 0, 0)},  // runs missing at the end read as 0
        {"", "", GenCDTTD(0, 0, 2000, 0, 0, 0)},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(GenStrToDate(c.date, c.time), c.value) << c.date;
    EXPECT_DOUBLE_EQ(GenStrToDateC(nullptr, nullptr), GenStrToDate("", ""));
}

// 5000-digit runs must not overflow to infinity or NaN, and the result must still format as eight
// digits.
TEST(Dates, LongDigitRunsStayFinite) {
    std::string huge(5000, '9');
    double v = GenStrToDate((huge + "-" + huge + "-" + huge).c_str(), (huge + ":" + huge).c_str());
    EXPECT_TRUE(std::isfinite(v));
    char buf[9];
    EXPECT_EQ(GenDate_YYYYMMDD(v, buf), 8);
}

TEST(Dates, PictureDateText) {
    EXPECT_DOUBLE_EQ(GenPngStrToDateC("26.01.2012 16:40:39"), GenCDTTD(26, 1, 2012, 16, 40, 39));
    EXPECT_DOUBLE_EQ(GenPngStrToDateC("26.01.12 16:40"), GenCDTTD(26, 1, 2012, 16, 40, 0));
}

// -0.75 is taken as day -1 plus a quarter day, which is 29 December 1899 at 06:00. 1e300 and
// -1e300 clamp to the last and first second, and NaN formats as day 0.
TEST(Dates, FixedFormatsStayInsideTheirBuffers) {
    struct Case {
        double value;
        const char* hms;
        const char* ymd;
    } cases[] = {
        {GenCDTTD(26, 1, 2012, 16, 40, 39), "164039", "20120126"},
        {GenCDTTD(1, 1, 2000, 0, 0, 0) + 86399.9996 / 86400, "000000", "20000102"},  // rounds into the next day
        {-0.75, "060000", "18991229"},
        {1e300, "235959", "99991231"},
        {-1e300, "000000", "00000101"},
        {std::numeric_limits<double>::quiet_NaN(), "000000", "18991230"},
    };
    for (const Case& c : cases) {
        char hms[8] = "xxxxxxx", ymd[10] = "xxxxxxxxx";
        EXPECT_EQ(GenDate_HHMMSS(c.value, hms), 6);
        EXPECT_EQ(GenDate_YYYYMMDD(c.value, ymd), 8);
        EXPECT_STREQ(hms, c.hms);
        EXPECT_STREQ(ymd, c.ymd);
        // Index 7 and index 9 hold the literals' own terminators, one past each output's
        // terminator, so a nonzero byte there means a write beyond the output.
        EXPECT_EQ(hms[7], 0) << "untouched";
        EXPECT_EQ(ymd[9], 0) << "untouched";
    }
}

TEST(Dates, LocaleFormatsCutToTheBuffer) {
    char buf[64];
    double v = GenCDTTD(26, 1, 2012, 16, 40, 39);
    EXPECT_EQ(GenDateShortDate(v, buf, sizeof buf), 8);  // C locale: 01/26/12
    EXPECT_STREQ(buf, "01/26/12");
    EXPECT_EQ(GenDateLongTime(v, buf, sizeof buf), 8);
    EXPECT_STREQ(buf, "16:40:39");
    // A 3-byte buffer keeps room for the terminator, so only "01" of "01/26/12" fits and the count
    // returned is 2.
    char small[4] = "zzz";
    EXPECT_EQ(GenDateShortDate(v, small, 3), 2);
    EXPECT_STREQ(small, "01");
}

}  // namespace
