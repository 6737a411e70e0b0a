// The antenna list editor's rows and files without a window: CSV files judged against an
// expectation Python builds, binary list files through the list library, and the messages
// of bad CSV files.
#include "editors/antenna_list_model.h"
#include "editors/list_library.h"
#include "comma_locale.h"
#include "editor_test_support.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include "test_paths.h"
#include "judge_process.h"

namespace {

// Fixture for antenna lists. The base is handed filekind::Antenna, and the tests use its path(),
// writeBytes(), bytesOf() and takeMessages() helpers.
class AntennaListFiles : public ListKindTest {
protected:
    AntennaListFiles() : ListKindTest(filekind::Antenna) {}

    // Rows 1, 3, 5 and 99 in use, with values that reach the limits and the number forms.
    static AntennaListModel sample(uint8_t include) {
        // Only antennas 1, 3, 5 and 99 are set, so every other row keeps its default-constructed
        // state, and Used stays false there.
        AntennaListModel m;
        m.Name = "Roof";
        m.Description = "Mast 2";
        // The number is 1-based (antenna 1 is Antennas[0]). The lambda takes north before the
        // correction set name, but the aggregate below lists the set name first and north last, so
        // the lambda swaps them.
        auto set = [&](int number, uint8_t inc, const QString& name, double start, double stop, double offset,
                       int16_t passive, int16_t active, const QString& table, int16_t code, double north,
                       const QString& set) {
            AntennaItemType& a = m.Antennas[size_t(number - 1)];
            a = {true, inc, name, start, stop, offset, passive, active, table, code, set, north};
        };
        set(1, 0, "Whip", 0, 0, 0, 0, 0, "", 0, 0, "");
        set(3, include, "Log", 20e6, 3e9, 0, 1, 0, "LPD", 17, 12.5, "");
        set(5, include, QString::fromUtf8("Yägi"), 100, 200.5, -1500000, 3, 2, "", 512, 0.5, "SET1");
        set(99, 0, "Top", 99999999999, 99999999999, 99999999990, 2, 3, "K99", 1, 359.9, "C99");
        return m;
    }

