// The editors' CSV readers and the File menu's CSV recognition against files that are not
// what a list would be: a huge file, a huge line, a million lines, a device and a FIFO.
// Each reading runs in a child, watched for its peak memory and for finishing at all.
#include "editors/antenna_list_model.h"
#include "editors/csv_lines.h"
#include "editors/csv_recognition.h"
#include "editors/kfactor_table_model.h"
#include "editors/memory_list_model.h"
#include "editors/suppress_list_model.h"
#include "shell/message_service.h"
#include "editor_test_support.h"
#include "child_run.h"
#include "cpu_time.h"
#include "text_ids.h"

#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include <cctype>
#include <cstdio>
#include <functional>

namespace {

constexpr long kLimitKiB = 96 << 10;
constexpr int kLimitSeconds = 20;

struct Kind {
    const char* name;
    FileKind kind;
    const char* header;           // the two header lines
    QByteArray (*body)(int n);    // data lines, past the kind's maximum when n is large enough
    bool (*read)(const QString& path);
};

QByteArray repeated(const QByteArray& line, int times) {
    QByteArray out;
    out.reserve(line.size() * times);
    for (int i = 0; i < times; ++i) out += line;
    return out;
}

constexpr int kManyLines = 1000000;

const Kind kHostileKinds[] = {
    {"memory", filekind::Memory, "Memory List Name,Many\r\nDescription,\r\n",
     [](int n) {
         MemoryListModel m;
         m.Clear();
         const QByteArray written = m.CsvBytes();
         const qsizetype data = written.indexOf("\r\n", written.indexOf("\r\n") + 2) + 2;
         return written.mid(data) + repeated("x,y\r\n", n);
     },
     [](const QString& p) {
         MemoryListModel m;
         return m.ReadMemoryListCSVFile(p);
     }},
    {"k-factor", filekind::Kfactor, "K-Factor Table Name,Many\r\nDescription,\r\n",
     [](int n) {
         QByteArray out;
         for (int i = 1; i <= 1000; ++i) out += QByteArray::number(i) + ", 20000000, 1, 1\r\n";
         return out + repeated("x,y\r\n", n);
     },
     [](const QString& p) {
         KFactorTableModel m;
         return m.ReadCsvFile(p);
     }},
    {"suppress", filekind::Suppress, "Suppress List Name,Many\r\nDescription,\r\n",
     [](int n) { return repeated("3,On, 1000, 2000,x\r\n", n); },
     [](const QString& p) {
         SuppressListModel m;
         return m.ReadSuppressListCSVFile(p);
     }},
    {"antenna", filekind::Antenna, "Antenna List Name,Many\r\nDescription,\r\n",
     [](int n) { return repeated("7\r\n", n); },
     [](const QString& p) {
         AntennaListModel m;
         return m.ReadAntennaCSVFile(p);
     }},
};

class CsvHostileFiles : public ListKindTest {
protected:
    CsvHostileFiles() : ListKindTest(filekind::Memory) {}

    QString write(const QString& name, const QByteArray& bytes, qint64 holeTo = 0, const QByteArray& after = {}) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // Zero bytes up to holeTo cost no disk: the file is large without being written.
        if (holeTo > 0) f.resize(holeTo);
        f.seek(f.size());
        f.write(after);
        return path;
    }

    // The reading in a child: its result and the ids of the messages it showed.
    static childrun::Outcome readInChild(const Kind& k, const QString& path) {
        return childrun::runInChild(
            [&] {
                EdSetEditorKind(k.kind);
                const bool ok = k.read(path);
                std::string report = ok ? "read" : "failed";
                for (const auto& [id, text] : takeMessages()) report += " " + std::to_string(id) + ":" + text.toStdString();
                return report;
            },
            {kLimitSeconds, kLimitKiB});
    }
};

void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

// One kind's reader at a time, each in its own children.
class CsvHostileReaders : public CsvHostileFiles, public ::testing::WithParamInterface<Kind> {};

