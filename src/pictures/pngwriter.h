// SPDX-License-Identifier: MIT
#pragma once

#include "app/outputfile.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace tessarom {

// Writes w x h pixels (0xAARRGGBB words, alpha ignored, rows top first) as an 8-bit RGB
// PNG through OutputFile (atomically for a regular file; "-" is stdout). Returns false with a
// message naming the path and the reason.
bool WritePngRgb(const QString& path, const std::uint32_t* pixels, int w, int h, QString* error);

// Fills one row of w pixels: row y of the picture, top first. It is called from several
// threads at once, for bands of rows made and deflated side by side, so it may only read
// what it shares.
using PngRowSource = std::function<void(int y, std::uint32_t* row)>;
// The same with the rows made as they are written, so the picture never has to exist
// whole.
bool WritePngRgb(const QString& path, int w, int h, const PngRowSource& rows, QString* error);
// The same, the file written with these options (one of many files synced at once).
bool WritePngRgb(const QString& path, int w, int h, const PngRowSource& rows, QString* error,
                 const OutputFile::Options& options);

} // namespace tessarom
