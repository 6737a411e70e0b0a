#include "gdi/bitmap_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace gdi {

namespace {

constexpr int kAllocationLimitMb = 256;

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// An uncompressed bitmap must hold all its rows: the reader would fill missing ones in.
bool rowsComplete(const uint8_t* data, size_t size, const QSize& s) {
    if (size < 54 || le32(data + 14) < 40) return true;  // old headers: the reader checks
    const uint32_t compression = le32(data + 30);
    if (compression != 0 && compression != 3) return true;  // run-length data has no fixed size
    const uint64_t bits = le16(data + 28);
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
    reader.setAllocationLimit(kAllocationLimitMb);
    const QSize s = reader.size();
    if (!s.isValid() || s.width() < 1 || s.height() < 1 || s.width() > kBitmapMaxSide ||
        s.height() > kBitmapMaxSide)
        return false;
    if (!rowsComplete(data, size, s)) return false;
    QImage image;
    if (!reader.read(&image) || image.isNull()) return false;
    picture = image.convertToFormat(QImage::Format_RGB32);
    return !picture.isNull();
}

bool loadBitmap(const QString& path, QImage& picture, qint64 maxBytes) {
    picture = QImage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes) return false;
    const QByteArray bytes = file.readAll();
    return decodeBitmap(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), picture);
}

bool saveBitmap(const QImage& picture, const QString& path) {
    if (picture.isNull()) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QImageWriter writer(&file, "bmp");
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB888))) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace gdi
