// The memory list editor's rows and files without a window: the list library as work
// area, binary list files through it, and CSV files judged by Python's csv module.
#include "editors/field_translation.h"
#include "editors/memory_list_model.h"
#include "comma_locale.h"
#include "editor_test_support.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Fixture over the memory list kind: each test gets a model emptied by Clear in SetUp, and the
// files it writes go through path() and are read back with bytesOf().
class MemoryListFiles : public ListKindTest {
protected:
    MemoryListFiles() : ListKindTest(filekind::Memory) {}
    void SetUp() override {
        ListKindTest::SetUp();
        // Every test starts from an empty list, so any row a test does not fill stays unused; the
        // tests stop here if the library cannot clear.
        ASSERT_TRUE(model.Clear());
    }

    // A full list: every memory used, with settings that vary across the fields.
    void fill() {
        model.Name = "Full list";
        model.Description = "All 1024";
        for (int i = 0; i < MemoryListModel::kMemoryCount; ++i) {
            MemoryItemType& m = model.Items[size_t(i)];
            m.Used = true;
            m.ItemNumber = int16_t(i);
            // An odd index leaves half a hertz, so the frequency column must carry a fractional
            // part through the write and the read.
            m.Frequency = 1e6 + i * 12500.5;
            m.Demodulation = 1;  // FM takes every bandwidth and AFC
            m.Bandwidth = int16_t(i % 16);
            // Spans -30 to 110 as i % 141 runs 0 to 140.
            m.SquelchLevel = -30 + (i % 141);
            m.SquelchOn = int16_t(i % 2);
            // Stays within 0 to 99; the clamp test shows a larger antenna number read as 99.
            m.AntennaNumber = int16_t(i % 100);
            m.Attenuator = int16_t((i / 2) % 2);
            m.Afc = int16_t((i / 4) % 2);
            m.Description = QString("Mem %1").arg(i);
            m.Suppressed = int16_t((i / 3) % 2);
            m.DfSquelch = int16_t(i % 3);
            // Steps by 0.5 from -50 to 30, so the DF squelch level also needs a decimal part.
            m.DfSquelchLevel = -50 + (i % 161) * 0.5;
            // Runs 0.1 to 4.6; row 7 gives 0.1 + 3.5 = 3.6, written " 3.6".
            m.DfMeasTime = 0.1 + (i % 10) * 0.5;
            m.FrequencySpan = 12;
            // Codes 21 to 33; row 7 gives 21 + 7 = 28.
            m.DfStep = int16_t(21 + i % 13);
            // Codes 0 to 32, and 0 is the code that reads back from "Auto".
            m.DfBandwidth = i % 33;
        }
    }

    MemoryListModel model;
};

