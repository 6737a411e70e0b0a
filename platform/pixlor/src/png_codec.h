#pragma once
// PNG through libpng. libpng reports errors by longjmp; every setjmp and every libpng call
// lives in png_codec.c (C), so a jump never passes a C++ frame. The callbacks below are
// called from libpng's reading but call nothing of it, so no jump passes them either; they
// must not throw.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The pixels of a destination row, four bytes each.
typedef enum pxl_png_layout {
    PXL_PNG_RGBA = 0,    // bytes R, G, B, A
    PXL_PNG_XRGB32 = 1,  // 32-bit words 0xFFRRGGBB in the machine's byte order; opaque pictures only
} pxl_png_layout;

typedef struct pxl_png_reader {
    void* context;
    // After the header: the picture's size, already within 1..max_side, and whether any of its
    // pixels can be transparent. Returns the layout of the rows, or a negative value to refuse.
    int (*begin)(void* context, uint32_t width, uint32_t height, int transparent);
    // Row y of the destination, width * 4 bytes, kept between calls (an interlaced picture is
    // filled over several passes). Null stops the decoding.
    uint8_t* (*row)(void* context, uint32_t y);
} pxl_png_reader;

// 0 when the whole picture was decoded; non-zero for malformed or oversized data. Sizes
// above max_side, sizes the data could not hold at deflate's best ratio, and data larger
// than the declared picture could make it are refused before begin is called. The work is
// the picture's: chunks it does not need are stepped over unread, and nothing after its last
// row is read or inflated.
int pxl_png_decode(const uint8_t* data, size_t size, uint32_t max_side, const pxl_png_reader* reader);

// A file read piece by piece, as the decoder asks for it: read puts count bytes from offset
// into out and returns 0, or non-zero when it cannot. size is the file's.
typedef struct pxl_png_stream {
    void* context;
    int (*read)(void* context, uint64_t offset, uint8_t* out, size_t count);
    uint64_t size;
} pxl_png_stream;

// pxl_png_decode on a file that is never held whole: only what the decoder asks for is read.
int pxl_png_decode_stream(const pxl_png_stream* stream, uint32_t max_side, const pxl_png_reader* reader);

// Reads only the header: 0 and the size when the signature and IHDR are sound.
int pxl_png_header(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height);

// An output buffer, freed with pxl_buffer_free.
typedef struct pxl_buffer {
    uint8_t* data;
    size_t size;
    size_t capacity;
} pxl_buffer;
void pxl_buffer_free(pxl_buffer* buffer);

// Encodes rows (stride bytes apart) of 8-bit R, G, B bytes, or with bgrx of 32-bit B, G, R, X
// pixels, as a true-colour PNG with libpng's default compression and filters into out, which
// is allocated once at its largest possible size; 0 on success.
int pxl_png_encode(const uint8_t* rows, uint32_t width, uint32_t height, size_t stride, int bgrx, pxl_buffer* out);

#ifdef __cplusplus
}
#endif
