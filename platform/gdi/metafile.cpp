#include "gdi/metafile.h"

#include "gdi/picture_io.h"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <vector>

namespace gdi {

namespace {

enum : uint16_t {
    kMetaEof = 0x0000,
    kMetaSetMapMode = 0x0103,
    kMetaSetWindowOrg = 0x020B,
    kMetaSetWindowExt = 0x020C,
    kMetaDibStretchBlt = 0x0B41,
    kMetaStretchDib = 0x0F43,
};
constexpr uint16_t kMapAnisotropic = 8;
constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint16_t kUnitsPerInch = 96;
constexpr uint32_t kDibHeaderSize = 40;

void put16(QByteArray& out, uint16_t v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}
void put32(QByteArray& out, uint32_t v) {
    put16(out, uint16_t(v & 0xFFFF));
    put16(out, uint16_t(v >> 16));
}

// Bytes of one DIB row of width pixels at bits per pixel, padded to four bytes.
uint64_t dibStride(uint64_t width, uint32_t bits) { return (width * bits + 31) / 32 * 4; }

// True for a plain 24- or 32-bit DIB (header and bits) whose bits all lie inside the record.
bool dibFits(const uint8_t* p, size_t size) {
    if (size < kDibHeaderSize) return false;
    const uint32_t headerSize = le32(p);
    const int32_t width = int32_t(le32(p + 4));
    const int32_t rawHeight = int32_t(le32(p + 8));
    const uint16_t planes = le16(p + 12), bits = le16(p + 14);
    const uint32_t compression = le32(p + 16);
    if (headerSize < kDibHeaderSize || headerSize > size || planes != 1 || compression != 0) return false;
    if ((bits != 24 && bits != 32) || rawHeight == INT32_MIN) return false;
    const int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;
    if (width < 1 || height < 1 || width > kMetafileMaxSide || height > kMetafileMaxSide) return false;
    return dibStride(uint64_t(width), bits) * uint64_t(height) <= size - headerSize;
}

// A DIB that dibFits as an RGB image.
QImage dibImage(const uint8_t* p, size_t size) {
    if (!dibFits(p, size)) return {};
    const uint32_t headerSize = le32(p);
    const int32_t width = int32_t(le32(p + 4));
    const int32_t rawHeight = int32_t(le32(p + 8));
    const uint16_t bits = le16(p + 14);
    const int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;
    const uint64_t stride = dibStride(uint64_t(width), bits);
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    const uint8_t* rows = p + headerSize;
    const int step = bits / 8;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* src = rows + stride * uint64_t(rawHeight < 0 ? y : height - 1 - y);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int32_t x = 0; x < width; ++x, src += step) dst[x] = qRgb(src[2], src[1], src[0]);
    }
    return image;
}

struct Mapping {
    int32_t orgX = 0, orgY = 0, extX = 0, extY = 0;
};

// Logical to canvas pixels: the window maps onto the whole canvas once its extent is set.
QRect toCanvas(const Mapping& m, const QSize& canvas, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (m.extX == 0 || m.extY == 0) return QRect(x - m.orgX, y - m.orgY, w, h);
    auto mapX = [&](int64_t v) { return int32_t((v - m.orgX) * canvas.width() / m.extX); };
    auto mapY = [&](int64_t v) { return int32_t((v - m.orgY) * canvas.height() / m.extY); };
    const int32_t left = mapX(x), top = mapY(y);
    return QRect(QPoint(left, top), QPoint(mapX(int64_t(x) + w) - 1, mapY(int64_t(y) + h) - 1)).normalized();
}

}  // namespace

QByteArray placeableHeader(int16_t width, int16_t height) {
    QByteArray out;
    put32(out, kPlaceableKey);
    put16(out, 0);  // handle
    put16(out, 0);  // left
    put16(out, 0);  // top
    put16(out, uint16_t(width));
    put16(out, uint16_t(height));
    put16(out, kUnitsPerInch);
    put32(out, 0);  // reserved
    uint16_t sum = 0;
    for (int i = 0; i < 20; i += 2) sum ^= le16(reinterpret_cast<const uint8_t*>(out.constData()) + i);
    put16(out, sum);
    return out;
}

