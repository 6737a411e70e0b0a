#include "png_codec.h"

#include <png.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

/* Deflate never packs more than 1032 bytes into one; a picture whose rows need more than
   this many bytes per byte of file cannot be in the file, and is refused unallocated. */
#define PXL_DEFLATE_RATIO 1032u

/* Beyond the picture's rows stored uncompressed, the most a file may add: chunk and block
   framing in proportion, and ancillary chunks (stepped over unread, see decode_state). */
#define PXL_FRAMING_SHARE 64u
#define PXL_ANCILLARY_BYTES (16u * 1024u * 1024u)

/* The file in memory (data), or read piece by piece through stream; size is the file's. */
typedef struct source {
    const uint8_t* data;
    const pxl_png_stream* stream;
    uint64_t size;
    uint64_t at;
    /* stream only: the file's bytes [ahead_at, ahead_at + ahead_len), read ahead in one piece,
       since the chunk walk below asks for a few bytes of framing at a time */
    uint8_t* ahead;
    uint64_t ahead_at;
    size_t ahead_len;
} source;

#define PXL_READ_AHEAD 65536u

/* The most handed to libpng at once, and the longest chunk other than IDAT that it is given:
   IHDR, PLTE, tRNS and IEND are far shorter. */
#define PXL_FEED 65536u

static void on_error(png_structp png, png_const_charp message) {
    (void)message;
    png_longjmp(png, 1);
}

static void on_warning(png_structp png, png_const_charp message) {
    (void)png;
    (void)message;
}

/* Serves count bytes at s->at from the read-ahead piece, refilling it as needed; a request
   as large as the piece goes straight to the file. */
static int read_stream(source* s, uint8_t* out, size_t count) {
    while (count > 0) {
        if (s->at >= s->ahead_at && s->at - s->ahead_at < s->ahead_len) {
            size_t off = (size_t)(s->at - s->ahead_at);
            size_t n = s->ahead_len - off < count ? s->ahead_len - off : count;
            memcpy(out, s->ahead + off, n);
            out += n;
            count -= n;
            s->at += n;
            continue;
        }
        if (count >= PXL_READ_AHEAD) {
            if (s->stream->read(s->stream->context, s->at, out, count) != 0) return 1;
            s->at += count;
            return 0;
        }
        uint64_t left = s->size - s->at;
        size_t n = left < PXL_READ_AHEAD ? (size_t)left : PXL_READ_AHEAD;
        if (s->stream->read(s->stream->context, s->at, s->ahead, n) != 0) return 1;
        s->ahead_at = s->at;
        s->ahead_len = n;
    }
    return 0;
}

/* count bytes of the file at offset at, which the caller has checked lie in it. */
static int read_source(source* s, uint64_t at, uint8_t* out, size_t count) {
    if (s->stream) {
        s->at = at;
        return read_stream(s, out, count);
    }
    memcpy(out, s->data + at, count);
    return 0;
}

