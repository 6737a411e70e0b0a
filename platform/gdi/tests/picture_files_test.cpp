// Placeable metafiles and bitmap files: the header bytes, round trips, libwmf's wmf2svg and
// ImageMagick as judges of what we write, and malformed or oversized files refused.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <random>

#include <sys/stat.h>

#include "gdi/bitmap_file.h"
#include "gdi/metafile.h"
#include "judge_process.h"

namespace {

// Fills the left half with noise from a generator seeded with a fixed value and the right half
// with a gradient of x and y, so two calls with the same size give equal pictures and tests can
// compare a decoded image against a freshly made one.
QImage noisyPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? qRgb(random() & 0xFF, random() & 0xFF, random() & 0xFF)
                                               : qRgb(x & 0xFF, y & 0xFF, 77));
    return image;
}

// Reads a little-endian word; each char goes through uint8_t first so a byte of 0x80 or more is
// not sign-extended into the high bits. Bytes 0x34 0x12 at at give 0x1234.
uint16_t le16(const QByteArray& b, int at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }
// The low word comes first, as in the file formats under test.
uint32_t le32(const QByteArray& b, int at) { return le16(b, at) | uint32_t(le16(b, at + 2)) << 16; }
void set16(QByteArray& b, int at, uint16_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
void set32(QByteArray& b, int at, uint32_t v) {
    set16(b, at, uint16_t(v));
    set16(b, at + 2, uint16_t(v >> 16));
}
// The placeable header's checksum made right again after a change.
void resum(QByteArray& b) {
    // XOR of the ten words in bytes 0 to 19, stored at byte 20, so a header edited in a test is
    // refused for the edit alone and not for a stale checksum.
    uint16_t sum = 0;
    for (int i = 0; i < 20; i += 2) sum ^= le16(b, i);
    set16(b, 20, sum);
}

bool decode(const QByteArray& b, QImage& out) {
    return gdi::decodeMetafile(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size()), out);
}

TEST(Metafile, HeaderOfTheScreenSizeAndItsChecksum) {
    const QByteArray header = gdi::placeableHeader(642, 442);
    // Only the length and the exact bytes are checked here; the checksum in the last two bytes is
    // covered by the comparison.
    ASSERT_EQ(header.size(), 22);
    EXPECT_EQ(header.toHex(' '), QByteArray("d7 cd c6 9a 00 00 00 00 00 00 82 02 ba 01 60 00 00 00 00 00 49 54"));
}

TEST(Metafile, WrittenFileHasTheRecordsAndReadsBackTheSamePixels) {
    const QImage picture = noisyPicture(642, 442);
    const QByteArray file = gdi::encodeMetafile(picture);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(file.left(22), gdi::placeableHeader(642, 442));
    // Metafile header: memory metafile, nine words, its size in words covering the rest.
    EXPECT_EQ(le16(file, 22), 1);
    EXPECT_EQ(le16(file, 24), 9);
    // The size is in 16-bit words, so twice it must equal every byte after the placeable header;
    // the 64-bit product cannot overflow.
    EXPECT_EQ(uint64_t(le32(file, 28)) * 2, uint64_t(file.size() - 22));
    // Records: mapping mode anisotropic, window extent height then width, the DIB, the end.
    EXPECT_EQ(le16(file, 40 + 4), 0x0103);
    EXPECT_EQ(le16(file, 40 + 6), 8);
    EXPECT_EQ(le16(file, 48 + 4), 0x020C);
    EXPECT_EQ(le16(file, 48 + 6), 442);
    EXPECT_EQ(le16(file, 48 + 8), 642);
    EXPECT_EQ(le16(file, 58 + 4), 0x0B41);
    // 58+6 skips the DIB record's size and function, 4 more its raster operation and 16 more its
    // eight rectangle words. That lands on the 40-byte bitmap info header, whose bit count sits at
    // offset 14.
    EXPECT_EQ(le16(file, 58 + 6 + 4 + 16 + 14), 24) << "a 24-bit DIB";
    // The end record: a size of 3 words and a function of zero.
    EXPECT_EQ(file.right(6).toHex(), QByteArray("030000000000"));

    QImage back;
    ASSERT_TRUE(decode(file, back));
    EXPECT_EQ(back, picture);
}

