// SPDX-License-Identifier: MIT
#pragma once

#include "pictures/picturebuffers.h"

#include <cstddef>
#include <cstdint>

namespace tessarom {

// The device's 8 MiB flash image:
//   0x000000  PictureTable  4096 entries of 16 bytes; entry 0 is the ImageHeader
//   0x010000  PictureData   8,323,072 bytes of pixel data, back to back
// PictureEntry: +0 u16 number, +2 u16 x, +4 u16 y, +6 u16 height, +8 u16 width,
//               +10 u8 aux, +11 u8 flags (0x80 = 1 bpp), +12 u32 offset (into PictureData)
// ImageHeader:  +2 tag 85 00 83 00, +12 u32 finalAddr
namespace flash {
constexpr std::size_t kImageSize = 0x800000;
constexpr std::size_t kTableSize = 0x10000;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kEntryCount = 4096;
constexpr std::size_t kDataSize = kImageSize - kTableSize; // 8,323,072
constexpr std::uint8_t kFlagMono = 0x80;
} // namespace flash

struct PictureEntry
{
    std::uint16_t number = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t height = 0;
    std::uint16_t width = 0;
    std::uint8_t aux = 0;
    std::uint8_t flags = 0;
    std::uint32_t offset = 0;
};

// floor(height * width / 8) for 1 bpp entries, else height * width * 2 (32-bit arithmetic).
std::uint32_t EntryDataSize(const PictureEntry& entry);

// The data area's fill is kept pending and written only where a picture is stored or the
// image is read, so that a build touches no more of the 8 MiB than it uses.
class FlashImage
{
public:
    FlashImage();                     // all zero
    std::uint8_t* data();             // the whole image, up to date
    const std::uint8_t* data() const; // the whole image, up to date
    std::uint8_t* PictureData() { return data() + flash::kTableSize; }
    // Image bytes [0, count), up to date; the rest may still lack the pending fill.
    const std::uint8_t* bytes(std::size_t count) const;
    // The image as memory holds it, the pending fill not written: for reading, from another
    // thread, bytes the caller knows to be final (data a pass has stored).
    const std::uint8_t* rawBytes() const { return m_bytes.get(); }
    // Where `size` data bytes at `offset` go; the caller writes every one of them.
    std::uint8_t* dataForWrite(std::size_t offset, std::size_t size);

    PictureEntry entry(std::size_t n) const;           // n < 4096
    void setEntry(std::size_t n, const PictureEntry&); // n < 4096

    std::uint32_t finalAddr() const;
    void writeHeader(std::uint32_t finalAddr); // tag at +2, finalAddr at +12
    void clearTable();                         // picture table all zero (a fresh start)
    void fillData(std::uint8_t value);         // the whole PictureData

private:
    void writePendingFill(std::size_t dataEnd) const;

    ZeroedArray<std::uint8_t> m_bytes;
    // Data bytes [m_pendingFrom, kDataSize) hold m_fillValue, though memory may not yet.
    mutable std::size_t m_pendingFrom = flash::kDataSize;
    std::uint8_t m_fillValue = 0;
};

// Shared with StorePicture for the length of one build.
struct BuildPassState
{
    bool passActive = false;
    std::uint32_t passEnd = 0;
};

} // namespace tessarom
