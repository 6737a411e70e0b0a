// Numbers typed into editor fields: "," and "." both as the decimal point under any
// regional settings, clamping without a message, and the two refusals.
#include "editors/editor_frame.h"
#include "editors/kfactor_table_model.h"
#include "editors/list_errors.h"
#include "shell/file_menu.h"
#include "editors/number_fields.h"
#include "editor_test_support.h"
#include "shell/text_service.h"
#include "shell/value_format.h"

#include <QLineEdit>
#include <QLocale>

#include <QRegularExpression>

#include <cmath>
#include <iomanip>
#include <limits>
#include <random>

namespace {

// Every test here changes the process-wide default QLocale, so this fixture puts en_US back after
// each one. Otherwise a test that stops midway under German settings would leave "," as the
// decimal point for the tests after it.
class EditorNumbers : public EditorTest {
protected:
    void TearDown() override {
        // TearDown also runs after an ASSERT ends a test body early, so the reset happens even
        // when a German pass fails.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        EditorTest::TearDown();
    }
};

// One field kind of the editors.
enum class Field { Level, Frequency, Integer, IntegerRounded };

// Each row gives the typed text, the field kind that reads it, and everything observable
// afterwards: the return value, the variable, the box text and which message was shown.
struct NumberCase {
    Field field;
    const char* text;
    // This is the expected return of the check function, not whether the value changed: clamped
    // input still returns true.
    bool ok;
    double value;      // the value variable afterwards (it starts at -7)
    const char* shown; // box text with "." as regional point; "," in a German locale
    int message;       // 0: none
};

// Sends the box to one of the four check functions, with the limits and display pattern that the
// table's expectations assume. Level and Frequency write value directly. The integer checks work
// on an int16_t copy that is copied back afterwards.
bool check(Field f, QLineEdit& box, double& value) {
    // The starting value -7 converts exactly, so a refused integer case leaves i, and therefore
    // value, at -7, just as the table expects.
    int16_t i = static_cast<int16_t>(value);
    bool ok = false;
    switch (f) {
    case Field::Level: return EdCheckDoubleField(&box, value, -50, 5000, "#0.00", true, true);
    case Field::Frequency:
        // Scale 1e6 means the box holds MHz while value holds Hz. For example, "433.92" becomes
        // 433920000, and the upper limit 99999999999 is shown as "99999.999999".
        return EdCheckScaledField(&box, value, 0, 99999999999.0, 1e6, "#0.000000", true, true);
    case Field::Integer: ok = EdCheckIntegerField(&box, i, 0, 99, true, true); break;
    case Field::IntegerRounded: ok = EdCheckIntegerFieldRounded(&box, i, 0, 99, true, true); break;
    }
    // This copy-back runs on refusal too, which is harmless because i still holds the truncated
    // -7.
    value = i;
    return ok;
}

TEST_F(EditorNumbers, BothPointsUnderEnglishAndGermanSettings) {
    // Level clamps to [-50, 5000] with two decimals. Integer keeps the typed text and rounds
    // halves to even (2.5 gives 2, 3.5 gives 4). IntegerRounded rewrites the box with the rounded
    // number, so "98.5" gives 98.
    const NumberCase cases[] = {
        {Field::Level, "1,5", true, 1.5, "1.50", 0},
        {Field::Level, "1.5", true, 1.5, "1.50", 0},
        {Field::Level, " 1.5 ", true, 1.5, "1.50", 0},
        {Field::Level, "1e3", true, 1000, "1000.00", 0},
        {Field::Level, "1,234.5", true, 1.2345, "1.23", 0},  // "," present: "." is a thousands mark
        {Field::Level, "1.234,5", true, 1234.5, "1234.50", 0},
        {Field::Level, "-20", true, -20, "-20.00", 0},
        {Field::Level, "9999", true, 5000, "5000.00", 0},    // clamped, no message
        {Field::Level, "-80", true, -50, "-50.00", 0},
        {Field::Level, "abc", false, -7, "abc", 12765},
        {Field::Level, "", false, -7, "", 12771},
        {Field::Level, "-", false, -7, "-", 12765},
        {Field::Level, ".", false, -7, ".", 12765},
        {Field::Level, "1,2,3", false, -7, "1,2,3", 12765},
        {Field::Level, "1e999", false, -7, "1e999", 12765},
        {Field::Frequency, "433.92", true, 433920000, "433.920000", 0},
        {Field::Frequency, "433,5", true, 433500000, "433.500000", 0},
        {Field::Frequency, "200000", true, 99999999999.0, "99999.999999", 0},
        {Field::Frequency, "-1", true, 0, "0.000000", 0},
        {Field::Integer, "3.6", true, 4, "3.6", 0},
        {Field::Integer, "2.5", true, 2, "2.5", 0},          // halves to the even neighbour
        {Field::Integer, "3.5", true, 4, "3.5", 0},
        {Field::Integer, "0,5", true, 0, "0.5", 0},
        {Field::Integer, "1,5", true, 2, "1.5", 0},          // a decimal comma, not 15
        {Field::Integer, "150", true, 99, "99", 0},
        {Field::Integer, "-3", true, 0, "0", 0},
        {Field::Integer, "x1", false, -7, "x1", 12765},
        {Field::Integer, "", false, -7, "", 12771},
        {Field::IntegerRounded, "3.6", true, 4, "4", 0},
        {Field::IntegerRounded, "98.5", true, 98, "98", 0},
        {Field::IntegerRounded, "1,234", true, 1, "1", 0},
    };
    const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)};
    for (const QLocale& loc : locales) {
        QLocale::setDefault(loc);
        // The expected box texts are written with ".", so German runs convert them before
        // comparing.
        const bool comma = loc.language() == QLocale::German;
        // The editors' separator has to follow the default locale that was just set; the expected
        // box texts depend on this.
        EXPECT_EQ(EdDecimalSeparator(), comma ? QLatin1Char(',') : QLatin1Char('.'));
        for (const NumberCase& c : cases) {
            // A fresh box per case keeps the previous case's text and state out of the next one.
            QLineEdit box;
            box.setText(QString::fromUtf8(c.text));
            double value = -7;
            const bool ok = check(c.field, box, value);
            const QString where = loc.name() + " \"" + c.text + "\"";
            EXPECT_EQ(ok, c.ok) << where.toStdString();
            EXPECT_DOUBLE_EQ(value, c.value) << where.toStdString();
            QString shown = QString::fromUtf8(c.shown);
            // Only accepted input is rewritten by the editor with the regional point. Refused text
            // stays exactly as typed, so "1,2,3" must not be converted.
            if (comma && c.ok) shown.replace('.', ',');
            EXPECT_EQ(box.text(), shown) << where.toStdString();
            // Draining the collected messages after every case makes each case see only its own
            // message.
            const auto shownIds = takeMessages();
            if (c.message) {
                // The ASSERT guards the index below. On failure it ends the whole test rather than
                // just this case.
                ASSERT_EQ(shownIds.size(), 1u) << where.toStdString();
                EXPECT_EQ(shownIds[0].first, c.message) << where.toStdString();
            } else {
                EXPECT_TRUE(shownIds.empty()) << where.toStdString();
            }
        }
    }
}

