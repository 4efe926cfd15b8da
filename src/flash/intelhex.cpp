// SPDX-License-Identifier: MIT
#include "flash/intelhex.h"

#include "flash/hexrecordtext.h"

#include <algorithm>

namespace tessarom {

namespace {

// ":LLAAAATT<data>CC" where CC makes the byte sum of the record zero.
void record(HexRecordText& text, std::uint16_t address, std::uint8_t type, const std::uint8_t* data,
            std::size_t length)
{
    text.begin(":");
    text.byte(static_cast<std::uint8_t>(length));
    text.byte(static_cast<std::uint8_t>(address >> 8));
    text.byte(static_cast<std::uint8_t>(address));
    text.byte(type);
    text.bytes(data, length);
    text.byte(static_cast<std::uint8_t>(-text.sum()));
    text.end();
}

} // namespace

QByteArray encodeIntelHex(const std::uint8_t* data, std::size_t size, std::uint32_t base)
{
    constexpr std::size_t kRecord = 16;
    constexpr std::size_t kSegment = 0x10000;
    QByteArray out;
    // 16 data bytes take 44 characters; one 04 record (16 characters) per 64 KiB, and one
    // short record more per 64 KiB when base is not a multiple of 16.
    const std::size_t reserved = size / kRecord * 44 + 44 + (size / kSegment + 2) * 60 + 12;
    out.reserve(static_cast<qsizetype>(reserved));
    HexRecordText text(out);
    std::uint64_t upperShown = ~std::uint64_t{0};
    for (std::size_t at = 0; at < size;) {
        const std::uint64_t address = std::uint64_t{base} + at;
        if (address >> 16 != upperShown) {
            upperShown = address >> 16;
            const std::uint8_t upper[2] = {static_cast<std::uint8_t>(address >> 24),
                                           static_cast<std::uint8_t>(address >> 16)};
            record(text, 0, 0x04, upper, 2);
        }
        const std::size_t toBoundary = kSegment - static_cast<std::size_t>(address % kSegment);
        const std::size_t length = std::min({kRecord, size - at, toBoundary});
        record(text, static_cast<std::uint16_t>(address), 0x00, data + at, length);
        at += length;
    }
    record(text, 0, 0x01, nullptr, 0);
    return out;
}

} // namespace tessarom
