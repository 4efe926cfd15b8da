// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

namespace tessarom {

constexpr std::uint32_t kMaxScreenWidth = 1920;
constexpr std::uint32_t kMaxScreenHeight = 1080;
constexpr std::size_t kFramePixels = std::size_t{kMaxScreenWidth} * kMaxScreenHeight; // 2,073,600
constexpr std::size_t kFrameBytes = kFramePixels * 4;                                 // 8,294,400
constexpr std::size_t kPictureWordCount = kFramePixels * 2;                           // 4,147,200

// A 32-bit pixel as a little-endian word: in memory blue, green, red, alpha.
constexpr std::uint32_t bgra(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a)
{
    return std::uint32_t{b} | (std::uint32_t{g} << 8) | (std::uint32_t{r} << 16) |
           (std::uint32_t{a} << 24);
}
constexpr std::uint8_t pixelBlue(std::uint32_t p)
{
    return static_cast<std::uint8_t>(p);
}
constexpr std::uint8_t pixelGreen(std::uint32_t p)
{
    return static_cast<std::uint8_t>(p >> 8);
}
constexpr std::uint8_t pixelRed(std::uint32_t p)
{
    return static_cast<std::uint8_t>(p >> 16);
}
constexpr std::uint8_t pixelAlpha(std::uint32_t p)
{
    return static_cast<std::uint8_t>(p >> 24);
}

// RGB565: rrrrrggg gggbbbbb; low bits cut off, no rounding.
constexpr std::uint16_t PackRgb565(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return static_cast<std::uint16_t>(((red & 0xF8) << 8) | ((green & 0xFC) << 3) | (blue >> 3));
}

// PackRgb565 of a 32-bit pixel's red, green and blue.
constexpr std::uint16_t rgb565Of(std::uint32_t pixel)
{
    return static_cast<std::uint16_t>(((pixel >> 8) & 0xF800) | ((pixel >> 5) & 0x07E0) |
                                      ((pixel >> 3) & 0x001F));
}
static_assert(rgb565Of(bgra(0x13, 0xA7, 0xF9, 0x40)) == PackRgb565(0xF9, 0xA7, 0x13));

// Anonymous pages straight from the kernel: they read as zero and take memory only where
// written, so a build of small icons never touches most of a screen-sized buffer. (calloc
// may hand out a reused block and clear all of it.)
// Bytes from `hugeFrom` on are backed by huge pages where the kernel allows them on request:
// one fault for 2 MiB written rather than 512. Below it, and with kNoHugePages, small pages
// keep what is barely touched small.
constexpr std::size_t kNoHugePages = static_cast<std::size_t>(-1);
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
void* mapZeroedPages(std::size_t bytes, std::size_t hugeFrom = kNoHugePages); // throws bad_alloc
void unmapPages(void* pages, std::size_t bytes);
// Bytes [from, to) of a mapping read as zero again and give their memory back.
void dropPages(void* pages, std::size_t from, std::size_t to);

struct PageDeleter
{
    std::size_t bytes = 0;
    void operator()(void* p) const { unmapPages(p, bytes); }
};
template <typename T> using ZeroedArray = std::unique_ptr<T[], PageDeleter>;

template <typename T>
ZeroedArray<T> allocateZeroed(std::size_t n, std::size_t hugeFrom = kNoHugePages)
{
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
        throw std::bad_alloc();
    const std::size_t bytes = n * sizeof(T);
    return ZeroedArray<T>(static_cast<T*>(mapZeroedPages(bytes, hugeFrom)), PageDeleter{bytes});
}

// The three picture buffers, allocated once for the largest screen and never resized.
// FrameBuffer is what the virtual LCD paints; StagingBuffer the decode target while a
// message is composed; PictureWords the last decoded picture in the LCD's own format.
struct PictureBuffers
{
    // Small pages for the first 2 MiB of each buffer, which small pictures do not leave;
    // huge pages beyond, or throughout with `hugePages` (for work that fills them).
    explicit PictureBuffers(bool hugePages = false);
    ZeroedArray<std::uint32_t> FrameBuffer;   // kFramePixels
    ZeroedArray<std::uint32_t> StagingBuffer; // kFramePixels
    ZeroedArray<std::uint16_t> PictureWords;  // kPictureWordCount

    // Words [wordsInUse, kPictureWordCount) of PictureWords are 0, so the PNG reader's clear
    // stops there. LoadPicture keeps it; other code that writes PictureWords calls
    // markWordsWritten.
    std::size_t wordsInUse = 0;
    void markWordsWritten(std::size_t endWord)
    {
        wordsInUse = std::max(wordsInUse, std::min(endWord, kPictureWordCount));
    }

    // ClearFrame rewrites only what may have changed since it last ran: pixels [0, dirty) of
    // a 32-bit buffer may differ from its background, [dirty, clean) still hold it. The
    // readers (through LoadPicture), the placements and ClearFrame keep this up to date;
    // any other code that writes FrameBuffer or StagingBuffer calls markWritten.
    struct Extent
    {
        std::size_t dirty = kFramePixels;
        std::size_t clean = 0;
    };
    Extent frameExtent;
    Extent stagingExtent;
    Extent& extentOf(const std::uint32_t* buffer)
    {
        return buffer == StagingBuffer.get() ? stagingExtent : frameExtent;
    }
    // Pixels [0, endPixel) of `buffer` (FrameBuffer or StagingBuffer) may have been written.
    void markWritten(const std::uint32_t* buffer, std::size_t endPixel)
    {
        Extent& e = extentOf(buffer);
        e.dirty = std::max(e.dirty, std::min(endPixel, kFramePixels));
    }
};

} // namespace tessarom