// What the platform's number formatter writes for a pattern of "0" digits before an optional
// point and "0" decimals: |v| rounded half away from zero on its 15-digit form ("%.14e"
// as the platform writes it), the user's point, "-" unless every digit is 0.
QString formatterReference(double v, int decimals) {
    // The 'e' format with 14 decimals gives 15 significant digits. For example, 2.675 becomes
    // "2.67500000000000e+00", even though the binary value lies slightly below 2.675.
    const QString sci = QString::number(std::fabs(v), 'e', 14);
    QString digits = sci.left(sci.indexOf('e')).remove('.');
    // keep counts the integer digits (exponent + 1) plus the decimals. For 2.675 with 2 decimals
    // it is 3. For 1e-15 with 6 decimals it is -8, so nothing is kept.
    const int keep = sci.mid(sci.indexOf('e') + 1).toInt() + 1 + decimals;
    // When keep reaches past the 15 digits, zeros fill the rest. A negative keep gives an empty
    // string.
    QString n = keep >= digits.size() ? digits + QString(keep - digits.size(), '0') : digits.left(std::max(keep, 0));
    // Rounding looks only at the first dropped digit. For 2.675, n is "267" and digit 3 is '5', so
    // n becomes "268" and the result is "2.68".
    if (keep >= 0 && keep < digits.size() && digits[keep] >= '5') {
        // The carry turns trailing 9s into 0 and increments the first non-9. If every digit was 9,
        // a leading 1 is added, so "999" becomes "1000".
        int i = int(n.size()) - 1;
        while (i >= 0 && n[i] == '9') n[i--] = '0';
        if (i >= 0) n[i] = QChar(n[i].unicode() + 1);
        else n.prepend('1');
    }
    while (n.size() < decimals + 1) n.prepend('0');
    QString out = n.left(n.size() - decimals);
    // The point comes from the current default locale, so the German pass expects ",".
    if (decimals > 0) out += QLocale().decimalPoint() + n.right(decimals);
    // A result made only of zeros drops the sign, so -0.004 and -0.0 both give "0.00".
    const bool zero = !out.contains(QRegularExpression("[1-9]"));
    return v < 0 && !zero ? "-" + out : out;
}

