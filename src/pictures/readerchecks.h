// SPDX-License-Identifier: MIT
#pragma once

#include "pictures/decoderesult.h"
#include "pictures/picturebuffers.h"

#include <QString>
#include <cstdint>

namespace tessarom {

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

} // namespace tessarom
