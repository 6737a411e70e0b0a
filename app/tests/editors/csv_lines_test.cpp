// The editors' CSV line reader against the plain reference: the whole file split at CR LF;
// the fields of a line against the line split by Qt.
#include "comma_locale.h"
#include "editors/csv_header.h"
#include "editors/csv_lines.h"
#include "growing_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <text/cp1252.h>

#include <cmath>
#include <limits>

namespace {

QStringList wholeSplit(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    return QString::fromStdU16String(text::ansiToUtf16(std::string_view(bytes.constData(), size_t(bytes.size()))))
        .split(QStringLiteral("\r\n"));
}

TEST(CsvReadLines, SameLinesAsTheWholeFileSplit) {
    QTemporaryDir dir;
    // Short lines up to a CR LF across the reader's 64 KiB reads, or a CR just before it.
    QByteArray chunk;
    for (int i = 0; i < 655; ++i) chunk += QByteArray(98, 'a') + "\r\n";
    chunk += QByteArray(64 * 1024 - 1 - chunk.size(), 'b');
    const QByteArray cases[] = {
        "",
        "no line break",
        "one\r\n",
        "a;b\r\n\r\nlast without break",
        "bare\rCR and bare\nLF\r\n\r",
        "\r\n\r\n\r\n",
        "\xC4nderung,\x80,\x81\r\n",
        QByteArray(40, 'a') + "\x9F" + QByteArray(40, 'a') + "\r\n" + QByteArray(70, 'c') + "\r\n",
        chunk + "\r\nnext\r\n",
        chunk + "b\r\nnext",
        QByteArray(3000, 'x') + "\r\n" + QByteArray(kCsvMaxLineLength, 'y') + "\r\n",
    };
    int n = 0;
    for (const QByteArray& bytes : cases) {
        const QString path = dir.filePath(QString::number(n++));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QStringList lines;
        bool more = true;
        ASSERT_TRUE(CsvReadLines(path, lines, 1000, &more)) << n;
        EXPECT_EQ(lines, wholeSplit(bytes)) << n;
        EXPECT_FALSE(more) << n;
    }
}

// Reading ends one line past what the caller takes, or at a line longer than any list's
// line, which is kept cut to one character more so the caller can refuse it.
TEST(CsvReadLines, StopsAtTheLineCountOrALineTooLong) {
    QTemporaryDir dir;
    const QByteArray tooLong(kCsvMaxLineLength + 1, 'z');
    struct Case {
        QByteArray bytes;
        qsizetype maxLines;
        QStringList lines;
        bool more;
    };
    const Case cases[] = {
        {"1\r\n2\r\n3\r\n", 3, {"1", "2", "3", ""}, false},
        {"1\r\n2\r\n3\r\nrest", 3, {"1", "2", "3", "rest"}, false},
        {"1\r\n2\r\n3\r\n4\r\n", 3, {"1", "2", "3", ""}, true},
        {"1\r\n2\r\n" + tooLong + "\r\n4\r\n", 5, {"1", "2", QString(tooLong), ""}, true},
        {"1\r\n2\r\n" + tooLong + "zzzz", 5, {"1", "2", QString(tooLong), ""}, true},
        // Among the first two lines, a line too long is read past to its end, so that the
        // count of lines holds: kept cut, followed by the lines after it.
        {"1\r\n" + tooLong + "zzzz\r\n3\r\n", 5, {"1", QString(tooLong), "3", ""}, false},
        {"1\r\n" + tooLong + "zzzz", 5, {"1", QString(tooLong)}, false},
        {tooLong + "\n2\n3\n", 5, {QString(tooLong)}, false},
        {tooLong + "\r2\r3\r\r\n", 5, {QString(tooLong), ""}, false},
        // Not when no line is wanted after it.
        {tooLong + "\r\n2\r\n", 1, {QString(tooLong), ""}, true},
        {"1\r\n" + QByteArray(kCsvMaxLineLength, 'y'), 5, {"1", QString(kCsvMaxLineLength, 'y')}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::number(n++));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        QStringList lines;
        bool more = false;
        ASSERT_TRUE(CsvReadLines(path, lines, c.maxLines, &more)) << n;
        EXPECT_EQ(lines, c.lines) << n;
        EXPECT_EQ(more, c.more) << n;
    }
    QStringList lines;
    EXPECT_FALSE(CsvReadLines(dir.path(), lines, 5)) << "a folder is no file";
    EXPECT_FALSE(CsvReadLines(dir.filePath("missing"), lines, 5));
}

// A file is bounded by what it holds as it is read, not by the size it stated before: one
// that grows at every read (growing_file.h), as a file still being written does, is refused as
// too large once it has given more than the lines wanted can hold, and read to its end while
// it stays within that. Its header line is followed by one line without a break, which the
// reader reads past to its end.
TEST(CsvReadLines, AFileThatGrowsPastItsBoundWhileReadIsRefused) {
    constexpr qsizetype kLines = 3;
    const qint64 largest = CsvLargestFile(kLines);
    const QByteArray head = "Name,growing\r\n";
    struct Case {
        const char* what;
        qint64 grownTo;
        bool refused;
    };
    for (const Case& c : {Case{"to the bound", largest, false}, Case{"past the bound", 64 * largest, true}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("growing.csv"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(head);
        f.close();
        ASSERT_TRUE(growingfile::arm(QFile::encodeName(path).constData(), off_t(c.grownTo)));
        QStringList lines;
        bool more = true, tooLarge = !c.refused;
        const bool read = CsvReadLines(path, lines, kLines, &more, &tooLarge);
        const int growths = growingfile::disarm();
        EXPECT_GE(growths, 3) << "the file did not grow while it was read";
        EXPECT_TRUE(read);
        EXPECT_EQ(tooLarge, c.refused);
        EXPECT_FALSE(more);
        EXPECT_EQ(lines, c.refused ? QStringList() : QStringList({"Name,growing", QString(kCsvMaxLineLength + 1, 'x')}));
    }
}

// Separators at every place of lines of every length up to a few blocks of eight, ends and
// neighbours included, and the separator of two characters a header line may give.
TEST(CsvFieldViews, SameFieldsAsTheLineSplit) {
    QList<QStringView> views;
    for (const QString& separator : {QStringLiteral(","), QStringLiteral(";"), QStringLiteral(",;")}) {
        for (int length = 0; length <= 40; ++length) {
            for (int pattern = 0; pattern < 40; ++pattern) {
                QString line(length, QChar(u'\u00e9'));
                for (int i = 0; i < length; ++i)
                    if ((i * 7 + pattern) % 5 == 0 || i == pattern || i == length - 1 - pattern % 3)
                        line[i] = separator.front();
                if (separator.size() == 2) line.replace(separator.front(), separator);
                EdCsvFieldViews(line, separator, views);
                const QStringList expected = line.isEmpty() ? QStringList() : line.split(separator);
                ASSERT_EQ(views.size(), expected.size()) << line.toStdString();
                for (qsizetype f = 0; f < views.size(); ++f) EXPECT_EQ(views[f], expected[f]) << line.toStdString();
            }
        }
    }
}

// Every field as its Windows-1252 bytes, spelled out here: texts that Windows-1252 holds at
// other codes or not at all (also after characters already written), numbers of every kind in
// the file's own form ("." and no "0" before it, a blank for the missing sign, "E+15"), and a
// composer that must grow on every field. Under German regional settings the bytes stay the same.
TEST(CsvComposer, FieldsComeOutAsTheirFixedBytesInAnyLocale) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<QString, std::string> texts[] = {
        {QString(), ""},
        {"plain", "plain"},
        {QString::fromUtf8("Caf\u00e9 \u20ac5"), "Caf\xE9 \x80" "5"},
        {QString::fromUtf8("ab\u03a9"), "ab?"},
        {QString::fromUtf8("\U0001F600"), "?"},
        {QString(70, QChar(u'x')) + QChar(0x2013), std::string(70, 'x') + "\x96"},
    };
    const std::pair<double, const char*> numbers[] = {
        {0.5, " .5"},         {-0.25, "-.25"},         {1234.5, " 1234.5"},      {1e15, " 1E+15"},
        {1.5e-5, " 1.5E-05"}, {-2e100, "-2E+100"},     {123456789012345.0, " 123456789012345"},
        {inf, " inf"},        {-inf, "-inf"},          {std::nan(""), " nan"},
    };
    auto compose = [&](qsizetype reserve) {
        EdCsvComposer csv(reserve);
        for (const auto& t : texts)
            for (const auto& n : numbers) {
                csv.text(t.first);
                csv.number(n.first);
                csv.integer(-32768);
                csv.endLine();
            }
        return csv.take().toStdString();
    };
    std::string expected;
    for (const auto& t : texts)
        for (const auto& n : numbers) expected += t.second + "," + n.second + ",-32768\r\n";
    for (const qsizetype reserve : {qsizetype(0), qsizetype(1 << 16)}) {
        EXPECT_EQ(compose(reserve), expected) << reserve;
        CommaLocale german;
        ASSERT_TRUE(german.inForce());
        EXPECT_EQ(compose(reserve), expected) << reserve << " under German regional settings";
    }
}

}  // namespace
