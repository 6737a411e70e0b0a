// Pixlor judged by ImageMagick: what we write must decode to the original pixels, and what
// ImageMagick writes must decode to what ImageMagick itself reads from it.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <functional>
#include <iostream>
#include <random>
#include <string>

#include "cpu_time.h"
#include "exit_within.h"
#include "gdi/gdi.h"
#include "judge_process.h"
#include "pixlor.h"
#include "png_bombs.h"

namespace {

struct ProcessResult {
    int exitCode = -1;
    QString output;
};

ProcessResult run(const QString& program, const QStringList& args) {
    const JudgeResult r = runJudge(program, args, QProcess::MergedChannels);
    return {r.exitCode, QString::fromLocal8Bit(r.out).trimmed()};
}

// Number of differing pixels, as ImageMagick counts them; -1 when it cannot compare.
long differingPixels(const QString& a, const QString& b) {
    ProcessResult r = run("/usr/bin/compare", {"-metric", "AE", a, b, "null:"});
    bool ok = false;
    long n = r.output.toLong(&ok);
    return (r.exitCode == 0 || r.exitCode == 1) && ok ? n : -1;
}

// A screen-like picture: flat areas, hard edges, a gradient and noise, so runs, literals
// and every byte value occur.
QImage screenPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (y < height / 4) line[x] = qRgb(0, 0, 128 + (x / 40) % 2 * 100);
            else if (y < height / 2) line[x] = qRgb(x & 0xFF, y & 0xFF, (x + y) & 0xFF);
            else if (x < width / 2) line[x] = qRgb(random() & 0xFF, random() & 0xFF, random() & 0xFF);
            else line[x] = (x / 3 + y / 5) % 7 ? qRgb(206, 207, 206) : qRgb(255, 255, 0);
        }
    }
    return image;
}

// A device context over a white image of the given size, as the program sizes and clears
// a picture box before a picture is drawn into it.
struct Canvas {
    QImage image;
    gdi::HDC dc = nullptr;
    Canvas(int width, int height) : image(width, height, QImage::Format_RGB32) {
        image.fill(Qt::white);
        dc = gdi::createDc(&image);
    }
    ~Canvas() { gdi::deleteDc(dc); }
};

class Pixlor : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string path(const char* name) const { return QDir(dir.path()).filePath(name).toStdString(); }
    QString qpath(const char* name) const { return QDir(dir.path()).filePath(name); }
    void magick(const QStringList& args) {
        ProcessResult r = run("/usr/bin/convert", args);
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    }
    // Decodes a PCX through the library's image into a canvas and saves it for ImageMagick.
    void pcxToPng(const char* pcx, const char* png, int expectWidth, int expectHeight) {
        int16_t w = 0, h = 0;
        ASSERT_EQ(ImgPcxToMem(path(pcx).c_str(), &w, &h), kPixlorOk);
        ASSERT_EQ(w, expectWidth);
        ASSERT_EQ(h, expectHeight);
        Canvas canvas(w, h);
        int32_t progress = 0;
        ASSERT_EQ(ImgMemToDc(canvas.dc, 1, &progress), kPixlorOk);
        EXPECT_EQ(progress, h);
        ASSERT_EQ(ImgDcToPng(path(png).c_str(), canvas.dc, h, w), kPixlorOk);
    }
};

// A judge that has not ended when the wait does is no answer: the test fails, saying so.
TEST(JudgeProcess, AJudgeStillRunningAtTheEndOfTheWaitFailsWithItsOwnMessage) {
    EXPECT_NONFATAL_FAILURE(
        EXPECT_EQ(runJudge(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, QProcess::SeparateChannels, 300).exitCode, -1),
        "/bin/sleep 30: still running after 300 ms; stopped");
}