    // The file Python writes for the list.
    QByteArray pythonExpectation(const AntennaListModel& m) {
        // One JSON array per used row, in row order. The columns come in CSV order: number,
        // include, name, start, stop, offset, passive, active, table, code, north, set.
        QJsonArray rows;
        for (int r = 0; r < AntennaListModel::kRowCount; ++r) {
            const AntennaItemType& a = m.Antennas[size_t(r)];
            if (!a.Used) continue;
            // Include goes to JSON as a bool, so both 1 and 255 become true. This matches the file
            // writing "On" for either mark.
            rows.append(QJsonArray{r + 1, a.Include != 0, a.Name, a.StartFrequency, a.StopFrequency,
                                   a.FrequencyOffset, a.PassiveBits, a.ActiveBits, a.KFactorTableName, a.AntennaCode,
                                   a.NorthOffset, a.CorrectionSetName});
        }
        const QJsonObject spec{{"name", m.Name}, {"description", m.Description}, {"rows", rows}};
        const QString specFile = path("spec.json"), expected = path("expected.csv");
        writeBytes(specFile, QJsonDocument(spec).toJson());
        // The interpreter comes from the environment variable read here, with /usr/bin/python3 as
        // the fallback when it is empty.
        QString python = qEnvironmentVariable("LUMIVO_PYTHON");
        if (python.isEmpty()) python = QStringLiteral("/usr/bin/python3");
        // The script gets the spec file and the expected file's path, and writes the expected CSV
        // there.
        const JudgeResult r =
            runJudge(python, {testpaths::testScript(QStringLiteral("editors/antenna_csv_expect.py")), specFile, expected});
        // A failing script only reports its stderr. The expected file is still read and compared,
        // so the byte comparison fails as well.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return bytesOf(expected);
    }

};

// The list is written, compared byte for byte with the Python file and with two literal lines,
// then read back row by row.
TEST_F(AntennaListFiles, CsvFileIsByteExactAndReadsBackUnchanged) {
    AntennaListModel m = sample(1);
    const QString file = path("Roof.csv");
    ASSERT_TRUE(m.WriteAntennaCSVFile(file));
    const QByteArray bytes = bytesOf(file);
    EXPECT_EQ(bytes, pythonExpectation(m));
    // These lines pin the number forms. Non-negative numbers get a leading blank ("-1500000" has
    // none), 0.5 is written ".5", and the bit patterns are two binary digits (passive 1 gives
    // "01", 3 gives "11", active 2 gives "10"). The name is written as the single byte 0xE4.
    EXPECT_TRUE(bytes.contains("\r\n3,On,Log, 20000000, 3000000000, 0,01,00,LPD,17, 12.5,\r\n"));
    EXPECT_TRUE(bytes.contains("\r\n5,On,Y\xe4gi, 100, 200.5,-1500000,11,10,,512, .5,SET1\r\n"));
    // The count of CRLF line ends catches any extra or missing line break.
    EXPECT_EQ(bytes.count("\r\n"), 6);

    AntennaListModel back;
    ASSERT_TRUE(back.ReadAntennaCSVFile(file));
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(back.Name, "Roof");
    EXPECT_EQ(back.Description, "Mast 2");
    // All kRowCount rows are compared, so the unused rows must also read back as their defaults.
    for (int r = 0; r < AntennaListModel::kRowCount; ++r) ASSERT_EQ(back.Antennas[size_t(r)], m.Antennas[size_t(r)]) << r;

    // The grid's include mark (255) is written as "On" like the reader's 1.
    AntennaListModel grid = sample(255);
    // The sample with include 255 must produce the same bytes as the one with include 1.
    EXPECT_EQ(grid.CsvBytes(), m.CsvBytes());
}

// A decimal comma in the user's regional settings changes nothing in the file or its reading.
TEST_F(AntennaListFiles, CsvFileIsTheSameUnderADecimalComma) {
    const AntennaListModel m = sample(1);
    // The reference bytes are taken before the comma locale is set up.
    const QByteArray point = m.CsvBytes();
    CommaLocale german;
    // Where no German locale can be set up, the test stops here rather than passing without a
    // comma in force.
    ASSERT_TRUE(german.inForce());
    AntennaListModel written = sample(1);
    ASSERT_TRUE(written.WriteAntennaCSVFile(path("comma.csv")));
    EXPECT_EQ(bytesOf(path("comma.csv")), point);
    // The point-decimal bytes written earlier are read under the comma locale. This checks that
    // reading ignores the locale as well.
    writeBytes(path("point.csv"), point);
    AntennaListModel back;
    ASSERT_TRUE(back.ReadAntennaCSVFile(path("point.csv")));
    EXPECT_TRUE(takeMessages().empty());
    for (int r = 0; r < AntennaListModel::kRowCount; ++r) ASSERT_EQ(back.Antennas[size_t(r)], m.Antennas[size_t(r)]) << r;
}

// The binary list is written, read by the list library itself, and read back into a fresh model.
TEST_F(AntennaListFiles, BinaryListLoadsBackThroughTheLibraryUnchanged) {
    // The library answers 1 for an included antenna, whatever mark went in.
    AntennaListModel m = sample(1);
    const QString file = path("Roof.antlst");
    ASSERT_TRUE(m.WriteAntennaNKFile(file));
    EXPECT_TRUE(takeMessages().empty());

    // The library itself holds the rows at index number.
    libs::AnsiText f(file);
    // The library's list is cleared first, so the rows it answers with come only from this file.
    ASSERT_EQ(LISTLIB_CALL(AntennaListClear), 0);
    ASSERT_EQ(LISTLIB_CALL(AntennaListLoadFile, f.arg()), 0);
    int16_t err = 0;
    // Index 3 is antenna number 3, not the fourth row. err receives the call's error code.
    EXPECT_EQ(LISTLIB_TEXT(err, AntennaGetName, int16_t(3)), "Log");
    EXPECT_EQ(LISTLIB_TEXT(err, AntennaGetCorrectionSetName, int16_t(5)), "SET1");

    AntennaListModel back;
    ASSERT_TRUE(back.ReadAntennaNKFile(file));
    // The binary file fills ListName and ListDescription, not the Name and Description that the
    // CSV reader fills.
    EXPECT_EQ(back.ListName, "Roof");
    EXPECT_EQ(back.ListDescription, "Mast 2");
    for (int r = 0; r < AntennaListModel::kRowCount; ++r) ASSERT_EQ(back.Antennas[size_t(r)], m.Antennas[size_t(r)]) << r;
}

// A file is read whole, or refused with the message that names its first bad data line.
TEST_F(AntennaListFiles, BadCsvFilesAreRefusedWithTheirMessageAndDataLineNumber) {
    // The two head lines that every data case below starts with.
    const QByteArray head = "Antenna List Name,L\r\nDescription,D\r\n";
    // A whole line of antenna n, name a, with the other fields as given.
    auto line = [](int n, const QByteArray& middle = "A,1,2,0,00,00,K,0,0,S") {
        return QByteArray::number(n) + ",On," + middle + "\r\n";
    };
    QByteArray many = head;
    // The 120 lines number 1..99 and then 1..21 again, so there are both too many lines and
    // repeated numbers.
    for (int i = 0; i < 120; ++i) many += line(i % 99 + 1);
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* message;  // as the string table writes it; nullptr: none
        QString lineText;   // what the message names
        bool read;
        std::vector<int> used;  // antenna numbers in use afterwards, for a file read
    };
    const Case cases[] = {
        {"LF-only lines", "Antenna List Name,L\nDescription,D\n1,On,A\n", "Invalid number of lines in file", "", false, {}},
        {"cut inside its first line", "Antenna Lis", "Invalid number of lines in file", "", false, {}},
        {"wrong first-line label", "Antenna Lust Name,L\r\nDescription,D\r\n" + line(1), "No Name found in file", "", false, {}},
        {"no bytes", "", "Invalid number of lines in file", "", false, {}},
        {"more than 99 data lines", many, "Data file contains more lines then maximum", "", false, {}},
        {"whole lines", head + line(1) + line(40), nullptr, "", true, {1, 40}},
        {"start no number", head + line(1) + line(2, "B,abc,2,0,00,00,K,0,0,S"), "Error in reading data line %s: wrong start frequency ", "line 2", false, {}},
        {"number 100", head + line(1) + line(2) + line(100), "Error in reading data line %s wrong number", "line 3", false, {}},
        {"number 0 alone", head + "0\r\n", "Error in reading data line %s wrong number", "line 1", false, {}},
        {"number 7 alone", head + "7\r\n", "Error in reading data line %s format", "line 1", false, {}},
        {"cut to 3 fields first", head + "1,On,A\r\n" + line(2), "Error in reading data line %s format", "line 1", false, {}},
        {"cut to 11 fields last", head + line(1) + line(2) + "3,On,A,1,2,0,00,00,K,0,0\r\n", "Error in reading data line %s format", "line 3", false, {}},
        {"passive pattern with a trailing blank", head + line(4, "A,1,2,0,11 ,00,K,0,0,S"), "Error in reading data line %s: wrong passive bit pattern", "line 1", false, {}},
        {"active pattern empty", head + line(4, "A,1,2,0,1,,K,0,0,S"), "Error in reading data line %s: wrong active bit pattern", "line 1", false, {}},
        {"stop below start", head + line(8, "A,300,200,0,00,00,K,0,0,S"), "Error in reading data line %s: start frequency larger then stop frequency", "line 1", false, {}},
        {"name with a quote", head + line(8, "A'B,1,2,0,00,00,K,0,0,S"), "Error in reading data line %s: wrong antenna name", "line 1", false, {}},
        {"antenna code no number", head + line(8, "A,1,2,0,00,00,K,x,0,S"), "Error in reading data line %s: wrong antenna code", "line 1", false, {}},
        {"empty line", head + line(1) + "\r\n" + line(2), "Error in reading data line %s format", "line 2", false, {}},
        {"number no number", head + "x,On,A,1,2,0,00,00,K,0,0,S\r\n", "Error in reading data line %s format", "line 1", false, {}},
    };
    // Each case rewrites the same x.csv and reads it into a fresh model.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path("x.csv");
        writeBytes(file, c.bytes);
        AntennaListModel m;
        EXPECT_EQ(m.ReadAntennaCSVFile(file), c.read);
        const auto shown = takeMessages();
        // Too many lines are told first, then the first bad line, if any.
        if (c.bytes == many) {
            ASSERT_FALSE(shown.empty());
            EXPECT_THAT(shown[0].second, Says(c.message));
            continue;
        }
        // A nullptr message means no message may be shown.
        expectMessage(shown, c.message, c.lineText);
        std::vector<int> used;
        for (int r = 0; r < AntennaListModel::kRowCount; ++r)
            if (m.Antennas[size_t(r)].Used) used.push_back(r + 1);
        // The used rows are compared only for files that were read. A refused file's rows are not
        // checked.
        if (c.read) {
            EXPECT_EQ(used, c.used);
        }
    }
}

