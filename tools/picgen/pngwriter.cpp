// SPDX-License-Identifier: MIT
#include "pngwriter.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <limits>
#include <new>
#include <png.h>
#include <vector>

namespace tessarom::picgen {

namespace {

// Encodes a picture as PNG in memory with libpng. Png turns each row into samples, packs them into
// bytes and gathers palette colours on the way, so the palette is complete only after the last
// row. It then gives RunPngWrite a PngJob of plain pointers into its own vectors, which must stay
// alive and unchanged during the call. libpng hands its output to WriteToVector, which appends it
// to the sink, and errors go through ErrorExit, which jumps back into RunPngWrite.
struct PngSink
{
    std::vector<std::uint8_t>* out;
};

// Plain data only: what the setjmp function needs.
struct PngJob
{
    int width, height, colourType, bitDepth, interlace;
    png_bytepp rows;
    const png_color* palette;
    int paletteSize;
    const png_byte* alpha; // tRNS entries, paletteSize long, or null
    PngSink* sink;
};

void WriteToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    bool ok = true;
    try {
        sink->out->insert(sink->out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // A C++ exception must not travel through libpng's C code, so it becomes a libpng error. The
    // call waits until the catch block has ended, because png_error jumps away and would skip the
    // handler's cleanup.
    if (!ok)
        png_error(png, "out of memory");
}

void Flush(png_structp) {}

[[noreturn]] void ErrorExit(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void Silent(png_structp, png_const_charp) {}

bool RunPngWrite(const PngJob* job)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorExit, Silent);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Reached with a null info or by a jump from ErrorExit. Neither png nor info is changed after
    // setjmp, so both still hold their values for the cleanup.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, job->sink, WriteToVector, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(job->width),
                 static_cast<png_uint_32>(job->height), job->bitDepth, job->colourType,
                 job->interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (job->palette)
        png_set_PLTE(png, info, job->palette, job->paletteSize);
    // Takes one alpha per palette entry, hence the shared paletteSize.
    if (job->alpha)
        png_set_tRNS(png, info, job->alpha, job->paletteSize, nullptr);
    png_set_rows(png, info, job->rows);
    // Writes the whole file, from the header chunks to the end, using the rows set above, so all
    // settings must come before it.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

int Grey(Rgba c)
{
    return (c.r * 299 + c.g * 587 + c.b * 114) / 1000;
}

class PaletteBuilder
{
public:
    PaletteBuilder(int capacity, bool withAlpha) : m_capacity(capacity), m_withAlpha(withAlpha) {}

    int indexOf(Rgba c)
    {
        // Without transparency, colours that differ only in alpha share one entry.
        if (!m_withAlpha)
            c.a = 255;
        int best = 0;
        // On an empty palette this value survives the loop, so the first colour is added instead
        // of matching index 0.
        long bestDistance = std::numeric_limits<long>::max();
        for (std::size_t i = 0; i < m_colours.size(); ++i) {
            const Rgba p = m_colours[i];
            const long d =
                Square(p.r - c.r) + Square(p.g - c.g) + Square(p.b - c.b) + Square(p.a - c.a);
            if (d < bestDistance) {
                bestDistance = d;
                best = static_cast<int>(i);
            }
        }
        // An exact match is reused, and a full palette gives the nearest entry, so colours met
        // first get the slots. With only black and white stored at capacity 2, opaque grey 200 is
        // 120000 from black and 9075 from white, and gets white's index.
        if (bestDistance == 0 || static_cast<int>(m_colours.size()) == m_capacity)
            return best;
        m_colours.push_back(c);
        return static_cast<int>(m_colours.size()) - 1;
    }
    const std::vector<Rgba>& colours() const { return m_colours; }

private:
    static long Square(int v) { return long{v} * v; }
    int m_capacity;
    bool m_withAlpha;
    std::vector<Rgba> m_colours;
};

// One row's samples before packing: values already at the file's bit depth.
std::vector<int> RowSamples(const Picture& picture, int y, const PngFormat& format,
                            PaletteBuilder& palette)
{
    std::vector<int> samples;
    const int shift = format.bitDepth < 8 ? 8 - format.bitDepth : 0;
    // Multiplying by 257 maps 255 to 65535, the full 16-bit range. Lower depths keep the top bits:
    // 200 at depth 2 is 200 >> 6 = 3.
    const auto scale = [&](int v) { return format.bitDepth == 16 ? v * 257 : v >> shift; };
    for (int x = 0; x < picture.width(); ++x) {
        const Rgba c = picture.at(x, y);
        switch (format.colour) {
        case PngColour::Grey:
            samples.push_back(scale(Grey(c)));
            break;
        case PngColour::GreyAlpha:
            samples.insert(samples.end(), {scale(Grey(c)), scale(c.a)});
            break;
        case PngColour::Rgb:
            samples.insert(samples.end(), {scale(c.r), scale(c.g), scale(c.b)});
            break;
        case PngColour::Rgba:
            samples.insert(samples.end(), {scale(c.r), scale(c.g), scale(c.b), scale(c.a)});
            break;
        case PngColour::Palette:
            // Indexes aren't scaled; the builder's capacity already keeps them within depths up to
            // 8.
            samples.push_back(palette.indexOf(c));
            break;
        }
    }
    return samples;
}

std::vector<png_byte> PackRow(const std::vector<int>& samples, int bitDepth)
{
    std::vector<png_byte> row;
    if (bitDepth == 16) {
        for (int s : samples)
            row.insert(row.end(), {static_cast<png_byte>(s >> 8), static_cast<png_byte>(s & 0xFF)});
        return row;
    }
    const int perByte = 8 / bitDepth;
    const auto perByteSize = static_cast<std::size_t>(perByte);
    // Rounds up to whole bytes: 10 one-bit samples take 2, and the 6 spare bits stay zero.
    row.assign((samples.size() + perByteSize - 1) / perByteSize, 0);
    // The first sample takes the highest bits: at depth 2 the shifts are 6, 4, 2, 0. A sample
    // wider than bitDepth would spill into its neighbour.
    for (std::size_t i = 0; i < samples.size(); ++i)
        row[i / perByteSize] |= static_cast<png_byte>(
            samples[i] << (8 - bitDepth * (1 + static_cast<int>(i) % perByte)));
    return row;
}

} // namespace

QByteArray Png(const Picture& picture, const PngFormat& format)
{
    // Depth 2 allows 4 colours; the cap holds depth 16 to 256.
    PaletteBuilder palette(1 << std::min(format.bitDepth, 8), format.transparency);
    std::vector<std::vector<png_byte>> rows;
    for (int y = 0; y < picture.height(); ++y)
        rows.push_back(PackRow(RowSamples(picture, y, format, palette), format.bitDepth));
    std::vector<png_bytep> rowPointers;
    for (auto& row : rows)
        rowPointers.push_back(row.data());

    std::vector<png_color> plte;
    std::vector<png_byte> alpha;
    for (const Rgba& c : palette.colours()) {
        plte.push_back({c.r, c.g, c.b});
        alpha.push_back(c.a);
    }
    // Happens when no colour was looked up, either because the format has no palette or because
    // there are no pixels. The black entry keeps the palette size at 1 or more.
    if (plte.empty()) {
        plte.push_back({0, 0, 0});
        alpha.push_back(255);
    }

    std::vector<std::uint8_t> out;
    PngSink sink{&out};
    const bool isPalette = format.colour == PngColour::Palette;
    // The PngColour value is passed on as the PNG colour type, so its enumerators must equal
    // libpng's constants.
    const PngJob job{picture.width(),
                     picture.height(),
                     static_cast<int>(format.colour),
                     format.bitDepth,
                     format.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     rowPointers.data(),
                     isPalette ? plte.data() : nullptr,
                     static_cast<int>(plte.size()),
                     isPalette && format.transparency ? alpha.data() : nullptr,
                     &sink};
    if (!RunPngWrite(&job))
        return {};
    return QByteArray(reinterpret_cast<const char*>(out.data()),
                      static_cast<qsizetype>(out.size()));
}

} // namespace tessarom::picgen
