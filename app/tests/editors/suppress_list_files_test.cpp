// The suppress list editor's rows and files without a window: CSV files byte for byte
// against an expectation built in Python, the data-line rules, and the list library as the
// work area of Sort, Sort and Merge and binary files.
#include "editors/suppress_list_model.h"
#include "comma_locale.h"
#include "editor_test_support.h"
#include "list_csv_expect.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

namespace {

// Runs the list model with no window; every file goes into the sandbox through path().
class SuppressListFiles : public ListKindTest {
protected:
    SuppressListFiles() : ListKindTest(filekind::Suppress) {}
    // Writes row i directly; the first field is -1, the value rows read from files carry too.
    static void set(SuppressListModel& m, int i, int16_t include, double start, double stop, const QString& d = {}) {
        m.Items[size_t(i)] = SuppressItemType{-1, include, start, stop, d};
    }

};

// Rows 0 and 99 are the first and last a list holds; 99999999999 Hz is the largest frequency the
// editor keeps.
TEST_F(SuppressListFiles, CsvFileIsByteExactAndReadsBackUnchanged) {
    SuppressListModel m;
    m.Name = "Band1";
    m.Description = "HF";
    set(m, 0, 1, 1.5e6, 2e6, "Taxi");
    set(m, 7, 0, 10e6, 10.1e6);
    set(m, 42, 1, 123456.789, 99999999999.0, "Far end");
    set(m, 99, 0, 0.25, 0.5, "Low");
    const QString file = path("Band1.csv");
    ASSERT_TRUE(m.WriteSuppressListFile(file));
    EXPECT_TRUE(takeMessages().empty());

    QJsonArray rows;
    const std::tuple<int, bool, double, double, const char*> expected[] = {
        {0, true, 1.5e6, 2e6, "Taxi"}, {7, false, 10e6, 10.1e6, ""}, {42, true, 123456.789, 99999999999.0, "Far end"},
        {99, false, 0.25, 0.5, "Low"}};
    for (auto [index, include, start, stop, d] : expected)
        rows.append(QJsonObject{{"index", index}, {"include", include}, {"start", start}, {"stop", stop}, {"description", d}});
    // The expected bytes come from the shared helper given the kind, name, description and rows;
    // an empty result means it built nothing, so the test stops before comparing.
    const QByteArray want = expectedCsv("suppress", {{"name", "Band1"}, {"description", "HF"}, {"rows", rows}});
    ASSERT_FALSE(want.isEmpty());
    EXPECT_EQ(bytesOf(file), want);
    // Frequencies are whole Hz after a space (1.5e6 is " 1500000"), include is On or Off, and
    // every line ends in CR LF.
    EXPECT_TRUE(bytesOf(file).startsWith("Suppress List Name,Band1\r\nDescription,HF\r\n0,On, 1500000, 2000000,Taxi\r\n"
                                         "7,Off, 10000000, 10100000,\r\n"));
    ASSERT_EQ(csvJudge(file).size(), 6);

    SuppressListModel back;
    bool isCsv = false;
    // isCsv reports the form that was read; a .csv file is true.
    ASSERT_TRUE(back.ReadSuppressListFile(file, isCsv));
    EXPECT_TRUE(isCsv);
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(back.Name, "Band1");
    EXPECT_EQ(back.Description, "HF");
    EXPECT_EQ(back.Items, m.Items);

    // An empty list is its two header lines and reads back empty.
    SuppressListModel empty;
    empty.Name = "Nothing";
    const QString none = path("Nothing.csv");
    ASSERT_TRUE(empty.WriteSuppressListFile(none));
    // With no used rows only the header lines are written, the description empty after its comma.
    EXPECT_EQ(bytesOf(none), QByteArray("Suppress List Name,Nothing\r\nDescription,\r\n"));
}

// A decimal comma in the user's regional settings changes nothing in the file or its reading.
TEST_F(SuppressListFiles, CsvFileIsTheSameUnderADecimalComma) {
    SuppressListModel m;
    m.Name = "Band1";
    set(m, 0, 1, 1.5e6, 2e6, "Taxi");
    set(m, 42, 1, 123456.789, 99999999999.0, "Far end");
    set(m, 99, 0, 0.25, 0.5, "Low");
    ASSERT_TRUE(m.WriteSuppressListFile(path("point.csv")));
    // inForce is asserted so a locale that could not be set fails here instead of passing without
    // a comma in force.
    CommaLocale german;
    ASSERT_TRUE(german.inForce());
    ASSERT_TRUE(m.WriteSuppressListFile(path("comma.csv")));
    // Both writes give the same bytes, and reading under the comma locale gives the same rows.
    EXPECT_EQ(bytesOf(path("comma.csv")), bytesOf(path("point.csv")));
    SuppressListModel back;
    bool isCsv = false;
    ASSERT_TRUE(back.ReadSuppressListFile(path("point.csv"), isCsv));
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(back.Items, m.Items);
}

// Each file: the data lines after the two header lines; what was shown and which rows came in.
TEST_F(SuppressListFiles, AFileIsReadWholeOrRefusedAtItsFirstBadLine) {
    struct Case {
        const char* name;
        QByteArray lines;
        const char* message;  // as the string table writes it; nullptr: none
        const char* number;
        std::vector<int> used;
    };
    // Each case is a case name, the data lines, the message (or nullptr), the line number the
    // message names, and the used rows expected. One bad line refuses the whole file; row 100 is
    // past the last row (99); "6.4" rounds to row 6; 1024 data lines are accepted, 1025 are not.
    const Case cases[] = {
        {"row 100", "3,On, 1, 2,b\r\n100,On, 1, 2,a\r\n", "Error in reading data line %s wrong number", "2", {}},
        {"row beyond 16 bits", "70000,On, 1, 2,a\r\n", "Error in reading data line %s wrong number", "1", {}},
        {"negative row", "-1,On, 1, 2,a\r\n", "Error in reading data line %s wrong number", "1", {}},
        {"lower-case include", "5,on, 1, 2,a\r\n", "Error in reading data line %s: wrong include", "1", {}},
        {"four fields", "9,On, 1, 2,a\r\n2,On, 1, 2\r\n", "Error in reading data line %s format", "2", {}},
        {"four fields first", "2,On, 1, 2\r\n", "Error in reading data line %s format", "1", {}},
        {"start no number", "4,On,abc, 2,a\r\n", "Error in reading data line %s: wrong start frequency ", "1", {}},
        {"stop no number", "4,On, 1,x,a\r\n", "Error in reading data line %s: wrong stop frequency ", "1", {}},
        {"stop below start", "4,On, 5, 1,a\r\n", "Error in reading data line %s: start frequency larger then stop frequency", "1", {}},
        {"description quote", "4,On, 1, 2,a'b\r\n", "Error in reading data line %s: description", "1", {}},
        // The list library would keep the text only up to the NUL.
        {"description with a NUL", QByteArray("4,On, 1, 2,a\0b\r\n", 16), "Error in reading data line %s: description", "1", {}},
        // As many data lines as the longest list holds, and one more.
        {"1024 data lines", QByteArray("3,On, 1, 2,a\r\n").repeated(1024), nullptr, "", {3}},
        {"1025 data lines", QByteArray("3,On, 1, 2,a\r\n").repeated(1025), "Data file contains more lines then maximum", "", {}},
        {"second line wins", "3,On,5e6,6e6,a\r\n3,Off, 1, 2,b\r\n", nullptr, "", {3}},
        {"last line without CR LF", "1,On, 1, 2,a\r\n2,On, 1, 2,b", "Error in reading data line %s format", "2", {}},
        {"row number rounded", "6.4,Off, 1, 2,a\r\n", nullptr, "", {6}},
    };
    // Every case is written over the same file with the two header lines in front.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("case.csv");
        writeBytes(file, QByteArray("Suppress List Name,L\r\nDescription,D\r\n") + c.lines);
        SuppressListModel m;
        // A file is read whole, or refused with the message of its first bad line.
        EXPECT_EQ(m.ReadSuppressListCSVFile(file), c.message == nullptr);
        // The message must name the bad line, e.g. " 2" for the second data line.
        expectMessage(takeMessages(), c.message, QString(" %1").arg(c.number));
        std::vector<int> used;
        // Used rows are compared only for accepted files.
        for (int i = 0; i < SuppressListModel::kRowCount; ++i)
            if (m.Items[size_t(i)].Used) used.push_back(i);
        if (!c.message) {
            EXPECT_EQ(used, c.used);
        }
        // No row, in any case accepted or refused, may keep a NUL in its description.
        for (const SuppressItemType& row : m.Items) EXPECT_FALSE(row.Description.contains(QChar(u'\0')));
    }

