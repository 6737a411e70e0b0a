// Hostile picture files opened as File > Open opens them, each in a child process whose peak
// memory and finishing are measured: headers declaring huge pictures, a metafile whose
// records paint far more than its canvas, the size asked of a 2 GB file, a device and FIFOs
// named as pictures, and the image library letting go of an opened PCX.
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <iostream>
#include <map>

#include "child_run.h"
#include "cpu_time.h"
#include "png_bombs.h"
#include "screens/image_library.h"
#include "screens/picture_files.h"
#include "screens_test_support.h"
#include "shell/startup.h"
#include "sim_process.h"

namespace {

using scrtest::ScreensTest;
using Report = std::map<QString, QString>;

constexpr int kChildDeadlineSeconds = 180;  // for a hang; a loaded machine takes long over the large PCX

// What a case reported from its child, and how the child did.
struct ChildRun {
    bool finished = false;  // answered in time, its expectations held
    double seconds = 0;
    long grownKiB = 0;  // peak resident size over the size when the case began
    Report report;
    QString at(const char* key) const {
        auto it = report.find(QString::fromLatin1(key));
        return it == report.end() ? QString() : it->second;
    }
    long reported(const char* key) const {
        auto it = report.find(QString::fromLatin1(key));
        return it == report.end() ? -1 : it->second.toLong();
    }
};

using Loader = bool (*)(const QString&, int16_t);
const std::map<QString, Loader> kLoaders = {{"bmp", ImgLoadBmp}, {"pcx", ImgLoadPcx}, {"png", ImgLoadPng}, {"wmf", ImgLoadWmf}};

QString lastMessage() { return seam::messageLog().empty() ? QString() : seam::messageLog().back().text; }

class PictureBombs : public ScreensTest {
protected:
    // The pictures whose headers or records ask for far more than they hold, made by the
    // test's own process in its folder, where its children open them.
    void makeBombs() {
        folder = childrun::sharedFolder(dir.path());
        if (childrun::inChild()) return;
        QString errors;
        simproc::runPython(
            QStringLiteral("import runpy, sys; sys.argv = sys.argv[1:]; runpy.run_path(sys.argv[0], run_name='__main__')"),
            {simproc::sourceDir() + "/app/tests/screens/picture_bombs.py", folder}, &errors);
        ASSERT_TRUE(errors.isEmpty()) << errors.toStdString();
    }
    QString at(const char* name) const {
        return (folder.isEmpty() ? dir.path() : folder) + QLatin1Char('/') + QString::fromLatin1(name);
    }

    QString folder;  // where the files of the cases stand, when they were made for children

    // Runs one case in a child with the main-window stand-in; the case fills its report, and
    // the number of screen windows left open joins it.
    static ChildRun runCase(const char* name, const std::function<void(Report&)>& work) {
        const childrun::Outcome out = childrun::runInChild(
            [&] {
                Report report;
                QApplication::processEvents();
                work(report);
                report["windows"] = QString::number(WinCountKind(WindowScreen));
                std::string said;
                for (const auto& [key, value] : report) said += (key + "=" + value + "\n").toStdString();
                return said;
            },
            {kChildDeadlineSeconds});
        ChildRun run;
        run.finished = out.ended;
        run.seconds = out.seconds;
        run.grownKiB = out.grownKiB;
        for (const QString& line : QString::fromStdString(out.answer).split('\n', Qt::SkipEmptyParts))
            run.report[line.section('=', 0, 0)] = line.section('=', 1);
        std::cout << name << ": " << (run.finished ? "finished" : "did not finish") << " in " << run.seconds
                  << " s, grown " << run.grownKiB / 1024 << " MiB";
        if (run.reported("retainedKiB") >= 0) std::cout << ", kept " << run.reported("retainedKiB") / 1024 << " MiB";
        std::cout << "\n";
        return run;
    }