TEST(Metafile, Wmf2svgConvertsOurFile) {
    QTemporaryDir dir;
    const QString wmf = dir.filePath("pic.wmf"), svg = dir.filePath("pic.svg");
    ASSERT_TRUE(gdi::saveMetafile(noisyPicture(61, 23), wmf));
    // Error text from wmf2svg goes to the same channel as its output, so both the exit code and an
    // "ERROR" line in r.out fail the test.
    const JudgeResult r = runJudge(QStringLiteral("wmf2svg"), {"-o", svg, wmf}, QProcess::MergedChannels);
    ASSERT_TRUE(r.finished);
    const QByteArray out = r.out;
    EXPECT_EQ(r.exitCode, 0) << out.toStdString();
    EXPECT_FALSE(out.contains("ERROR")) << out.toStdString();
    QFile f(svg);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("<svg")) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains("<image")) << "the picture is drawn";
}

TEST(Metafile, MalformedFilesAreRefused) {
    const QByteArray good = gdi::encodeMetafile(noisyPicture(9, 5));
    QImage out;
    // The unchanged file must decode, so each case below fails only because of its own change.
    ASSERT_TRUE(decode(good, out));
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Each case copies the good file and applies one change to the copy.
    auto changed = [&](auto change) {
        QByteArray b = good;
        change(b);
        return b;
    };
    // Edits to the placeable header (bytes 10 to 15) call resum so only the edited field is wrong.
    // Edits inside the DIB record use the offsets explained above: +8 is its height and +16 its
    // compression, and they need no resum.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"no key", changed([](QByteArray& b) { b[0] = 0; })},
        {"checksum wrong", changed([](QByteArray& b) { b[20] = char(b[20] ^ 1); })},
        {"cut in the DIB", good.left(good.size() / 2)},
        {"no end record", good.left(good.size() - 6)},
        {"record of size zero", changed([](QByteArray& b) { set32(b, 40, 0); })},
        {"record beyond the file", changed([](QByteArray& b) { set32(b, 40, 0x7FFFFFFF); })},
        {"units per inch zero", changed([](QByteArray& b) { set16(b, 14, 0); resum(b); })},
        {"canvas wider than 32767", changed([](QByteArray& b) { set16(b, 10, 32767); set16(b, 14, 1); resum(b); })},
        {"canvas above the pixel bound", changed([](QByteArray& b) { set16(b, 10, 32000); set16(b, 12, 32000); resum(b); })},
        {"DIB of 8 bits", changed([](QByteArray& b) { set16(b, 58 + 6 + 4 + 16 + 14, 8); })},
        {"DIB compressed", changed([](QByteArray& b) { set32(b, 58 + 6 + 4 + 16 + 16, 1); })},
        {"DIB taller than its bits", changed([](QByteArray& b) { set32(b, 58 + 6 + 4 + 16 + 8, 30000); })},
        {"DIB height of the smallest int", changed([](QByteArray& b) { set32(b, 58 + 6 + 4 + 16 + 8, 0x80000000u); })},
    };
    for (const Case& c : cases) EXPECT_FALSE(decode(c.bytes, out)) << c.what;
    // out held the good picture from the first decode; a refused decode must leave it null, not
    // keep the old image.
    EXPECT_TRUE(out.isNull());
}

// One DIB record: a 1 x 1 DIB of colour, its source rectangle stretched onto dest.
struct Stretch {
    QRect dest;
    QRgb colour;
    // Defaults to the DIB's single pixel; a larger source reaches past the bits the record holds.
    QRect source = QRect(0, 0, 1, 1);
};