    // Row 3 twice: the second line replaces the first. 200000e6 and 300000e6 Hz are both above
    // 99999999999 Hz, so start and stop are both clamped to it.
    SuppressListModel m;
    const QString file = path("values.csv");
    writeBytes(file, "Suppress List Name,L\r\nDescription,D\r\n3,On,5e6,6e6,a\r\n3,Off, 1, 2,b\r\n"
                     "8,On,200000e6, 300000e6,c\r\n");
    ASSERT_TRUE(m.ReadSuppressListCSVFile(file));
    EXPECT_EQ(m.Items[3], (SuppressItemType{-1, 0, 1, 2, "b"}));
    EXPECT_EQ(m.Items[8], (SuppressItemType{-1, 1, 99999999999.0, 99999999999.0, "c"}));
    // A semicolon file takes the comma as decimal point; a second line that is data has no description.
    writeBytes(file, "Suppress List Name;Semi\r\n1;On;1,5;2;x");
    ASSERT_FALSE(m.ReadSuppressListCSVFile(file));  // fewer than three lines
    EXPECT_THAT(takeMessages().at(0).second, Says("Invalid number of lines in file"));
    writeBytes(file, "Suppress List Name;Semi\r\n1;On;1,5;2;x\r\n");
    ASSERT_TRUE(m.ReadSuppressListCSVFile(file));
    EXPECT_EQ(m.Name, "Semi");
    EXPECT_EQ(m.Description, "");
    EXPECT_EQ(m.Items[1], (SuppressItemType{-1, 1, 1.5, 2, "x"}));
    EXPECT_TRUE(takeMessages().empty());
}