TEST_F(Pixlor, TrueColourPictureWrittenAsPngAndPcxKeepsEveryPixel) {
    ASSERT_TRUE(screenPicture(642, 442).save(qpath("original.png")));
    ImgFileInfo info{};
    ASSERT_EQ(ImgGetFileInfo(path("original.png").c_str(), &info), kPixlorOk);
    ASSERT_EQ(info.Width, 642);
    ASSERT_EQ(info.Height, 442);

    Canvas canvas(info.Width, info.Height);
    ASSERT_EQ(ImgPngToDc(path("original.png").c_str(), canvas.dc), kPixlorOk);
    ASSERT_EQ(ImgDcToPng(path("ours.png").c_str(), canvas.dc, 442, 642), kPixlorOk);
    int32_t progress = 0;
    ASSERT_EQ(ImgDcToPcx(path("ours.pcx").c_str(), canvas.dc, 642, 442, 1, &progress), kPixlorOk);
    EXPECT_EQ(progress, 442);

    EXPECT_EQ(differingPixels(qpath("original.png"), qpath("ours.png")), 0);
    EXPECT_EQ(differingPixels(qpath("original.png"), qpath("ours.pcx")), 0);
    EXPECT_EQ(run("/usr/bin/identify", {"-format", "%w %h %m", qpath("ours.pcx")}).output, "642 442 PCX");
    EXPECT_EQ(run("/usr/bin/identify", {"-format", "%w %h %m", qpath("ours.png")}).output, "642 442 PNG");

    // Our PCX reads back through our own reader as well.
    pcxToPng("ours.pcx", "again.png", 642, 442);
    EXPECT_EQ(differingPixels(qpath("original.png"), qpath("again.png")), 0);
}