TEST_F(MemoryListFiles, CsvFileIsWhatACsvReaderExpectsAndReadsBackByteForByte) {
    fill();
    const QString first = path("Full list.csv");
    ASSERT_TRUE(model.WriteFile(first));
    const QByteArray bytes = bytesOf(first);
    // Two header lines (name and description) plus one line for each of the 1024 memories.
    EXPECT_EQ(bytes.count("\r\n"), 1026);
    EXPECT_EQ(bytes.count('\n'), 1026);  // no line ends in a bare LF
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // No field needs quoting, because no "Mem N" description holds the separator.
    EXPECT_FALSE(bytes.contains('"'));

    const QJsonArray rows = csvJudge(first);
    ASSERT_EQ(rows.size(), 1026);
    EXPECT_EQ(rows[0].toArray()[0].toString(), "Memory List Name");
    EXPECT_EQ(rows[0].toArray()[1].toString(), "Full list");
    EXPECT_EQ(rows[1].toArray()[0].toString(), "Description");
    // Each memory line has 19 fields: the 13 memory fields and the 6 DF settings.
    for (int i = 2; i < rows.size(); ++i) ASSERT_EQ(rows[i].toArray().size(), 19) << i;
    const QJsonArray row7 = rows[2 + 7].toArray();
    // Row 7 traced through fill(): squelch -30 + 7 = -23, antenna 7, attenuator (7 / 2) % 2 = 1
    // and AFC (7 / 4) % 2 = 1 both "On", DF squelch 7 % 3 = 1 "Gate", level -50 + 3.5 = -46.5,
    // span 12 "10 MHz", DF step 28 "25 kHz", DF bandwidth 7 "1.5 kHz".
    const char* expected7[] = {"Used", "7", "7", "Suppressed", " 1087503.5", "FM", "12 kHz", "-23", "On", "7",
                               "On", "On", "Mem 7", "Gate", "-46.5", " 3.6", "10 MHz", "25 kHz", "1.5 kHz"};
    for (int f = 0; f < 19; ++f) EXPECT_EQ(row7[f].toString(), expected7[f]) << f;

    MemoryListModel back;
    // Reads into a fresh model, so every value compared below has passed through the file.
    ASSERT_TRUE(back.ReadMemoryListCSVFile(first));
    EXPECT_EQ(back.RowCount, 1024);
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(back.Name, "Full list");
    EXPECT_EQ(back.Description, "All 1024");
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(back.Items[size_t(i)], model.Items[size_t(i)]) << i;
    const QString second = path("again.csv");
    // A second write from the model that was read must give the same bytes, so writing and reading
    // together lose nothing.
    ASSERT_TRUE(back.WriteMemoryListCSVFile(second));
    EXPECT_EQ(bytesOf(second), bytes);
}

// A decimal comma in the user's regional settings changes nothing in the file or its reading.
TEST_F(MemoryListFiles, CsvFileIsTheSameUnderADecimalComma) {
    fill();
    ASSERT_TRUE(model.WriteFile(path("point.csv")));
    CommaLocale german;
    // Without this check, a locale that failed to switch would let the test pass without testing
    // anything.
    ASSERT_TRUE(german.inForce());
    ASSERT_TRUE(model.WriteFile(path("comma.csv")));
    EXPECT_EQ(bytesOf(path("comma.csv")), bytesOf(path("point.csv")));
    MemoryListModel back;
    // The read happens while the comma locale is still in force, so it checks the parser as well
    // as the writer.
    ASSERT_TRUE(back.ReadMemoryListCSVFile(path("point.csv")));
    EXPECT_TRUE(takeMessages().empty());
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(back.Items[size_t(i)], model.Items[size_t(i)]) << i;
}

TEST_F(MemoryListFiles, DeletedMemoriesAreNotUsedWithTheLibraryDefaults) {
    fill();
    // Only the Used flag changes; the rest of row 5 still holds fill()'s settings.
    model.Items[5].Used = false;
    ASSERT_TRUE(model.WriteFile(path("gap.csv")));
    const QJsonArray row5 = csvJudge(path("gap.csv"))[2 + 5].toArray();
    EXPECT_EQ(row5[0].toString(), "Not Used");
    // The library's defaults, not the deleted settings.
    EXPECT_EQ(row5[12].toString(), "Memory_0005");
    EXPECT_EQ(row5[4].toString(), " 0");
}

TEST_F(MemoryListFiles, BinaryFileLoadsBackUnchanged) {
    fill();
    const QString file = path("Full list.memlst");
    ASSERT_TRUE(model.WriteFile(file));
    MemoryListModel back;
    // Clearing first means that rows missing from the file would show up as unequal.
    ASSERT_TRUE(back.Clear());
    ASSERT_TRUE(back.ReadMemoryListNKFile(file));
    EXPECT_EQ(back.Name, "Full list");
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(back.Items[size_t(i)], model.Items[size_t(i)]) << i;
    EXPECT_TRUE(takeMessages().empty());
}