// The file uses ';' as separator, a lower-case "on", "1,5" with a decimal comma, a pattern with
// leading blanks and empty table and set fields.
TEST_F(AntennaListFiles, PatternsAndValuesOfWholeLines) {
    const QString file = path("short.csv");
    writeBytes(file, "Antenna List Name;L\r\nDescription;D\r\n5;on;Yagi;100;200;0;00;00;;0;0;\r\n"
                     "6;On;B;1,5;2.5;0;1;  11;;0;0;\r\n");
    AntennaListModel m;
    ASSERT_TRUE(m.ReadAntennaCSVFile(file));
    EXPECT_TRUE(takeMessages().empty());
    // Comparing with a default item that has only these four fields set requires every other field
    // of antenna 5 to read as its default.
    AntennaItemType five;
    five.Used = true;
    five.Name = "Yagi";
    five.StartFrequency = 100;
    five.StopFrequency = 200;
    EXPECT_EQ(m.Antennas[4], five);
    // With ';' as separator, the comma in "1,5" is read as a decimal comma, giving 1.5.
    EXPECT_EQ(m.Antennas[5].StartFrequency, 1.5);
    EXPECT_EQ(m.Antennas[5].PassiveBits, 1);
    // "  11" has leading blanks, which are dropped, and reads as binary 3.
    EXPECT_EQ(m.Antennas[5].ActiveBits, 3);
    EXPECT_EQ(m.Antennas[5].Include, 1);

    // Values outside the limits are set to the nearer one without a message.
    writeBytes(file, "Antenna List Name,L\r\nDescription,D\r\n9,On,A,2e11,3e11,-1e12,00,00,,600,360,\r\n");
    ASSERT_TRUE(m.ReadAntennaCSVFile(file));
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(m.Antennas[8].StartFrequency, 99999999999.0);
    EXPECT_EQ(m.Antennas[8].FrequencyOffset, -99999999990.0);
    EXPECT_EQ(m.Antennas[8].AntennaCode, 512);
    // 359.9 is not exact in binary, so a tolerant comparison is used.
    EXPECT_DOUBLE_EQ(m.Antennas[8].NorthOffset, 359.9);
}

// ModStrToBitPattern reads one or two binary digits and answers 4 for anything else. A trailing
// blank, a digit 2, an empty text and three digits all give 4; a leading blank is accepted.
TEST(AntennaBitPatterns, TextsAndValues) {
    const std::pair<const char*, int> reads[] = {{"00", 0}, {"01", 1}, {"1", 1}, {" 11", 3}, {"10", 2},
                                                 {"11 ", 4}, {"2", 4}, {"", 4}, {"011", 4}};
    for (auto [text, value] : reads) {
        QString t = text;
        EXPECT_EQ(ModStrToBitPattern(t), value) << text;
    }
    // The text is taken by reference and rewritten in place. " 1" comes back as the two-digit form
    // "01".
    QString single = " 1";
    ModStrToBitPattern(single);
    EXPECT_EQ(single, "01");
    EXPECT_EQ(ModBitPatternToStr(2), "10");
    // 5, outside the two-bit range, is written as "--".
    EXPECT_EQ(ModBitPatternToStr(5), "--");
    // BitsToStr pads to four digits: 2 gives "0002".
    EXPECT_EQ(BitsToStr(2), "0002");
}

}  // namespace