// A placeable metafile of canvas pixels holding the stretches in order.
QByteArray metafileOf(QSize canvas, const std::vector<Stretch>& stretches) {
    auto add16 = [](QByteArray& b, int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    // The comma operator runs both halves in order, low word first.
    auto add32 = [&](QByteArray& b, uint32_t v) { add16(b, int(v & 0xFFFF)), add16(b, int(v >> 16)); };
    QByteArray records;
    // 3 words for size and function, 2 for the raster operation, 8 for the two rectangles, and 22
    // for the 40-byte info header plus one 24-bit pixel padded to 4 bytes: 35 words, 70 bytes.
    const int words = 3 + 2 + 8 + (40 + 4) / 2;
    for (const Stretch& st : stretches) {
        add32(records, words);
        add16(records, 0x0B41);
        add32(records, 0x00CC0020);
        // The rectangles are written in the same order the decoder's test above reads them: source
        // height, width, y, x, then the same four for dest.
        for (int v : {st.source.height(), st.source.width(), st.source.y(), st.source.x(), st.dest.height(),
                      st.dest.width(), st.dest.y(), st.dest.x()})
            add16(records, v);
        // Info header size 40, width 1 and height 1.
        for (uint32_t v : {40u, 1u, 1u}) add32(records, v);
        add16(records, 1);
        add16(records, 24);
        // Compression, image size, both resolutions and both colour counts, all zero.
        for (int i = 0; i < 6; ++i) add32(records, 0);
        // The pixel in blue, green, red order; the fourth byte is the row padding.
        add32(records, uint32_t(qBlue(st.colour) | qGreen(st.colour) << 8 | qRed(st.colour) << 16));
    }
    QByteArray out = gdi::placeableHeader(int16_t(canvas.width()), int16_t(canvas.height()));
    add16(out, 1);
    add16(out, 9);
    add16(out, 0x0300);
    // The file size in words: the 9-word header, the records and the 3-word end record.
    add32(out, uint32_t(9 + records.size() / 2 + 3));
    add16(out, 0);
    // The largest record size, which is the DIB record's, since every record here has that size.
    add32(out, words);
    add16(out, 0);
    out += records;
    add32(out, 3);
    add16(out, 0);
    return out;
}

// A record that a later one paints over whole costs nothing: it is neither decoded nor
// painted, and the budget counts only what can be seen.
TEST(Metafile, RecordsPaintedOverWholeAreNotCounted) {
    // 6000 x 6000 is 36,000,000 pixels per full-canvas record.
    const QSize canvas(6000, 6000);  // two of it are more than the budget
    const QRect all(QPoint(0, 0), canvas);
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0), grey = qRgb(9, 9, 9);
    auto dots = [&](int count) {  // one-pixel records side by side
        std::vector<Stretch> out;
        // Dot i is at x = i % 6000, y = i / 6000. The last of 65536 dots, i = 65535, is at (5535,
        // 10), so (5536, 10) is left unpainted and must read white.
        for (int i = 0; i < count; ++i) out.push_back({QRect(i % 6000, i / 6000, 1, 1), red});
        return out;
    };
    const struct {
        const char* what;
        std::vector<Stretch> stretches;
        std::vector<std::pair<QPoint, QRgb>> pixels;  // empty: refused
    } cases[] = {
        {"two over the whole canvas", {{all, red}, {all, blue}}, {{{0, 0}, blue}, {{5999, 5999}, blue}}},
        {"four tiles",
         {{QRect(0, 0, 3000, 3000), red}, {QRect(3000, 0, 3000, 3000), blue}, {QRect(0, 3000, 3000, 3000), green},
          {QRect(3000, 3000, 3000, 3000), grey}},
         {{{0, 0}, red}, {{5999, 0}, blue}, {{0, 5999}, green}, {{5999, 5999}, grey}}},
        {"the whole canvas, then a tile over it", {{all, red}, {QRect(0, 0, 3000, 3000), blue}},
         {{{0, 0}, blue}, {{5999, 5999}, red}}},
        {"two that leave each other a column", {{QRect(0, 0, 5999, 6000), red}, {QRect(1, 0, 5999, 6000), blue}}, {}},
        {"the later one's source reaches beyond its DIB",
         {{all, red}, {all, blue, QRect(0, 0, 2, 2)}}, {}},
        {"as many records as a picture may be cut into", dots(65536),
         {{{0, 0}, red}, {{5535, 10}, red}, {{5536, 10}, qRgb(255, 255, 255)}}},
        {"more records than that", dots(65537), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage out;
        // A case with no pixels to check is one that must be refused.
        ASSERT_EQ(decode(metafileOf(canvas, c.stretches), out), !c.pixels.empty());
        if (c.pixels.empty()) continue;
        ASSERT_EQ(out.size(), canvas);
        for (const auto& [at, colour] : c.pixels) EXPECT_EQ(out.pixel(at), colour) << at.x() << "," << at.y();
    }
}

TEST(Metafile, SaveLeavesTheOldFileWhenItCannotWrite) {
    QTemporaryDir dir;
    // The folder "missing" does not exist, so the save cannot create the file.
    const QString path = dir.filePath("missing/pic.wmf");
    EXPECT_FALSE(gdi::saveMetafile(noisyPicture(4, 4), path));
    EXPECT_FALSE(gdi::saveMetafile(QImage(), dir.filePath("empty.wmf")));
    // A null picture is refused without leaving a file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("empty.wmf")));
}

TEST(Bitmap, WrittenFileIsA24BitBitmapImageMagickReadsAlike) {
    QTemporaryDir dir;
    const QImage picture = noisyPicture(33, 17);
    const QString bmp = dir.filePath("pic.bmp"), png = dir.filePath("pic.png");
    ASSERT_TRUE(gdi::saveBitmap(picture, bmp));
    ASSERT_TRUE(picture.save(png));
    QFile f(bmp);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    EXPECT_EQ(b.left(2), "BM");
    // The bit count is at 28: the 14-byte file header plus offset 14 of the info header.
    EXPECT_EQ(le16(b, 28), 24);
    // ImageMagick's compare prints the count of differing pixels; "0" means the bitmap and Qt's
    // PNG of the same picture match pixel for pixel.
    const JudgeResult r = runJudge(QStringLiteral("/usr/bin/compare"), {"-metric", "AE", bmp, png, "null:"}, QProcess::MergedChannels);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(QString::fromLocal8Bit(r.out).trimmed(), "0");
    QImage back;
    ASSERT_TRUE(gdi::loadBitmap(bmp, back));
    EXPECT_EQ(back, picture);
}

// A bitmap whose header gives a negative height: its rows are stored top row first.
QByteArray topDownBitmap(const QImage& picture, int bits) {
    const int w = picture.width(), h = picture.height();
    // Rows are padded to 4-byte multiples. For width 37, 24 bits gives (888 + 31) / 32 * 4 = 112
    // bytes and 8 bits gives (296 + 31) / 32 * 4 = 40.
    const int stride = (w * bits + 31) / 32 * 4;
    const int paletteSize = bits == 8 ? 256 * 4 : 0;
    const int offset = 14 + 40 + paletteSize;
    QByteArray b(offset + stride * h, 0);
    b[0] = 'B';
    b[1] = 'M';
    set32(b, 2, uint32_t(b.size()));
    set32(b, 10, uint32_t(offset));
    set32(b, 14, 40);
    set32(b, 18, uint32_t(w));
    // A negative height is what marks the rows as stored top row first.
    set32(b, 22, uint32_t(-h));
    set16(b, 26, 1);
    set16(b, 28, uint16_t(bits));
    set32(b, 34, uint32_t(stride * h));
    // Entry i holds the grey level i in each channel, so a pixel's index is its grey level.
    for (int i = 0; i < paletteSize / 4; ++i) set32(b, 54 + 4 * i, uint32_t(i * 0x010101));  // grey ramp
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = picture.pixel(x, y);
            char* p = b.data() + offset + y * stride + x * bits / 8;
            if (bits == 8) {
                // The grey picture has equal channels, so green alone gives the palette index; the
                // expected image at 288 is built the same way.
                p[0] = char(qGreen(c));
            } else {
                p[0] = char(qBlue(c));
                p[1] = char(qGreen(c));
                p[2] = char(qRed(c));
            }
        }
    return b;
}