// In order: two missing files, a header of another list kind, the name "none", and a bad data
// line; each read returns false with one message.
TEST_F(SuppressListFiles, AFileThatWasNotReadReportsFailure) {
    SuppressListModel m;
    bool isCsv = false;
    EXPECT_FALSE(m.ReadSuppressListFile(path("missing.csv"), isCsv));
    EXPECT_FALSE(m.ReadSuppressListFile(path("missing.suplst"), isCsv));
    const QString file = path("other.csv");
    writeBytes(file, "Memory List Name,L\r\nDescription,D\r\n1,On, 1, 2,a\r\n");
    EXPECT_FALSE(m.ReadSuppressListFile(file, isCsv));
    writeBytes(file, "Suppress List Name,none\r\nDescription,D\r\n1,On, 1, 2,a\r\n");
    EXPECT_FALSE(m.ReadSuppressListFile(file, isCsv));
    writeBytes(file, "Suppress List Name,L\r\nDescription,D\r\nabc,On, 1, 2,a\r\n");
    EXPECT_FALSE(m.ReadSuppressListFile(file, isCsv));
    EXPECT_THAT(messageTexts(), ::testing::ElementsAre(Says("File does not exist"), Says("File does not exist"), Says("No Name found in file"), Says("The chosen %s name is invalid"), Says("Error in reading data line %s format")));
}

