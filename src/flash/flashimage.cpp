// SPDX-License-Identifier: MIT
#include "flash/flashimage.h"

#include <algorithm>
#include <cstring>

namespace tessarom {

namespace {
// Keeps the flash image in one buffer, the picture table first and the data area after it, and
// stores numbers low byte first whatever the host's byte order. Filling the data area is put off:
// fillData records a value, and the bytes from m_pendingFrom onwards still owe it. data() and
// bytes() write what is owed before they hand out the buffer, while dataForWrite moves the mark
// past a picture about to be written. Table entry 0 doubles as the header, with the final address
// in its offset field.
std::uint16_t get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t get32(const std::uint8_t* p)
{
    // Each byte is widened first, because shifting a promoted int by 24 could run into its sign
    // bit.
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}
void put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
} // namespace

std::uint32_t EntryDataSize(const PictureEntry& e)
{
    // Widened before multiplying so that large sizes do not overflow an int. A 16 by 16 picture
    // takes 32 bytes in mono and 512 otherwise.
    const std::uint32_t pixels = std::uint32_t{e.height} * std::uint32_t{e.width};
    return e.flags == flash::kFlagMono ? pixels / 8 : pixels * 2;
}

// Nearly all of the image is written in a large build: huge pages spare a fault for every
// 4 KiB of it.
FlashImage::FlashImage() : m_bytes(allocateZeroed<std::uint8_t>(flash::kImageSize, 0)) {}

// Called from const getters although it changes the bytes and the mark, and it takes no lock, so
// even const access from several threads needs ordering by the caller.
void FlashImage::writePendingFill(std::size_t dataEnd) const
{
    dataEnd = std::min(dataEnd, flash::kDataSize);
    if (dataEnd <= m_pendingFrom)
        return;
    std::memset(m_bytes.get() + flash::kTableSize + m_pendingFrom, m_fillValue,
                dataEnd - m_pendingFrom);
    m_pendingFrom = dataEnd;
}

std::uint8_t* FlashImage::data()
{
    writePendingFill(flash::kDataSize);
    return m_bytes.get();
}

const std::uint8_t* FlashImage::data() const
{
    writePendingFill(flash::kDataSize);
    return m_bytes.get();
}

const std::uint8_t* FlashImage::bytes(std::size_t count) const
{
    // A count within the table owes no fill; 0x10100 brings the first 0x100 data bytes up to date.
    if (count > flash::kTableSize)
        writePendingFill(count - flash::kTableSize);
    return m_bytes.get();
}

// The range itself is not filled, so the caller must write all of it and keep it within the data
// area. With the mark at 0x100, a picture of 0x80 bytes at 0x180 fills 0x100 to 0x17F and moves
// the mark to 0x200.
std::uint8_t* FlashImage::dataForWrite(std::size_t offset, std::size_t size)
{
    std::uint8_t* data = m_bytes.get() + flash::kTableSize;
    if (size > 0 && offset + size > m_pendingFrom) {
        writePendingFill(offset); // the gap before the picture
        m_pendingFrom = std::max(m_pendingFrom, std::min(offset + size, flash::kDataSize));
    }
    return data + offset;
}

PictureEntry FlashImage::entry(std::size_t n) const
{
    // An n beyond the table returns this default entry, and setEntry ignores such an n.
    PictureEntry e;
    if (n >= flash::kEntryCount)
        return e;
    const std::uint8_t* p = m_bytes.get() + n * flash::kEntrySize;
    e.number = get16(p);
    e.x = get16(p + 2);
    e.y = get16(p + 4);
    e.height = get16(p + 6);
    e.width = get16(p + 8);
    e.aux = p[10];
    e.flags = p[11];
    e.offset = get32(p + 12);
    return e;
}

void FlashImage::setEntry(std::size_t n, const PictureEntry& e)
{
    if (n >= flash::kEntryCount)
        return;
    std::uint8_t* p = m_bytes.get() + n * flash::kEntrySize;
    put16(p, e.number);
    put16(p + 2, e.x);
    put16(p + 4, e.y);
    put16(p + 6, e.height);
    put16(p + 8, e.width);
    p[10] = e.aux;
    p[11] = e.flags;
    put32(p + 12, e.offset);
}

std::uint32_t FlashImage::finalAddr() const
{
    return get32(m_bytes.get() + 12);
}

void FlashImage::writeHeader(std::uint32_t finalAddr)
{
    static constexpr std::uint8_t kTag[4] = {0x85, 0x00, 0x83, 0x00};
    // Bytes 2 to 5 are the x and y of entry 0, and byte 12 starts its offset; the other header
    // bytes stay as they are. A later setEntry(0, ...) would overwrite both.
    std::memcpy(m_bytes.get() + 2, kTag, sizeof kTag);
    put32(m_bytes.get() + 12, finalAddr);
}

void FlashImage::clearTable()
{
    // This wipes the header too, so writeHeader has to come afterwards. The pending fill concerns
    // the data area and is not affected.
    std::memset(m_bytes.get(), 0, flash::kTableSize);
}

void FlashImage::fillData(std::uint8_t value)
{
    // With the mark at 0 the whole data area owes the new value, so pictures stored earlier count
    // as gone even while their bytes are still in the buffer.
    m_pendingFrom = 0;
    m_fillValue = value;
}

} // namespace tessarom
