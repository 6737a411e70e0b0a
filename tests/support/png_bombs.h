// PNG files that are small on disk and sound in every byte, but ask a careless reader for far
// more work than their picture needs: shared by the image library's tests and the program's.
#pragma once

#include <zlib.h>

#include <QByteArray>

#include <cstdint>

namespace pngbomb {

inline QByteArray be32(uint32_t v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(b, 4);
}

inline QByteArray chunk(const char* type, const QByteArray& data) {
    const QByteArray typed = QByteArray(type, 4) + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()));
    return be32(uint32_t(data.size())) + typed + be32(uint32_t(crc));
}

inline QByteArray header(uint32_t width, uint32_t height) {
    const QByteArray ihdr = be32(width) + be32(height) + QByteArray::fromHex("0802000000");  // 8-bit RGB
    return QByteArray::fromHex("89504E470D0A1A0A") + chunk("IHDR", ihdr);
}

// Deflates in into out with the given flush; the stream must have room to finish.
inline void deflateInto(z_stream& z, const QByteArray& in, int flush, QByteArray& out) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = uInt(in.size());
    char buffer[65536];
    do {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        deflate(&z, flush);
        out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
    } while (z.avail_out == 0 || z.avail_in > 0);
}

// The colour of pixel (x, y) in the rows of trailingZeros.
inline uint32_t rowColour(uint32_t x, uint32_t y) { return 0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x80; }

// An RGB picture whose zlib stream goes on after the last row with zerosMiB MiB of zeros, at
// deflate's best ratio: about 1 KiB of file per MiB a reader inflates past the picture.
inline QByteArray trailingZeros(uint32_t width, uint32_t height, int zerosMiB) {
    QByteArray rows;
    for (uint32_t y = 0; y < height; ++y) {
        rows.append(char(0));
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t c = rowColour(x, y);
            rows.append(char(c >> 16)).append(char(c >> 8)).append(char(c));
        }
    }
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);  // raw: the zlib frame is ours
    QByteArray raw;
    deflateInto(z, rows, Z_FULL_FLUSH, raw);
    // A MiB of zeros after a full flush refers to nothing before it, so its bytes repeat as they are.
    const QByteArray mib(1 << 20, 0);
    QByteArray zeros;
    deflateInto(z, mib, Z_FULL_FLUSH, zeros);
    for (int i = 0; i < zerosMiB; ++i) raw += zeros;
    deflateInto(z, QByteArray(), Z_FINISH, raw);
    deflateEnd(&z);

    uLong adler = adler32(1, reinterpret_cast<const Bytef*>(rows.constData()), uInt(rows.size()));
    const uLong adlerMiB = adler32(1, reinterpret_cast<const Bytef*>(mib.constData()), uInt(mib.size()));
    for (int i = 0; i < zerosMiB; ++i) adler = adler32_combine(adler, adlerMiB, mib.size());
    const QByteArray idat = QByteArray::fromHex("78DA") + raw + be32(uint32_t(adler));
    QByteArray png = header(width, height);
    for (qsizetype at = 0; at < idat.size(); at += 1 << 20) png += chunk("IDAT", idat.mid(at, 1 << 20));
    return png + chunk("IEND", {});
}

// A 1 x 1 picture (one grey pixel) after count compressed text chunks, each inflating to
// inflatedBytes of zeros.
inline QByteArray textChunks(int count, int inflatedBytes) {
    QByteArray text;
    z_stream z{};
    deflateInit(&z, 9);
    deflateInto(z, QByteArray(inflatedBytes, 0), Z_FINISH, text);
    deflateEnd(&z);
    const QByteArray ztxt = chunk("zTXt", QByteArray("Comment\0\0", 9) + text);
    QByteArray png = header(1, 1);
    for (int i = 0; i < count; ++i) png += ztxt;
    QByteArray idat;
    z = z_stream{};
    deflateInit(&z, 9);
    deflateInto(z, QByteArray::fromHex("00808080"), Z_FINISH, idat);
    deflateEnd(&z);
    return png + chunk("IDAT", idat) + chunk("IEND", {});
}

}  // namespace pngbomb