TEST_F(SuppressListFiles, SortAndSortAndMergeGiveTheLibrarysRows) {
    using Row = std::tuple<int16_t, double, double>;  // include, start MHz, stop MHz
    struct Case {
        const char* name;
        std::vector<std::pair<int, Row>> rows;
        std::vector<Row> sorted, merged;
    };
    // Sorting orders by start, then by stop (5 to 5.5 before 5 to 6). Merging joins included rows
    // that overlap or touch (1 to 2 and 2 to 3 give 1 to 3) and leaves excluded rows apart but in
    // start order; in "mixed", 10 to 20 and 18 to 30 still join around the excluded 15 to 25.
    const Case cases[] = {
        {"overlapping, all included",
         {{3, {1, 20, 21}}, {7, {1, 5, 6}}, {50, {1, 5, 5.5}}},
         {{1, 5, 5.5}, {1, 5, 6}, {1, 20, 21}},
         {{1, 5, 6}, {1, 20, 21}}},
        {"overlapping, one excluded",
         {{3, {1, 20, 21}}, {7, {1, 5, 6}}, {50, {0, 5, 5.5}}},
         {{0, 5, 5.5}, {1, 5, 6}, {1, 20, 21}},
         {{0, 5, 5.5}, {1, 5, 6}, {1, 20, 21}}},
        {"touching",
         {{0, {1, 2, 3}}, {1, {1, 1, 2}}, {2, {1, 3.5, 4}}},
         {{1, 1, 2}, {1, 2, 3}, {1, 3.5, 4}},
         {{1, 1, 3}, {1, 3.5, 4}}},
        {"excluded never merge",
         {{10, {0, 2, 3}}, {20, {0, 1, 5}}},
         {{0, 1, 5}, {0, 2, 3}},
         {{0, 1, 5}, {0, 2, 3}}},
        {"mixed",
         {{0, {1, 40, 50}}, {1, {1, 18, 30}}, {2, {0, 15, 25}}, {3, {1, 10, 20}}, {4, {0, 60, 70}}},
         {{1, 10, 20}, {0, 15, 25}, {1, 18, 30}, {1, 40, 50}, {0, 60, 70}},
         {{1, 10, 30}, {0, 15, 25}, {1, 40, 50}, {0, 60, 70}}},
        {"contained and disjoint",
         {{99, {1, 2, 3}}, {98, {1, 1, 10}}, {97, {1, 11, 12}}},
         {{1, 1, 10}, {1, 2, 3}, {1, 11, 12}},
         {{1, 1, 10}, {1, 11, 12}}},
    };
    for (const Case& c : cases)
        for (bool merge : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (merge ? " merged" : " sorted"));
            SuppressListModel m;
            m.Name = "Sorting";
            for (const auto& [index, row] : c.rows) {
                auto [include, start, stop] = row;
                set(m, index, include, start * 1e6, stop * 1e6, QString("r%1").arg(index));
            }
            // Both calls pack the result from row 0; every row after the last result must be
            // unused.
            ASSERT_TRUE(merge ? m.SortAndMergeSuppressList() : m.SortSuppressList());
            const std::vector<Row>& want = merge ? c.merged : c.sorted;
            for (size_t i = 0; i < want.size(); ++i) {
                const SuppressItemType& s = m.Items[i];
                EXPECT_NE(s.Used, 0) << i;
                EXPECT_EQ(Row(s.Include, s.StartFrequency / 1e6, s.StopFrequency / 1e6), want[i]) << i;
            }
            for (size_t i = want.size(); i < size_t(SuppressListModel::kRowCount); ++i) EXPECT_EQ(m.Items[i].Used, 0) << i;
        }
    // No case shows a message.
    EXPECT_TRUE(takeMessages().empty());
}

TEST_F(SuppressListFiles, BinaryFilesGoThroughTheLibrary) {
    SuppressListModel m;
    m.Name = "Bin";
    m.Description = "Binary";
    // 30 characters; the list file keeps only 20.
    const QString long30 = "abcdefghijklmnopqrstuvwxyz0123";
    set(m, 4, 1, 1e6, 2e6, long30);
    const QString file = path("Bin.suplst");
    // The .suplst name makes this a binary write; it also shortens the description in m itself.
    ASSERT_TRUE(m.WriteSuppressListFile(file));
    EXPECT_EQ(m.Items[4].Description, long30.left(20));  // what the library kept
    SuppressListModel back;
    bool isCsv = true;
    // isCsv starts true so the read must set it to false.
    ASSERT_TRUE(back.ReadSuppressListFile(file, isCsv));
    EXPECT_FALSE(isCsv);
    EXPECT_EQ(back.Name, "Bin");
    EXPECT_EQ(back.Items, m.Items);

    // A range the library refuses writes nothing: its message with the row, then 12726.
    const QByteArray before = bytesOf(file);
    set(m, 9, 1, 10e6, 5e6);
    QFile::remove(path("Refused.csv"));
    EXPECT_FALSE(m.WriteSuppressListFile(path("Refused.csv")));
    EXPECT_FALSE(QFile::exists(path("Refused.csv")));
    const auto shown = takeMessages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_THAT(shown[0].second, Says("File I/O Suppress Start Frequency Greater Then Stop Frequency line %s"));
    EXPECT_TRUE(shown[0].second.endsWith(" 9"));
    EXPECT_THAT(shown[1].second, Says("Error writing to file %s"));

    // Overwriting asks; No keeps the old file.
    m.Items[9].Used = 0;
    seam::scriptMessages({seam::Press::No});
    EXPECT_FALSE(m.WriteSuppressListFile(file));
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_THAT(takeMessages().at(0).second, Says("%s Exists\n\nOverwrite?"));
}

}  // namespace