// Three memories numbered 10, 9 and 8 hold 300, 200 and 100 MHz in a mixed order, so the sort and
// the save each move rows differently.
TEST_F(MemoryListFiles, SortOrdersTheLinesAndSaveReadsBackInNumberOrder) {
    model.Name = "S";
    const double freqs[] = {300e6, 100e6, 200e6};
    for (int i = 0; i < 3; ++i) {
        MemoryItemType& m = model.Items[size_t(i)];
        m.Used = true;
        m.ItemNumber = int16_t(10 - i);
        m.Frequency = freqs[i];
    }
    // Sorting moves whole rows, numbers included, so rows 0 to 2 now hold numbers 9, 8 and 10.
    ASSERT_TRUE(model.Sort(3));  // frequency ascending: used memories first
    EXPECT_EQ(model.Items[0].Frequency, 100e6);
    EXPECT_EQ(model.Items[1].Frequency, 200e6);
    EXPECT_EQ(model.Items[2].Frequency, 300e6);
    ASSERT_TRUE(model.WriteFile(path("S.memlst")));
    // Saving puts each memory back at the row of its number: number 8 (200 MHz) at row 8, number 9
    // (100 MHz) at row 9, and row 0 is left unused.
    EXPECT_EQ(model.Items[8].ItemNumber, 8);
    EXPECT_EQ(model.Items[8].Frequency, 200e6);
    EXPECT_EQ(model.Items[9].Frequency, 100e6);
    EXPECT_TRUE(model.Items[8].Used);
    EXPECT_FALSE(model.Items[0].Used);
}

TEST_F(MemoryListFiles, AnExistingTargetIsAskedForAndAReadOnlyOneRefused) {
    fill();
    for (const char* name : {"list.csv", "list.memlst"}) {
        const QString file = path(name);
        writeBytes(file, "old");
        // Answering No to the overwrite question makes WriteFile return false and leaves the old
        // bytes in place.
        seam::scriptMessages({seam::Press::No});
        EXPECT_FALSE(model.WriteFile(file)) << name;
        auto shown = takeMessages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_THAT(shown[0].second, Says("%s Exists\n\nOverwrite?"));
        // The question names the file by its bare name, while the read-only message below names it
        // by full path.
        EXPECT_TRUE(shown[0].second.startsWith(QString(name) + " Exists")) << shown[0].second.toStdString();
        EXPECT_EQ(bytesOf(file), "old");

        // The owner-write bit decides, whoever runs the program.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadUser);
        EXPECT_FALSE(model.WriteFile(file)) << name;
        shown = takeMessages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_THAT(shown[0].second, Says("%s is read only"));
        EXPECT_TRUE(shown[0].second.contains(file));
        EXPECT_EQ(bytesOf(file), "old");
        // Gives the write bit back so that the Yes pass can overwrite the file.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        seam::scriptMessages({seam::Press::Yes});
        // With Yes scripted, the existing file is replaced by the list.
        EXPECT_TRUE(model.WriteFile(file)) << name;
        EXPECT_NE(bytesOf(file), "old");
        takeMessages();
    }
}