// Values the editors show: halves, values just below a half, exact halves at the 16th
// digit, carries into a new digit, signs that round away, SI scales, no number; then a
// seeded sweep over the magnitudes the tables hold, against the reference above.
TEST_F(EditorNumbers, ShownValuesMatchTheFormatterRule) {
    struct Case {
        // value is in the stored unit and is divided by scale before formatting, as EdFormatScaled
        // is expected to do.
        double value, scale;
        const char* pattern;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0.125, 1, "#0.00"},          {2.675, 1, "#0.00"},         {1.005, 1, "#0.00"},
        {359.995, 1, "#0.00"},        {-0.004, 1, "#0.00"},        {-0.0, 1, "#0.00"},
        {99.9f, 1, "#0.00"},          {-99.9f, 1, "#0.00"},        {0.1 + 0.2, 1, "#0.00"},
        {433920000, 1e6, "#0.000000"}, {99999999999.0, 1e6, "#0.000000"}, {1e-9, 1e6, "#0.000000"},
        {123456789012.5, 1, "#,##0"}, {1e300, 1, "#0.00"},         {5e-324, 1, "#0.00"},
        {inf, 1, "#0.00"},            {-inf, 1e6, "#0.000000"},    {std::nan(""), 1, "#0.00"},
        {1234567890123.125, 1, "#0.00"}, {123456789012345.5, 1, "#0"}, {9.9999999999999995, 1, "#0.00"},
    };
    // A fixed seed makes the sweep produce the same values on every run, so a reported value can
    // be replayed.
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const QLocale& loc : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(loc);
        for (const Case& c : cases) {
            const QString pattern = QString::fromLatin1(c.pattern);
            // This first comparison covers every row, including infinities, NaN and the grouping
            // pattern. The 17 significant digits preserve the exact quotient for StrFormatNumber.
            EXPECT_EQ(EdFormatScaled(c.value, c.scale, pattern),
                      StrFormatNumber(QString::number(c.value / c.scale, 'g', 17), pattern))
                << loc.name().toStdString() << " " << c.value << " / " << c.scale << " " << c.pattern;
            // The reference handles only finite values with "#0" patterns. The decimals are
            // derived from the pattern: "#0.000000" gives 9 - 2 - 1 = 6. For "#0", indexOf returns
            // -1 and the product with 0 gives 0.
            if (std::isfinite(c.value) && pattern.startsWith("#0")) {
                EXPECT_EQ(EdFormatScaled(c.value, c.scale, pattern),
                          formatterReference(c.value / c.scale, int(pattern.size() - pattern.indexOf('.') - 1) *
                                                                     (pattern.contains('.') ? 1 : 0)))
                    << loc.name().toStdString() << " " << c.value << " " << c.pattern;
            }
        }
        int mismatches = 0;
        // The loop stops after five mismatches so a broken formatter does not flood the log with
        // 20000 failures.
        for (int k = 0; k < 20000 && mismatches < 5; ++k) {
            // Angles and levels, frequencies in Hz shown in MHz, and values on a grid of
            // halves of the last shown decimal, where rounding decides.
            const double v = k % 3 == 0   ? (unit(random) - 0.5) * 720
                             : k % 3 == 1 ? std::round(unit(random) * 1e11)
                                          : (std::floor(unit(random) * 2e6) + 0.5) / 1000 - 1000;
            const double scale = k % 3 == 1 ? 1e6 : 1;
            const int decimals = k % 3 == 1 ? 6 : 2;
            const QString shown = EdFormatScaled(v, scale, decimals == 6 ? "#0.000000" : "#0.00");
            const QString expected = formatterReference(v / scale, decimals);
            if (shown != expected) ++mismatches;
            // Printing 17 significant digits identifies the failing double exactly.
            EXPECT_EQ(shown, expected) << loc.name().toStdString() << " " << std::setprecision(17) << v;
        }
    }
}

