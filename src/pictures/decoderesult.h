// SPDX-License-Identifier: MIT
#pragma once

#include "app/samefile.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace tessarom {

enum class DecodeStatus
{
    NotOpened,  // the file cannot be opened
    NotDecoded, // opened but not decodable; nothing written beyond pixelsWritten/wordsWritten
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
    // What the reader wrote, from the first element: pixels [0, pixelsWritten) of the target
    // and words [0, wordsWritten); with wordsCleared every word after those was set to 0 too.
    std::size_t pixelsWritten = 0;
    std::size_t wordsWritten = 0;
    bool wordsCleared = false;
    FileIdentity source; // the file the reader opened, if it opened one
    // Not read for want of memory or another resource of the system (ENOMEM, EMFILE, EIO):
    // the reader's failure, not the picture's, whatever the status says.
    bool resourceFailure = false;
};

// Where a reader writes: the 32-bit pixels (FrameBuffer or StagingBuffer, kFramePixels
// long) and PictureWords (kPictureWordCount long), both from their first element.
struct DecodeTarget
{
    std::uint32_t* pixels = nullptr;
    std::uint16_t* words = nullptr;
    // Words from this one on are known to be 0 already, so the PNG reader's clear of
    // PictureWords stops here; unknown (the default) clears them all.
    std::size_t wordsInUse = std::numeric_limits<std::size_t>::max();
    // Nothing of the target but what the reader reports written is read afterwards, so a
    // reader may decode straight into it even when the picture later turns out unreadable.
    bool scratch = false;
};

} // namespace tessarom