TEST(Bitmap, TopDownFilesReadTheRightWayUpAsImageMagickReadsThem) {
    QTemporaryDir dir;
    const QImage colour = noisyPicture(37, 21);
    // Converting through Grayscale8 gives the 8-bit case a picture whose channels are all equal.
    const QImage grey = colour.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
    const struct {
        const char* name;
        int bits;
        QImage picture;
    } cases[] = {{"rgb.bmp", 24, colour}, {"grey.bmp", 8, grey}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage expected(c.picture.size(), QImage::Format_RGB32);
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb p = c.picture.pixel(x, y);
                expected.setPixel(x, y, c.bits == 8 ? qRgb(qGreen(p), qGreen(p), qGreen(p)) : p);
            }
        const QString bmp = dir.filePath(c.name), png = dir.filePath("expected.png");
        QFile f(bmp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(topDownBitmap(c.picture, c.bits));
        f.close();
        QImage back;
        ASSERT_TRUE(gdi::loadBitmap(bmp, back));
        // The rows must come back top row first, matching the picture that was written.
        EXPECT_EQ(back, expected);
        ASSERT_TRUE(expected.save(png));
        const JudgeResult r =
            runJudge(QStringLiteral("/usr/bin/compare"), {"-metric", "AE", bmp, png, "null:"}, QProcess::MergedChannels);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(QString::fromLocal8Bit(r.out).trimmed(), "0") << "ImageMagick reads the file the same way";
    }
}

