/* SPDX-License-Identifier: MIT */
#include "floorcore.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>
#include <png.h>

/* The first two values must equal kFloorImageSize and kFloorTableSize in the header, since callers
   allocate by those. The data area is the remaining 0x7F0000 bytes. */
enum { kImageSize = 0x800000, kTableSize = 0x10000, kDataSize = kImageSize - kTableSize };

/* One build at a time; the state lives for the length of FloorBuild. */
static uint8_t* image;
/* The next free byte, counted from the start of the data area and not of the image. */
static uint32_t dataEnd;

/* Keeps the top 5, 6 and 5 bits: 255, 128, 0 becomes 0xF800 | 0x0400 = 0xFC00. */
static uint16_t Pack565(unsigned r, unsigned g, unsigned b)
{
    return (uint16_t)(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

/* Low byte first, whatever the byte order of the machine. */
static void put16(uint8_t* p, unsigned v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

/* Entry n and room for size bytes at dataEnd; NULL when they do not fit. */
static uint8_t* Place(int n, unsigned w, unsigned h, int mono)
{
    const uint32_t size = mono ? w * h / 8 : w * h * 2;
    /* An entry takes 16 bytes, so 4096 of them fill the 0x10000 bytes of the table. Size is
       compared with the room left, and a refused picture changes neither its entry nor dataEnd. */
    if (n >= 4096 || size > kDataSize - dataEnd)
        return NULL;
    uint8_t* e = image + 16 * n;
    put16(e, (unsigned)n);
    put16(e + 6, h);
    put16(e + 8, w);
    e[11] = mono ? 0x80 : 0;
    /* The start address is split into halves, low one first: 0x12345 is stored as 0x2345 and then
       1. */
    put16(e + 12, dataEnd & 0xFFFF);
    put16(e + 14, dataEnd >> 16);
    uint8_t* out = image + kTableSize + dataEnd;
    dataEnd += size;
    return out;
}

/* Step is the number of bytes per source pixel, 3 or 4; a fourth byte is skipped, so alpha has no
   effect. */
static void packRow(uint8_t* out, const uint8_t* s, unsigned w, unsigned step)
{
    for (unsigned x = 0; x < w; ++x, s += step)
        put16(out + 2 * x, Pack565(s[0], s[1], s[2]));
}

static void pngFile(FILE* f, int n)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png_create_info_struct(png);
    png_bytep row = NULL;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, NULL);
        free(row);
        return;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    /* Palette and low-depth pixels are expanded and 16-bit samples cut to 8, so a channel is one
       byte. These requests must come before png_read_update_info, after which the getters describe
       the converted rows. */
    png_set_expand(png);
    png_set_strip_16(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const unsigned w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const unsigned channels = png_get_channels(png, info);
    /* Grey pictures have one or two channels here and get no entry. */
    uint8_t* out = channels >= 3 ? Place(n, w, h, 0) : NULL;
    if (out && passes == 1) {
        row = malloc(png_get_rowbytes(png, info));
        for (unsigned y = 0; y < h; ++y) {
            png_read_row(png, row, NULL);
            packRow(out + 2 * (size_t)w * y, row, w, channels);
        }
        png_read_end(png, NULL);
    }
    png_destroy_read_struct(&png, &info, NULL);
    free(row);
}

static void jpegFile(FILE* f, int n)
{
    struct jpeg_decompress_struct cinfo;
    struct jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    const unsigned w = cinfo.output_width, h = cinfo.output_height;
    uint8_t* out = Place(n, w, h, 0);
    /* The row belongs to libjpeg's image pool and is released with it, so it is not freed here. */
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)((j_common_ptr)&cinfo, JPOOL_IMAGE,
                                                w * (unsigned)cinfo.output_components, 1);
    /* Lines are read even when the picture has no place, because jpeg_finish_decompress treats
       unread lines as an error. */
    while (cinfo.output_scanline < h) {
        /* Taken before the read, which advances output_scanline. */
        const unsigned y = cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, row, 1);
        if (out && cinfo.output_components == 3)
            packRow(out + 2 * (size_t)w * y, row[0], w, 3);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

/* The cast matters for the top byte: from 0x80 up, shifting it by 24 would overflow a signed int. */
static uint32_t Le32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

static void writeBmp(FILE* f, int n)
{
    fseek(f, 0, SEEK_END);
    const long size = ftell(f);
    rewind(f);
    uint8_t* b = malloc((size_t)size);
    if (fread(b, 1, (size_t)size, f) != (size_t)size || size < 30) {
        free(b);
        return;
    }
    const uint32_t offset = Le32(b + 10), w = Le32(b + 18), h = Le32(b + 22);
    const unsigned bits = b[28];
    if (bits == 24) {
        uint8_t* out = Place(n, w, h, 0);
        /* BMP rows are padded to a multiple of four bytes: 30 pixels are 90 bytes, stored in 92. */
        const size_t stride = (3 * (size_t)w + 3) & ~(size_t)3;
        for (unsigned r = 0; out && r < h; ++r) {
            const uint8_t* s = b + offset + r * stride;
            /* The file's first row is the bottom one, so row 0 goes to line h - 1. Its pixels are
               blue, green, red, hence the reversed indices below. */
            uint8_t* o = out + 2 * (size_t)w * (h - 1 - r);
            for (unsigned x = 0; x < w; ++x, s += 3)
                put16(o + 2 * x, Pack565(s[2], s[1], s[0]));
        }
    } else if (bits == 1) {
        uint8_t* out = Place(n, w, h, 1);
        const size_t stride = (w / 8 + 3) & ~(size_t)3;
        for (unsigned r = 0; out && r < h; ++r)
            memcpy(out + (size_t)(w / 8) * (h - 1 - r), b + offset + r * stride, w / 8);
    }
    free(b);
}

/* Case counts: "a.JPG" does not end with ".jpg". The length test comes first so that s + a - b
   never points before the string. */
static int endsWith(const char* s, const char* end)
{
    const size_t a = strlen(s), b = strlen(end);
    return a >= b && strcmp(s + a - b, end) == 0;
}

/* Sets the shared state that Place() works on, so two calls must not overlap. Only the table is
   cleared; data bytes that no picture covers keep what the caller left there. A file that cannot
   be opened leaves its entry zero without shifting later numbers. */
uint32_t FloorBuild(const char* const* paths, int count, uint8_t* out)
{
    image = out;
    dataEnd = 0;
    memset(image, 0, kTableSize);
    for (int n = 1; n <= count; ++n) {
        const char* path = paths[n - 1];
        FILE* f = fopen(path, "rb");
        if (!f)
            continue;
        if (endsWith(path, ".png"))
            pngFile(f, n);
        else if (endsWith(path, ".jpg"))
            jpegFile(f, n);
        else if (endsWith(path, ".bmp"))
            writeBmp(f, n);
        fclose(f);
    }
    /* Entry 0 is free for this because icons start at 1. It is filled last, when dataEnd is final.
       The explicit length is needed as the string holds zero bytes. */
    memcpy(image + 2, "\x85\x00\x83\x00", 4);
    put16(image + 12, dataEnd & 0xFFFF);
    put16(image + 14, dataEnd >> 16);
    return dataEnd;
}
