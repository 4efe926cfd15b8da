// SPDX-License-Identifier: MIT
#pragma once

#include "flash/flashoutput.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace tessarom {

class FlashImage;

// How a build writes its image besides the plain ".bin": where the image sits in the
// target's address space, whether the whole flash is written, and the names a C source
// uses. The checksums of a build are those of the ".bin" form whatever the file's form.
struct FlashOutputForm
{
    FlashOutputKind kind = FlashOutputKind::Bin;
    std::uint64_t base = 0;  // first address of HEX and S-records; a .bin and a C array ignore it
    bool pad = false;        // the whole 8 MiB, 0xFF after the used part
    int srecAddressBits = 0; // 16, 24 or 32; 0: 24 while every address fits, else 32
    QString symbol = QStringLiteral("tessarom_image"); // the C array's name
    QString tool;       // the program, as the S0 record and the C source name it
    QString reportLine; // the build's report line, for the C source's comment
};

// Endings the command line knows besides ".bin" and ".hex" (case-sensitive):
// ".srec", ".s19", ".s28", ".s37", ".mot" for S-records, ".c" for a C source.
// Every other ending is FlashOutputKind::Empty, as for outputKindForPath.
FlashOutputKind buildOutputKindForPath(const QString& path);
// "bin", "hex", "srec", "c"; empty for FlashOutputKind::Empty.
QString flashOutputKindName(FlashOutputKind kind);

// Size of the ".bin" form: the picture table and the used data, or the whole flash.
std::size_t binFormSize(std::uint32_t finalAddr, bool pad);
// True when every address of size bytes from base fits in 32 bits.
bool fitsAddressSpace(std::uint64_t base, std::size_t size);

// Motorola S-records of size bytes placed from base: an S0 header holding `header`, data
// records of 16 bytes (the last one shorter) with addresses of addressBits (16: S1, 24: S2,
// 32: S3), and the matching termination record (S9, S8, S7) giving base as the start.
// The caller makes sure every address fits addressBits. Upper-case hex, LF line ends.
QByteArray encodeSrec(const std::uint8_t* data, std::size_t size, std::uint32_t base,
                      int addressBits, const QByteArray& header);
// The address size encodeSrec needs for size bytes from base with `requested` bits
// (0: 24 while they fit, else 32); 0 when the request cannot hold them.
int srecAddressBits(std::uint64_t base, std::size_t size, int requested);

// A C source defining `const unsigned char symbol[size]` and `const size_t symbol_size`,
// 16 bytes a line, with a comment giving `comment`.
QByteArray encodeCArray(const std::uint8_t* data, std::size_t size, const QString& symbol,
                        const QString& comment);
// The declarations of encodeCArray's two objects, for a header: extern, also from C++.
QByteArray cArrayDeclarations(const QString& symbol, std::size_t size);
// True for a name a C source can give the array: a C identifier that is no keyword of C
// or C++ and does not start with an underscore and a capital or a second underscore.
bool isCSymbol(const QString& symbol);

struct ImageChecksums
{
    std::uint32_t crc32 = 0; // as zlib's crc32() computes it
    QByteArray sha256;       // lower-case hex
    std::size_t size = 0;
};
// The checksums of the ".bin" form of an image whose header has been written.
ImageChecksums checksumBinForm(const FlashImage& image, std::uint32_t finalAddr, bool pad);
// Only the CRC-32 of checksumBinForm: the SHA-256 of an 8 MiB image costs more than a build.
std::uint32_t crc32BinForm(const FlashImage& image, std::uint32_t finalAddr, bool pad);
// "1a2b3c4d": eight lower-case hex digits.
QString crc32Text(std::uint32_t crc);

// Writes the header into the image, then the file in the form asked for, as
// writeFlashOutput does. An image that would pass the 32-bit address space, or S-records
// whose addresses do not fit the bits asked for, is refused.
bool writeFlashOutput(FlashImage& image, std::uint32_t finalAddr, const QString& path,
                      const FlashOutputForm& form, QString* error);

// Text safe inside /* */ on one line: no control characters, and no "*/" or "/*" (which
// -Wcomment flags).
QByteArray cCommentText(const QString& text);

} // namespace tessarom
