// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>

namespace tessarom {

enum class DecodeStatus
{
    NotOpened,  // the file cannot be opened
    NotDecoded, // opened but not decodable; no buffer was touched
    SizeOnly,   // header read, pixel format not supported; no pixel written
    Decoded,    // pixels were written
};

struct DecodeResult
{
    DecodeStatus status = DecodeStatus::NotOpened;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t type = 0; // 24 colour, 1 monochrome; set only with Decoded
    QString reason;         // why it was not decoded (for reports); empty when Decoded
    bool stored =
        false; // set by LoadPicture: StorePicture wrote the picture (else reason says why not)
};

// Where a reader writes: the 32-bit pixels (FrameBuffer or StagingBuffer, kFramePixels
// long) and PictureWords (kPictureWordCount long), both from their first element.
struct DecodeTarget
{
    std::uint32_t* pixels = nullptr;
    std::uint16_t* words = nullptr;
};

} // namespace tessarom
