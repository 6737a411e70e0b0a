#include "pcx_codec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gdi/picture_io.h"

namespace pixlor {

namespace {

constexpr size_t kHeaderSize = kPcxHeaderSize;
constexpr size_t kPaletteSize = kPcxPaletteSize;
constexpr uint64_t kBestRunRatio = 32;  // two bytes give at most 63

using gdi::le16;

void putLe16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// One scan line of one plane: count values, the first width of them step bytes apart from
// line, the rest (the padding to an even count) zero. Runs never cross the line's end.
uint8_t* encodeLine(const uint8_t* line, size_t step, int32_t width, int32_t count, uint8_t* out) {
    auto value = [&](int32_t i) { return i < width ? line[size_t(i) * step] : uint8_t(0); };
    for (int32_t i = 0; i < count;) {
        const uint8_t v = value(i);
        int32_t run = 1;
        while (i + run < count && run < 63 && value(i + run) == v) ++run;
        if (run > 1 || v >= 0xC0) *out++ = uint8_t(0xC0 | run);
        *out++ = v;
        i += run;
    }
    return out;
}

}  // namespace

bool pcxCheckHeader(const uint8_t* h, uint64_t fileSize, int paletteMarker, int32_t maxSide, PcxHeader& out) {
    if (!h || fileSize <= kHeaderSize) return false;
    if (h[0] != 0x0A || h[2] != 1 || h[3] != 8) return false;
    int32_t xmin = le16(h + 4), ymin = le16(h + 6), xmax = le16(h + 8), ymax = le16(h + 10);
    if (xmax < xmin || ymax < ymin) return false;
    PcxHeader r;
    r.width = xmax - xmin + 1;
    r.height = ymax - ymin + 1;
    r.planes = h[65];
    r.bytesPerLine = le16(h + 66);
    if (r.width > maxSide || r.height > maxSide || !gdi::withinPictureBudget(r.width, r.height)) return false;
    if (r.planes != 1 && r.planes != 3) return false;
    if (r.bytesPerLine < r.width) return false;
    // The scan lines are decoded as stored, padding and all: they count against the budget.
    if (!gdi::withinPictureBudget(r.bytesPerLine, r.height)) return false;
    uint64_t coded = fileSize - kHeaderSize;
    if (r.planes == 1) {
        if (fileSize < kHeaderSize + kPaletteSize + 1 || paletteMarker != 0x0C) return false;
        coded -= kPaletteSize;
    }
    uint64_t lines = uint64_t(r.bytesPerLine) * uint64_t(r.planes) * uint64_t(r.height);
    if (lines > coded * kBestRunRatio) return false;
    // Nor more than the lines can take at worst (two bytes each), and a palette some writers
    // add to any picture.
    if (coded > lines * 2 + kPaletteSize) return false;
    out = r;
    return true;
}

bool pcxReadHeader(const uint8_t* data, size_t size, int32_t maxSide, PcxHeader& out) {
    if (!data || size <= kHeaderSize) return false;
    const int marker = size >= kPaletteSize ? data[size - kPaletteSize] : -1;
    return pcxCheckHeader(data, size, marker, maxSide, out);
}

namespace {

constexpr size_t kReadPiece = 64 * 1024;

// Runs the coded bytes that next gives (false at their end) into the scan lines, then turns
// the lines into RGB rows with the palette (one-plane pictures only).
template <class Next>
bool decodeLines(const PcxHeader& h, const uint8_t* palette, Next next, std::vector<uint8_t>& rgb) {
    const size_t lineBytes = size_t(h.bytesPerLine) * size_t(h.planes);
    std::vector<uint8_t> lines(lineBytes * size_t(h.height));
    // Runs may run on from one scan line into the next; some writers do that.
    for (size_t at = 0; at < lines.size();) {
        uint8_t b = 0;
        if (!next(b)) return false;
        size_t count = 1;
        if ((b & 0xC0) == 0xC0) {
            count = b & 0x3F;
            if (!next(b)) return false;
        }
        count = std::min(count, lines.size() - at);
        std::memset(lines.data() + at, b, count);
        at += count;
    }
    rgb.assign(size_t(h.width) * 3 * size_t(h.height), 0);
    for (int32_t y = 0; y < h.height; ++y) {
        const uint8_t* line = lines.data() + size_t(y) * lineBytes;
        uint8_t* out = rgb.data() + size_t(y) * size_t(h.width) * 3;
        for (int32_t x = 0; x < h.width; ++x) {
            if (h.planes == 1) {
                std::memcpy(out + 3 * x, palette + 3 * line[x], 3);
            } else {
                for (int c = 0; c < 3; ++c) out[3 * x + c] = line[c * h.bytesPerLine + x];
            }
        }
    }
    return true;
}

}  // namespace

bool pcxDecode(const uint8_t* data, size_t size, int32_t maxSide, PcxHeader& header, std::vector<uint8_t>& rgb) {
    if (!pcxReadHeader(data, size, maxSide, header)) return false;
    const uint8_t* p = data + kHeaderSize;
    const uint8_t* end = data + size - (header.planes == 1 ? kPaletteSize : 0);
    auto next = [&](uint8_t& b) {
        if (p >= end) return false;
        b = *p++;
        return true;
    };
    return decodeLines(header, data + size - kPaletteSize + 1, next, rgb);
}

bool pcxDecodeFile(const gdi::RegularFile& file, int32_t maxSide, PcxHeader& header, std::vector<uint8_t>& rgb) {
    const uint64_t size = file.size();
    uint8_t head[kHeaderSize];
    std::vector<uint8_t> palette(kPaletteSize);
    if (!file.isOpen() || size <= kHeaderSize || !file.readInto(0, head, kHeaderSize)) return false;
    const bool hasPalette = size >= kPaletteSize && file.readInto(size - kPaletteSize, palette.data(), kPaletteSize);
    if (!pcxCheckHeader(head, size, hasPalette ? palette[0] : -1, maxSide, header)) return false;
    // The coded lines in pieces: never more of the file in memory than one piece.
    const uint64_t end = size - (header.planes == 1 ? kPaletteSize : 0);
    std::vector<uint8_t> piece;
    uint64_t offset = kHeaderSize;
    size_t at = 0;
    auto next = [&](uint8_t& b) {
        if (at == piece.size()) {
            if (offset >= end) return false;
            piece.resize(size_t(std::min<uint64_t>(kReadPiece, end - offset)));
            if (!file.readInto(offset, piece.data(), piece.size())) return false;
            offset += piece.size();
            at = 0;
        }
        b = piece[at++];
        return true;
    };
    return decodeLines(header, palette.data() + 1, next, rgb);
}

bool pcxEncode(const uint8_t* rows, size_t stride, bool bgrx, int32_t width, int32_t height, pxl_buffer& out,
               const std::function<void()>& rowDone) {
    pxl_buffer_free(&out);
    if (!rows || width < 1 || height < 1) return false;
    const int32_t bytesPerLine = width + (width & 1);  // scan lines hold an even count
    // At worst every byte takes two (a run of one of a value from 0xC0 up).
    const size_t bound = kHeaderSize + size_t(bytesPerLine) * 2 * 3 * size_t(height);
    out.data = static_cast<uint8_t*>(std::malloc(bound));
    if (!out.data) return false;
    out.capacity = bound;
    uint8_t* h = out.data;
    std::memset(h, 0, kHeaderSize);
    h[0] = 0x0A;
    h[1] = 5;
    h[2] = 1;
    h[3] = 8;
    putLe16(h + 8, uint32_t(width - 1));
    putLe16(h + 10, uint32_t(height - 1));
    putLe16(h + 12, 96);
    putLe16(h + 14, 96);
    h[65] = 3;
    putLe16(h + 66, uint32_t(bytesPerLine));
    putLe16(h + 68, 1);
    uint8_t* p = h + kHeaderSize;
    const size_t step = bgrx ? 4 : 3;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = rows + size_t(y) * stride;
        for (int c = 0; c < 3; ++c) p = encodeLine(row + (bgrx ? 2 - c : c), step, width, bytesPerLine, p);
        if (rowDone) rowDone();
    }
    out.size = size_t(p - h);
    return true;
}

}  // namespace pixlor
