#pragma once
// The picture loader and saver for Windows bitmap files: reading through Qt's BMP reader
// after the header's size has been checked (at most 32767 pixels a side and the picture
// budget of picture_io.h), writing a 24-bit bottom-up bitmap by the rule of picture_io.h.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace gdi {

inline constexpr int32_t kBitmapMaxSide = 32767;

bool decodeBitmap(const uint8_t* data, size_t size, QImage& picture);
// Reads only a regular file of at most maxBytes.
bool loadBitmap(const QString& path, QImage& picture, qint64 maxBytes = 512ll << 20);
// The whole file for the picture; empty for an empty picture.
QByteArray encodeBitmap(const QImage& picture);
// False when the file was not written; the old file then stays as it was.
bool saveBitmap(const QImage& picture, const QString& path);

}  // namespace gdi