    // Opens the file by its format's loader in a child: it must be refused with the message,
    // leave no window and grow the child by less than the bound.
    void expectRefused(const char* name, const char* message, long boundKiB) const {
        SCOPED_TRACE(name);
        const QString file = at(name);
        const ChildRun run = runCase(name, [&](Report& report) {
            report["opened"] = QString::number(kLoaders.at(file.section('.', -1))(file, SubKindPicture));
            report["message"] = lastMessage();
        });
        EXPECT_TRUE(run.finished);
        if (!run.finished) return;
        EXPECT_EQ(run.at("opened"), "0");
        EXPECT_EQ(run.at("windows"), "0");
        EXPECT_EQ(run.at("message"), message);
        EXPECT_LT(run.grownKiB, boundKiB);
    }

    QTemporaryDir dir;
};

TEST_F(PictureBombs, HugeDeclaredPicturesAreRefusedWithTheirFormatsMessage) {
    ASSERT_NO_FATAL_FAILURE(makeBombs());
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"bomb.png", "Error loading Graphics File (.PNG)."},
        {"header.png", "Error loading Graphics File (.PNG)."},
        {"bomb.pcx", "Error loading Graphics File (.PCX)."},
        {"bomb.bmp", "Error loading Graphics File (.BMP)."},
        {"stretch.wmf", "Error loading Windows Metafile (.WMF)."},
    };
    for (const auto& c : cases) expectRefused(c.file, c.message, 64 << 10);
}

// Large files whose bytes are mostly a hole, made at the test's run: a small picture's header
// before gigabytes of nothing, scan lines stored far wider than the picture, and a DIB of more
// pixels than the budget stretched onto one. None may cost more than its picture can need.
TEST_F(PictureBombs, LargeFilesAndWhatTheyDecodeAreBoundByThePicture) {
    folder = childrun::sharedFolder(dir.path());
    QString errors;
    if (!childrun::inChild())
        simproc::runPython(QStringLiteral(R"(
import os, struct, sys, zlib
folder = sys.argv[1]

def sparse(name, head, size, tail=b""):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(head)
        f.truncate(size - len(tail))
        f.seek(size - len(tail))
        f.write(tail)

ihdr = struct.pack(">IIBBBBB", 320, 240, 8, 2, 0, 0, 0)
png = b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + b"IHDR" + ihdr + struct.pack(">I", zlib.crc32(b"IHDR" + ihdr))
sparse("sparse.png", png, 40 << 30)

def pcx(width, height, planes, per_line):
    header = bytearray(128)
    header[0:4] = b"\x0a\x05\x01\x08"
    struct.pack_into("<HHHHHH", header, 4, 0, 0, width - 1, height - 1, 96, 96)
    header[65] = planes
    struct.pack_into("<HH", header, 66, per_line, 1)
    return bytes(header)
sparse("sparse.pcx", pcx(320, 240, 3, 320), 40 << 30)
# 64 x 32767 pixels in lines of 65535 bytes: literal zeros, just enough of them by the
# run-length ratio, then the palette.
sparse("lines.pcx", pcx(64, 32767, 1, 65535), 128 + (65535 * 32767) // 32 + 1 + 769, b"\x0c" + bytes(768))

side = 8200  # one DIB of more pixels than the budget allows
key = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 64, 64, 96, 0)
checksum = 0
for i in range(0, 20, 2):
    checksum ^= struct.unpack_from("<H", key, i)[0]
bits = (side * 3 + 3) // 4 * 4 * side
dib = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, bits, 0, 0, 0, 0)
args = struct.pack("<I8h", 0x00CC0020, side, side, 0, 0, 1, 1, 0, 0) + dib
words = 3 + (len(args) + bits) // 2
record = struct.pack("<IH", words, 0x0B41) + args
end = struct.pack("<IH", 3, 0)
header = struct.pack("<HHHIHIH", 1, 9, 0x0300, 9 + words + 3, 0, words, 0)
head = key + struct.pack("<H", checksum) + header + record
sparse("dib.wmf", head, len(head) + bits + len(end), end)
)"),
                           {folder}, &errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString();
    const struct {
        const char* file;
        const char* message;
        long boundKiB;  // over the size at the start
    } cases[] = {
        {"sparse.png", "Error loading Graphics File (.PNG).", 64 << 10},
        {"sparse.pcx", "Error loading Graphics File (.PCX).", 64 << 10},
        {"lines.pcx", "Error loading Graphics File (.PCX).", 64 << 10},
        // The metafile is read whole (as any metafile is); its DIB is never decoded.
        {"dib.wmf", "Error loading Windows Metafile (.WMF).", (200 << 10) + (64 << 10)},
    };
    for (const auto& c : cases) expectRefused(c.file, c.message, c.boundKiB);
}

