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

class AntennaListFiles : public ListKindTest {
protected:
    AntennaListFiles() : ListKindTest(filekind::Antenna) {}

    // Rows 1, 3, 5 and 99 in use, with values that reach the limits and the number forms.
    static AntennaListModel sample(uint8_t include) {
        AntennaListModel m;
        m.Name = "Roof";
        m.Description = "Mast 2";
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
        QJsonArray rows;
        for (int r = 0; r < AntennaListModel::kRowCount; ++r) {
            const AntennaItemType& a = m.Antennas[size_t(r)];
            if (!a.Used) continue;
            rows.append(QJsonArray{r + 1, a.Include != 0, a.Name, a.StartFrequency, a.StopFrequency,
                                   a.FrequencyOffset, a.PassiveBits, a.ActiveBits, a.KFactorTableName, a.AntennaCode,
                                   a.NorthOffset, a.CorrectionSetName});
        }
        const QJsonObject spec{{"name", m.Name}, {"description", m.Description}, {"rows", rows}};
        const QString specFile = path("spec.json"), expected = path("expected.csv");
        writeBytes(specFile, QJsonDocument(spec).toJson());
        QString python = qEnvironmentVariable("LUMIVO_PYTHON");
        if (python.isEmpty()) python = QStringLiteral("/usr/bin/python3");
        const JudgeResult r =
            runJudge(python, {testpaths::testScript(QStringLiteral("editors/antenna_csv_expect.py")), specFile, expected});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return bytesOf(expected);
    }

};

