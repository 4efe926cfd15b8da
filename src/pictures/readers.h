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

// JPEG through libjpeg-turbo. Fails silently.
DecodeResult ReadJpeg(const QString& path, const DecodeTarget& target);
DecodeResult DecodeJpeg(const std::uint8_t* data, std::size_t size, const DecodeTarget& target);

// PNG through libpng with PNG_TRANSFORM_EXPAND. Writes its trace lines to `trace`
// (stdout in the GUI; nullptr for none).
DecodeResult ReadPng(const QString& path, const DecodeTarget& target, std::FILE* trace);
DecodeResult DecodePng(const std::uint8_t* data, std::size_t size, const DecodeTarget& target);

} // namespace tessarom