int pxl_png_header(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height) {
    static const uint8_t ihdr[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (!data || size < 33 || png_sig_cmp(data, 0, 8) != 0 || memcmp(data + 8, ihdr, 8) != 0) return 1;
    const uint8_t* p = data + 16;
    uint32_t w = (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
    uint32_t h = (uint32_t)p[4] << 24 | (uint32_t)p[5] << 16 | (uint32_t)p[6] << 8 | p[7];
    uint8_t depth = p[8], type = p[9];
    int depth_ok = 0;
    switch (type) {
        case 0: depth_ok = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; break;
        case 3: depth_ok = depth == 1 || depth == 2 || depth == 4 || depth == 8; break;
        case 2: case 4: case 6: depth_ok = depth == 8 || depth == 16; break;
        default: break;
    }
    if (!depth_ok || w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return 1;
    if (p[10] != 0 || p[11] != 0 || p[12] > 1) return 1;
    *width = w;
    *height = h;
    return 0;
}

/* The file is walked chunk by chunk here, not by libpng: what the picture does not need
   (every ancillary chunk but tRNS: texts, profiles, frames) is stepped over unread, so none
   of it is ever inflated. The rest goes to libpng's progressive reader, and feeding stops
   once the last row is in, so nothing a zlib stream holds past the rows is inflated either. */
typedef struct decode_state {
    png_structp png;
    png_infop info;
    source src;
    uint32_t max_side;
    const pxl_png_reader* reader;
    png_uint_32 height;
    png_uint_32 width;
    int interlaced;
    /* The rows come from libpng as R, G, B bytes and become 0xFFRRGGBB words here, as they
       are copied into place: one pass over each row instead of libpng's swap, fill and copy. */
    int packs_rgb;
    int rows_done;
    uint8_t* feed;
    size_t fed;
} decode_state;

/* After the header chunks: the size checks, the destination and the transformations. */
static void on_info(png_structp png, png_infop info) {
    decode_state* st = (decode_state*)png_get_progressive_ptr(png);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > st->max_side || height > st->max_side) png_error(png, "too large");
    uint64_t bits = (uint64_t)width * png_get_channels(png, info) * png_get_bit_depth(png, info);
    uint64_t raw = (uint64_t)height * (1 + (bits + 7) / 8);
    if (raw > st->src.size * PXL_DEFLATE_RATIO + 1024u) png_error(png, "larger than the file can hold");
    /* Nor is a file read on that is larger than such a picture can make it. */
    if (st->src.size > raw + raw / PXL_FRAMING_SHARE + PXL_ANCILLARY_BYTES) png_error(png, "file too large");

    const int transparent =
        (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const int layout = st->reader->begin(st->reader->context, width, height, transparent);
    if (layout != PXL_PNG_RGBA && (layout != PXL_PNG_XRGB32 || transparent)) png_error(png, "refused");
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    st->interlaced = png_set_interlace_handling(png) > 1;
    /* An interlaced picture's passes are merged into the destination row by libpng, which
       needs the row in the destination's layout. */
    st->packs_rgb = layout == PXL_PNG_XRGB32 && !st->interlaced;
    if (layout == PXL_PNG_RGBA) {
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    } else if (!st->packs_rgb) {
        static const uint16_t probe = 1;
        const int little_endian = *(const uint8_t*)&probe == 1;
        if (little_endian) png_set_bgr(png);
        png_set_filler(png, 0xFF, little_endian ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    }
    st->height = height;
    st->width = width;
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != (size_t)width * (st->packs_rgb ? 3 : 4)) png_error(png, "unexpected row size");
}

static void pack_rgb(uint8_t* out, const uint8_t* rgb, png_uint_32 width) {
    png_uint_32 x = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && defined(__GNUC__)
    /* A pixel's three bytes and the next one's first, read as one word and byte-swapped, are
       the pixel's word shifted up by a byte. The last pixel has no next one to read into. */
    for (; x + 1 < width; ++x, rgb += 3, out += 4) {
        uint32_t four;
        memcpy(&four, rgb, 4);
        const uint32_t word = 0xFF000000u | __builtin_bswap32(four) >> 8;
        memcpy(out, &word, 4);
    }
#endif
    for (; x < width; ++x, rgb += 3, out += 4) {
        const uint32_t word = 0xFF000000u | (uint32_t)rgb[0] << 16 | (uint32_t)rgb[1] << 8 | rgb[2];
        memcpy(out, &word, 4);
    }
}

/* Row y of a pass; with the interlace handling, every pass comes through every row, a row
   that the pass leaves as it was without data. The last row of the last pass ends the reading. */
static void on_row(png_structp png, png_bytep data, png_uint_32 y, int pass) {
    decode_state* st = (decode_state*)png_get_progressive_ptr(png);
    if (data) {
        uint8_t* row = st->reader->row(st->reader->context, y);
        if (!row) png_error(png, "stopped");
        if (st->packs_rgb) pack_rgb(row, data, st->width);
        else png_progressive_combine_row(png, row, data);
    }
    if (y + 1 == st->height && (!st->interlaced || pass == 6)) st->rows_done = 1;
}

static void feed_flush(decode_state* st) {
    if (st->fed > 0) png_process_data(st->png, st->info, st->feed, st->fed);
    st->fed = 0;
}

/* Hands count bytes of the file from at to libpng, in pieces, until the rows are in. */
static int feed_file(decode_state* st, uint64_t at, uint64_t count) {
    while (count > 0 && !st->rows_done) {
        size_t n = PXL_FEED - st->fed < count ? PXL_FEED - st->fed : (size_t)count;
        if (read_source(&st->src, at, st->feed + st->fed, n) != 0) return 1;
        st->fed += n;
        at += n;
        count -= n;
        if (st->fed == PXL_FEED) feed_flush(st);
    }
    return 0;
}

static uint32_t be32(const uint8_t* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }

/* Walks the chunks after the signature, feeding libpng what the picture needs, until the
   rows are in or the file ends. */
static int walk(decode_state* st) {
    const uint64_t size = st->src.size;
    uint64_t at = 8;
    if (feed_file(st, 0, at) != 0) return 1;
    while (!st->rows_done && size - at >= 12) {
        uint8_t head[8];
        if (read_source(&st->src, at, head, sizeof head) != 0) return 1;
        const uint32_t length = be32(head);
        if (length > 0x7FFFFFFFu || length > size - at - 12) break;  /* runs past the end of the file */
        const uint64_t whole = 12u + (uint64_t)length;
        const int idat = memcmp(head + 4, "IDAT", 4) == 0;
        const int ancillary = (head[4] & 0x20) != 0;
        const int small = whole <= PXL_FEED;
        if (idat || (small && (!ancillary || memcmp(head + 4, "tRNS", 4) == 0))) {
            if (feed_file(st, at, whole) != 0) return 1;
        } else if (!ancillary) {
            return 1;  /* no critical chunk but IDAT is that long */
        }
        at += whole;
    }
    feed_flush(st);
    return st->rows_done ? 0 : 1;
}

/* Everything that libpng can jump out of runs here, between setjmp and the return. Once the
   rows are in, the picture is read, whatever libpng makes of the rest of the piece it was given. */
static int decode(decode_state* volatile st) {
    if (setjmp(png_jmpbuf(st->png))) return st->rows_done ? 0 : 1;
    png_set_user_limits(st->png, st->max_side, st->max_side);
    png_set_chunk_malloc_max(st->png, 8u * 1024u * 1024u);
    png_set_progressive_read_fn(st->png, (void*)st, on_info, on_row, NULL);
    return walk(st);
}

static int decode_source(const source* src, uint32_t max_side, const pxl_png_reader* reader) {
    decode_state st;
    memset(&st, 0, sizeof st);
    st.src = *src;
    st.max_side = max_side;
    st.reader = reader;
    st.feed = (uint8_t*)malloc(PXL_FEED);
    if (!st.feed) return 1;
    st.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, on_error, on_warning);
    if (!st.png) {
        free(st.feed);
        return 1;
    }
    st.info = png_create_info_struct(st.png);
    int result = st.info ? decode(&st) : 1;
    png_destroy_read_struct(&st.png, st.info ? &st.info : NULL, NULL);
    free(st.feed);
    return result;
}

int pxl_png_decode(const uint8_t* data, size_t size, uint32_t max_side, const pxl_png_reader* reader) {
    uint32_t w, h;
    if (!reader || pxl_png_header(data, size, &w, &h) != 0) return 1;
    source src = {data, NULL, size, 0, NULL, 0, 0};
    return decode_source(&src, max_side, reader);
}

int pxl_png_decode_stream(const pxl_png_stream* stream, uint32_t max_side, const pxl_png_reader* reader) {
    uint8_t head[33];
    uint32_t w, h;
    if (!reader || !stream || !stream->read || stream->size < sizeof head ||
        stream->read(stream->context, 0, head, sizeof head) != 0 || pxl_png_header(head, sizeof head, &w, &h) != 0)
        return 1;
    source src = {NULL, stream, stream->size, 0, (uint8_t*)malloc(PXL_READ_AHEAD), 0, 0};
    if (!src.ahead) return 1;
    int result = decode_source(&src, max_side, reader);
    free(src.ahead);
    return result;
}

void pxl_buffer_free(pxl_buffer* buffer) {
    if (!buffer) return;
    free(buffer->data);
    buffer->data = NULL;
    buffer->size = buffer->capacity = 0;
}

static void write_buffer(png_structp png, png_bytep data, size_t count) {
    pxl_buffer* out = (pxl_buffer*)png_get_io_ptr(png);
    if (count > out->capacity - out->size) {
        size_t capacity = out->capacity ? out->capacity : 65536;
        while (capacity - out->size < count) {
            if (capacity > SIZE_MAX / 2) png_error(png, "too large");
            capacity *= 2;
        }
        uint8_t* grown = (uint8_t*)realloc(out->data, capacity);
        if (!grown) png_error(png, "out of memory");
        out->data = grown;
        out->capacity = capacity;
    }
    memcpy(out->data + out->size, data, count);
    out->size += count;
}

static void flush_buffer(png_structp png) { (void)png; }

typedef struct encode_state {
    png_structp png;
    png_infop info;
} encode_state;

static int encode(encode_state* volatile st, const uint8_t* rows, uint32_t width, uint32_t height, size_t stride,
                  int bgrx, pxl_buffer* out) {
    if (setjmp(png_jmpbuf(st->png))) return 1;
    png_structp png = st->png;
    png_infop info = st->info;
    png_set_write_fn(png, out, write_buffer, flush_buffer);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (bgrx) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    }
    for (uint32_t y = 0; y < height; ++y) png_write_row(png, rows + (size_t)y * stride);
    png_write_end(png, info);
    return 0;
}

int pxl_png_encode(const uint8_t* rows, uint32_t width, uint32_t height, size_t stride, int bgrx, pxl_buffer* out) {
    if (!rows || !out || width == 0 || height == 0 || stride < (size_t)width * (bgrx ? 4 : 3)) return 1;
    /* The whole file in one allocation: deflate's bound on the filtered rows, the IDAT
       chunks they are cut into, and the chunks around them. */
    const size_t raw = (size_t)height * (1 + (size_t)width * 3);
    const size_t deflated = compressBound((uLong)raw);
    const size_t bound = deflated + (deflated / PNG_ZBUF_SIZE + 1) * 12 + 256;
    pxl_buffer_free(out);
    out->data = (uint8_t*)malloc(bound);
    if (!out->data) return 1;
    out->capacity = bound;
    encode_state st;
    st.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, on_error, on_warning);
    if (!st.png) return 1;
    st.info = png_create_info_struct(st.png);
    int result = st.info ? encode(&st, rows, width, height, stride, bgrx, out) : 1;
    png_destroy_write_struct(&st.png, st.info ? &st.info : NULL);
    if (result != 0) pxl_buffer_free(out);
    return result;
}