// Every case finishes within the bounds and ends with the message a user expects: a file
// that is no regular file cannot be read; a file larger than any of the kind's lists can be
// is refused unread; one line past the kind's maximum refuses it; a line longer than any
// list holds refuses it with that line's format message.
TEST_P(CsvHostileReaders, StayBoundedAndSayWhy) {
    const Kind& k = GetParam();
    // The files are made once, by the test's own process; its children read them there.
    const QString folder = childrun::sharedFolder(dir.path());
    const bool make = !childrun::inChild();
    const QString fifo = folder + "/fifo.csv";
    const QString zero = folder + "/zero.csv";
    if (make) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        ASSERT_TRUE(QFile::link("/dev/zero", zero));
    }

    EdSetEditorKind(k.kind);
    const QByteArray header(k.header);
    const QString name = QString::fromLatin1(k.name);
    auto made = [&](const QString& file, const std::function<QString()>& write) { return make ? write() : folder + "/" + file; };
    // Format message of the first data line, by its number.
    const std::string longLine = "12782:Error in reading data line 1 format";
    const std::string undefined = "failed 12819:Undefined Error in reading file ";
    const std::string tooLarge = "failed 12775:Invalid number of lines in file";
    const QByteArray tooLong(2 * kCsvMaxLineLength, 'x');
    // Lines past every kind's maximum that leave the file far below the largest it may be.
    constexpr int kPast = 2000;
    struct Case {
        const char* what;
        QString path;
        std::string expected;  // start of the report
    };
    const Case cases[] = {
        {"a 1 GiB file", made(name + "-big.csv", [&] { return write(name + "-big.csv", header + "1,", qint64(1) << 30); }),
         tooLarge},
        {"a 100 MB line",
         made(name + "-line.csv", [&] { return write(name + "-line.csv", header + "1,", 100 << 20, "\r\n"); }),
         tooLarge},
        {"a line longer than any list's",
         made(name + "-long.csv", [&] { return write(name + "-long.csv", header + "1," + tooLong + "\r\n\r\n"); }),
         "failed " + longLine},
        {"a million lines",
         made(name + "-many.csv", [&] { return write(name + "-many.csv", header + k.body(kManyLines)); }), tooLarge},
        {"lines past the maximum",
         made(name + "-past.csv", [&] { return write(name + "-past.csv", header + k.body(kPast)); }),
         "failed 12781:Data file contains more lines then maximum"},
        {"a link to /dev/zero", zero, undefined + "zero.csv."},
        {"a FIFO", fifo, undefined + "fifo.csv."},
    };
    for (const Case& c : cases) {
        const childrun::Outcome run = readInChild(k, c.path);
        const double grownMiB = double(run.grownKiB) / 1024.0;
        std::printf("[ measured ] %s reader, %s: %.1f MiB, %.2f s\n", k.name, c.what, grownMiB, run.seconds);
        EXPECT_TRUE(run.ended) << k.name << ", " << c.what << ": stopped at " << grownMiB << " MiB, "
                               << run.seconds << " s";
        EXPECT_EQ(run.answer.substr(0, c.expected.size()), c.expected) << k.name << ", " << c.what << ": "
                                                                       << run.answer.substr(0, 300);
    }
}

// A file without line breaks, larger than any of the kind's lists by far, is refused at
// once: it used to be read whole before the same message, for 0.4 to 9 s of CPU as the page
// cache took it. The CPU time of the reading is taken in the child, whatever else the
// machine does.
TEST_P(CsvHostileReaders, AHugeFileWithoutLineBreaksIsRefusedAtOnce) {
    const Kind& k = GetParam();
    const QString folder = childrun::sharedFolder(dir.path());
    const QString name = QString::fromLatin1(k.name) + "-2GiB.csv";
    const QByteArray firstLine = QByteArray(k.header).left(QByteArray(k.header).indexOf("\r\n"));
    const QString path = childrun::inChild() ? folder + "/" + name : write(name, firstLine, qint64(2) << 30);
    const childrun::Outcome run = childrun::runInChild(
        [&] {
            EdSetEditorKind(k.kind);
            // The reading only: what the first message shown costs the process comes before.
            MsgShow(txt::MsgCsvLineCount);
            takeMessages();
            const double start = processCpuSeconds();
            const bool ok = k.read(path);
            const double cpu = processCpuSeconds() - start;
            std::string report = ok ? "read" : "failed";
            for (const auto& [id, text] : takeMessages()) report += " " + std::to_string(id) + ":" + text.toStdString();
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "|%.3f", cpu);
            return report + seconds;
        },
        {kLimitSeconds, kLimitKiB});
    ASSERT_TRUE(run.ended) << k.name;
    const size_t bar = run.answer.rfind('|');
    ASSERT_NE(bar, std::string::npos) << run.answer;
    const double cpu = std::stod(run.answer.substr(bar + 1));
    std::printf("[ measured ] %s reader, 2 GiB without line breaks: %.3f s of CPU\n", k.name, cpu);
    EXPECT_EQ(run.answer.substr(0, bar), "failed 12775:Invalid number of lines in file");
    EXPECT_LT(cpu, 0.1) << k.name;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, CsvHostileReaders, ::testing::ValuesIn(kHostileKinds), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
});

// A header line longer than any list writes is refused with that line's own message.
TEST_F(CsvHostileFiles, AHeaderLineTooLongGetsItsMessage) {
    const QString tooLong(kCsvMaxLineLength, QLatin1Char('n'));
    const std::pair<QByteArray, int> cases[] = {
        {"Memory List Name,Long," + tooLong.toLatin1() + "\r\nDescription,\r\n\r\n", 12777},
        {"Memory List Name,Long\r\nDescription," + tooLong.toLatin1() + "\r\n\r\n", 12779},
    };
    for (const auto& [bytes, id] : cases) {
        MemoryListModel m;
        EXPECT_FALSE(m.ReadMemoryListCSVFile(write("long.csv", bytes)));
        const auto shown = takeMessages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, id);
    }
}

// File > Open and a drop recognise a CSV file by its first line: a FIFO or a device named
// .csv is no list, and the recognition returns at once instead of blocking in open().
TEST_F(CsvHostileFiles, RecognitionTakesOnlyRegularFiles) {
    const QString fifo = dir.filePath("fifo.csv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath("zero.csv");
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    const QString memory = write("mem.csv", "Memory List Name,M\r\nDescription,\r\n");
    const QString linked = dir.filePath("linked.csv");
    ASSERT_TRUE(QFile::link(memory, linked));
    const std::pair<QString, int> cases[] = {{fifo, 7}, {zero, 7}, {memory, 3}, {linked, 3}};
    for (const auto& [path, kind] : cases) {
        const childrun::Outcome run = childrun::runInChild([&] { return std::to_string(CsvListKind(path)); }, {10, kLimitKiB});
        EXPECT_TRUE(run.ended) << path.toStdString();
        EXPECT_EQ(run.answer, std::to_string(kind)) << path.toStdString();
    }
}

}  // namespace
