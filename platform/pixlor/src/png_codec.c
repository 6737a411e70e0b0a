#include "png_codec.h"

#include <png.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

/* Deflate never packs more than 1032 bytes into one; a picture whose rows need more than
   this many bytes per byte of file cannot be in the file, and is refused unallocated. */
#define PXL_DEFLATE_RATIO 1032u

/* Beyond the picture's rows stored uncompressed, the most a file may add: chunk and block
   framing in proportion, and the ancillary chunks (each at most the chunk limit below). */
#define PXL_FRAMING_SHARE 64u
#define PXL_ANCILLARY_BYTES (16u * 1024u * 1024u)

/* The file in memory (data), or read piece by piece through stream; size is the file's. */
typedef struct source {
    const uint8_t* data;
    const pxl_png_stream* stream;
    uint64_t size;
    uint64_t at;
    /* stream only: the file's bytes [ahead_at, ahead_at + ahead_len), read ahead in one piece,
       since libpng asks for a chunk's framing and data a few bytes or kilobytes at a time */
    uint8_t* ahead;
    uint64_t ahead_at;
    size_t ahead_len;
} source;

#define PXL_READ_AHEAD 65536u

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

static void read_source(png_structp png, png_bytep out, size_t count) {
    source* s = (source*)png_get_io_ptr(png);
    if (count > s->size - s->at) png_error(png, "truncated");
    if (s->stream) {
        if (read_stream(s, out, count) != 0) png_error(png, "unreadable");
        return;
    }
    memcpy(out, s->data + s->at, count);
    s->at += count;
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

typedef struct decode_state {
    png_structp png;
    png_infop info;
    source src;
} decode_state;

/* Everything that libpng can jump out of runs here, between setjmp and the return. */
static int decode(decode_state* volatile st, uint32_t max_side, const pxl_png_reader* reader) {
    if (setjmp(png_jmpbuf(st->png))) return 1;
    png_structp png = st->png;
    png_infop info = st->info;
    png_set_user_limits(png, max_side, max_side);
    png_set_chunk_malloc_max(png, 8u * 1024u * 1024u);
    png_set_read_fn(png, &st->src, read_source);
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || width > max_side || height > max_side) return 1;
    uint64_t bits = (uint64_t)width * png_get_channels(png, info) * png_get_bit_depth(png, info);
    uint64_t raw = (uint64_t)height * (1 + (bits + 7) / 8);
    if (raw > st->src.size * PXL_DEFLATE_RATIO + 1024u) return 1;
    /* Nor is a file read on that is larger than such a picture can make it. */
    if (st->src.size > raw + raw / PXL_FRAMING_SHARE + PXL_ANCILLARY_BYTES) return 1;

    const int transparent =
        (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const int layout = reader->begin(reader->context, width, height, transparent);
    if (layout != PXL_PNG_RGBA && (layout != PXL_PNG_XRGB32 || transparent)) return 1;
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    if (layout == PXL_PNG_RGBA) {
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    } else {
        static const uint16_t probe = 1;
        const int little_endian = *(const uint8_t*)&probe == 1;
        if (little_endian) png_set_bgr(png);
        png_set_filler(png, 0xFF, little_endian ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    }
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != (size_t)width * 4) return 1;

    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            uint8_t* row = reader->row(reader->context, y);
            if (!row) return 1;
            png_read_row(png, row, NULL);
        }
    }
    png_read_end(png, NULL);
    return 0;
}

static int decode_source(const source* src, uint32_t max_side, const pxl_png_reader* reader) {
    decode_state st;
    memset(&st, 0, sizeof st);
    st.src = *src;
    st.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, on_error, on_warning);
    if (!st.png) return 1;
    st.info = png_create_info_struct(st.png);
    int result = st.info ? decode(&st, max_side, reader) : 1;
    png_destroy_read_struct(&st.png, st.info ? &st.info : NULL, NULL);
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
