// Value formatting and instrument dates. Dates are judged by Python's own calendar.
#include "shell/value_format.h"
#include "judge_process.h"

#include <QFontMetrics>
#include <QLocale>
#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// One row of the unit table: the value and unit passed in and whether automatic prefixing is on,
// then the expected text and the unit string as it reads after the call, which rewrites it (for
// example "Hz" becomes "MHz"). For "B" both the text and the unit come back empty.
struct FormatCase {
    double value;
    const char* unit;
    bool automatic;
    const char* text;
    const char* prefixedUnit;
};

// The default locale is process-wide, so it is set to C first to make '.' the decimal separator
// regardless of what earlier tests left behind.
TEST(StrValueFormat, TableOfUnits) {
    QLocale::setDefault(QLocale::c());
    const FormatCase cases[] = {
        {1234567, "Hz", true, "1.234567", "MHz"},
        {1000000, "Hz", true, "1", "MHz"},           // no dangling point
        {1234567, "Hz", false, "1234567", "Hz"},
        {2450000000.0, "Hz", true, "2.45", "GHz"},
        {999.5, "Hz", true, "1000", "Hz"},            // e = 0: no decimals
        {0.0123456, "V", true, "12.35", "mV"},
        {0.0123456, "V", false, "0.01235", "V"},
        {-12.34, "dBm", true, "-12.3", "dBm"},        // fixed unit: no prefix
        {2500, "s", true, "2500", "s"},
        {0.0025, "s", true, "2.5", "ms"},
        {12.345, "dB", true, "12.3", "dB"},
        {1.23456, "(VSWR)", true, "1.235", "(VSWR)"},
        {0.5, "ft", true, "0.5000", "ft"},
        {45.26, "\xC2\xB0", true, "45.3", "\xC2\xB0"},
        {77.7, "%", true, "78", "%"},
        {4096, "B", true, "", ""},                   // not formatted
        {1500, "W", true, "1.5", "kW"},
        {0, "V", true, "0", "V"},
        {-0.0042, "W", true, "-4.2", "mW"},
    };
    for (const auto& c : cases) {
        QString unit = QString::fromUtf8(c.unit);
        const QString text = StrValueFormat(c.value, unit, c.automatic);
        // Labels any failure inside the loop with the row's value and unit, so a bad row can be
        // found in the table.
        SCOPED_TRACE(std::to_string(c.value) + " " + c.unit);
        EXPECT_EQ(text.toStdString(), c.text);
        EXPECT_EQ(unit.toStdString(), c.prefixedUnit);
    }
}

// With unit "B" the scaling uses base 1024, so 2048 becomes 2 with unit "kB" rather than 2.048.
TEST(StrValueFormat, ScaledBinaryBaseAndLocaleSeparator) {
    QLocale::setDefault(QLocale::c());
    QString out;
    EXPECT_EQ(StrValueScaled(2048, 3, 3, "B", out).toStdString(), "2");
    EXPECT_EQ(out.toStdString(), "kB");
    EXPECT_EQ(StrValueScaled(2048, 0, 3, "B", out).toStdString(), "2.000");
    EXPECT_EQ(StrValueScaled(-0.04, -1, 0, "", out).toStdString(), "0.0");  // no "-0.0"
    EXPECT_EQ(StrValueScaled(2.5, 0, 0, "", out).toStdString(), "3");       // halves away from zero
    EXPECT_EQ(StrValueScaled(-2.5, 0, 0, "", out).toStdString(), "-3");
    // The double nearest 1.005 is slightly below it (1.00499999…), so rounding the binary value
    // would give "1.00". "1.01" shows that the half is judged on the shortest decimal text.
    EXPECT_EQ(StrValueScaled(1.005, -2, 0, "", out).toStdString(), "1.01");  // on the decimal text
    // German uses ',' as the decimal separator. The locale is reset to C afterwards so later tests
    // still see '.'.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(StrValueScaled(12.345, -1, 0, "dBm", out).toStdString(), "12,3");
    QLocale::setDefault(QLocale::c());
}