// Plain numbers typed or read in quantity come out as the regional conversion reads them.
TEST_F(EditorNumbers, PlainNumbersReadAsTheRegionalConversionReadsThem) {
    std::mt19937_64 random(1214);
    for (const QLocale& loc : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(loc);
        for (int k = 0; k < 5000; ++k) {
            // An integer below 2^26 times a power of two is exact in a double, so the text below
            // is the only rounding involved.
            const double v = std::ldexp(double(random() % 100000000) - 50000000, int(random() % 40) - 30);
            // 'f' always writes "." and may write no point at all when the count is 0, which the
            // regular expression below then leaves alone.
            QString text = QString::number(v, 'f', int(random() % 12));
            // Odd k use ",", so each locale reads both points.
            if (k % 2) text.replace('.', ',');
            // Magnitudes below 1 as the files write them: no "0" before the point.
            if (k % 3 == 0) text.replace(QRegularExpression("^(-?)0([.,])"), "\\1\\2");
            if (k % 5 == 0) text = "  " + text + " ";
            double fast = 0;
            bool ok = false;
            // Both parsers must accept the text. EXPECT_EQ on doubles compares exact bits, so any
            // difference in rounding fails.
            const double slow = EdParseNumber(text, &ok);
            ASSERT_TRUE(ok) << text.toStdString();
            ASSERT_TRUE(EdTryParseNumber(text, fast)) << text.toStdString();
            EXPECT_EQ(fast, slow) << loc.name().toStdString() << " " << text.toStdString();
        }
        // Around the fifteen digits a plain division reads exactly, and values whose last
        // digit decides the rounding.
        for (const char* text : {"123456789012345", "1234567890123456", "99999999999.9999", "99999999999.99999",
                                 ".000000000000001", "-.30000000000000004", "0.1", "-0", "8.589973e9", "9007199254740993",
                                 "2.2250738585072011", "000000000000000000001.5"}) {
            double fast = 0;
            bool ok = false;
            const double slow = EdParseNumber(QString::fromLatin1(text), &ok);
            // For these edge texts, only agreement is required. They must both accept or both
            // refuse, and values are compared only when both accept.
            ASSERT_EQ(EdTryParseNumber(QString::fromLatin1(text), fast), ok) << text;
            if (ok) {
                EXPECT_EQ(fast, slow) << text;
            }
        }
    }
}

// With both flags false, "" and "abc" are refused without a message and the variable keeps 3.
TEST_F(EditorNumbers, RefusalsAreSilentWhenNotAskedFor) {
    QLineEdit box;
    double v = 3;
    for (const char* text : {"", "abc"}) {
        box.setText(text);
        EXPECT_FALSE(EdCheckDoubleField(&box, v, 0, 10, "#0.00", false, false));
    }
    EXPECT_EQ(v, 3);
    EXPECT_TRUE(takeMessages().empty());
}

// The last two arguments are the message id and the line number. Accepted reads clamp (" 2E+11" to
// 99999999999) or round ("7.5" to 8). Refused reads leave their variables unchanged and report one
// message each.
TEST_F(EditorNumbers, CsvCellsReportTheLineNumber) {
    double d = 5;
    int16_t i = 5;
    EXPECT_TRUE(EdCsvReadDouble(" 2E+11", d, 0, 99999999999.0, 12792, 4));
    EXPECT_EQ(d, 99999999999.0);
    EXPECT_TRUE(EdCsvReadInteger("7.5", i, 0, 1023, 12795, 4));
    EXPECT_EQ(i, 8);
    EXPECT_FALSE(EdCsvReadDouble("x", d, 0, 1, 12792, 17));
    EXPECT_FALSE(EdCsvReadInteger("", i, 0, 1023, 12795, 3));
    EXPECT_EQ(d, 99999999999.0);
    EXPECT_EQ(i, 8);
    const auto shown = takeMessages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_THAT(shown[0].second, Says("Error in reading data line %s: wrong Frequency"));
    EXPECT_TRUE(shown[0].second.contains("17")) << shown[0].second.toStdString();
    EXPECT_THAT(shown[1].second, Says("Error in reading data line %s: wrong memory Number"));
}

