// The k-factor table and its files without a window: CSV files byte for byte against an
// expectation built in Python, the data-line rules, clamping, and the list library's copy
// in single precision.
#include "editors/kfactor_table_model.h"
#include "comma_locale.h"
#include "editor_test_support.h"
#include "full_disk.h"
#include "list_csv_expect.h"
#include "root_namespace.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

namespace {

// Fixture for the k-factor table model with no window. table starts fresh for each test, and
// setRow fills an entry directly.
class KFactorTableFiles : public ListKindTest {
protected:
    KFactorTableFiles() : ListKindTest(filekind::Kfactor) {}
    void SetUp() override {
        ListKindTest::SetUp();
    }
    // Marks the entry used and stores the three values without any clamping, so tests can place
    // rows anywhere, gaps included.
    void setRow(int i, double f, double p, double a) { table.Entries[size_t(i)] = {true, f, p, a}; }

    KFactorTableModel table;
};

TEST_F(KFactorTableFiles, CsvFileIsByteExactAndReadsBackUnchanged) {
    // The values cover the frequency limit, a negative k-factor, fractions and zero, so several
    // number layouts of the writer are compared.
    const std::array<std::array<double, 3>, 4> rows = {
        {{20e6, 10.5, 12}, {30e6, 11, -1.25}, {99999999999.0, -99.9, 0.5}, {123.456, 0, -0.125}}};
    for (size_t i = 0; i < rows.size(); ++i) setRow(int(i), rows[i][0], rows[i][1], rows[i][2]);
    const QString file = path("ANT1.csv");
    ASSERT_TRUE(table.WriteCsvFile(file, "ANT1", "Test"));
    QJsonArray json;
    for (const auto& r : rows) json.append(QJsonObject{{"frequency", r[0]}, {"passive", r[1]}, {"active", r[2]}});
    // The expected bytes come from the Python script, not from the program's writer. An empty
    // result means the script or its output file failed, hence the assert.
    const QByteArray want = expectedCsv("kfactor", {{"name", "ANT1"}, {"description", "Test"}, {"rows", json}});
    ASSERT_FALSE(want.isEmpty());
    EXPECT_EQ(bytesOf(file), want);
    // Pins the layout as well: fields follow ", ", but a negative value takes the place of the
    // space, as in "11,-1.25".
    EXPECT_TRUE(bytesOf(file).startsWith("K-Factor Table Name,ANT1\r\nDescription,Test\r\n1, 20000000, 10.5, 12\r\n"
                                         "2, 30000000, 11,-1.25\r\n"));
    // Two header lines and four data lines make six.
    ASSERT_EQ(csvJudge(file).size(), 6);

    // Keeps a copy of the written table, because Clear is about to empty it.
    const KFactorTableModel written = table;
    table.Clear();
    bool type = false;
    ASSERT_TRUE(table.ReadFile(file, type));
    // type comes back true for a CSV file; the clamping test shows it false for a list file.
    EXPECT_TRUE(type);
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(table.Name, "ANT1");
    EXPECT_EQ(table.Description, "Test");
    EXPECT_EQ(table.Count, 4);
    // All kMaxRows entries are compared, including the unused ones, so rows the file does not have
    // must match too.
    for (int i = 0; i < KFactorTableModel::kMaxRows; ++i) {
        const KFactorEntryType &a = table.Entries[size_t(i)], &b = written.Entries[size_t(i)];
        ASSERT_EQ(a.Used, b.Used) << i;
        ASSERT_EQ(a.Frequency, b.Frequency) << i;
        ASSERT_EQ(a.Passive, b.Passive) << i;
        ASSERT_EQ(a.Active, b.Active) << i;
    }
}

// A decimal comma in the user's regional settings changes nothing in the file or its reading.
TEST_F(KFactorTableFiles, CsvFileIsTheSameUnderADecimalComma) {
    setRow(0, 20e6, 10.5, 12);
    setRow(1, 123.456, 0, -0.125);
    ASSERT_TRUE(table.WriteCsvFile(path("point.csv"), "ANT1", "Test"));
    const KFactorTableModel written = table;
    // CommaLocale switches the regional settings to a decimal comma for as long as it lives.
    // inForce shows whether the switch took; without it the comparison would prove nothing.
    CommaLocale german;
    ASSERT_TRUE(german.inForce());
    // The file written under the comma must be byte-equal to the one written under the point.
    ASSERT_TRUE(table.WriteCsvFile(path("comma.csv"), "ANT1", "Test"));
    EXPECT_EQ(bytesOf(path("comma.csv")), bytesOf(path("point.csv")));
    table.Clear();
    bool type = false;
    // The point file is read back while the comma is still in force.
    ASSERT_TRUE(table.ReadFile(path("point.csv"), type));
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(table.Count, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(table.Entries[size_t(i)].Frequency, written.Entries[size_t(i)].Frequency) << i;
        EXPECT_EQ(table.Entries[size_t(i)].Passive, written.Entries[size_t(i)].Passive) << i;
        EXPECT_EQ(table.Entries[size_t(i)].Active, written.Entries[size_t(i)].Active) << i;
    }
}

TEST_F(KFactorTableFiles, ValuesOutsideTheLimitsAreClampedAndTheLibraryKeepsSinglePrecision) {
    const QString file = path("clamp.csv");
    // Each value of the first data line lies beyond a limit: frequency -5 is below zero, passive
    // 150 is above the top, and active -150 is below the bottom. The second line's frequency of
    // 2e11 is above the top frequency.
    writeBytes(file, "K-Factor Table Name,C\r\nDescription,D\r\n1,-5,150,-150\r\n2, 2e11, 10.1, 0.3\r\n");
    bool type = false;
    ASSERT_TRUE(table.ReadFile(file, type));
    EXPECT_TRUE(takeMessages().empty());
    const KFactorTableModel& t = table;
    EXPECT_EQ(t.Entries[0].Frequency, 0);
    EXPECT_EQ(t.Entries[0].Passive, ValueLimits.MaxKFactorLevel);
    EXPECT_EQ(t.Entries[0].Active, ValueLimits.MinKFactorLevel);
    // The upper k-factor limit is itself the single-precision 99.9, widened to double.
    EXPECT_EQ(ValueLimits.MaxKFactorLevel, double(99.9f));
    EXPECT_EQ(t.Entries[1].Frequency, 99999999999.0);
    // Read from CSV, 10.1 keeps its full double precision.
    EXPECT_EQ(t.Entries[1].Passive, 10.1);

    // Through the list library and a list file: the k-factors come back in single precision.
    const QString list = path("C.kfctab");
    ASSERT_TRUE(table.WriteListFile(list, "C", "D"));
    table.Clear();
    ASSERT_TRUE(table.ReadFile(list, type));
    // A list file reports type false.
    EXPECT_FALSE(type);
    EXPECT_EQ(t.Count, 2);
    EXPECT_EQ(t.Name, "C");
    // Through the list library, 10.1 and 0.3 come back as their float values, which differ from
    // the doubles read from CSV. 99.9 is unchanged because it already was a float value.
    EXPECT_EQ(t.Entries[1].Passive, double(10.1f));
    EXPECT_EQ(t.Entries[1].Active, double(0.3f));
    EXPECT_EQ(t.Entries[0].Passive, double(99.9f));
    // The table was cleared before the read and the file holds only two rows, so entry 2 is
    // unused.
    EXPECT_FALSE(t.Entries[2].Used);
    EXPECT_TRUE(takeMessages().empty());
}

TEST_F(KFactorTableFiles, AFileIsReadWholeOrRefusedAtItsFirstBadLine) {
    QByteArray thousand;
    for (int i = 1; i <= 1000; ++i) thousand += QByteArray::number(i) + ", " + QByteArray::number(i * 1000) + ", 1, 2\r\n";
    struct Case {
        const char* name;
        QByteArray lines;
        bool read;
        std::vector<int> messages;
        const char* number;  // the message's "%s"
        int count;
    };
    // Lines must be numbered from 1, as the first case shows. count is the Count the table is left
    // with, and number is the line named in the message.
    const Case cases[] = {
        {"first line numbered 2", "2, 1, 1, 1\r\n", false, {12782}, "1", 0},
        {"three fields", "1, 1, 1, 1\r\n2, 2, 2\r\n", false, {12782}, "2", 1},
        {"frequency letters", "1, 1, 1, 1\r\n2,abc, 2, 2\r\n", false, {12792}, "2", 1},
        {"passive letters", "1,1,x,1\r\n", false, {12793}, "1", 0},
        {"active letters", "1,1,1,x\r\n", false, {12794}, "1", 0},
        {"first field no number", "1,1,1,1\r\nx,1,1,1\r\n", false, {12782}, "2", 1},
        {"1001 lines", thousand + "1001, 5, 1, 1\r\n", false, {12781}, "", 1000},
        {"1000 lines and an empty one", thousand + "\r\n", true, {}, "", 1000},
        {"semicolons", "1;1,5;2;3\r\n2;3;4;5\r\n", true, {}, "", 2},
        {"last line without CR LF", "1,1,1,1\r\n2,2,2,2", false, {12782}, "2", 0},
        {"no description line", nullptr, true, {}, "", 1},
    };
    const QString file = path("clamp.csv");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A table read before leaves nothing behind.
        for (int i = 0; i < KFactorTableModel::kMaxRows; ++i) setRow(i, 7, 7, 7);
        // The semicolon case uses semicolons in the header lines too, so the whole file shares one
        // separator; there "1,5" is the decimal 1.5.
        const QByteArray sep = c.lines.startsWith("1;") ? ";" : ",";
        // The case with null lines writes a file without its description line. That file is still
        // read, with one row.
        if (c.lines.isNull())
            writeBytes(file, "K-Factor Table Name,K\r\n1, 5, 6, 7\r\n");
        else
            writeBytes(file, "K-Factor Table Name" + sep + "K\r\nDescription" + sep + "D\r\n" + c.lines);
        EXPECT_EQ(table.ReadCsvFile(file), c.read);
        const auto shown = takeMessages();
        ASSERT_EQ(shown.size(), c.messages.size());
        if (!shown.empty()) {
            EXPECT_EQ(shown[0].first, c.messages[0]);
            // The message's %s holds the line number; an empty expected number matches any text.
            EXPECT_TRUE(shown[0].second.contains(c.number)) << shown[0].second.toStdString();
        }
        EXPECT_EQ(table.Count, c.count);
        for (int i = 0; i < KFactorTableModel::kMaxRows; ++i)
            ASSERT_EQ(table.Entries[size_t(i)].Used, i < c.count) << i;
        // After a partial read, the first row must hold the file's values rather than the
        // prefilled 7.
        if (c.count > 0 && c.count < 1000) {
            EXPECT_NE(table.Entries[0].Frequency, 7);
        }
    }
    // These checks see only the last case. With no description line the description is empty, and
    // the active value 7 comes from "1, 5, 6, 7", not from the prefilled rows.
    EXPECT_EQ(table.Description, "");
    EXPECT_EQ(table.Entries[0].Active, 7);
}