// As the rows show, mode 0 gives the power of ten of the leading digit (1234.5 → 3, 0.0123456 →
// -2). Mode 2 gives that of the last nonzero digit: 1.5e+10 → 9, and for 100 trailing zeros don't
// count, giving 2. A leading space is skipped.
TEST(StrDigitExponent, Modes) {
    struct { const char* s; int mode; int x; } cases[] = {
        {"1234.5", 0, 3}, {"1234.5", 2, -1}, {"1234.5", 1, -1}, {"0.0123456", 0, -2}, {"0.0123456", 2, -7},
        {"1.5E-05", 0, -5}, {"1.5e+10", 2, 9}, {"0", 0, 0}, {"100", 2, 2}, {" 12", 0, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(StrDigitExponent(c.s, c.mode), c.x) << c.s << " mode " << c.mode;
}

// Prefixes exist only for multiples of three from -24 to 18, with "u" for micro. Exponent 0, a
// non-multiple such as 1, and anything outside that range (21, -27) give an empty prefix.
TEST(StrSiPrefix, ExponentsWithAndWithoutPrefix) {
    const std::pair<int, const char*> cases[] = {{-24, "y"}, {-21, "z"}, {-18, "a"}, {-15, "f"}, {-12, "p"},
                                                 {-9, "n"},  {-6, "u"},  {-3, "m"},  {3, "k"},    {6, "M"},
                                                 {9, "G"},   {12, "T"},  {15, "P"},  {18, "E"},   {0, ""},
                                                 {1, ""},    {21, ""},   {-27, ""}};
    for (auto [e, p] : cases) EXPECT_EQ(StrSiPrefix(e).toStdString(), p) << e;
}

TEST(StrTextHelpers, CaseBackslashReplaceAndNumbers) {
    EXPECT_TRUE(StrEqualNoCase("  Memory List ", "memory list"));
    EXPECT_FALSE(StrEqualNoCase("Memory List", "Memory Lost"));
    // The C++ literal is a followed by two backslashes; one trailing separator is removed, leaving
    // a single backslash.
    EXPECT_EQ(StrStripBackslash("a\\\\").toStdString(), "a\\");
    EXPECT_EQ(StrStripBackslash("/data/").toStdString(), "/data");
    EXPECT_EQ(StrAddBackslash("").toStdString(), "/");
    EXPECT_EQ(StrAddBackslash("/data").toStdString(), "/data/");
    EXPECT_EQ(StrAddBackslash("\\Public").toStdString(), "\\Public\\");  // instrument path keeps "\"
    // Replacement runs left to right without overlap, so "aaa" with "aa" → "b" gives "ba". An
    // empty pattern leaves the text unchanged.
    EXPECT_EQ(StrReplace("aaa", "aa", "b").toStdString(), "ba");
    EXPECT_EQ(StrReplace("text", "", "x").toStdString(), "text");
    EXPECT_EQ(StrReplace("", "a", "x").toStdString(), "");
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(StrFormatNumber("12", "#0.").toStdString(), "12");
    EXPECT_EQ(StrFormatNumber("12.3456789", "#0.000000").toStdString(), "12.345679");
    EXPECT_EQ(StrFormatNumber("1234567", "#,##0").toStdString(), "1,234,567");
    QFontMetrics fm{QFont()};
    const QStringList texts = {"ignored element zero, very long", "ab", "", "abcd"};
    // Element zero is skipped and indices 1 to 3 are measured, so the widest is "abcd". A limit of
    // 0 measures nothing and gives 0.
    EXPECT_EQ(StrMaxTextWidth(fm, texts, 3), fm.horizontalAdvance("abcd"));
    EXPECT_EQ(StrMaxTextWidth(fm, texts, 0), 0);
}

// Day counts from 30 December 1899 as Python's calendar gives them.
std::vector<double> pythonDates(const std::vector<std::array<int, 6>>& dates) {
    // Each requested date becomes one print line giving its distance from 30 December 1899 in
    // fractional days. repr keeps full double precision.
    QString script = "import datetime\nbase = datetime.datetime(1899, 12, 30)\n";
    for (const auto& d : dates)
        script += QString("print(repr((datetime.datetime(%1, %2, %3, %4, %5, %6) - base).total_seconds() / 86400))\n")
                      .arg(d[0]).arg(d[1]).arg(d[2]).arg(d[3]).arg(d[4]).arg(d[5]);
    const QString exe = qEnvironmentVariable("LUMIVO_PYTHON", "/usr/bin/python3");
    const JudgeResult r = runJudge(exe, {"-c", script});
    std::vector<double> out;
    // Blank lines are dropped. If Python fails, the vector comes back short, which the caller's
    // size check catches.
    for (const QByteArray& line : r.out.split('\n'))
        if (!line.trimmed().isEmpty()) out.push_back(line.trimmed().toDouble());
    return out;
}

TEST(StrToDateValue, OrdersAndPlausibilityAgainstPython) {
    struct Case {
        const char* date;
        const char* time;
        int order;
        std::array<int, 6> expect;  // y m d h mi s
        const char* rewritten;
    };
    // order decides ambiguous day/month texts: "05.03.2017" is 5 March under order 1 and 3 May
    // under order 0. "15.03.2017" is 15 March under every order because 15 cannot be a month.
    // Two-digit years 79 and 80 land in 2079 and 1980. The date text is rewritten with leading
    // zeros dropped, keeping its separators and field order.
    const Case cases[] = {
        {"2017.03.15", "", 0, {2017, 3, 15, 0, 0, 0}, "2017.3.15"},
        {"2017.03.15", "", 1, {2017, 3, 15, 0, 0, 0}, "2017.3.15"},
        {"2017.03.15", "", 2, {2017, 3, 15, 0, 0, 0}, "2017.3.15"},
        {"15.03.2017", "", 0, {2017, 3, 15, 0, 0, 0}, "2017.3.15"},
        {"15.03.2017", "", 1, {2017, 3, 15, 0, 0, 0}, "2017.3.15"},
        {"15.03.2017", "", 2, {2017, 3, 15, 0, 0, 0}, "2017.3.15"},
        {"05.03.2017", "", 1, {2017, 3, 5, 0, 0, 0}, "2017.3.5"},
        {"05.03.2017", "", 0, {2017, 5, 3, 0, 0, 0}, "2017.5.3"},
        {"12-01-26", "16:40:39", 2, {2012, 1, 26, 16, 40, 39}, "12-1-26"},
        {"02/29/2000", "23:59:59", 0, {2000, 2, 29, 23, 59, 59}, "2000/2/29"},
        {"01/01/79", "00:00:01", 0, {2079, 1, 1, 0, 0, 1}, "79/1/1"},
        {"01/01/80", "", 0, {1980, 1, 1, 0, 0, 0}, "80/1/1"},
        {"1600.03.01", "", 2, {1600, 3, 1, 0, 0, 0}, "1600.3.1"},
        {"2100.02.28", "12:00:00", 2, {2100, 2, 28, 12, 0, 0}, "2100.2.28"},
    };
    std::vector<std::array<int, 6>> dates;
    for (const auto& c : cases) dates.push_back(c.expect);
    const std::vector<double> judge = pythonDates(dates);
    // ASSERT rather than EXPECT stops the test before the loop indexes past a short judge vector.
    ASSERT_EQ(judge.size(), dates.size()) << "python3 did not answer";
    for (size_t i = 0; i < std::size(cases); ++i) {
        QString date = cases[i].date;
        const double v = StrToDateValue(date, cases[i].time, cases[i].order);
        // 1e-9 days is about 86 microseconds, far below the one-second resolution of the times.
        EXPECT_NEAR(v, judge[i], 1e-9) << cases[i].date << " order " << cases[i].order;
        EXPECT_EQ(date.toStdString(), cases[i].rewritten);
    }
}

TEST(StrToDateValue, TextsThatCannotBeCutGiveZero) {
    // None of these texts splits into three usable date fields, and each gives 0.0 instead of a
    // partial date.
    for (const char* t : {"20170315", "", "2017.0315", "2017.99999.15"}) {
        QString date = t;
        EXPECT_EQ(StrToDateValue(date, "", 0), 0.0) << t;
    }
}

}  // namespace
