// SPDX-License-Identifier: MIT
#pragma once

#include "app/outputfile.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tessarom {

// Writes w x h pixels (0xAARRGGBB words, alpha ignored, rows top first) as an 8-bit RGB
// PNG through OutputFile (atomically for a regular file; "-" is stdout). Returns false with a
// message naming the path and the reason.
bool writePngRgb(const QString& path, const std::uint32_t* pixels, int w, int h, QString* error);

// Fills one row of w pixels: row y of the picture, top first.
using PngRowSource = std::function<void(int y, std::uint32_t* row)>;
// The same with the rows made as they are written, so the picture never has to exist
// whole.
bool writePngRgb(const QString& path, int w, int h, const PngRowSource& rows, QString* error);
// The same, the file written with these options (one of many files synced at once).
bool writePngRgb(const QString& path, int w, int h, const PngRowSource& rows, QString* error,
                 const OutputFile::Options& options);

// A PNG file's header and how it is deflated, for encodePng.
struct PngEncoding
{
    int width = 0;
    int height = 0;
    // As the header has it: 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA.
    int colourType = 2;
    int bitDepth = 8;
    bool interlaced = false;
    // Colour type 3: red, green, blue and alpha of each entry; the alpha goes into a tRNS
    // chunk when paletteAlpha is set.
    std::vector<std::array<std::uint8_t, 4>> palette;
    bool paletteAlpha = false;
    // Speed over size: the fastest level and the "up" filter on every row, as the tool
    // writes its pictures; else libpng's defaults (level 6, a filter chosen for each row).
    bool fast = false;
};

// Row y's bytes as the file stores them: samples packed to the bit depth, 16-bit ones high
// byte first. Of an interlaced picture every row is asked for once in each pass.
using PngRowBytes = std::function<void(int y, std::uint8_t* row)>;

// The whole file through libpng's writer, or empty when libpng refuses the header or memory
// runs out (then *outOfMemory is set).
QByteArray encodePng(const PngEncoding& encoding, const PngRowBytes& rows,
                     bool* outOfMemory = nullptr);

} // namespace tessarom