// Sound PNGs that ask a careless reader for gigabytes of inflating: a zlib stream that goes
// on with zeros past the last row, and a 1 x 1 picture behind compressed texts of 8 MiB each.
// File > Open shows each in its window at the cost of its picture, timed by the child's CPU
// after a plain picture has set up what the first window of a run sets up.
TEST_F(PictureBombs, PngsAskingForGigabytesOfInflatingOpenAtThePicturesCost) {
    const struct {
        const char* file;
        QByteArray bytes;
        const char* size;
    } cases[] = {
        {"trailing.png", pngbomb::trailingZeros(320, 240, 1024), "320x240"},
        {"texts.png", pngbomb::textChunks(40, (8 << 20) - 64), "1x1"},
    };
    const QString plain = at("plain.png");
    ASSERT_TRUE(scrtest::testPicture(320, 240).save(plain));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QFile f(at(c.file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(c.bytes), c.bytes.size());
        f.close();
        const QString file = at(c.file);
        const ChildRun run = runCase(c.file, [&](Report& report) {
            ImgLoadPng(plain, SubKindPicture);
            const double start = processCpuSeconds();
            report["opened"] = QString::number(ImgLoadPng(file, SubKindPicture));
            report["cpu"] = QString::number(processCpuSeconds() - start);
            report["message"] = lastMessage();
            const int16_t index = WinActiveIndex();
            report["size"] = QStringLiteral("%1x%2").arg(WinGraphWidth(index)).arg(WinGraphHeight(index));
        });
        ASSERT_TRUE(run.finished);
        std::cout << c.file << ": " << run.at("cpu").toStdString() << " s of CPU\n";
        EXPECT_EQ(run.at("opened"), "1");
        EXPECT_EQ(run.at("windows"), "2");
        EXPECT_EQ(run.at("message"), "");
        EXPECT_EQ(run.at("size"), c.size);
        EXPECT_LT(run.at("cpu").toDouble(), 0.5);
    }
}

