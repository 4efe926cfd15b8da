// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>

namespace tessarom {

class FlashImage;

// File type index of the save dialog: 1 "Binary(*.bin)", 2 "Inter Hex(*.hex)".
constexpr int kFileTypeBin = 1;
constexpr int kFileTypeHex = 2;

enum class FlashOutputKind
{
    Bin,     // ".bin": the raw image bytes 0..finalAddr+65535
    Hex,     // ".hex": the same bytes as Intel HEX
    Empty,   // any other ending: the file is created empty
    Srec,    // Motorola S-records of the same bytes (the command line's forms only)
    CSource, // a C array of the same bytes
};

// Ending compared case-sensitively on the last four characters.
FlashOutputKind outputKindForPath(const QString& path);

// Types 1 and 2: a path not ending in ".hex" or ".bin" gets ".bin" (type 1) or ".hex"
// (type 2). Other types: unchanged.
QString applyExtensionRule(const QString& path, int fileType);

// Writes the header (tag, finalAddr) into the image for ".bin" and ".hex", then the file
// through OutputFile: a regular file atomically, a FIFO or device directly, "-" to stdout.
// On failure returns false with a message naming the path and the reason; an existing file
// is then left as it was. finalAddr beyond the data area is refused.
bool writeFlashOutput(FlashImage& image, std::uint32_t finalAddr, const QString& path,
                      QString* error);
// The same with the content chosen by the caller rather than by the path's ending (for "-").
bool writeFlashOutput(FlashImage& image, std::uint32_t finalAddr, const QString& path,
                      FlashOutputKind kind, QString* error);

// True when the report line is shown after writing (".bin" and ".hex").
inline bool outputShowsReport(FlashOutputKind kind)
{
    return kind != FlashOutputKind::Empty;
}

} // namespace tessarom