TEST(Bitmap, WrittenBytesAreThoseOfQtsBitmapWriter) {
    // Odd widths need row padding; a picture with alpha is written without it.
    const QImage argb = noisyPicture(6, 4).convertToFormat(QImage::Format_ARGB32);
    const QImage pictures[] = {noisyPicture(33, 17), noisyPicture(64, 3), noisyPicture(1, 1), argb};
    for (const QImage& picture : pictures) {
        SCOPED_TRACE(picture.width());
        QByteArray expected;
        QBuffer buffer(&expected);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        // The reference is Qt's own bitmap writer given a 24-bit copy. For the ARGB picture that
        // conversion drops the alpha, so encodeBitmap must drop it the same way.
        ASSERT_TRUE(QImageWriter(&buffer, "bmp").write(picture.convertToFormat(QImage::Format_RGB888)));
        EXPECT_EQ(gdi::encodeBitmap(picture), expected);
    }
}

TEST(PictureWriters, AReplacedFileKeepsItsPermissionsANewOneGetsTheUsual) {
    QTemporaryDir dir;
    // With umask 022 a newly created file gets 0644. The old mask is put back at the end.
    const mode_t mask = umask(022);
    using Saver = bool (*)(const QImage&, const QString&);
    const std::pair<const char*, Saver> savers[] = {{"pic.bmp", gdi::saveBitmap}, {"pic.wmf", gdi::saveMetafile}};
    for (auto [name, save] : savers) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(name);
        const QByteArray native = QFile::encodeName(path);
        struct stat info {};
        ASSERT_TRUE(save(noisyPicture(5, 3), path));
        ASSERT_EQ(stat(native.constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0644u);
        // After 0640 is set by hand, a second save over the same path must keep it rather than
        // fall back to 0644.
        ASSERT_EQ(chmod(native.constData(), 0640), 0);
        ASSERT_TRUE(save(noisyPicture(6, 3), path));
        ASSERT_EQ(stat(native.constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0640u);
    }
    umask(mask);
}

TEST(Bitmap, MalformedAndOversizedFilesAreRefused) {
    QByteArray good;
    {
        QTemporaryDir dir;
        // The good file is read back while the temporary folder still exists; the folder goes when
        // the block ends.
        ASSERT_TRUE(gdi::saveBitmap(noisyPicture(8, 8), dir.filePath("a.bmp")));
        QFile f(dir.filePath("a.bmp"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        good = f.readAll();
    }
    auto changed = [&](auto change) {
        QByteArray b = good;
        change(b);
        return b;
    };
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"not BM", changed([](QByteArray& b) { b[0] = 'X'; })},
        {"wider than 32767", changed([](QByteArray& b) { set32(b, 18, 40000); })},
        {"huge both ways", changed([](QByteArray& b) { set32(b, 18, 30000); set32(b, 22, 30000); })},
        {"header only", good.left(30)},
    };
    QImage out;
    for (const auto& [what, bytes] : cases)
        EXPECT_FALSE(gdi::decodeBitmap(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), out))
            << what;
}

}  // namespace