TEST_F(PictureBombs, SizeOfALargeFileIsReadFromItsHeaderAlone) {
    ASSERT_TRUE(scrtest::testPicture(642, 442).save(at("big.png")));
    QFile big(at("big.png"));
    ASSERT_TRUE(big.resize(qint64(2) << 30));  // a hole after the picture: large, but quick to make
    const QString file = at("big.png");
    const ChildRun run = runCase("size of big.png", [&](Report& report) {
        ImgFileInfo info{};
        report["status"] = QString::number(pixlor_calls::getFileInfo(file, info));
        report["size"] = QStringLiteral("%1x%2").arg(info.Width).arg(info.Height);
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.at("status"), "0");
    EXPECT_EQ(run.at("size"), "642x442");
    EXPECT_LT(run.grownKiB, 32 << 10);
}

TEST_F(PictureBombs, DevicesAndFifosNamedAsPicturesAreRefusedWithoutWaiting) {
    for (const char* name : {"zero.bmp", "zero.wmf", "zero.png", "zero.pcx"})
        ASSERT_EQ(symlink("/dev/zero", at(name).toLocal8Bit().constData()), 0);
    for (const char* name : {"fifo.bmp", "fifo.wmf", "fifo.png", "fifo.pcx"})
        ASSERT_EQ(mkfifo(at(name).toLocal8Bit().constData(), 0600), 0);
    for (const char* stem : {"zero", "fifo"}) {
        SCOPED_TRACE(stem);
        const QString file = at(stem);
        const ChildRun run = runCase(stem, [&](Report& report) {
            int opened = 0;
            QStringList messages, refused;
            for (const char* ext : {"bmp", "wmf", "png", "pcx"}) {
                opened += kLoaders.at(QString::fromLatin1(ext))(file + "." + ext, SubKindPicture);
                messages << lastMessage();
            }
            // The loaders themselves, reached without the size probe before them.
            PictureBox box;
            refused << (ImgDecodeBmp(file + ".bmp", box) != 0 ? "refused" : "read");
            refused << (ImgDecodeWmf(file + ".wmf", box) != 0 ? "refused" : "read");
            QImage canvas(8, 8, QImage::Format_RGB32);
            const gdi::HDC dc = gdi::createDc(&canvas);
            refused << (pixlor_calls::pngToDc(file + ".png", dc) != 0 ? "refused" : "read");
            gdi::deleteDc(dc);
            int16_t width = 0, height = 0;
            refused << (pixlor_calls::pcxToMem(file + ".pcx", width, height) != 0 ? "refused" : "read");
            report["opened"] = QString::number(opened);
            report["messages"] = messages.join('|');
            report["loaders"] = refused.join(' ');
        });
        EXPECT_TRUE(run.finished);
        if (!run.finished) continue;
        EXPECT_EQ(run.at("opened"), "0");
        EXPECT_EQ(run.at("windows"), "0");
        EXPECT_EQ(run.at("messages"),
                  "Error loading Graphics File (.BMP).|Error loading Windows Metafile (.WMF)."
                  "|Error loading Graphics File (.PNG).|Error loading Graphics File (.PCX).");
        EXPECT_EQ(run.at("loaders"), "refused refused refused refused");
        EXPECT_LT(run.grownKiB, 64 << 10);
    }
}

TEST_F(PictureBombs, ImageLibraryLetsGoOfAPcxOnceItIsShown) {
    // 8192 x 8192 is as large as a picture may be: 192 MiB of pixels in the library.
    QString errors;
    simproc::runPython(QStringLiteral(R"(
import struct, sys
side = 8192
header = bytearray(128)
header[0:4] = b"\x0a\x05\x01\x08"
struct.pack_into("<HHHHHH", header, 4, 0, 0, side - 1, side - 1, 96, 96)
header[65] = 1
struct.pack_into("<HH", header, 66, side, 1)
row = b"\xff\x07" * (side // 63) + bytes([0xC0 | side % 63, 7])
open(sys.argv[1], "wb").write(bytes(header) + row * side + b"\x0c" + bytes(range(256)) * 3)
)"),
                       {at("large.pcx")}, &errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString();
    const QString file = at("large.pcx");
    const ChildRun run = runCase("open and close large.pcx", [&](Report& report) {
        // Opened, shown and closed twice: the second open must not find the first still held.
        const long baseline = procmem::statusKiB("VmRSS:");
        int opened = 0;
        for (int round = 0; round < 2; ++round) {
            opened += ImgLoadPcx(file, SubKindPicture);
            for (int16_t i = WinNextUsed(0); i != 0; i = WinNextUsed(0)) WinCloseWindow(i);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
        report["opened"] = QString::number(opened);
        report["retainedKiB"] = QString::number(procmem::statusKiB("VmRSS:") - baseline);
    });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.at("opened"), "2");
    EXPECT_EQ(run.at("windows"), "0");
    EXPECT_LT(run.reported("retainedKiB"), 64 << 10);
}

}  // namespace