TEST_F(Pixlor, PcxFilesMadeByImageMagickReadAsImageMagickReadsThem) {
    struct Case {
        const char* name;
        int width;
        QStringList options;
        int planes;
    } cases[] = {
        {"palette.pcx", 642, {"-colors", "256", "-type", "Palette"}, 1},
        {"palette_odd.pcx", 641, {"-colors", "200", "-type", "Palette"}, 1},
        {"truecolour.pcx", 642, {"-type", "TrueColor"}, 3},
        {"truecolour_odd.pcx", 641, {"-type", "TrueColor"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(screenPicture(c.width, 300).save(qpath("source.png")));
        magick(QStringList{qpath("source.png"), "-alpha", "off"} + c.options + QStringList{QString("PCX:") + qpath(c.name)});
        QFile f(qpath(c.name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_EQ(int(uint8_t(f.read(128).at(65))), c.planes) << "ImageMagick wrote another kind of PCX";
        magick({qpath(c.name), "-alpha", "off", "PNG24:" + qpath("reference.png")});

        ImgFileInfo info{};
        ASSERT_EQ(ImgGetFileInfo(path(c.name).c_str(), &info), kPixlorOk);
        EXPECT_EQ(info.Width, c.width);
        EXPECT_EQ(info.Height, 300);
        pcxToPng(c.name, "ours.png", c.width, 300);
        EXPECT_EQ(differingPixels(qpath("reference.png"), qpath("ours.png")), 0);
    }
}

TEST_F(Pixlor, PngVariantsReadAsImageMagickReadsThem) {
    ASSERT_TRUE(screenPicture(300, 200).save(qpath("source.png")));
    const QStringList variants[] = {
        {"-interlace", "PNG", "PNG24:"},
        {"-colors", "100", "PNG8:"},
        {"-depth", "16", "PNG48:"},
        {"-colorspace", "Gray", "-depth", "8", "PNG:"},
    };
    int n = 0;
    for (QStringList options : variants) {
        SCOPED_TRACE(options.join(' ').toStdString());
        const QString target = options.takeLast() + qpath("variant.png");
        magick(QStringList{qpath("source.png")} + options + QStringList{target});
        magick({qpath("variant.png"), "-depth", "8", "PNG24:" + qpath("reference.png")});
        Canvas canvas(300, 200);
        ASSERT_EQ(ImgPngToDc(path("variant.png").c_str(), canvas.dc), kPixlorOk);
        ASSERT_EQ(ImgDcToPng(path("ours.png").c_str(), canvas.dc, 200, 300), kPixlorOk);
        EXPECT_EQ(differingPixels(qpath("reference.png"), qpath("ours.png")), 0);
        ++n;
    }
}

TEST_F(Pixlor, InterlacedPngsReadWholeAtEverySmallSize) {
    // The reading ends with the last row of the last pass: at sizes where some of the seven
    // passes hold nothing, it must still come, and not before the picture is whole.
    const QSize sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {3, 5}, {5, 3}, {8, 8}, {9, 10}, {17, 4}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        ASSERT_TRUE(screenPicture(size.width(), size.height()).save(qpath("plain.png")));
        magick({qpath("plain.png"), "-interlace", "PNG", "PNG24:" + qpath("interlaced.png")});
        QFile written(qpath("interlaced.png"));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        ASSERT_EQ(written.read(29).at(28), 1) << "ImageMagick wrote no interlaced picture";
        QImage expected(qpath("plain.png"));
        ASSERT_FALSE(expected.isNull());
        Canvas canvas(size.width(), size.height());
        ASSERT_EQ(ImgPngToDc(path("interlaced.png").c_str(), canvas.dc), kPixlorOk);
        EXPECT_TRUE(canvas.image == expected.convertToFormat(canvas.image.format()));
    }
}

QByteArray le16(int v) { return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char((v >> 8) & 0xFF)); }

// A placeable metafile header with its checksum, then the metafile's own header.
QByteArray placeableWmf(int right, int bottom, int unitsPerInch) {
    QByteArray h = QByteArray::fromHex("D7CDC69A") + le16(0) + le16(0) + le16(0) + le16(right) + le16(bottom) +
                   le16(unitsPerInch) + QByteArray(4, 0);
    uint16_t sum = 0;
    for (int i = 0; i < 20; i += 2) sum ^= uint16_t(uint8_t(h[i]) | uint8_t(h[i + 1]) << 8);
    return h + le16(sum) + le16(1) + le16(9) + le16(0x300) + QByteArray(12, 0);
}

TEST_F(Pixlor, FileInfoReadsEachFormatsSize) {
    ASSERT_TRUE(screenPicture(320, 240).save(qpath("source.png")));
    magick({qpath("source.png"), "BMP3:" + qpath("v3.bmp")});
    magick({qpath("source.png"), "BMP2:" + qpath("v2.bmp")});
    magick({qpath("source.png"), "-flip", "-define", "bmp:top-down=true", "BMP:" + qpath("v5.bmp")});
    QByteArray wmf = placeableWmf(642, 442, 96);
    ASSERT_EQ(wmf.left(22).toHex(' ').toUpper(),
              "D7 CD C6 9A 00 00 00 00 00 00 82 02 BA 01 60 00 00 00 00 00 49 54");
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(qpath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("screen.WMF", wmf);
    write("twips.wmf", placeableWmf(1440 * 3, 720, 1440));

    struct Case {
        const char* name;
        int format, width, height;
    } cases[] = {
        {"source.png", 3, 320, 240}, {"v3.bmp", 1, 320, 240}, {"v2.bmp", 1, 320, 240},
        {"v5.bmp", 1, 320, 240},     {"screen.WMF", 4, 642, 442}, {"twips.wmf", 4, 288, 48},
    };
    for (const Case& c : cases) {
        ImgFileInfo info{};
        EXPECT_EQ(ImgGetFileInfo(path(c.name).c_str(), &info), kPixlorOk) << c.name;
        EXPECT_EQ(info.Format, c.format) << c.name;
        EXPECT_EQ(info.Width, c.width) << c.name;
        EXPECT_EQ(info.Height, c.height) << c.name;
    }
}

TEST_F(Pixlor, RefusesMalformedAndOversizedPictures) {
    ASSERT_TRUE(screenPicture(64, 48).save(qpath("good.png")));
    Canvas canvas(64, 48);
    ASSERT_EQ(ImgPngToDc(path("good.png").c_str(), canvas.dc), kPixlorOk);
    ASSERT_EQ(ImgDcToPcx(path("good.pcx").c_str(), canvas.dc, 64, 48, 1, nullptr), kPixlorOk);
    QFile png(qpath("good.png")), pcx(qpath("good.pcx"));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly) && pcx.open(QIODevice::ReadOnly));
    const QByteArray goodPng = png.readAll(), goodPcx = pcx.readAll();

    auto withPngSize = [&](uint32_t w, uint32_t h) {
        QByteArray b = goodPng;
        for (int i = 0; i < 4; ++i) {
            b[16 + i] = char(w >> (24 - 8 * i));
            b[20 + i] = char(h >> (24 - 8 * i));
        }
        return b;  // the header's checksum no longer fits; the size check comes first anyway
    };
    auto withPcxSize = [&](int w, int h) {
        QByteArray b = goodPcx;
        b.replace(8, 2, le16(w - 1));
        b.replace(10, 2, le16(h - 1));
        b.replace(66, 2, le16(w + (w & 1)));
        return b;
    };
    // Plausible in size, but the last byte starts a run that has no value.
    QByteArray badRun = goodPcx.left(128) + QByteArray(64 * 3 * 24, char(1)) + QByteArray(1, char(0xC5));

    struct Case {
        const char* name;
        QByteArray bytes;
        int16_t infoStatus;
    } cases[] = {
        {"wide.png", withPngSize(40000, 10), kPixlorBadPng},
        {"huge.png", withPngSize(8000, 8000), kPixlorOk},  // a sound header: the data cannot hold it
        {"beyond.png", withPngSize(30000, 30000), kPixlorBadPng},  // more pixels than any reader takes
        {"cut.png", goodPng.left(goodPng.size() / 2), kPixlorOk},
        {"empty.png", QByteArray(), kPixlorBadPng},
        {"notpng.png", goodPcx, kPixlorBadPng},
        {"wide.pcx", withPcxSize(32768, 10), kPixlorBadPcx},
        {"huge.pcx", withPcxSize(30000, 30000), kPixlorBadPcx},
        {"cut.pcx", goodPcx.left(goodPcx.size() / 2), kPixlorOk},
        {"badrun.pcx", badRun, kPixlorOk},
        {"notpcx.pcx", goodPng, kPixlorBadPcx},
        {"picture.gif", goodPng, kPixlorUnknownType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(qpath(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        ImgFileInfo info{};
        EXPECT_EQ(ImgGetFileInfo(path(c.name).c_str(), &info), c.infoStatus);
        if (QString(c.name).endsWith(".png")) {
            Canvas target(64, 48);
            EXPECT_NE(ImgPngToDc(path(c.name).c_str(), target.dc), kPixlorOk);
        } else if (QString(c.name).endsWith(".pcx")) {
            int16_t w = -1, h = -1;
            EXPECT_NE(ImgPcxToMem(path(c.name).c_str(), &w, &h), kPixlorOk);
            EXPECT_EQ(w, -1);
        }
    }
}

TEST_F(Pixlor, PcxWhoseStoredLinesPassThePictureBudgetIsRefusedByItsHeader) {
    // 64 x 32767 pixels are within the budget; the same lines stored 65535 bytes wide are 2 GiB.
    // The file is just long enough for them at run-length coding's best ratio: a hole between
    // the header and the palette, so only the budget refuses it, before anything is allocated.
    QByteArray header(128, 0);
    header.replace(0, 4, QByteArray::fromHex("0A050108"));
    header.replace(8, 2, le16(63));
    header.replace(10, 2, le16(32766));
    header[65] = 1;
    header.replace(66, 2, le16(65535));
    header.replace(68, 2, le16(1));
    const qint64 size = 128 + qint64(65535) * 32767 / 32 + 1 + 769;
    QFile f(qpath("lines.pcx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(header);
    ASSERT_TRUE(f.resize(size - 769));
    ASSERT_TRUE(f.seek(size - 769));
    f.write(QByteArray(1, char(0x0C)) + QByteArray(768, 0));
    f.close();

    ImgFileInfo info{};
    ASSERT_EQ(ImgGetFileInfo(path("lines.pcx").c_str(), &info), kPixlorBadPcx);
    int16_t w = -1, h = -1;
    EXPECT_EQ(ImgPcxToMem(path("lines.pcx").c_str(), &w, &h), kPixlorBadPcx);
    EXPECT_EQ(w, -1);
}

TEST_F(Pixlor, WrittenFilesDoNotDependOnTheContextsImageFormat) {
    // A 32-bit opaque image is read in place, others through a copy: the files are the same.
    const QImage picture = screenPicture(101, 37);
    auto written = [&](QImage image, const char* name) {
        const gdi::HDC dc = gdi::createDc(&image);
        QByteArray png, pcx;
        if (ImgDcToPng(path(name).c_str(), dc, 37, 101) == kPixlorOk) {
            QFile f(qpath(name));
            if (f.open(QIODevice::ReadOnly)) png = f.readAll();
        }
        if (ImgDcToPcx(path(name).c_str(), dc, 101, 37, 1, nullptr) == kPixlorOk) {
            QFile f(qpath(name));
            if (f.open(QIODevice::ReadOnly)) pcx = f.readAll();
        }
        gdi::deleteDc(dc);
        return std::make_pair(png, pcx);
    };
    const auto reference = written(picture, "rgb32");
    ASSERT_FALSE(reference.first.isEmpty());
    ASSERT_FALSE(reference.second.isEmpty());
    for (QImage::Format format : {QImage::Format_RGB888, QImage::Format_ARGB32, QImage::Format_RGBX8888}) {
        SCOPED_TRACE(int(format));
        EXPECT_EQ(written(picture.convertToFormat(format), "other"), reference);
    }
    // A larger image than the area written: only the area is taken.
    QImage larger(130, 50, QImage::Format_RGB32);
    larger.fill(Qt::red);
    {
        QPainter p(&larger);
        p.drawImage(0, 0, picture);
    }
    EXPECT_EQ(written(larger, "larger"), reference);
}

TEST_F(Pixlor, FailedWriteLeavesNothingBehind) {
    Canvas canvas(16, 16);
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.png"));  // the rename over a folder fails
    EXPECT_EQ(ImgDcToPng(path("taken.png").c_str(), canvas.dc, 16, 16), kPixlorWriteError);
    EXPECT_EQ(ImgDcToPcx(path("missing/x.pcx").c_str(), canvas.dc, 16, 16, 1, nullptr), kPixlorWriteError);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"taken.png"});
    EXPECT_EQ(ImgDcToPng(path("x.png").c_str(), canvas.dc, 0, 16), kPixlorBadArgument);
    EXPECT_EQ(ImgDcToPng(path("x.png").c_str(), nullptr, 16, 16), kPixlorBadArgument);
}

TEST_F(Pixlor, PngDrawnIntoAnyContextLooksAsThePainterDrawsQtsReading) {
    // Opaque pictures go straight into a plain 32-bit image, the rest through a picture of their
    // own: either way the context ends as the painter leaves it with Qt's reading of the file.
    // A context that still owes its image the background (its pixels not set yet) ends the same.
    QImage translucent(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) translucent.setPixel(x, y, qRgba(x * 6, y * 8, 90, (x * 7 + y * 3) & 0xFF));
    QImage keyed = screenPicture(40, 30).convertToFormat(QImage::Format_Indexed8);
    QVector<QRgb> colours = keyed.colorTable();
    colours[0] = qRgba(0, 0, 0, 0);
    keyed.setColorTable(colours);
    ASSERT_TRUE(screenPicture(40, 30).save(qpath("opaque.png")));
    ASSERT_TRUE(screenPicture(40, 30).convertToFormat(QImage::Format_Grayscale8).save(qpath("grey.png")));
    ASSERT_TRUE(translucent.save(qpath("translucent.png")));
    ASSERT_TRUE(keyed.save(qpath("keyed.png")));
    magick({qpath("opaque.png"), "-interlace", "PNG", "PNG24:" + qpath("interlaced.png")});

    struct Context {
        const char* name;
        QSize size;
        QImage::Format format;
        bool clipped;
        bool owesBackground;
    } contexts[] = {
        {"same size", {40, 30}, QImage::Format_RGB32, false, false},
        {"larger", {50, 45}, QImage::Format_RGB32, false, false},
        {"smaller", {25, 20}, QImage::Format_RGB32, false, false},
        {"clipped", {40, 30}, QImage::Format_RGB32, true, false},
        {"premultiplied", {40, 30}, QImage::Format_ARGB32_Premultiplied, false, false},
        {"24-bit", {40, 30}, QImage::Format_RGB888, false, false},
        {"owing, same size", {40, 30}, QImage::Format_RGB32, false, true},
        {"owing, larger", {50, 45}, QImage::Format_RGB32, false, true},
        {"owing, smaller", {25, 20}, QImage::Format_RGB32, false, true},
    };
    for (const char* file : {"opaque.png", "interlaced.png", "grey.png", "translucent.png", "keyed.png"}) {
        QImage reading(qpath(file));
        ASSERT_FALSE(reading.isNull()) << file;
        reading = reading.convertToFormat(QImage::Format_RGBA8888);
        for (const Context& c : contexts) {
            SCOPED_TRACE(std::string(file) + ", " + c.name);
            QImage expected(c.size, c.format), ours(c.size, c.format);
            expected.fill(QColor(10, 120, 200));
            ours.fill(c.owesBackground ? QColor(1, 2, 3) : QColor(10, 120, 200));
            {
                QPainter p(&expected);
                if (c.clipped) p.setClipRect(5, 5, 20, 10);
                p.drawImage(0, 0, reading);
            }
            const gdi::HDC dc = c.owesBackground ? gdi::createDc(&ours, gdi::fromQColor(QColor(10, 120, 200)))
                                                 : gdi::createDc(&ours);
            if (c.clipped) gdi::painterOf(dc)->setClipRect(5, 5, 20, 10);
            EXPECT_EQ(ImgPngToDc(path(file).c_str(), dc), kPixlorOk);
            gdi::deleteDc(dc);
            EXPECT_TRUE(ours == expected);
        }
    }
}

// What a reading in a forked child answered, and the CPU time it took there. A child that
// outlives the hang guard is stopped and answers nothing.
struct ChildReading {
    bool answered = false;
    double cpuSeconds = 0;
    int16_t infoStatus = -1, drawStatus = -1;
    int32_t width = 0, height = 0;
    QRgb lastPixel = 0;  // of the canvas, at the picture's lower right corner
};

ChildReading readInChild(const std::string& file) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t child = ::fork();
    if (child < 0) return {};
    if (child == 0) {
        ::close(fds[0]);
        ChildReading r;
        const double start = processCpuSeconds();
        ImgFileInfo info{};
        r.infoStatus = ImgGetFileInfo(file.c_str(), &info);
        if (r.infoStatus == kPixlorOk) {
            r.width = info.Width;
            r.height = info.Height;
            Canvas canvas(info.Width, info.Height);
            r.drawStatus = ImgPngToDc(file.c_str(), canvas.dc);
            r.lastPixel = canvas.image.pixel(info.Width - 1, info.Height - 1);
        }
        r.cpuSeconds = processCpuSeconds() - start;
        r.answered = true;
        const bool sent = ::write(fds[1], &r, sizeof r) == ssize_t(sizeof r);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    ChildReading r;
    if (exitWithin(child, std::chrono::seconds(120)) != 0 || ::read(fds[0], &r, sizeof r) != ssize_t(sizeof r)) r = {};
    ::close(fds[0]);
    return r;
}

// Sound files that make a careless reader inflate gigabytes: a zlib stream that goes on
// with zeros past the last row, and a 1 x 1 picture behind compressed text chunks of 8 MiB
// each. The rows are read and nothing more is inflated: each opens in milliseconds of CPU.
TEST_F(Pixlor, PngReadingCostsWhatThePictureNeedsNotWhatTheFileAsks) {
    const struct {
        const char* name;
        QByteArray bytes;
        int32_t width, height;
        QRgb lastPixel;
    } cases[] = {
        {"trailing.png", pngbomb::trailingZeros(320, 240, 1024), 320, 240, pngbomb::rowColour(319, 239)},
        {"texts.png", pngbomb::textChunks(40, (8 << 20) - 64), 1, 1, qRgb(0x80, 0x80, 0x80)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(qpath(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(c.bytes), c.bytes.size());
        f.close();
        const ChildReading r = readInChild(path(c.name));
        ASSERT_TRUE(r.answered) << "still reading after two minutes";
        std::cout << c.name << " (" << c.bytes.size() / 1024 << " KiB): " << r.cpuSeconds << " s of CPU\n";
        EXPECT_EQ(r.infoStatus, kPixlorOk);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
        EXPECT_EQ(r.drawStatus, kPixlorOk);
        EXPECT_EQ(r.lastPixel, c.lastPixel);
        EXPECT_LT(r.cpuSeconds, 0.5);
    }
}

}  // namespace