TEST_F(KFactorTableFiles, AFileThatWasNotReadReportsFailureAndLeavesAnEmptyTable) {
    const QString file = path("h.csv");
    // In order, the cases are: no file at all (the empty entry removes it), a memory list header,
    // the refused name "none", and a file with no separators.
    const QByteArray files[] = {"", "Memory List Name,K\r\nDescription,D\r\n1,1,1,1\r\n",
                                "K-Factor Table Name,none\r\nDescription,D\r\n1,1,1,1\r\n",
                                "K-Factor Table Name K\r\nDescription D\r\n1 1 1 1\r\n"};
    std::vector<QString> shown;
    for (const QByteArray& bytes : files) {
        // Sets a stale row, count and name before each read, to show that a failed read clears
        // them.
        setRow(0, 1, 1, 1);
        table.Count = 1;
        table.Name = "Old";
        if (bytes.isEmpty()) QFile::remove(file);
        else writeBytes(file, bytes);
        EXPECT_FALSE(table.ReadCsvFile(file));
        EXPECT_EQ(table.Count, 0);
        EXPECT_FALSE(table.Entries[0].Used);
        EXPECT_EQ(table.Name, "");
        for (const QString& text : messageTexts()) shown.push_back(text);
    }
    EXPECT_THAT(shown, ::testing::ElementsAre(Says("File does not exist"), Says("No Name found in file"), Says("The chosen %s name is invalid"), Says("Error in finding seperators in file")));

    // A read-only file is not replaced.
    writeBytes(file, "old");
    // With the file read-only, the write is refused and the bytes stay "old".
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    EXPECT_FALSE(table.WriteCsvFile(file, "K", "D"));
    EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("%s is read only")));
    EXPECT_EQ(bytesOf(file), "old");
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(KFactorTableFiles, TheLibrarysTableIsCopiedRowByRowAndRefusalsNameTheRow) {
    setRow(0, 30e6, 1, 2);
    setRow(4, 20e6, 3, 4);  // a gap: the library gets the rows in order without it
    ASSERT_TRUE(table.WriteToLibrary("Lib", "Desc"));
    table.Clear();
    // The library hands its rows back in order without the gap, so the row that sat at index 4 is
    // now entry 1 and Count is 2.
    ASSERT_TRUE(table.ReadFromLibrary());
    EXPECT_EQ(table.Count, 2);
    EXPECT_EQ(table.Entries[1].Frequency, 20e6);
    EXPECT_EQ(table.Name, "Lib");

    // One row cannot be written as a list file; a frequency the library refuses names its row.
    table.Clear();
    setRow(0, 30e6, 1, 2);
    // A list file needs at least two rows. With one, a single message is shown and no file is
    // created.
    EXPECT_FALSE(table.WriteListFile(path("one.kfctab"), "One", ""));
    EXPECT_EQ(messageIds().size(), 1u);
    EXPECT_FALSE(QFile::exists(path("one.kfctab")));
    // Adds a negative frequency at index 5, which the library refuses.
    setRow(5, -1, 1, 2);
    EXPECT_FALSE(table.WriteToLibrary("Bad", ""));
    const auto shown = takeMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_THAT(shown[0].second, Says("File I/O Invalid Frequency KFactor line %s"));
    // The line named is the entry's index plus one, 6, even though it is only the second used row.
    EXPECT_TRUE(shown[0].second.endsWith(" 6"));
}

}  // namespace

