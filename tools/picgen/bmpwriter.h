// SPDX-License-Identifier: MIT
#pragma once

#include "picture.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace tessarom::picgen {

// A 24-bit BMP: rows bottom to top (or top to bottom with a negative height), padded to 4.
QByteArray bmp24(const Picture& picture, bool topDown = false);

// A 1-bit BMP. `rows` holds the packed bytes of each picture row, top row first,
// ceil(width / 8) bytes a row; palette entry 0 and 1 as given.
QByteArray bmp1(int width, int height, const std::vector<std::uint8_t>& rows, Rgba colour0,
                Rgba colour1, bool topDown = false);
// A 1-bit BMP drawn from a picture: a pixel brighter than mid-grey sets its bit.
QByteArray bmp1(const Picture& picture, Rgba colour0, Rgba colour1);

// A well-formed header with any bit count (8, 32, ...) and zeroed pixel data of that size.
QByteArray bmpOfBitCount(int width, int height, int bitCount);

// Overwrites a little-endian field, for building malformed files.
void putU16(QByteArray& bytes, int offset, std::uint16_t value);
void putU32(QByteArray& bytes, int offset, std::uint32_t value);

} // namespace tessarom::picgen
