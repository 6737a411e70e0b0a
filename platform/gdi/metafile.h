#pragma once
// Placeable Windows metafiles holding one picture: the header with its checksum, the
// metafile header, the anisotropic mapping mode and window extent, the picture as a 24-bit
// DIB stretched onto the window, and the end record. The reader takes the records it knows
// (mapping mode, window origin and extent, stretched DIBs of 24 or 32 bits, the end) and
// passes over others; it refuses malformed data, canvases of more than 32767 pixels a side
// or beyond the picture budget (picture_io.h), and records that together paint more pixels
// than that budget or hold DIBs of more pixels than it, before allocating for them. A record
// that a later one paints over whole counts for nothing and is skipped.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

namespace gdi {

inline constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
inline constexpr int32_t kMetafileMaxSide = 32767;

// The 22-byte placeable header for a picture of width x height pixels at 96 per inch.
QByteArray placeableHeader(int16_t width, int16_t height);
// The whole file for the picture (header and metafile); empty for an empty picture or one
// wider or higher than 32767 pixels.
QByteArray encodeMetafile(const QImage& picture);
// The picture the metafile draws, on a white canvas of the placeable header's size; false
// (and a null image) when the data is no metafile of this kind.
bool decodeMetafile(const uint8_t* data, size_t size, QImage& picture);

// File forms. Writing follows the rule of picture_io.h; false when the file was not written
// (the old file stays). Reading takes only a regular file of at most maxBytes.
bool saveMetafile(const QImage& picture, const QString& path);
bool loadMetafile(const QString& path, QImage& picture, qint64 maxBytes = 512ll << 20);

}  // namespace gdi
