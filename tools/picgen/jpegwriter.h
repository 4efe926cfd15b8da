// SPDX-License-Identifier: MIT
#pragma once

#include "picture.h"

#include <QByteArray>

namespace tessarom::picgen {

enum class JpegColour
{
    Rgb,
    Grey,
    Cmyk
};

struct JpegFormat
{
    JpegColour colour = JpegColour::Rgb;
    int quality = 90;
    bool progressive = false;
};

// Encodes the picture through libjpeg's compressor. Grey is the luminance. For CMYK the
// picture's red, green, blue and alpha are taken as the four samples c0..c3, stored as
// given (an Adobe marker, no inversion). Returns an empty array when libjpeg fails.
QByteArray jpegFile(const Picture& picture, const JpegFormat& format);

} // namespace tessarom::picgen
