// SPDX-License-Identifier: MIT
#include "pngwriter.h"

#include "pictures/pngwriter.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace tessarom::picgen {

namespace {

// Turns a picture into PNG bytes in two stages: every row is sampled and packed into its file
// layout first, then the encoder copies the finished rows out. The order matters for palette
// pictures, because sampling is what fills the palette shared by all rows, and the encoder is
// handed that palette together with the header fields.
int greyLevel(Rgba c)
{
    // The weights add up to 1000, so white stays 255; pure red gives 76245 / 1000 = 76.
    return (c.r * 299 + c.g * 587 + c.b * 114) / 1000;
}

class PaletteBuilder
{
public:
    PaletteBuilder(int capacity, bool withAlpha) : m_capacity(capacity), m_withAlpha(withAlpha) {}

    // A near colour is reused only when the palette is full; until then anything but an exact
    // match is appended. With capacity 2 holding black and white, grey 100 is 30000 from black and
    // 72075 from white, so it gets black's index.
    int indexOf(Rgba c)
    {
        // Colours that differ only in alpha then share one entry.
        if (!m_withAlpha)
            c.a = 255;
        int best = 0;
        long bestDistance = std::numeric_limits<long>::max();
        for (std::size_t i = 0; i < m_colours.size(); ++i) {
            const Rgba p = m_colours[i];
            const long d =
                square(p.r - c.r) + square(p.g - c.g) + square(p.b - c.b) + square(p.a - c.a);
            if (d < bestDistance) {
                bestDistance = d;
                best = static_cast<int>(i);
            }
        }
        if (bestDistance == 0 || static_cast<int>(m_colours.size()) == m_capacity)
            return best;
        m_colours.push_back(c);
        return static_cast<int>(m_colours.size()) - 1;
    }
    const std::vector<Rgba>& colours() const { return m_colours; }

private:
    static long square(int v) { return long{v} * v; }
    int m_capacity;
    bool m_withAlpha;
    std::vector<Rgba> m_colours;
};

// One row's samples before packing: values already at the file's bit depth.
std::vector<int> rowSamples(const Picture& picture, int y, const PngFormat& format,
                            PaletteBuilder& palette)
{
    std::vector<int> samples;
    const int shift = format.bitDepth < 8 ? 8 - format.bitDepth : 0;
    // At depth 2 the shift is 6, so 200 becomes 3.
    const auto scale = [&](int v) { return format.bitDepth == 16 ? v * 257 : v >> shift; };
    for (int x = 0; x < picture.width(); ++x) {
        const Rgba c = picture.at(x, y);
        switch (format.colour) {
        case PngColour::Grey:
            samples.push_back(scale(greyLevel(c)));
            break;
        case PngColour::GreyAlpha:
            samples.insert(samples.end(), {scale(greyLevel(c)), scale(c.a)});
            break;
        case PngColour::Rgb:
            samples.insert(samples.end(), {scale(c.r), scale(c.g), scale(c.b)});
            break;
        case PngColour::Rgba:
            samples.insert(samples.end(), {scale(c.r), scale(c.g), scale(c.b), scale(c.a)});
            break;
        case PngColour::Palette:
            // Indices skip the scaling: they are already below the palette's capacity.
            samples.push_back(palette.indexOf(c));
            break;
        }
    }
    return samples;
}

std::vector<std::uint8_t> packedRow(const std::vector<int>& samples, int bitDepth)
{
    std::vector<std::uint8_t> row;
    if (bitDepth == 16) {
        // PNG stores 16-bit samples high byte first.
        for (int s : samples)
            row.insert(row.end(),
                       {static_cast<std::uint8_t>(s >> 8), static_cast<std::uint8_t>(s & 0xFF)});
        return row;
    }
    const int perByte = 8 / bitDepth;
    const auto perByteSize = static_cast<std::size_t>(perByte);
    // Rounds up so a partly filled last byte is kept: ten 1-bit samples take two bytes. The zero
    // fill matters because samples are OR-ed in.
    row.assign((samples.size() + perByteSize - 1) / perByteSize, 0);
    // The leftmost pixel takes the high bits: at depth 2, samples 3, 0, 1, 2 shift by 6, 4, 2, 0
    // and give 0xC6.
    for (std::size_t i = 0; i < samples.size(); ++i)
        row[i / perByteSize] |= static_cast<std::uint8_t>(
            samples[i] << (8 - bitDepth * (1 + static_cast<int>(i) % perByte)));
    return row;
}

} // namespace

QByteArray pngFile(const Picture& picture, const PngFormat& format)
{
    PaletteBuilder palette(1 << std::min(format.bitDepth, 8), format.transparency);
    std::vector<std::vector<std::uint8_t>> rows;
    for (int y = 0; y < picture.height(); ++y)
        rows.push_back(packedRow(rowSamples(picture, y, format, palette), format.bitDepth));

    PngEncoding encoding;
    encoding.width = picture.width();
    encoding.height = picture.height();
    encoding.colourType = static_cast<int>(format.colour);
    encoding.bitDepth = format.bitDepth;
    encoding.interlaced = format.interlaced;
    if (format.colour == PngColour::Palette) {
        for (const Rgba& c : palette.colours())
            encoding.palette.push_back({c.r, c.g, c.b, c.a});
        // A picture without pixels adds no colours, but a PNG palette needs at least one entry.
        if (encoding.palette.empty())
            encoding.palette.push_back({0, 0, 0, 255});
        encoding.paletteAlpha = format.transparency;
    }
    // Looking rows up by y lets the same row be fetched again, as interlaced passes may need.
    return encodePng(encoding, [&](int y, std::uint8_t* row) {
        const std::vector<std::uint8_t>& bytes = rows[static_cast<std::size_t>(y)];
        std::copy(bytes.begin(), bytes.end(), row);
    });
}

} // namespace tessarom::picgen
