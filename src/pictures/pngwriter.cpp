// SPDX-License-Identifier: MIT
#include "pictures/pngwriter.h"

#include "app/outputfile.h"

#include <QByteArray>
#include <algorithm>
#include <csetjmp>
#include <png.h>
#include <vector>

namespace tessarom {

namespace {

struct MemorySink
{
    std::vector<unsigned char> bytes;
    bool failed = false;
};

void WriteToMemory(png_structp png, png_bytep data, png_size_t length)
{
    auto* sink = static_cast<MemorySink*>(png_get_io_ptr(png));
    try {
        sink->bytes.insert(sink->bytes.end(), data, data + length);
    } catch (...) {
        sink->failed = true;
    }
    if (sink->failed)
        png_error(png, "out of memory");
}

void FlushNothing(png_structp) {}

// Plain-data locals only: libpng returns here by longjmp on any error. `pixels` holds one
// row, which `rows` fills before each is written.
bool EncodeRows(MemorySink* sink, const PngRowSource* rows, std::uint32_t* pixels, png_uint_32 w,
                png_uint_32 h, png_bytep row)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, WriteToMemory, FlushNothing);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Speed over size: the fastest deflate level and the "up" filter for every row, which
    // on screen content deflates about five times faster than the default for a file 1.4
    // times as large.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    for (png_uint_32 y = 0; y < h; ++y) {
        (*rows)(static_cast<int>(y), pixels);
        const std::uint32_t* src = pixels;
        for (png_uint_32 x = 0; x < w; ++x) {
            row[3 * x] = static_cast<png_byte>(src[x] >> 16);
            row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
            row[3 * x + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool WritePngRgb(const QString& path, const std::uint32_t* pixels, int w, int h, QString* error)
{
    if (!pixels)
        return Fail(error,
                    QStringLiteral("%1: no picture to write (%2 x %3)").arg(path).arg(w).arg(h));
    const auto width = static_cast<std::size_t>(std::max(w, 0));
    return WritePngRgb(
        path, w, h,
        [&](int y, std::uint32_t* row) {
            std::copy_n(pixels + static_cast<std::size_t>(y) * width, width, row);
        },
        error);
}

bool WritePngRgb(const QString& path, int w, int h, const PngRowSource& rows, QString* error)
{
    if (!rows || w <= 0 || h <= 0)
        return Fail(error,
                    QStringLiteral("%1: no picture to write (%2 x %3)").arg(path).arg(w).arg(h));
    MemorySink sink;
    std::vector<png_byte> row(static_cast<std::size_t>(w) * 3);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w));
    if (!EncodeRows(&sink, &rows, pixels.data(), static_cast<png_uint_32>(w),
                    static_cast<png_uint_32>(h), row.data()))
        return Fail(error, QStringLiteral("%1: PNG encoding failed").arg(path));
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(sink.bytes.data()),
                                static_cast<qsizetype>(sink.bytes.size()));
    return WriteOutputFile(path, bytes, error);
}

} // namespace tessarom
