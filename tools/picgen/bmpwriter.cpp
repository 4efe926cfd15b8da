// SPDX-License-Identifier: MIT
#include "bmpwriter.h"

namespace tessarom::picgen {

namespace {

// Builds uncompressed BMP files in memory. Each builder computes a padded row stride, has
// bmpHeader lay out the headers and a blank palette, then appends pixel rows in file order. The
// Picture form of bmp1 only packs pixels into bits and hands them to the form that takes rows. All
// header fields go through the little-endian helpers.
constexpr int kHeaderSize = 54; // file header 14 + BITMAPINFOHEADER 40

// Rounds a row up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, so 16 bytes. The product is formed in 64 bits before the division.
int rowStride(int width, int bitCount)
{
    return static_cast<int>(((static_cast<long long>(width) * bitCount + 31) / 32) * 4);
}

QByteArray bmpHeader(int width, int height, int bitCount, int paletteEntries, int pixelBytes)
{
    // A two-colour palette moves the pixels to 54 + 8 = 62.
    const int pixelOffset = kHeaderSize + paletteEntries * 4;
    // Fields not written below stay zero, among them the compression field, where zero means
    // uncompressed.
    QByteArray bytes(pixelOffset, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    putU32(bytes, 2, static_cast<std::uint32_t>(pixelOffset + pixelBytes));
    putU32(bytes, 10, static_cast<std::uint32_t>(pixelOffset));
    putU32(bytes, 14, 40);
    putU32(bytes, 18, static_cast<std::uint32_t>(width));
    // A negative height keeps its two's complement bits, which readers take as signed: -64 is
    // stored as 0xFFFFFFC0 and marks rows stored top first.
    putU32(bytes, 22, static_cast<std::uint32_t>(height));
    putU16(bytes, 26, 1);
    putU16(bytes, 28, static_cast<std::uint16_t>(bitCount));
    putU32(bytes, 34, static_cast<std::uint32_t>(pixelBytes));
    // The unit is pixels per metre: 72 / 0.0254 is about 2835.
    putU32(bytes, 38, 2835); // 72 dpi
    putU32(bytes, 42, 2835);
    putU32(bytes, 46, static_cast<std::uint32_t>(paletteEntries));
    return bytes;
}

// Palette entries are stored blue first with a reserved fourth byte, so alpha is dropped.
void putPaletteEntry(QByteArray& bytes, int offset, Rgba c)
{
    bytes[offset] = static_cast<char>(c.b);
    bytes[offset + 1] = static_cast<char>(c.g);
    bytes[offset + 2] = static_cast<char>(c.r);
    bytes[offset + 3] = 0;
}

} // namespace

void putU16(QByteArray& bytes, int offset, std::uint16_t value)
{
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

void putU32(QByteArray& bytes, int offset, std::uint32_t value)
{
    // Lowest byte first: 62 becomes 3E 00 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

QByteArray bmp24(const Picture& picture, bool topDown)
{
    const int w = picture.width();
    const int h = picture.height();
    const int stride = rowStride(w, 24);
    // Only the header sees the negated height; the pixel size needs the positive one.
    QByteArray bytes = bmpHeader(w, topDown ? -h : h, 24, 0, stride * h);
    for (int r = 0; r < h; ++r) {
        // Zero filling supplies the padding after the last pixel.
        QByteArray row(stride, '\0');
        const int y = topDown ? r : h - 1 - r;
        for (int x = 0; x < w; ++x) {
            const Rgba c = picture.at(x, y);
            row[3 * x] = static_cast<char>(c.b);
            row[3 * x + 1] = static_cast<char>(c.g);
            row[3 * x + 2] = static_cast<char>(c.r);
        }
        bytes += row;
    }
    return bytes;
}

QByteArray bmp1(int width, int height, const std::vector<std::uint8_t>& rows, Rgba colour0,
                Rgba colour1, bool topDown)
{
    // Source rows are packed to whole bytes, file rows to four: a width of 10 gives 2 and 4, so
    // the two sizes must not be mixed.
    const int rowBytes = (width + 7) / 8;
    const int stride = rowStride(width, 1);
    QByteArray bytes = bmpHeader(width, topDown ? -height : height, 1, 2, stride * height);
    putPaletteEntry(bytes, kHeaderSize, colour0);
    putPaletteEntry(bytes, kHeaderSize + 4, colour1);
    for (int r = 0; r < height; ++r) {
        QByteArray row(stride, '\0');
        const int y = topDown ? r : height - 1 - r;
        for (int k = 0; k < rowBytes; ++k) {
            const auto i = static_cast<std::size_t>(y * rowBytes + k);
            // When rows is too short, the missing bytes become zero, which shows as colour0.
            row[k] = static_cast<char>(i < rows.size() ? rows[i] : 0);
        }
        bytes += row;
    }
    return bytes;
}

QByteArray bmp1(const Picture& picture, Rgba colour0, Rgba colour1)
{
    const int rowBytes = (picture.width() + 7) / 8;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(rowBytes * picture.height()), 0);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const Rgba c = picture.at(x, y);
            // The sum must exceed 384, so 128,128,128 leaves the bit clear and 129,129,129 sets
            // it. The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
            if (c.r + c.g + c.b > 3 * 128)
                rows[static_cast<std::size_t>(y * rowBytes + x / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    return bmp1(picture.width(), picture.height(), rows, colour0, colour1);
}

QByteArray bmpOfBitCount(int width, int height, int bitCount)
{
    // Up to 8 bits a palette is required; 8 bits gives 256 entries, left black, and pixels start
    // at 54 + 1024 = 1078.
    const int palette = bitCount <= 8 ? (1 << bitCount) : 0;
    const int pixelBytes = rowStride(width, bitCount) * height;
    return bmpHeader(width, height, bitCount, palette, pixelBytes) + QByteArray(pixelBytes, '\0');
}

} // namespace tessarom::picgen
