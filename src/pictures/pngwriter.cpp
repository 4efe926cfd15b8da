// SPDX-License-Identifier: MIT
#include "pictures/pngwriter.h"

#include "app/outputfile.h"

#include <csetjmp>
#include <cstring>
#include <new>
#include <png.h>

namespace tessarom {

namespace {

// zlib counts in 32 bits; pictures of more row bytes than this are refused.
constexpr std::size_t kMaxRowBytes = std::size_t{1} << 30;

// Plain data only: it crosses the setjmp/longjmp region.
struct PngWrite
{
    // The pointers are borrowed from encodePng, whose frame owns the row buffer and the output for
    // as long as runWrite works on them.
    const PngEncoding* encoding;
    const PngRowBytes* rows;
    std::uint8_t* row; // rowBytes long
    QByteArray* out;
    bool outOfMemory;
    bool rowFailed; // the row source threw
};

// Called by libpng whenever it has bytes to store. An exception must not travel through libpng's C
// frames, so a failed append is caught here and turned into a libpng error, which lands in
// runWrite's setjmp.
void appendToBuffer(png_structp png, png_bytep data, png_size_t length)
{
    auto* write = static_cast<PngWrite*>(png_get_io_ptr(png));
    try {
        write->out->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
    } catch (const std::bad_alloc&) {
        // Set before png_error, which does not return; encodePng reads the flag afterwards to tell
        // want of memory from other failures.
        write->outOfMemory = true;
        png_error(png, "out of memory");
    }
}

void flushNothing(png_structp) {}

// libpng requires that its error handler not return. The message is dropped: runWrite reports only
// false.
[[noreturn]] void Error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void silent(png_structp, png_const_charp) {}

// libpng's part, between its setjmp and the last call; plain locals only.
bool runWrite(png_structp png, png_infop info, PngWrite* write)
{
    // An error in any libpng call below comes back here a second time, with a nonzero value. The
    // jump runs no destructors, so nothing that owns memory may be alive in this function when
    // libpng is called.
    if (setjmp(png_jmpbuf(png)))
        return false;
    const PngEncoding& e = *write->encoding;
    png_set_write_fn(png, write, appendToBuffer, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(e.width), static_cast<png_uint_32>(e.height),
                 e.bitDepth, e.colourType, e.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (e.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_color colours[PNG_MAX_PALETTE_LENGTH];
        png_byte alpha[PNG_MAX_PALETTE_LENGTH];
        // A longer palette is cut at 256 entries, the size of both local arrays.
        const int count =
            static_cast<int>(std::min<std::size_t>(e.palette.size(), PNG_MAX_PALETTE_LENGTH));
        for (int i = 0; i < count; ++i) {
            const auto& entry = e.palette[static_cast<std::size_t>(i)];
            colours[i] = {entry[0], entry[1], entry[2]};
            alpha[i] = entry[3];
        }
        png_set_PLTE(png, info, colours, count);
        if (e.paletteAlpha)
            png_set_tRNS(png, info, alpha, count, nullptr);
    }
    if (e.fast) {
        png_set_compression_level(png, 1);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    }
    png_write_info(png, info);
    // 7 passes for an interlaced picture, otherwise 1. Each pass must offer every row in full, and
    // libpng picks out the pixels that belong to it: 10 interlaced rows mean 70 calls of the row
    // source.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < e.height; ++y) {
            // Whatever the row source throws ends as a plain false, so encodePng still gets to
            // destroy libpng's structures.
            try {
                (*write->rows)(y, write->row);
            } catch (const std::bad_alloc&) {
                write->outOfMemory = true;
                return false;
            } catch (...) {
                write->rowFailed = true;
                return false;
            }
            png_write_row(png, write->row);
        }
    }
    png_write_end(png, nullptr);
    return true;
}

// Always false, so that callers can report and return in one statement; a null error drops the
// text.
bool failWith(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

QByteArray encodePng(const PngEncoding& encoding, const PngRowBytes& rows, bool* outOfMemory)
{
    bool noMemory = false;
    QByteArray out;
    const int channels = encoding.colourType == PNG_COLOR_TYPE_RGB          ? 3
                         : encoding.colourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : encoding.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                            : 1;
    // Bits rounded up to whole bytes: 10 grey pixels of 1 bit give (10 + 7) / 8 = 2 bytes.
    // Negative sizes are clamped before the cast, which would make them huge.
    const std::size_t rowBytes =
        (static_cast<std::size_t>(std::max(encoding.width, 0)) *
             static_cast<std::size_t>(channels * std::max(encoding.bitDepth, 1)) +
         7) /
        8;
    // The extra byte for each row is PNG's filter type. RGB at 8 bits and 20000 x 20000 comes to
    // 60001 * 20000 = 1200020000, over the limit of 1073741824, and gives an empty result without
    // outOfMemory.
    if (rows && encoding.width > 0 && encoding.height > 0 &&
        (rowBytes + 1) * static_cast<std::size_t>(encoding.height) <= kMaxRowBytes) {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Error, silent);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (!info) {
            noMemory = true;
        } else {
            try {
                // Owned here, outside the function libpng jumps back into, so its destructor runs
                // after a failed write too.
                std::vector<std::uint8_t> row(rowBytes);
                PngWrite write{&encoding, &rows, row.data(), &out, false, false};
                if (!runWrite(png, info, &write)) {
                    noMemory = write.outOfMemory;
                    // Drops a partly written file: callers take a non-empty result as a complete
                    // PNG.
                    out.clear();
                }
            } catch (const std::bad_alloc&) {
                noMemory = true;
                out.clear();
            }
        }
        png_destroy_write_struct(&png, info ? &info : nullptr);
    }
    if (outOfMemory)
        *outOfMemory = noMemory;
    return out;
}

bool writePngRgb(const QString& path, const std::uint32_t* pixels, int w, int h, QString* error)
{
    if (!pixels)
        return failWith(
            error, QStringLiteral("%1: no picture to write (%2 x %3)").arg(path).arg(w).arg(h));
    // The rows lie end to end with no padding. A negative width becomes 0 only for this
    // arithmetic; the overload called below refuses the picture before asking for a row.
    const auto width = static_cast<std::size_t>(std::max(w, 0));
    return writePngRgb(
        path, w, h,
        [&](int y, std::uint32_t* row) {
            std::copy_n(pixels + static_cast<std::size_t>(y) * width, width, row);
        },
        error);
}

bool writePngRgb(const QString& path, int w, int h, const PngRowSource& rows, QString* error)
{
    return writePngRgb(path, w, h, rows, error, OutputFile::Options{});
}

bool writePngRgb(const QString& path, int w, int h, const PngRowSource& rows, QString* error,
                 const OutputFile::Options& options)
{
    if (!rows || w <= 0 || h <= 0)
        return failWith(
            error, QStringLiteral("%1: no picture to write (%2 x %3)").arg(path).arg(w).arg(h));
    const auto width = static_cast<std::size_t>(w);
    const auto height = static_cast<std::size_t>(h);
    // The same sum encodePng makes for 8-bit RGB, done first because its empty result could not
    // say that size was the reason.
    if ((3 * width + 1) * height > kMaxRowBytes)
        return failWith(
            error,
            QStringLiteral("%1: picture too large to write (%2 x %3)").arg(path).arg(w).arg(h));
    bool outOfMemory = false;
    QByteArray png;
    try {
        // One row, reused for the whole picture: a source that leaves a pixel unset repeats the
        // value from the row above.
        std::vector<std::uint32_t> pixels(width);
        PngEncoding encoding;
        encoding.width = w;
        encoding.height = h;
        encoding.fast = true;
        png = encodePng(
            encoding,
            [&](int y, std::uint8_t* out) {
                rows(y, pixels.data());
                for (std::size_t x = 0; x < width; ++x) {
                    // The casts keep the low 8 bits, so 0xFF336699 is stored as 33, 66, 99 and the
                    // alpha byte is lost.
                    out[3 * x] = static_cast<std::uint8_t>(pixels[x] >> 16);
                    out[3 * x + 1] = static_cast<std::uint8_t>(pixels[x] >> 8);
                    out[3 * x + 2] = static_cast<std::uint8_t>(pixels[x]);
                }
            },
            &outOfMemory);
    } catch (const std::bad_alloc&) {
        png.clear();
        outOfMemory = true;
    }
    // A row source that threw anything but bad_alloc also ends here, as a failed encoding.
    if (png.isEmpty())
        return failWith(
            error, outOfMemory ? QStringLiteral("%1: not enough memory to encode the PNG").arg(path)
                               : QStringLiteral("%1: PNG encoding failed").arg(path));
    // Reached only with the whole PNG in memory, so a failed encoding never touches the path.
    return writeOutputFile(path, png, error, options);
}

} // namespace tessarom
