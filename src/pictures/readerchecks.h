// SPDX-License-Identifier: MIT
#pragma once

#include "app/inputfile.h"
#include "pictures/decoderesult.h"
#include "pictures/picturebuffers.h"
#include "pictures/readers.h"

#include <QString>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

namespace tessarom {

// The largest file a picture that fits the frame can need in each format, plus slack for
// headers, palettes and metadata. Larger files are refused before anything is read.
// BMP: 4 bytes a pixel covers 32-bit rows and 24-bit rows one pixel wide padded to 4 bytes.
constexpr qint64 kMaxBmpFileSize = 4 * static_cast<qint64>(kFramePixels) + (1 << 20);
// PNG: 16-bit RGBA (8 bytes a pixel) plus one filter byte for every row of a 1-pixel-wide
// picture, stored without compression; chunk and interlace overhead fits the slack.
constexpr qint64 kMaxPngFileSize = 9 * static_cast<qint64>(kFramePixels) + (4 << 20);
// JPEG: four components, each sample at most 26 bits of Huffman code and magnitude (3.25
// bytes), doubled by byte stuffing: 26 bytes a pixel, rounded up.
constexpr qint64 kMaxJpegFileSize = 32 * static_cast<qint64>(kFramePixels) + (4 << 20);

// Both factors are below 2^32, so the product cannot overflow 64 bits.
inline bool fitsFrame(std::uint64_t width, std::uint64_t height)
{
    return width * height <= kFramePixels;
}

inline DecodeResult Refused(DecodeStatus status, const QString& reason)
{
    DecodeResult result;
    result.status = status;
    result.reason = reason;
    return result;
}

inline DecodeResult notDecodedBecause(const char* reason)
{
    return Refused(DecodeStatus::NotDecoded, QString::fromUtf8(reason));
}

inline DecodeResult TooLarge(std::uint64_t width, std::uint64_t height)
{
    return Refused(
        DecodeStatus::NotDecoded,
        QStringLiteral("picture larger than 1920x1080 pixels (%1x%2)").arg(width).arg(height));
}

inline DecodeResult decodedPicture(std::uint32_t width, std::uint32_t height, std::uint16_t type)
{
    DecodeResult result;
    result.status = DecodeStatus::Decoded;
    result.width = width;
    result.height = height;
    result.type = type;
    return result;
}

// Opens a picture file for a reader, without blocking and capped at maxSize. False with the
// refusal when it cannot be read: NotOpened ("cannot open: is a FIFO, ..."), or NotDecoded
// for a file larger than any picture of the format that fits the frame.
inline bool openPicture(InputFile& file, qint64 maxSize, const char* format, DecodeResult& refusal)
{
    if (file.open(maxSize,
                  QStringLiteral("a %1 picture of 1920x1080 pixels").arg(QLatin1String(format))))
        return true;
    if (file.size() >= 0) { // opened, but too large
        refusal = Refused(DecodeStatus::NotDecoded, file.reason());
        refusal.source = file.identity();
    } else {
        refusal =
            Refused(DecodeStatus::NotOpened, QStringLiteral("cannot open: %1").arg(file.reason()));
        refusal.resourceFailure = isResourceError(file.systemError());
    }
    return false;
}

// Three bytes a pixel, blue first (BMP) or red first (libjpeg), as 32-bit pixels with alpha
// 255 and their words. Four pixels are taken from three word loads at a time: byte by byte,
// this loop was a good part of a build's own time.
template <bool RedFirst>
void writeThreeBytePixels(const std::uint8_t* __restrict s, std::uint32_t n,
                          std::uint32_t* __restrict out, std::uint16_t* __restrict words)
{
    constexpr auto ordered = [](std::uint32_t bgr) {
        return RedFirst ? (bgr & 0x0000FF00u) | ((bgr >> 16) & 0xFFu) | ((bgr & 0xFFu) << 16) : bgr;
    };
    std::uint32_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 4 <= n; x += 4, s += 12) {
            std::uint32_t w[3];
            std::memcpy(w, s, sizeof w);
            const std::uint32_t p[4] = {w[0], (w[0] >> 24) | (w[1] << 8),
                                        (w[1] >> 16) | (w[2] << 16), w[2] >> 8};
            for (std::uint32_t k = 0; k < 4; ++k) {
                const std::uint32_t pixel = ordered(p[k] & 0xFFFFFFu) | 0xFF000000u;
                out[x + k] = pixel;
                words[x + k] = rgb565Of(pixel);
            }
        }
    }
    for (; x < n; ++x, s += 3) {
        const std::uint32_t pixel =
            RedFirst ? bgra(s[2], s[1], s[0], 255) : bgra(s[0], s[1], s[2], 255);
        out[x] = pixel;
        words[x] = rgb565Of(pixel);
    }
}

// `result` of a reader that opened `file`, which it names as its source.
inline DecodeResult fromFile(const InputFile& file, DecodeResult result)
{
    result.source = file.identity();
    return result;
}

// The bytes of an open picture file, from its start: first its head, then, once the head is
// accepted, as much more as the picture needs. Never more than the file's size at the open,
// which the cap allowed. They live in the reader memory when given.
class FileBytes
{
public:
    FileBytes(InputFile& file, ReaderMemory* memory)
        : m_file(file), m_capacity(static_cast<std::size_t>(std::max<qint64>(file.size(), 0)))
    {
        try {
            m_data = (memory ? memory->file : m_own).get(m_capacity);
        } catch (const std::bad_alloc&) {
            m_data = nullptr; // every read says so
        }
    }

    // The first headBytes bytes, or the whole file when it is small: one read costs less
    // than two, and a small file's refusal reads little anyway.
    bool readHead(qint64 headBytes, DecodeResult& refusal)
    {
        constexpr std::size_t kWholeBelow = 256 * 1024;
        return readTo(m_capacity <= kWholeBelow ? m_capacity : static_cast<std::size_t>(headBytes),
                      refusal);
    }
    // The first count bytes (fewer at the file's end); false with the refusal after a read
    // error.
    bool readTo(std::size_t count, DecodeResult& refusal)
    {
        count = std::min(count, m_capacity);
        if (count <= m_size)
            return true;
        if (!m_data) {
            refusal = Refused(
                DecodeStatus::NotDecoded,
                QStringLiteral("cannot read: not enough memory for its %1 bytes").arg(m_capacity));
            refusal.resourceFailure = true;
            return false;
        }
        const qint64 got = m_file.read(reinterpret_cast<char*>(m_data) + m_size,
                                       static_cast<qint64>(count - m_size));
        if (got < 0) {
            refusal = Refused(DecodeStatus::NotDecoded,
                              QStringLiteral("cannot read: %1").arg(m_file.reason()));
            refusal.resourceFailure = isResourceError(m_file.systemError());
            return false;
        }
        m_size += static_cast<std::size_t>(got);
        return true;
    }

    const std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::size_t fileSize() const { return m_capacity; }

private:
    InputFile& m_file;
    ReusedBlock<std::uint8_t> m_own;
    std::size_t m_capacity;
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace tessarom