TEST_F(AntennaListFiles, CsvFileIsByteExactAndReadsBackUnchanged) {
    AntennaListModel m = sample(1);
    const QString file = path("Roof.csv");
    ASSERT_TRUE(m.WriteAntennaCSVFile(file));
    const QByteArray bytes = bytesOf(file);
    EXPECT_EQ(bytes, pythonExpectation(m));
    EXPECT_TRUE(bytes.contains("\r\n3,On,Log, 20000000, 3000000000, 0,01,00,LPD,17, 12.5,\r\n"));
    EXPECT_TRUE(bytes.contains("\r\n5,On,Y\xe4gi, 100, 200.5,-1500000,11,10,,512, .5,SET1\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 6);

    AntennaListModel back;
    ASSERT_TRUE(back.ReadAntennaCSVFile(file));
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(back.Name, "Roof");
    EXPECT_EQ(back.Description, "Mast 2");
    for (int r = 0; r < AntennaListModel::kRowCount; ++r) ASSERT_EQ(back.Antennas[size_t(r)], m.Antennas[size_t(r)]) << r;

    // The grid's include mark (255) is written as "On" like the reader's 1.
    AntennaListModel grid = sample(255);
    EXPECT_EQ(grid.CsvBytes(), m.CsvBytes());
}

// A decimal comma in the user's regional settings changes nothing in the file or its reading.
TEST_F(AntennaListFiles, CsvFileIsTheSameUnderADecimalComma) {
    const AntennaListModel m = sample(1);
    const QByteArray point = m.CsvBytes();
    CommaLocale german;
    ASSERT_TRUE(german.inForce());
    AntennaListModel written = sample(1);
    ASSERT_TRUE(written.WriteAntennaCSVFile(path("comma.csv")));
    EXPECT_EQ(bytesOf(path("comma.csv")), point);
    writeBytes(path("point.csv"), point);
    AntennaListModel back;
    ASSERT_TRUE(back.ReadAntennaCSVFile(path("point.csv")));
    EXPECT_TRUE(takeMessages().empty());
    for (int r = 0; r < AntennaListModel::kRowCount; ++r) ASSERT_EQ(back.Antennas[size_t(r)], m.Antennas[size_t(r)]) << r;
}

TEST_F(AntennaListFiles, BinaryListLoadsBackThroughTheLibraryUnchanged) {
    // The library answers 1 for an included antenna, whatever mark went in.
    AntennaListModel m = sample(1);
    const QString file = path("Roof.antlst");
    ASSERT_TRUE(m.WriteAntennaNKFile(file));
    EXPECT_TRUE(takeMessages().empty());

    // The library itself holds the rows at index number.
    libs::AnsiText f(file);
    ASSERT_EQ(LISTLIB_CALL(AntennaListClear), 0);
    ASSERT_EQ(LISTLIB_CALL(AntennaListLoadFile, f.arg()), 0);
    int16_t err = 0;
    EXPECT_EQ(LISTLIB_TEXT(err, AntennaGetName, int16_t(3)), "Log");
    EXPECT_EQ(LISTLIB_TEXT(err, AntennaGetCorrectionSetName, int16_t(5)), "SET1");

    AntennaListModel back;
    ASSERT_TRUE(back.ReadAntennaNKFile(file));
    EXPECT_EQ(back.ListName, "Roof");
    EXPECT_EQ(back.ListDescription, "Mast 2");
    for (int r = 0; r < AntennaListModel::kRowCount; ++r) ASSERT_EQ(back.Antennas[size_t(r)], m.Antennas[size_t(r)]) << r;
}

TEST_F(AntennaListFiles, BadCsvFilesGiveTheirMessageAndDataLineNumber) {
    const QByteArray head = "Antenna List Name,L\r\nDescription,D\r\n";
    QByteArray many = head;
    for (int i = 0; i < 120; ++i) many += QByteArray::number(i % 99 + 1) + ",On,A" + QByteArray::number(i) + "\r\n";
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* message;  // as the string table writes it; nullptr: none
        QString lineText;   // what the message names
        bool read;
        std::vector<int> used;  // antenna numbers in use afterwards
    };
    const Case cases[] = {
        {"LF-only lines", "Antenna List Name,L\nDescription,D\n1,On,A\n", "Invalid number of lines in file", "", true, {}},
        {"more than 99 data lines", many, "Data file contains more lines then maximum", "", true, {}},
        {"start no number", head + "1,On,A\r\n2,On,B,abc\r\n", "Error in reading data line %s: wrong start frequency ", "line 2", true, {1}},
        {"number 100", head + "1,On,A\r\n2,On,B\r\n100,On,C\r\n", "Error in reading data line %s wrong number", "line 3", true, {1, 2}},
        {"number 0 alone", head + "0\r\n", "Error in reading data line %s wrong number", "line 1", true, {}},
        {"number 7 alone changes nothing", head + "7\r\n", nullptr, "", true, {}},
        {"passive pattern with a trailing blank", head + "4,On,A,1,2,0,11 \r\n", "Error in reading data line %s: wrong passive bit pattern", "line 1", true, {4}},
        {"active pattern empty", head + "4,On,A,1,2,0,1,\r\n", "Error in reading data line %s: wrong active bit pattern", "line 1", true, {4}},
        {"stop below start", head + "8,Off,A,300,200\r\n", "Error in reading data line %s: start frequency larger then stop frequency", "line 1", true, {8}},
        {"name with a quote", head + "8,Off,A'B\r\n", "Error in reading data line %s: wrong antenna name", "line 1", true, {8}},
        {"antenna code no number", head + "8,Off,A,1,2,0,00,00,K,x\r\n", "Error in reading data line %s: wrong antenna code", "line 1", true, {8}},
        {"empty line", head + "1,On,A\r\n\r\n2,On,B\r\n", "Undefined Error in reading file %s.", "x.csv", false, {1}},
        {"number no number", head + "x,On,A\r\n", "Undefined Error in reading file %s.", "x.csv", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path("x.csv");
        writeBytes(file, c.bytes);
        AntennaListModel m;
        EXPECT_EQ(m.ReadAntennaCSVFile(file), c.read);
        expectMessage(takeMessages(), c.message, c.lineText);
        std::vector<int> used;
        for (int r = 0; r < AntennaListModel::kRowCount; ++r)
            if (m.Antennas[size_t(r)].Used) used.push_back(r + 1);
        if (c.bytes != many) {
            EXPECT_EQ(used, c.used);
        } else {
            EXPECT_EQ(used.size(), 99u);
        }
    }
}

TEST_F(AntennaListFiles, ShortLinesAndPatternsReadAsThePartsLeftOut) {
    const QString file = path("short.csv");
    writeBytes(file, "Antenna List Name;L\r\nDescription;D\r\n5;on;Yagi;100;200\r\n6;On;B;1,5;2.5;0;1;  11\r\n");
    AntennaListModel m;
    ASSERT_TRUE(m.ReadAntennaCSVFile(file));
    EXPECT_TRUE(takeMessages().empty());
    AntennaItemType five;
    five.Used = true;
    five.Name = "Yagi";
    five.StartFrequency = 100;
    five.StopFrequency = 200;
    EXPECT_EQ(m.Antennas[4], five);
    EXPECT_EQ(m.Antennas[5].StartFrequency, 1.5);
    EXPECT_EQ(m.Antennas[5].PassiveBits, 1);
    EXPECT_EQ(m.Antennas[5].ActiveBits, 3);
    EXPECT_EQ(m.Antennas[5].Include, 1);

    // Values outside the limits are set to the nearer one without a message.
    writeBytes(file, "Antenna List Name,L\r\nDescription,D\r\n9,On,A,2e11,3e11,-1e12,00,00,,600,360\r\n");
    ASSERT_TRUE(m.ReadAntennaCSVFile(file));
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(m.Antennas[8].StartFrequency, 99999999999.0);
    EXPECT_EQ(m.Antennas[8].FrequencyOffset, -99999999990.0);
    EXPECT_EQ(m.Antennas[8].AntennaCode, 512);
    EXPECT_DOUBLE_EQ(m.Antennas[8].NorthOffset, 359.9);
}

TEST(AntennaBitPatterns, TextsAndValues) {
    const std::pair<const char*, int> reads[] = {{"00", 0}, {"01", 1}, {"1", 1}, {" 11", 3}, {"10", 2},
                                                 {"11 ", 4}, {"2", 4}, {"", 4}, {"011", 4}};
    for (auto [text, value] : reads) {
        QString t = text;
        EXPECT_EQ(ModStrToBitPattern(t), value) << text;
    }
    QString single = " 1";
    ModStrToBitPattern(single);
    EXPECT_EQ(single, "01");
    EXPECT_EQ(ModBitPatternToStr(2), "10");
    EXPECT_EQ(ModBitPatternToStr(5), "--");
    EXPECT_EQ(BitsToStr(2), "0002");
}

}  // namespace