TEST_F(EditorNumbers, LimitsComeFromTheListLibrary) {
    const ValueLimitsType& v = ValueLimits;
    EXPECT_EQ(v.MaxFrequencyApplication, 99999999999.0);
    EXPECT_EQ(v.MinAntennaConverterOffset, -99999999990.0);
    // MaxKFactorLevel is 99.9 passed through float, so comparing it with the double 99.9 would
    // fail.
    EXPECT_EQ(v.MaxKFactorLevel, double(99.9f));
    EXPECT_EQ(v.MinSquelchLevel, -30);
    EXPECT_EQ(v.MinDfSquelchLevel, -50);
    EXPECT_EQ(v.MinDfMeasTimeInSec, 0.1);
    EXPECT_EQ(v.MaxNorthOffset, 359.9);
    EXPECT_EQ(v.MaxAntennaNr, 99);
    EXPECT_EQ(v.MaxAntennaCode, 512);
    EXPECT_EQ(v.MaxAntennaBitPattern, 3);
    EXPECT_EQ(v.MaxAntennasIncluded, 9);
    EXPECT_EQ(v.MaxMemoryNr, 1023);
    EXPECT_EQ(EditorKind.Kind, 3);
    EXPECT_EQ(EditorKind.Extension, ".memlst");
    EXPECT_EQ(LangGetString(ModelInfo.NameLabel).toStdString(), "Memory List Name");
}

// Codes 7, 99, -1, 15 and 76 all fall back to the same id. A negative line leaves the number out
// of the text. The texts are checked as prefixes only, and the row with nullptr checks only the
// id.
TEST_F(EditorNumbers, ListErrorsByCode) {
    const struct {
        int16_t code, line;
        int id;
        const char* text;
    } cases[] = {
        {31, 4, 12848, "File I/O Invalid Memory Number line 4"},
        {31, -2, 12848, "File I/O Invalid Memory Number line "},
        {53, -2, 12877, "File I/O Serialisation WriteError"},
        {82, 9, 12866, nullptr},
        {28, 0, 12845, "File I/O Invalid Memory list Name"},
        {7, 3, 12827, "File I/O Unspecified Exception "},
        {99, 3, 12827, "File I/O Unspecified Exception "},
        {-1, 3, 12827, "File I/O Unspecified Exception "},
        {15, 3, 12827, "File I/O Unspecified Exception "},
        {76, 3, 12827, "File I/O Unspecified Exception "},
    };
    for (const auto& c : cases) {
        EdShowListError(c.code, c.line, true);
        const auto shown = takeMessages();
        ASSERT_EQ(shown.size(), 1u) << c.code;
        EXPECT_EQ(shown[0].first, c.id) << c.code;
        if (c.text) {
            EXPECT_TRUE(shown[0].second.startsWith(c.text)) << c.code << " " << shown[0].second.toStdString();
        }
    }
    // With the last argument false, a known code shows nothing.
    EdShowListError(31, 4, false);
    EXPECT_TRUE(takeMessages().empty());
}

TEST_F(EditorNumbers, OpenFilterOfTheKindInQtForm) {
    EXPECT_EQ(FileQtFilter(EdOpenFilter()),
              ".MEMLST and CSV Files (*.csv *.memlst);;CSV Files (*.csv);;Memory List Files (*.MEMLST)");
    EdSetEditorKind(filekind::CorrectionSet);
    EXPECT_EQ(FileQtFilter(EdOpenFilter()), "Correction Set Files (*.BIN)");
    QString asked;
    FileSetDialogAnswer([&](int title, const QString& folder, const QString&, const QString& filter) {
        // The scripted answer records the title id, start folder and filter, and stands in for the
        // dialog by returning a fixed path.
        asked = QString("%1 %2 %3").arg(title).arg(folder, filter);
        return QString("/x/set.bin");
    });
    EXPECT_EQ(EdShowOpenDialog("/start"), "/x/set.bin");
    EXPECT_EQ(asked, "11004 /start Correction Set Files (*.BIN)|*.bin");
    // An empty function is passed here so the scripted answer is not left set past this test.
    FileSetDialogAnswer({});
}

// With Count 0, neither end exists: both calls return false and f keeps -1. With Count 3, the
// first end is Entries[0] and the last is Entries[Count - 1], here Entries[2].
TEST_F(EditorNumbers, KFactorTableEnds) {
    KFactorTableModel table;
    double f = -1;
    EXPECT_FALSE(table.FirstFrequency(f));
    EXPECT_FALSE(table.LastFrequency(f));
    EXPECT_EQ(f, -1);
    table.Count = 3;
    table.Entries[0].Frequency = 10;
    table.Entries[2].Frequency = 30;
    EXPECT_TRUE(table.FirstFrequency(f));
    EXPECT_EQ(f, 10);
    EXPECT_TRUE(table.LastFrequency(f));
    EXPECT_EQ(f, 30);
}

}  // namespace
