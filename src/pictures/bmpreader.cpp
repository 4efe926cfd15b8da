// SPDX-License-Identifier: MIT
#include "app/prompter.h"
#include "pictures/picturebuffers.h"
#include "pictures/readerchecks.h"
#include "pictures/readers.h"

#include <QByteArray>
#include <QFile>
#include <QStringList> // app/prompter.h uses QStringList without including it
#include <cstdint>
#include <cstdlib>

namespace tessarom {

namespace {

constexpr std::size_t kFieldsEnd = 30; // the last field read, bits per pixel, ends here

std::uint32_t U32At(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

struct BmpLayout
{
    const std::uint8_t* pixels; // first file row
    std::uint32_t width;
    std::uint32_t height;
    std::uint64_t stride; // bytes of one file row, padding included
    bool bottomUp;

    std::uint32_t pictureRow(std::uint32_t fileRow) const
    {
        return bottomUp ? height - 1 - fileRow : fileRow;
    }
};

void Decode24(const BmpLayout& bmp, const DecodeTarget& target)
{
    for (std::uint32_t r = 0; r < bmp.height; ++r) {
        const std::uint8_t* __restrict src = bmp.pixels + r * bmp.stride;
        const std::size_t start = std::size_t{bmp.pictureRow(r)} * bmp.width;
        std::uint32_t* __restrict out = target.pixels + start;
        std::uint16_t* __restrict words = target.words + start;
        for (std::uint32_t c = 0; c < bmp.width; ++c) {
            const std::uint8_t blue = src[3 * c], green = src[3 * c + 1], red = src[3 * c + 2];
            out[c] = Bgra(blue, green, red, 255);
            words[c] = PackRgb565(red, green, blue);
        }
    }
}

void Decode1(const BmpLayout& bmp, const std::uint8_t* palette, const DecodeTarget& target)
{
    const std::uint32_t colours[2] = {Bgra(palette[0], palette[1], palette[2], 255),
                                      Bgra(palette[4], palette[5], palette[6], 255)};
    const std::uint32_t bytesPerRow = bmp.width / 8;
    for (std::uint32_t r = 0; r < bmp.height; ++r) {
        const std::uint8_t* src = bmp.pixels + r * bmp.stride;
        const std::uint32_t row = bmp.pictureRow(r);
        std::uint16_t* words = target.words + std::size_t{row} * bytesPerRow;
        std::uint32_t* out = target.pixels + std::size_t{row} * bmp.width;
        for (std::uint32_t k = 0; k < bytesPerRow; ++k) {
            const std::uint8_t packed = src[k];
            words[k] = packed;
            for (int bit = 0; bit < 8; ++bit)
                *out++ = colours[(packed >> (7 - bit)) & 1];
        }
    }
}

} // namespace

DecodeResult DecodeBmp(const std::uint8_t* data, std::size_t size, const DecodeTarget& target)
{
    if (size < kFieldsEnd)
        return NotDecodedBecause("file shorter than its header");
    const std::uint64_t pixelOffset = U32At(data + 10);
    const std::int64_t width = static_cast<std::int32_t>(U32At(data + 18));
    const std::int64_t height =
        static_cast<std::int32_t>(U32At(data + 22)); // 64-bit: INT_MIN negates safely
    const unsigned bitCount = data[28] | (unsigned{data[29]} << 8);
    if (width <= 0)
        return NotDecodedBecause("width is zero or negative");
    const std::uint64_t rows = static_cast<std::uint64_t>(std::llabs(height));
    if (!FitsFrame(static_cast<std::uint64_t>(width), rows))
        return TooLarge(static_cast<std::uint64_t>(width), rows);

    DecodeResult result;
    result.width = static_cast<std::uint32_t>(width);
    result.height = static_cast<std::uint32_t>(rows);
    if (bitCount != 24 && bitCount != 1) {
        result.status = DecodeStatus::SizeOnly;
        result.reason = QStringLiteral("unsupported bit count %1").arg(bitCount);
        return result;
    }
    if (bitCount == 1 && width % 8 != 0)
        return NotDecodedBecause(
            "1-bit width must be a multiple of 8 for the device's packed format");
    if (pixelOffset > size)
        return NotDecodedBecause("pixel data offset past the end of the file");
    if (bitCount == 1 && pixelOffset < 8)
        return NotDecodedBecause("palette before the start of the file");

    const std::uint64_t rowBytes = bitCount == 24 ? 3 * static_cast<std::uint64_t>(width)
                                                  : static_cast<std::uint64_t>(width) / 8;
    BmpLayout bmp{data + pixelOffset, result.width, result.height,
                  (rowBytes + 3) & ~std::uint64_t{3}, height > 0};
    // The last row needs only its pixel bytes, not its padding.
    if (rows > 0 && pixelOffset + (rows - 1) * bmp.stride + rowBytes > size)
        return NotDecodedBecause("file shorter than its pixel data");

    if (bitCount == 24)
        Decode24(bmp, target);
    else
        Decode1(bmp, data + pixelOffset - 8, target);
    DecodeResult decoded =
        DecodedPicture(result.width, result.height, static_cast<std::uint16_t>(bitCount));
    decoded.pixelsWritten = std::size_t{result.width} * result.height;
    decoded.wordsWritten = bitCount == 24 ? decoded.pixelsWritten : decoded.pixelsWritten / 8;
    return decoded;
}

DecodeResult ReadBmp(const QString& path, const DecodeTarget& target, Prompter* prompter)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (prompter)
            prompter->message(QStringLiteral("Open file error bmp!"));
        return Refused(DecodeStatus::NotOpened,
                       QStringLiteral("cannot open: %1").arg(file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    file.close();
    return DecodeBmp(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                     static_cast<std::size_t>(bytes.size()), target);
}

} // namespace tessarom
