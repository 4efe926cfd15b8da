// SPDX-License-Identifier: MIT
#pragma once

#include "pictures/decoderesult.h"
#include "pictures/picturebuffers.h"
#include "pictures/readerchecks.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tessarom::fuzz {

// Elements of the buffers that carry a sentinel before each call: the first 64, then every
// power of two, then the last one. Filling all 16 MiB per input would make fuzzing slow.
// By value: the pixels and the words have different counts.
inline std::array<std::size_t, 96> tripwireIndexes(std::size_t count)
{
    std::array<std::size_t, 96> idx{};
    std::size_t n = 0;
    for (; n < 64; ++n)
        idx[n] = n;
    for (std::size_t p = 64; p < count && n + 1 < idx.size(); p *= 2)
        idx[n++] = p;
    while (n < idx.size())
        idx[n++] = count - 1;
    return idx;
}

constexpr std::uint32_t kPixelSentinel = 0xA5A5A5A5;
constexpr std::uint16_t kWordSentinel = 0x5A5A;

[[noreturn]] inline void abortWith(const char* what, std::size_t index)
{
    std::fprintf(stderr, "fuzz check failed: %s (element %zu)\n", what, index);
    std::abort();
}

// Runs one decoder over the bytes and checks what it promises about the buffers: a refused
// picture touches nothing beyond what it reports written, a decoded one writes only its
// width x height pixels.
template <typename Decode>
void checkDecoder(Decode decode, const std::uint8_t* data, std::size_t size, bool wordsClearedWhole)
{
    static PictureBuffers buffers;
    static const auto px = tripwireIndexes(kFramePixels);
    static const auto wd = tripwireIndexes(kPictureWordCount);
    for (std::size_t i : px)
        buffers.FrameBuffer[i] = kPixelSentinel;
    for (std::size_t i : wd)
        buffers.PictureWords[i] = kWordSentinel;

    const DecodeResult r =
        decode(data, size, DecodeTarget{buffers.FrameBuffer.get(), buffers.PictureWords.get()});

    std::size_t pixelLimit = 0;
    std::size_t wordLimit = 0;
    if (r.status == DecodeStatus::Decoded) {
        if (!fitsFrame(r.width, r.height))
            abortWith("decoded picture larger than the frame", 0);
        if (r.type != 24 && r.type != 1)
            abortWith("decoded picture without type 24 or 1", r.type);
        pixelLimit = std::size_t{r.width} * r.height;
        wordLimit = r.type == 1 ? std::size_t{r.height} * ((r.width + 7) / 8) : pixelLimit;
        if (wordsClearedWhole)
            wordLimit = kPictureWordCount;
    } else if (r.status == DecodeStatus::NotOpened) {
        abortWith("NotOpened from a decoder of bytes", 0);
    } else {
        pixelLimit = r.pixelsWritten;
        wordLimit = r.wordsWritten;
    }
    for (std::size_t i : px)
        if (i >= pixelLimit && buffers.FrameBuffer[i] != kPixelSentinel)
            abortWith("pixel written outside the picture", i);
    for (std::size_t i : wd)
        if (i >= wordLimit && buffers.PictureWords[i] != kWordSentinel)
            abortWith("word written outside the picture", i);
}

} // namespace tessarom::fuzz
