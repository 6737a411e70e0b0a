/*
 * Reads picture sizes from a file's first bytes. readFileHead (for a file) or headOf (for memory)
 * gathers up to 128 leading bytes, the total size and the PCX palette marker into a FileHead.
 * pictureSize hands these to the chosen format's parser, then holds the sides to 1..maxSide and
 * the picture budget.
 */
#include "file_info.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gdi/picture_io.h"

#include "pcx_codec.h"
#include "png_codec.h"

namespace pixlor {

namespace {

// Every header the probe reads lies in the first bytes of the file; the PCX header is longest.
constexpr size_t kHeadBytes = kPcxHeaderSize;

using gdi::le16;
using gdi::le32;

// A core header (size 12) holds 16-bit sides and a larger info header holds signed 32-bit ones;
// both must name one plane and a bit depth of 1, 4, 8, 16, 24 or 32.
bool bmpSize(const uint8_t* d, size_t size, int64_t& w, int64_t& h) {
    if (size < 26 || d[0] != 'B' || d[1] != 'M') return false;
    uint32_t headerSize = le32(d + 14);
    int bits = 0;
    if (headerSize == 12) {
        w = le16(d + 18);
        h = le16(d + 20);
        if (le16(d + 22) != 1) return false;
        bits = le16(d + 24);
    } else if (headerSize >= 40 && size >= 14 + size_t(40)) {
        w = int32_t(le32(d + 18));
        h = int32_t(le32(d + 22));
        if (h < 0) h = -h;  // rows stored top-down
        if (le16(d + 26) != 1) return false;
        bits = le16(d + 28);
    } else {
        return false;
    }
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// A placeable metafile: its bounding box in units per inch, shown at 96 pixels per inch.
bool wmfSize(const uint8_t* d, size_t size, int64_t& w, int64_t& h) {
    // The 22-byte placeable header and the 18-byte metafile header after it must both be present,
    // the first opening with its fixed key.
    if (size < 22 + 18 || le32(d) != 0x9AC6CDD7u) return false;
    uint16_t sum = 0;
    // The check word is the XOR of the first ten 16-bit words.
    for (int i = 0; i < 10; ++i) sum ^= le16(d + 2 * i);
    if (sum != le16(d + 20)) return false;
    int64_t left = int16_t(le16(d + 6)), top = int16_t(le16(d + 8));
    int64_t right = int16_t(le16(d + 10)), bottom = int16_t(le16(d + 12));
    int64_t inch = le16(d + 14);
    const uint8_t* m = d + 22;  // the metafile's own header: type 1 or 2, nine words
    if (inch == 0 || (le16(m) != 1 && le16(m) != 2) || le16(m + 2) != 9) return false;
    // Rounded to the nearest pixel: a box 1000 units wide at 1440 per inch gives (96000 + 720) /
    // 1440 = 67.
    w = (std::llabs(right - left) * 96 + inch / 2) / inch;
    h = (std::llabs(bottom - top) * 96 + inch / 2) / inch;
    return true;
}

}  // namespace

PictureFormat formatOfPath(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of("/\\");
    // A dot before the last separator belongs to a folder, as in dir.v2\file, which has no
    // extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return PictureFormat::Unknown;
    std::string ext = path.substr(dot + 1);
    // Only the ASCII letters are lowered.
    for (char& c : ext) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (ext == "bmp") return PictureFormat::Bmp;
    if (ext == "pcx") return PictureFormat::Pcx;
    if (ext == "png") return PictureFormat::Png;
    if (ext == "wmf") return PictureFormat::Wmf;
    return PictureFormat::Unknown;
}

bool readFileHead(const std::string& path, FileHead& out) {
    out = FileHead{};
    const gdi::RegularFile file(path);
    if (!file.isOpen() || !file.readAt(0, kHeadBytes, out.bytes)) return false;
    out.size = file.size();
    if (out.size >= kPcxPaletteSize) {
        std::vector<uint8_t> marker;
        if (!file.readAt(out.size - kPcxPaletteSize, 1, marker)) return false;
        out.paletteMarker = marker.empty() ? -1 : marker[0];
    }
    return true;
}

FileHead headOf(const uint8_t* data, size_t size) {
    FileHead head;
    head.bytes.assign(data, data + std::min(size, kHeadBytes));
    head.size = size;
    if (size >= kPcxPaletteSize) head.paletteMarker = data[size - kPcxPaletteSize];
    return head;
}

bool pictureSize(PictureFormat format, const FileHead& head, int32_t maxSide, int32_t& width, int32_t& height) {
    const uint8_t* data = head.bytes.data();
    const size_t size = head.bytes.size();
    int64_t w = 0, h = 0;
    bool ok = false;
    switch (format) {
        case PictureFormat::Bmp: ok = bmpSize(data, size, w, h); break;
        case PictureFormat::Wmf: ok = wmfSize(data, size, w, h); break;
        case PictureFormat::Png: {
            uint32_t pw = 0, ph = 0;
            ok = pxl_png_header(data, size, &pw, &ph) == 0;
            w = pw;
            h = ph;
            break;
        }
        case PictureFormat::Pcx: {
            PcxHeader header;
            // Only a full 128-byte head passes, and the check gets the file's own size, not the
            // head's.
            ok = size == kPcxHeaderSize && pcxCheckHeader(data, head.size, head.paletteMarker, maxSide, header);
            w = header.width;
            h = header.height;
            break;
        }
        case PictureFormat::Unknown: break;
    }
    // The sides are held as int64_t, so a PNG side up to 2^31 - 1 is compared without overflow.
    if (!ok || w < 1 || h < 1 || w > maxSide || h > maxSide || !gdi::withinPictureBudget(w, h)) return false;
    width = int32_t(w);
    height = int32_t(h);
    return true;
}

}  // namespace pixlor
