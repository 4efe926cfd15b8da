// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace tessarom::test {

// A PNG file as libpng's simplified reader sees it, apart from the project's own PNG code:
// 8-bit R, G, B, A for each pixel, rows top first.
struct ReadBackPng
{
    bool read = false; // false when libpng refused the file
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

ReadBackPng readPngBack(const QByteArray& bytes);

} // namespace tessarom::test
