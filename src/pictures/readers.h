// SPDX-License-Identifier: MIT
#pragma once

#include "pictures/decoderesult.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tessarom {

class Prompter;

// Readers of one picture file. Pictures of more than kFramePixels pixels are refused
// (NotDecoded); no reader reads past the file's bytes or writes past the buffers.

// BMP (own parser). A file that cannot be opened shows "Open file error bmp!" through the
// prompter (when given) and returns NotOpened.
DecodeResult ReadBmp(const QString& path, const DecodeTarget& target, Prompter* prompter);
DecodeResult DecodeBmp(const std::uint8_t* data, std::size_t size, const DecodeTarget& target);

// JPEG through libjpeg-turbo. Fails silently. RGB, CMYK and grey output are written (grey
// as red = green = blue); other colour spaces are refused before any pixel. libjpeg reads
// progressive and multi-scan files wholly before the first row and treats data that ends
// early as a warning (the rest is filled in); a fatal error while single-scan rows are being
// written still gives NotDecoded but keeps the rows written so far.
DecodeResult ReadJpeg(const QString& path, const DecodeTarget& target);
DecodeResult DecodeJpeg(const std::uint8_t* data, std::size_t size, const DecodeTarget& target);

// PNG through libpng with PNG_TRANSFORM_EXPAND (and PNG_TRANSFORM_STRIP_16 for 16-bit
// files). Grey and grey+alpha are NotDecoded. Writes its trace lines to `trace` (stdout in
// the GUI; nullptr for none). The size is checked from the IHDR chunk before libpng
// allocates its rows, and pixels are written only after the whole file decoded.
DecodeResult ReadPng(const QString& path, const DecodeTarget& target, std::FILE* trace);
DecodeResult DecodePng(const std::uint8_t* data, std::size_t size, const DecodeTarget& target);

} // namespace tessarom
