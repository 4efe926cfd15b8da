// SPDX-License-Identifier: MIT
#pragma once

#include "app/inputfile.h"
#include "pictures/decoderesult.h"
#include "pictures/picturebuffers.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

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
inline bool FitsFrame(std::uint64_t width, std::uint64_t height)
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

inline DecodeResult NotDecodedBecause(const char* reason)
{
    return Refused(DecodeStatus::NotDecoded, QString::fromUtf8(reason));
}

inline DecodeResult TooLarge(std::uint64_t width, std::uint64_t height)
{
    return Refused(
        DecodeStatus::NotDecoded,
        QStringLiteral("picture larger than 1920x1080 pixels (%1x%2)").arg(width).arg(height));
}

inline DecodeResult DecodedPicture(std::uint32_t width, std::uint32_t height, std::uint16_t type)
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
inline bool OpenPicture(InputFile& file, qint64 maxSize, const char* format, DecodeResult& refusal)
{
    if (file.open(maxSize,
                  QStringLiteral("a %1 picture of 1920x1080 pixels").arg(QLatin1String(format))))
        return true;
    refusal = file.size() >= 0 // opened, but too large
                  ? Refused(DecodeStatus::NotDecoded, file.reason())
                  : Refused(DecodeStatus::NotOpened,
                            QStringLiteral("cannot open: %1").arg(file.reason()));
    return false;
}

// Appends up to count more bytes of the file (fewer at its end); false with the refusal
// after a read error.
inline bool ReadMore(InputFile& file, QByteArray& bytes, qint64 count, DecodeResult& refusal)
{
    const qsizetype have = bytes.size();
    bytes.resize(have + static_cast<qsizetype>(count));
    const qint64 got = file.read(bytes.data() + have, count);
    if (got < 0) {
        refusal =
            Refused(DecodeStatus::NotDecoded, QStringLiteral("cannot read: %1").arg(file.reason()));
        return false;
    }
    bytes.resize(have + static_cast<qsizetype>(got));
    return true;
}

} // namespace tessarom
