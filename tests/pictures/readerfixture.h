// SPDX-License-Identifier: MIT
#pragma once

#include "pictures/decoderesult.h"
#include "pictures/picturebuffers.h"

#include <QByteArray>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace tessarom {

inline void PrintTo(DecodeStatus status, std::ostream* os)
{
    static const char* const names[] = {"NotOpened", "NotDecoded", "SizeOnly", "Decoded"};
    *os << names[static_cast<int>(status)];
}

constexpr std::uint32_t kPixelSentinel = 0xA5A5A5A5;
constexpr std::uint16_t kWordSentinel = 0x5A5A;

// Both buffers filled with a sentinel, so a test sees exactly what a reader wrote.
class ReaderFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        std::fill_n(m_buffers.FrameBuffer.get(), kFramePixels, kPixelSentinel);
        std::fill_n(m_buffers.PictureWords.get(), kPictureWordCount, kWordSentinel);
    }

    DecodeTarget target() const
    {
        return {m_buffers.FrameBuffer.get(), m_buffers.PictureWords.get()};
    }
    std::uint32_t pixel(std::size_t i) const { return m_buffers.FrameBuffer[i]; }
    std::uint16_t word(std::size_t i) const { return m_buffers.PictureWords[i]; }

    // Index of the first element at or after `from` that is not the sentinel, or the count.
    std::size_t firstPixelWrittenFrom(std::size_t from) const
    {
        const std::uint32_t* p = m_buffers.FrameBuffer.get();
        return static_cast<std::size_t>(
            std::find_if(p + from, p + kFramePixels,
                         [](std::uint32_t v) { return v != kPixelSentinel; }) -
            p);
    }
    std::size_t firstWordWrittenFrom(std::size_t from) const
    {
        const std::uint16_t* p = m_buffers.PictureWords.get();
        return static_cast<std::size_t>(
            std::find_if(p + from, p + kPictureWordCount,
                         [](std::uint16_t v) { return v != kWordSentinel; }) -
            p);
    }
    bool untouchedFrom(std::size_t pixels, std::size_t words) const
    {
        return firstPixelWrittenFrom(pixels) == kFramePixels &&
               firstWordWrittenFrom(words) == kPictureWordCount;
    }

    static const std::uint8_t* bytes(const QByteArray& a)
    {
        return reinterpret_cast<const std::uint8_t*>(a.constData());
    }

    static PictureBuffers& sharedBuffers()
    {
        static PictureBuffers buffers;
        return buffers;
    }
    PictureBuffers& m_buffers = sharedBuffers();
};

// A file a reader must refuse, named in test output; reason is what the result says.
struct BrokenCase
{
    std::string name;
    QByteArray file;
    const char* reason;
};

inline void PrintTo(const BrokenCase& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace tessarom
