/*
 * Decodes and encodes Windows bitmap data with Qt. Decoding checks the BM signature and the size
 * the header declares, and for uncompressed data that every row fits in the buffer before Qt's
 * reader allocates; it then returns RGB32. Encoding writes a 54-byte header and 24-bit rows
 * bottom-up, each padded to four bytes. Loading reads a size-capped file first, and saving hands
 * the encoded bytes to replaceFile.
 */
#include "gdi/bitmap_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cstdlib>
#include <vector>

#include "gdi/picture_io.h"

namespace gdi {

namespace {

constexpr size_t kFileHeaderSize = 14, kInfoHeaderSize = 40;

// Little-endian writers that return the position after the bytes written, so header fields can be
// chained.
uint8_t* put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    return p + 2;
}
uint8_t* put32(uint8_t* p, uint32_t v) { return put16(put16(p, v & 0xFFFF), v >> 16); }

// An uncompressed bitmap must hold all its rows: the reader would fill missing ones in.
bool rowsComplete(const uint8_t* data, size_t size, const QSize& s) {
    // Header fields sit at their BMP offsets: 14 is the info header size, 28 the bits per pixel,
    // 30 the compression and 10 the start of the pixels.
    if (size < 54 || le32(data + 14) < 40) return true;  // old headers: the reader checks
    const uint32_t compression = le32(data + 30);
    // Compression 0 is plain data and 3 is bit fields; both have rows of fixed size.
    if (compression != 0 && compression != 3) return true;  // run-length data has no fixed size
    const uint64_t bits = le16(data + 28);
    // Rows are padded to 32 bits, so 10 pixels of 24 bits give (240 + 31) / 32 * 4 = 32 bytes. The
    // 64-bit arithmetic keeps the product from overflowing.
    const uint64_t stride = (uint64_t(s.width()) * bits + 31) / 32 * 4;
    return uint64_t(le32(data + 10)) + stride * uint64_t(s.height()) <= size;
}

}  // namespace

bool decodeBitmap(const uint8_t* data, size_t size, QImage& picture) {
    picture = QImage();
    if (size < 2 || data[0] != 'B' || data[1] != 'M') return false;
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // The limit is in megabytes: four bytes for each pixel of the budget, shifted right by 20.
    reader.setAllocationLimit(int(kPictureMaxPixels * 4 >> 20));  // Qt's own default is lower
    // Reads only the header, so the size is checked before any pixels are decoded.
    QSize s = reader.size();
    // Rows stored top-down have a negative height in the header; the reader turns them round.
    s.setHeight(std::abs(s.height()));
    if (s.width() > kBitmapMaxSide || s.height() > kBitmapMaxSide || !withinPictureBudget(s.width(), s.height()))
        return false;
    if (!rowsComplete(data, size, s)) return false;
    QImage image;
    // A decoded picture whose size differs from the one the header gave is refused.
    if (!reader.read(&image) || image.isNull() || image.size() != s) return false;
    picture = image.convertToFormat(QImage::Format_RGB32);
    return !picture.isNull();
}

bool loadBitmap(const QString& path, QImage& picture, qint64 maxBytes) {
    picture = QImage();
    std::vector<uint8_t> bytes;
    const RegularFile file(QFile::encodeName(path).toStdString());
    return file.readAll(uint64_t(maxBytes), bytes) && decodeBitmap(bytes.data(), bytes.size(), picture);
}

QByteArray encodeBitmap(const QImage& picture) {
    if (picture.isNull()) return {};
    const QImage rgb = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width(), h = rgb.height();
    // Three bytes a pixel, padded to four, so a width of 5 gives 15 bytes padded to 16.
    const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
    const size_t bitsSize = stride * size_t(h), offset = kFileHeaderSize + kInfoHeaderSize;
    // The file size field holds only 32 bits.
    if (offset + bitsSize > UINT32_MAX) return {};
    QByteArray out(qsizetype(offset + bitsSize), Qt::Uninitialized);
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    p[0] = 'B';
    p[1] = 'M';
    p = put32(p + 2, uint32_t(offset + bitsSize));
    p = put32(p, 0);
    p = put32(p, uint32_t(offset));
    p = put32(p, kInfoHeaderSize);
    p = put32(p, uint32_t(w));
    p = put32(p, uint32_t(h));  // bottom-up rows
    p = put16(p, 1);
    p = put16(p, 24);
    p = put32(p, 0);  // uncompressed
    p = put32(p, uint32_t(bitsSize));
    p = put32(p, uint32_t(rgb.dotsPerMeterX()));
    p = put32(p, uint32_t(rgb.dotsPerMeterY()));
    p = put32(p, 0);
    p = put32(p, 0);
    // The last scan line is written first, because a positive height means the rows are stored
    // bottom-up.
    for (int y = h - 1; y >= 0; --y) {
        const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uint8_t* row = p;
        for (int x = 0; x < w; ++x, row += 3) {
            const QRgb c = src[x];
            // QRgb holds 0xAARRGGBB, so the bytes go out as blue, green, red, and alpha is
            // dropped.
            row[0] = uint8_t(c);
            row[1] = uint8_t(c >> 8);
            row[2] = uint8_t(c >> 16);
        }
        // The buffer was left uninitialized, so the padding bytes are zeroed.
        for (uint8_t* end = p + stride; row < end;) *row++ = 0;
        p += stride;
    }
    return out;
}

bool saveBitmap(const QImage& picture, const QString& path) {
    const QByteArray bytes = encodeBitmap(picture);
    return !bytes.isEmpty() && replaceFile(QFile::encodeName(path).toStdString(),
                                           reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

}  // namespace gdi
