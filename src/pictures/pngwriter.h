// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>

namespace tessarom {

// Writes w x h pixels (0xAARRGGBB words, alpha ignored, rows top first) as an 8-bit RGB
// PNG through OutputFile (atomically for a regular file; "-" is stdout). Returns false with a
// message naming the path and the reason.
bool WritePngRgb(const QString& path, const std::uint32_t* pixels, int w, int h, QString* error);

} // namespace tessarom
