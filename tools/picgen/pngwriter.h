// SPDX-License-Identifier: MIT
#pragma once

#include "picture.h"

#include <QByteArray>

namespace tessarom::picgen {

// PNG colour types as the file stores them.
enum class PngColour
{
    Grey = 0,
    Rgb = 2,
    Palette = 3,
    GreyAlpha = 4,
    Rgba = 6
};

struct PngFormat
{
    PngColour colour = PngColour::Rgba;
    int bitDepth = 8;
    bool transparency = false; // palette only: a tRNS chunk with each entry's alpha
    bool interlaced = false;
};

// Encodes the picture in that format through libpng's writer. Grey is the luminance;
// samples below 8 bits keep their high bits; 16-bit samples are the 8-bit value times 257.
// A palette takes the picture's colours in first-seen order (the nearest one once full).
// Returns an empty array when libpng refuses the format.
QByteArray pngFile(const Picture& picture, const PngFormat& format);

} // namespace tessarom::picgen