namespace {

// A CSV save over an existing table on a full disk: a file this small is only buffered until
// the end, where the disk refuses it. The old file stays whole and the save says so.
TEST_F(KFactorTableFiles, CsvSaveOnAFullDiskKeepsTheOldFileAndSaysSo) {
    // Mounting the small tmpfs needs its own mount namespace; where none can be had, the test
    // returns without checking.
    if (!rootns::runHere(rootns::Needs::Mounts, "a small tmpfs to fill")) return;
    fulldisk::SmallDisk disk;
    ASSERT_TRUE(disk.ready()) << disk.why();
    const QString file = QString::fromStdString(disk.path("ANT1.csv"));
    setRow(0, 20e6, 10.5, 12);
    // Written while the disk still has room, this is the old file that must survive.
    ASSERT_TRUE(table.WriteCsvFile(file, "ANT1", "Old"));
    const QByteArray old = bytesOf(file);
    // 400 rows make the new file far bigger than the old one, so it cannot fit in the space left.
    for (int i = 0; i < 400; ++i) setRow(i, 20e6 + i * 1e5, 10.5, -1.25);
    // The disk is filled only after the old file is written whole.
    ASSERT_NO_FATAL_FAILURE(disk.fill());
    // Clears whatever the first write showed, so shown holds only this save's messages.
    takeMessages();
    EXPECT_FALSE(table.WriteCsvFile(file, "ANT1", "New"));
    const auto shown = takeMessages();
    ASSERT_EQ(shown.size(), 2u);  // "Exists, Overwrite?" answered Yes, then the failure
    EXPECT_TRUE(shown[1].second.startsWith("Error writing to file") && shown[1].second.contains(file))
        << shown[1].second.toStdString();
    EXPECT_EQ(bytesOf(file), old);
    EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary left
}

}  // namespace