QByteArray encodeMetafile(const QImage& picture) {
    const int w = picture.width(), h = picture.height();
    if (picture.isNull() || w > kMetafileMaxSide || h > kMetafileMaxSide) return {};
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const uint64_t stride = dibStride(uint64_t(w), 24);
    const uint64_t bitsSize = stride * uint64_t(h);
    // Record sizes count 16-bit words: the DIB record's fixed part is 3 + 2 + 8 words.
    const uint32_t dibRecordWords = uint32_t(13 + (kDibHeaderSize + bitsSize) / 2);
    const uint32_t headerWords = 9, mapModeWords = 4, extentWords = 5, eofWords = 3;
    const uint32_t totalWords = headerWords + mapModeWords + extentWords + dibRecordWords + eofWords;

    QByteArray out = placeableHeader(int16_t(w), int16_t(h));
    out.reserve(qsizetype(22 + uint64_t(totalWords) * 2));
    put16(out, 1);       // memory metafile
    put16(out, 9);       // header words
    put16(out, 0x0300);  // version
    put32(out, totalWords);
    put16(out, 0);  // objects
    put32(out, dibRecordWords);
    put16(out, 0);  // parameters, unused

    put32(out, mapModeWords);
    put16(out, kMetaSetMapMode);
    put16(out, kMapAnisotropic);

    put32(out, extentWords);
    put16(out, kMetaSetWindowExt);
    put16(out, uint16_t(h));
    put16(out, uint16_t(w));

    put32(out, dibRecordWords);
    put16(out, kMetaDibStretchBlt);
    put32(out, kSrcCopy);
    for (int v : {h, w, 0, 0, h, w, 0, 0}) put16(out, uint16_t(v));  // source h, w, y, x; dest h, w, y, x
    put32(out, kDibHeaderSize);
    put32(out, uint32_t(w));
    put32(out, uint32_t(h));  // bottom-up rows
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);  // uncompressed
    put32(out, uint32_t(bitsSize));
    put32(out, 3780);  // 96 per inch in pixels per metre
    put32(out, 3780);
    put32(out, 0);
    put32(out, 0);
    std::vector<char> row(size_t(stride), 0);
    for (int y = h - 1; y >= 0; --y) {
        const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            row[size_t(x) * 3] = char(qBlue(src[x]));
            row[size_t(x) * 3 + 1] = char(qGreen(src[x]));
            row[size_t(x) * 3 + 2] = char(qRed(src[x]));
        }
        out.append(row.data(), qsizetype(row.size()));
    }
    put32(out, eofWords);
    put16(out, kMetaEof);
    return out;
}

namespace {

// One stretched DIB as the records place it.
struct Stretch {
    const uint8_t* dib = nullptr;  // header and bits
    size_t dibSize = 0;
    QRect source, target;
    QRect covered;         // the canvas pixels it paints
    QRect hides;           // the canvas pixels it paints over whatever was there: none when its
                           // source reaches beyond the DIB (that part paints nothing)
    int64_t dibPixels = 0;
};

// More stretched DIBs than a picture is ever cut into: the list of them stays small.
constexpr size_t kMaxStretches = 65536;

// Checks the records after the metafile header and collects the stretched DIBs in file
// order. False for malformed records, more than kMaxStretches of them, or a metafile without
// its end record.
bool readRecords(const uint8_t* m, size_t metaSize, const QSize& size, std::vector<Stretch>& out) {
    Mapping map;
    out.clear();
    size_t at = 18;
    while (at + 6 <= metaSize) {
        const uint64_t words = le32(m + at);
        const uint16_t function = le16(m + at + 4);
        if (words < 3 || words * 2 > metaSize - at) return false;
        const uint8_t* r = m + at + 6;
        const size_t params = size_t(words * 2 - 6);
        auto arg = [&](size_t i) { return int16_t(le16(r + 2 * i)); };
        if (function == kMetaEof) return true;
        switch (function) {
            case kMetaSetMapMode:
                if (params < 2) return false;
                break;
            case kMetaSetWindowOrg:
            case kMetaSetWindowExt:
                if (params < 4) return false;
                (function == kMetaSetWindowOrg ? map.orgY : map.extY) = arg(0);
                (function == kMetaSetWindowOrg ? map.orgX : map.extX) = arg(1);
                break;
            case kMetaDibStretchBlt:
            case kMetaStretchDib: {
                // Stretched DIB: raster operation, then (StretchDIB adds a usage word) source
                // height, width, y, x and destination height, width, y, x, then the DIB.
                const size_t fixed = function == kMetaStretchDib ? 22 : 20;
                if (params < fixed) return false;
                const size_t first = function == kMetaStretchDib ? 3 : 2;
                const int32_t srcH = arg(first), srcW = arg(first + 1), srcY = arg(first + 2), srcX = arg(first + 3);
                const int32_t dstH = arg(first + 4), dstW = arg(first + 5), dstY = arg(first + 6),
                              dstX = arg(first + 7);
                if (out.size() == kMaxStretches) return false;
                Stretch st;
                st.dib = r + fixed;
                st.dibSize = params - fixed;
                if (!dibFits(st.dib, st.dibSize)) return false;
                const int64_t dibW = int32_t(le32(st.dib + 4)), rawH = int32_t(le32(st.dib + 8));
                const int64_t dibH = rawH < 0 ? -rawH : rawH;
                st.dibPixels = dibW * dibH;
                st.target = toCanvas(map, size, dstX, dstY, dstW, dstH);
                st.source = QRect(srcX, srcY, srcW, srcH).normalized();
                st.covered = st.target.intersected(QRect(QPoint(0, 0), size));
                if (QRect(0, 0, int(dibW), int(dibH)).contains(st.source)) st.hides = st.covered;
                out.push_back(st);
                break;
            }
            default:
                break;
        }
        at += size_t(words * 2);
    }
    return false;
}

// Marks the stretches that a later one paints over whole: they leave nothing to see, so they
// are neither decoded nor painted. Compared with a bounded number of the later ones.
std::vector<bool> hiddenStretches(const std::vector<Stretch>& all) {
    constexpr size_t kCompared = 64;
    std::vector<bool> hidden(all.size(), false);
    std::vector<QRect> later;
    for (size_t i = all.size(); i-- > 0;) {
        const QRect& covered = all[i].covered;
        for (const QRect& h : later) {
            if (covered.isEmpty() || h.contains(covered)) {
                hidden[i] = true;
                break;
            }
        }
        if (!hidden[i] && later.size() < kCompared && !all[i].hides.isEmpty()) later.push_back(all[i].hides);
    }
    return hidden;
}

}  // namespace

