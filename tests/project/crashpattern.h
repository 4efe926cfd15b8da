// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace tessarom::crash {

// The content of save number `generation`: the number itself in four bytes at `at`, every
// other byte a function of its offset and the number, so that a file mixing two saves or
// cut short shows.
inline std::uint8_t patternByte(std::size_t offset, std::uint32_t generation)
{
    return static_cast<std::uint8_t>(offset * 7 + generation * 13 + (offset >> 11));
}

inline void fillPattern(std::uint8_t* bytes, std::size_t size, std::uint32_t generation,
                        std::size_t at)
{
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = patternByte(i, generation);
    for (std::size_t k = 0; k < 4; ++k)
        bytes[at + k] = static_cast<std::uint8_t>(generation >> (8 * k));
}

inline std::uint32_t generationAt(const QByteArray& bytes, std::size_t at)
{
    std::uint32_t g = 0;
    for (std::size_t k = 0; k < 4; ++k)
        g |= std::uint32_t{static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(at + k)])}
             << (8 * k);
    return g;
}

// Where the flash image keeps the number: entry 0's spare bytes +6..+9, away from the tag
// (+2..+5) and finalAddr (+12..+15) that the output writes.
constexpr std::size_t kFlashGenerationAt = 6;
constexpr std::size_t kParameterGenerationAt = 0;

// A different length for every save, so that a cut shows in the size too.
inline std::uint32_t flashFinalAddr(std::uint32_t generation)
{
    return (generation % 5) * 150000 + 4096;
}

} // namespace tessarom::crash