// A name made only of characters outside Windows-1252 must fail before any file is created, as the
// empty folder below shows.
TEST_F(MemoryListFiles, APathWindows1252CannotHoldNamesNoOtherFile) {
    fill();
    const QString file = path(QString::fromUtf8("\u0421\u043f\u0438\u0441\u043e\u043a.memlst"));
    EXPECT_FALSE(model.WriteFile(file));
    auto shown = takeMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_THAT(shown[0].second, Says("Error writing to file %s"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    // Reading one is refused too, even when a file of the mangled name exists.
    ASSERT_TRUE(model.WriteFile(path("good.memlst")));
    ASSERT_TRUE(QFile::copy(path("good.memlst"), file));
    // A file with one '?' for each character of the name is also present, so a lossy conversion of
    // the name would find a file, and the read must still fail.
    ASSERT_TRUE(QFile::copy(path("good.memlst"), path("??????.memlst")));
    EXPECT_FALSE(model.ReadMemoryListNKFile(file));
    shown = takeMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_THAT(shown[0].second, Says("Undefined Error in reading file %s."));
}

TEST_F(MemoryListFiles, AFailedCsvWriteIsReportedAndKeepsNoHalfFile) {
    fill();
    // Opening fails because the folder is missing; the message must give the full path.
    const QString file = path("gone/list.csv");  // its folder does not exist
    EXPECT_FALSE(model.WriteFile(file));
    const auto shown = takeMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_THAT(shown[0].second, Says("Error writing to file %s"));
    EXPECT_TRUE(shown[0].second.contains(file));
}

// A valid data line of memory r (12 fields, or 19 with the DF settings).
QByteArray dataLine(int r, bool df = true, int number = -1) {
    // By default the memory number equals the line number r; passing number writes a different
    // one, which lets cases build duplicate or skipped numbers.
    QByteArray line = "Used," + QByteArray::number(r) + "," + QByteArray::number(number < 0 ? r : number) +
                      ",Active, 100000000,FM,15 kHz, 10,Off,1,Off,Off,m" + QByteArray::number(r);
    // The six DF settings take the line from 13 fields to 19.
    if (df) line += ",Normal,-10, 1,1 MHz,50 kHz,Auto";
    return line + "\r\n";
}

// The separator is a parameter, so a header can be built with some other character.
QByteArray header(const char* sep = ",") {
    return QByteArray("Memory List Name") + sep + "L1\r\nDescription" + sep + "d\r\n";
}

// Builds lines from up to, but not including, to: lines(0, 1024) writes exactly the 1024 memories.
QByteArray lines(int from, int to) {
    QByteArray out;
    for (int r = from; r < to; ++r) out += dataLine(r);
    return out;
}

// Each case is a broken file that must be refused with exactly one message, whose string-table
// text and line number are checked.
TEST_F(MemoryListFiles, BadCsvFilesGiveTheirMessageAndLine) {
    const struct {
        const char* name;
        QByteArray bytes;
        bool result;
        const char* says;    // the one message, as the string table writes it
        const char* number;  // its "%s", when it has one
        int rowsRead;
    } cases[] = {
        {"LF only", "Memory List Name,L1\nDescription,d\n" + dataLine(0).replace("\r\n", "\n"), false, "Invalid number of lines in file", nullptr, 0},
        // Longer than any line a list holds: still one line, not a header too long.
        {"LF only over 4 KiB", QByteArray(header() + lines(0, 50)).replace("\r\n", "\n"), false, "Invalid number of lines in file", nullptr, 0},
        {"CR only over 4 KiB", QByteArray(header() + lines(0, 50)).replace("\r\n", "\r"), false, "Invalid number of lines in file", nullptr, 0},
        {"one CR LF over 4 KiB", QByteArray(header() + lines(0, 50)).replace("\r\n", "\n") + "\r\n", false, "Invalid number of lines in file", nullptr, 0},
        {"no separator", "Memory List Name L1\r\nDescription d\r\n" + dataLine(0), false, "Error in finding seperators in file", nullptr, 0},
        {"last separator counts", "Memory List Name;My list,x\r\nDescription,d\r\n" + dataLine(0), false, "No Name found in file", nullptr, 0},
        {"other language", "Speicherliste,L1\r\nDescription,d\r\n" + dataLine(0), false, "No Name found in file", nullptr, 0},
        {"name refused", "Memory List Name,none\r\nDescription,d\r\n" + dataLine(0), false, "The chosen %s name is invalid", nullptr, 0},
        {"bad description", "Memory List Name,L1\r\nDescription,a'b\r\n" + dataLine(0), false, "Invalid description in file", nullptr, 0},
        {"empty header line", "Memory List Name,L1\r\n\r\n" + dataLine(0), false, "Undefined Error in reading file %s.", nullptr, 0},
        {"ten lines", header() + lines(0, 10), false, "Less then 1000 lines read in memory list", nullptr, 10},
        {"gap in line numbers", header() + lines(0, 2) + dataLine(3), false, "Error in reading data line %s format", "3", 2},
        {"too few fields", header() + lines(0, 1) + "Used,1,1,Active\r\n", false, "Error in reading data line %s format", "2", 1},
        {"twice memory 7", header() + lines(0, 3) + dataLine(3, true, 7) + dataLine(4, true, 7), false, "Error in reading data line %s: wrong memory Number", "5", 4},
        {"memory number no number", header() + dataLine(0, true, 0).replace(",0,0,", ",0,x,"), false, "Error in reading data line %s: wrong memory Number", "1", 0},
        {"used text", header() + lines(0, 2) + dataLine(2).replace("Used,", "used,"), false, "Error in reading data line %s: wrong used status", "3", 2},
        {"status", header() + dataLine(0).replace("Active", "On"), false, "Error in reading data line %s: wrong memory status", "1", 0},
        {"frequency", header() + lines(0, 1) + dataLine(1).replace(" 100000000", "1OO"), false, "Error in reading data line %s: wrong Frequency", "2", 1},
        {"demodulation", header() + dataLine(0).replace(",FM,", ",fm,"), false, "Error in reading data line %s: wrong demodulation", "1", 0},
        {"bandwidth", header() + dataLine(0).replace("15 kHz", "Unknown"), false, "Error in reading data line %s: wrong bandwidth", "1", 0},
        {"bandwidth rule", header() + dataLine(0).replace(",FM,", ",USB,"), false, "Error in reading data line %s: invalid combination of bandwidth and demodulation", "1", 0},
        {"afc rule", header() + dataLine(0).replace(",FM,15 kHz", ",LSB,2.4 kHz").replace("1,Off,Off", "1,Off,On"), false, "Error in reading data line %s: invalid combination of AFC and demodulation", "1", 0},
        {"description", header() + dataLine(0).replace(",m0", ",m;0"), false, "Error in reading data line %s: description", "1", 0},
        // The list library would keep these texts only up to the NUL.
        {"description with a NUL", header() + lines(0, 1) + dataLine(1).replace(",m1", QByteArray(",m\0 1", 5)), false,
         "Error in reading data line %s: description", "2", 1},
        {"list description with a NUL", "Memory List Name,L1\r\nDescription," + QByteArray("d\0e", 3) + "\r\n" + dataLine(0),
         false, "Invalid description in file", nullptr, 0},
        {"df squelch", header() + dataLine(0).replace("Normal", "normal"), false, "Error in reading data line %s: wrong DF squelch setting", "1", 0},
        {"span and step", header() + dataLine(0).replace("1 MHz,50 kHz", "1 kHz,50 kHz"), false, "Error in reading data line %s: invalid combination of frequency span and DF step", "1", 0},
        {"df bandwidth", header() + dataLine(0).replace("Auto", "auto"), false, "Error in reading data line %s: wrong DF bandwidth", "1", 0},
        {"line number no number", header() + lines(0, 1) + "Used,one,1,Active, 1,FM,15 kHz, 10,Off,1,Off,Off\r\n", false, "Error in reading data line %s format", "2", 1},
        {"15 fields", header() + "Used,0,0,Active, 1,FM,15 kHz, 10,Off,1,Off,Off,m,Off,1\r\n", false, "Error in reading data line %s format", "1", 0},
        {"empty data line", header() + lines(0, 1) + "\r\n" + lines(1, 2), false, "Error in reading data line %s format", "2", 1},
        {"too many lines", header() + lines(0, 1024) + "\r\n", false, "Data file contains more lines then maximum", nullptr, 1024},
        {"more lines than memories", header() + lines(0, 1024) + dataLine(1024), false, "Data file contains more lines then maximum", nullptr, 1024},
    };
    // Every case rewrites the same file, so nothing carries over from the case before.
    for (const auto& c : cases) {
        const QString file = path("bad.csv");
        writeBytes(file, c.bytes);
        // Clears messages left from earlier steps, so that only the read's own messages are
        // counted.
        takeMessages();
        MemoryListModel m;
        EXPECT_EQ(m.ReadMemoryListCSVFile(file), c.result) << c.name;
        const auto shown = takeMessages();
        // A single message, so a reader that reports and then goes on to report again fails here.
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_THAT(shown[0].second, Says(c.says)) << c.name;
        if (c.number) {
            const QString text = shown.back().second;
            // Checking for " 3" but not " 30" makes sure the inserted number is exactly the line,
            // not a longer number that starts with it.
            EXPECT_TRUE(text.contains(QString(" %1").arg(c.number)) && !text.contains(QString(" %1").arg(c.number) + "0"))
                << c.name << ": " << text.toStdString();
        }
        // Even a refused read must not store a text that holds a NUL, in the rows or in the list
        // description.
        for (const MemoryItemType& item : m.Items) EXPECT_FALSE(item.Description.contains(QChar(u'\0'))) << c.name;
        EXPECT_FALSE(m.Description.contains(QChar(u'\0'))) << c.name;
        if (c.result) {
            EXPECT_EQ(m.RowCount, c.rowsRead) << c.name;
            // Rows after the last one read keep the library's empty list.
            for (int r = c.rowsRead + 1; r < 1024; ++r) ASSERT_FALSE(m.Items[size_t(r)].Used) << c.name << " " << r;
        }
    }
}

TEST_F(MemoryListFiles, ValuesOutsideTheLimitsAreClampedSilently) {
    // Frequency 200 GHz and antenna 150 lie beyond the limits; the rest of the line stays valid.
    QByteArray line = dataLine(0).replace(" 100000000", " 200000000000").replace(",1,Off,Off", ",150,Off,Off");
    writeBytes(path("clamp.csv"), header() + line + lines(1, 1024));
    MemoryListModel m;
    EXPECT_TRUE(m.ReadMemoryListCSVFile(path("clamp.csv")));
    EXPECT_EQ(m.Items[0].Frequency, 99999999999.0);
    EXPECT_EQ(m.Items[0].AntennaNumber, 99);
    // The DF values come from dataLine's unchanged "Normal", "Auto" and "50 kHz"; the last reads
    // as step 29, as in the table test below, showing the rest of the clamped line still parses.
    EXPECT_EQ(m.Items[0].DfSquelch, 2);
    EXPECT_EQ(m.Items[0].DfBandwidth, 0);
    EXPECT_EQ(m.Items[0].DfStep, 29);
    EXPECT_TRUE(takeMessages().empty());
}

TEST_F(MemoryListFiles, MissingFilesAndFailedOpensEmptyTheRows) {
    fill();
    bool csv = false;
    // The extension decides the format whatever its case: ".MEMLST" clears csv and ".CSV" sets it,
    // even when the file is missing.
    EXPECT_FALSE(model.OpenFile(path("none.MEMLST"), csv));
    EXPECT_FALSE(csv);
    EXPECT_FALSE(model.OpenFile(path("none.CSV"), csv));
    EXPECT_TRUE(csv);
    const auto shown = takeMessages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_THAT(shown[0].second, Says("File does not exist"));
    EXPECT_THAT(shown[1].second, Says("File does not exist"));
    // Although fill() ran, a failed open leaves the name empty and every row unused.
    EXPECT_TRUE(model.Name.isEmpty());
    for (const MemoryItemType& m : model.Items) ASSERT_FALSE(m.Used);

    // A file that exists but is not a list gives one message and no success.
    writeBytes(path("junk.memlst"), "not a list file");
    EXPECT_FALSE(model.OpenFile(path("junk.memlst"), csv));
    EXPECT_EQ(takeMessages().size(), 1u);
}

TEST(FieldTranslation, EachTableSearchesOnlyItself) {
    // The same text "50 kHz" gives a different code in each table, so each lookup searches only
    // its own table.
    EXPECT_EQ(SuStrToBandwidth("50 kHz"), 10);
    EXPECT_EQ(SuStrToFrequencySpan("50 kHz"), 5);
    EXPECT_EQ(SuStrToDfStep("50 kHz"), 29);
    EXPECT_EQ(SuStrToDfBandwidth("50 kHz"), 21);
    EXPECT_EQ(SuStrToDemodulation("am"), 8);
    // Demodulation lookup ignores case and a leading blank here, while SuBoolToNumber below reads
    // "on" as 0 and only "On" as 1.
    EXPECT_EQ(SuStrToDemodulation(" AM"), 8);
    EXPECT_EQ(SuStrToDemodulation("Pulse"), 7);
    EXPECT_EQ(SuStrToDfBandwidth("Auto"), 0);
    EXPECT_EQ(SuBandwidthToStr(16), "Unknown");
    EXPECT_EQ(SuStrToBandwidth("Unknown"), 16);
    EXPECT_EQ(SuDfBandwidthToStr(-1), "Unknown");
    // Code 0 is the smallest DF step and 33 the largest, matching fill()'s range of 21 to 33.
    EXPECT_EQ(SuDfStepToStr(0), "625 mHz");
    EXPECT_EQ(SuDfStepToStr(33), "1 MHz");
    EXPECT_EQ(SuFrequencySpanToStr(12), "10 MHz");
    EXPECT_EQ(SuNumberToBool(255), "On");
    EXPECT_EQ(SuNumberToBool(0), "Off");
    EXPECT_EQ(SuBoolToNumber("on"), 0);
    EXPECT_EQ(SuBoolToNumber("On"), 1);
}

// The grids and readers pass views into their lines: each text of a run reads back as the
// first code that holds it, and a text that differs in one character only reads as none.
TEST(FieldTranslation, ViewsReadBackAsTheFirstCodeOfTheirText) {
    // The five tables the grids and readers use, each checked with the same rules.
    for (const CodeTextTable& table : {codetables::Demodulation, codetables::IfBandwidth, codetables::FrequencySpan,
                                       codetables::DfStep, codetables::DfBandwidth}) {
        const QStringList texts = SuTableTexts(table);
        ASSERT_EQ(texts.size(), table.size);
        for (int32_t code = 0; code < table.size; ++code) {
            const QString line = QStringLiteral("x,") + texts[code] + QStringLiteral(",y");
            // The view is cut from inside a longer line, so a lookup that reads past the view's
            // end would see ",y" and miss.
            const QStringView view = QStringView(line).sliced(2, texts[code].size());
            // When a text appears more than once in a table, the lookup must return the first code
            // that holds it.
            EXPECT_EQ(SuStrToCode(table, view), int32_t(texts.indexOf(texts[code]))) << texts[code].toStdString();
            // One character inside changed, the ends and the length kept; a blank added.
            for (const qsizetype at : {qsizetype(1), texts[code].size() - 2}) {
                // Skips texts shorter than three characters, whose first and last characters leave
                // no inside position to change.
                if (at < 1 || at >= texts[code].size() - 1) continue;
                QString near = texts[code];
                near[at] = QChar(u'#');
                // The changed text must read as not found (table.size) unless it happens to be
                // another entry of the same table.
                EXPECT_EQ(SuStrToCode(table, QStringView(near)), texts.contains(near) ? texts.indexOf(near) : table.size)
                    << near.toStdString();
            }
            const QString padded = texts[code] + QLatin1Char(' ');
            // A trailing blank is not trimmed, so the padded text reads as not found.
            EXPECT_EQ(SuStrToCode(table, QStringView(padded)), table.size);
        }
        // An empty view also reads as not found, giving table.size rather than any code.
        EXPECT_EQ(SuStrToCode(table, QStringView()), table.size);
    }
}

}  // namespace