bool decodeMetafile(const uint8_t* data, size_t size, QImage& picture) {
    picture = QImage();
    if (size < 22 + 18 || le32(data) != kPlaceableKey) return false;
    uint16_t sum = 0;
    for (int i = 0; i < 20; i += 2) sum ^= le16(data + i);
    if (sum != le16(data + 20)) return false;
    const int64_t inch = le16(data + 14);
    if (inch == 0) return false;
    const int64_t spanX = std::abs(int64_t(int16_t(le16(data + 10))) - int16_t(le16(data + 6)));
    const int64_t spanY = std::abs(int64_t(int16_t(le16(data + 12))) - int16_t(le16(data + 8)));
    const int64_t width = (spanX * 96 + inch / 2) / inch, height = (spanY * 96 + inch / 2) / inch;
    if (width > kMetafileMaxSide || height > kMetafileMaxSide || !withinPictureBudget(width, height)) return false;

    const uint8_t* m = data + 22;
    const size_t metaSize = size - 22;
    const uint16_t type = le16(m), headerWords = le16(m + 2), version = le16(m + 4);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300)) return false;

    // The records are checked, and what they cost counted, before the canvas is made. Of the
    // pictures left to see, all together may paint no more pixels than the largest canvas
    // holds, nor decode DIBs of more pixels than that.
    const QSize canvasSize{int(width), int(height)};
    std::vector<Stretch> stretches;
    if (!readRecords(m, metaSize, canvasSize, stretches) || stretches.empty()) return false;
    const std::vector<bool> hidden = hiddenStretches(stretches);
    int64_t painted = 0, decoded = 0;
    for (size_t i = 0; i < stretches.size(); ++i) {
        if (hidden[i]) continue;
        painted += int64_t(stretches[i].covered.width()) * stretches[i].covered.height();
        decoded += stretches[i].dibPixels;
        if (painted > kPictureMaxPixels || decoded > kPictureMaxPixels) return false;
    }
    QImage canvas(canvasSize, QImage::Format_RGB32);
    if (canvas.isNull()) return false;
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        for (size_t i = 0; i < stretches.size(); ++i) {
            const Stretch& st = stretches[i];
            if (hidden[i]) continue;
            const QImage dib = dibImage(st.dib, st.dibSize);
            if (dib.isNull()) return false;
            if (st.target.size() == st.source.size())
                painter.drawImage(st.target.topLeft(), dib, st.source);
            else
                painter.drawImage(st.target, dib, st.source);
        }
    }
    picture = canvas;
    return true;
}

bool saveMetafile(const QImage& picture, const QString& path) {
    const QByteArray bytes = encodeMetafile(picture);
    return !bytes.isEmpty() && replaceFile(QFile::encodeName(path).toStdString(),
                                           reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

bool loadMetafile(const QString& path, QImage& picture, qint64 maxBytes) {
    picture = QImage();
    std::vector<uint8_t> bytes;
    const RegularFile file(QFile::encodeName(path).toStdString());
    return file.readAll(uint64_t(maxBytes), bytes) && decodeMetafile(bytes.data(), bytes.size(), picture);
}

}  // namespace gdi
