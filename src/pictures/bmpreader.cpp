// SPDX-License-Identifier: MIT
#include "app/inputfile.h"
#include "app/prompter.h"
#include "pictures/picturebuffers.h"
#include "pictures/readerchecks.h"
#include "pictures/readers.h"

#include <QStringList> // app/prompter.h uses QStringList without including it
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tessarom {

namespace {

constexpr std::size_t kFieldsEnd = 30; // the last field read, bits per pixel, ends here

std::uint32_t u32At(const std::uint8_t* p)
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

void decode24(const BmpLayout& bmp, const DecodeTarget& target)
{
    for (std::uint32_t r = 0; r < bmp.height; ++r) {
        const std::uint8_t* __restrict src = bmp.pixels + r * bmp.stride;
        const std::size_t start = std::size_t{bmp.pictureRow(r)} * bmp.width;
        writeThreeBytePixels<false>(src, bmp.width, target.pixels + start, target.words + start);
    }
}

void decode1(const BmpLayout& bmp, const std::uint8_t* palette, const DecodeTarget& target)
{
    const std::uint32_t colours[2] = {bgra(palette[0], palette[1], palette[2], 255),
                                      bgra(palette[4], palette[5], palette[6], 255)};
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

namespace {

// The header fields and what the picture they describe needs of the file.
struct BmpHeader
{
    bool accepted = false;
    DecodeResult refusal; // when not accepted
    std::uint64_t pixelOffset = 0;
    std::int64_t height = 0; // negative: rows stored top to bottom
    std::uint32_t width = 0;
    std::uint32_t rows = 0;
    unsigned bitCount = 0;
    std::uint64_t rowBytes = 0;
    std::uint64_t stride = 0;
    std::uint64_t end = 0; // the last pixel byte's offset + 1
};

// Reads the header fields only (the first kFieldsEnd bytes), so that a file whose header
// is refused is never read further.
BmpHeader parseHeader(const std::uint8_t* data, std::size_t size)
{
    BmpHeader h;
    if (size < kFieldsEnd) {
        h.refusal = notDecodedBecause("file shorter than its header");
        return h;
    }
    h.pixelOffset = u32At(data + 10);
    const std::int64_t width = static_cast<std::int32_t>(u32At(data + 18));
    h.height = static_cast<std::int32_t>(u32At(data + 22)); // 64-bit: INT_MIN negates safely
    h.bitCount = data[28] | (unsigned{data[29]} << 8);
    if (width <= 0) {
        h.refusal = notDecodedBecause("width is zero or negative");
        return h;
    }
    const std::uint64_t rows = static_cast<std::uint64_t>(std::llabs(h.height));
    if (!fitsFrame(static_cast<std::uint64_t>(width), rows)) {
        h.refusal = TooLarge(static_cast<std::uint64_t>(width), rows);
        return h;
    }
    h.width = static_cast<std::uint32_t>(width);
    h.rows = static_cast<std::uint32_t>(rows);
    if (h.bitCount != 24 && h.bitCount != 1) {
        h.refusal.status = DecodeStatus::SizeOnly;
        h.refusal.width = h.width;
        h.refusal.height = h.rows;
        h.refusal.reason = QStringLiteral("unsupported bit count %1").arg(h.bitCount);
        return h;
    }
    if (h.bitCount == 1 && width % 8 != 0) {
        h.refusal =
            notDecodedBecause("1-bit width must be a multiple of 8 for the device's packed format");
        return h;
    }
    if (h.bitCount == 1 && h.pixelOffset < 8) {
        h.refusal = notDecodedBecause("palette before the start of the file");
        return h;
    }
    h.rowBytes = h.bitCount == 24 ? 3 * std::uint64_t{h.width} : std::uint64_t{h.width} / 8;
    h.stride = (h.rowBytes + 3) & ~std::uint64_t{3};
    // The last row needs only its pixel bytes, not its padding.
    h.end = rows > 0 ? h.pixelOffset + (rows - 1) * h.stride + h.rowBytes : h.pixelOffset;
    h.accepted = true;
    return h;
}

bool looksLikeBmp(const std::uint8_t* data, std::size_t size)
{
    return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

// The readers take files by their ending alone, so a picture of another format named .bmp
// may get here; its refusal should say so rather than quote the numbers read from it.
DecodeResult notedIfNotBmp(DecodeResult result, const std::uint8_t* data, std::size_t size)
{
    if (result.status != DecodeStatus::Decoded && !looksLikeBmp(data, size))
        result.reason = QStringLiteral("does not look like a BMP file (no \"BM\" at its start): %1")
                            .arg(result.reason);
    return result;
}

// Whether `size` bytes hold the pixel data an accepted header describes: all that decoding
// it can still refuse. Its refusal, else Decoded with the size and type but no pixel.
DecodeResult checkPixelData(const BmpHeader& h, std::size_t size)
{
    if (h.pixelOffset > size)
        return notDecodedBecause("pixel data offset past the end of the file");
    if (h.end > size)
        return notDecodedBecause("file shorter than its pixel data");
    return decodedPicture(h.width, h.rows, static_cast<std::uint16_t>(h.bitCount));
}

DecodeResult decodeAccepted(const BmpHeader& h, const std::uint8_t* data, std::size_t size,
                            const DecodeTarget& target)
{
    if (DecodeResult checked = checkPixelData(h, size); checked.status != DecodeStatus::Decoded)
        return checked;
    const BmpLayout bmp{data + h.pixelOffset, h.width, h.rows, h.stride, h.height > 0};
    if (h.bitCount == 24)
        decode24(bmp, target);
    else
        decode1(bmp, data + h.pixelOffset - 8, target);
    DecodeResult decoded = decodedPicture(h.width, h.rows, static_cast<std::uint16_t>(h.bitCount));
    decoded.pixelsWritten = std::size_t{h.width} * h.rows;
    decoded.wordsWritten = h.bitCount == 24 ? decoded.pixelsWritten : decoded.pixelsWritten / 8;
    return decoded;
}

} // namespace

DecodeResult decodeBmp(const std::uint8_t* data, std::size_t size, const DecodeTarget& target)
{
    const BmpHeader header = parseHeader(data, size);
    const DecodeResult result =
        header.accepted ? decodeAccepted(header, data, size, target) : header.refusal;
    return notedIfNotBmp(result, data, size);
}

namespace {

DecodeResult readOpenBmp(InputFile& file, const DecodeTarget& target, ReaderMemory* memory)
{
    DecodeResult refusal;
    // The header first: a large file whose header is refused is read no further.
    FileBytes bytes(file, memory);
    if (!bytes.readHead(kFieldsEnd, refusal))
        return refusal;
    const BmpHeader header = parseHeader(bytes.data(), bytes.size());
    if (!header.accepted)
        return notedIfNotBmp(header.refusal, bytes.data(), bytes.size());
    // Then no more of the body than the picture needs.
    if (!bytes.readTo(
            static_cast<std::size_t>(std::min<std::uint64_t>(header.end, bytes.fileSize())),
            refusal))
        return refusal;
    return decodeBmp(bytes.data(), bytes.size(), target);
}

// The header and the file's size, as readOpenBmp judges them, without decoding a pixel.
// The pixel data is still read: a file the disk cannot give whole fails as in the build.
DecodeResult readOpenBmpHeader(InputFile& file, ReaderMemory* memory)
{
    DecodeResult refusal;
    FileBytes bytes(file, memory);
    if (!bytes.readTo(kFieldsEnd, refusal))
        return refusal;
    const BmpHeader header = parseHeader(bytes.data(), bytes.size());
    const DecodeResult result =
        header.accepted ? checkPixelData(header, bytes.fileSize()) : header.refusal;
    if (result.status == DecodeStatus::Decoded &&
        !bytes.readTo(static_cast<std::size_t>(header.end), refusal))
        return refusal;
    return notedIfNotBmp(result, bytes.data(), bytes.size());
}

// Opens `path` as ReadBmp does, with its prompt when it cannot.
bool openBmp(InputFile& file, Prompter* prompter, DecodeResult& refusal)
{
    if (openPicture(file, kMaxBmpFileSize, "BMP", refusal))
        return true;
    if (refusal.status == DecodeStatus::NotOpened && prompter)
        prompter->message(QStringLiteral("Open file error bmp!"));
    return false;
}

} // namespace

DecodeResult ReadBmp(const QString& path, const DecodeTarget& target, Prompter* prompter,
                     ReaderMemory* memory)
{
    InputFile file(path);
    DecodeResult refusal;
    if (!openBmp(file, prompter, refusal))
        return refusal;
    return fromFile(file, readOpenBmp(file, target, memory));
}

DecodeResult readBmpHeader(const QString& path, Prompter* prompter, ReaderMemory* memory)
{
    InputFile file(path);
    DecodeResult refusal;
    if (!openBmp(file, prompter, refusal))
        return refusal;
    return fromFile(file, readOpenBmpHeader(file, memory));
}

} // namespace tessarom
