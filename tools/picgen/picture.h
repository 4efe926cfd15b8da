// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

namespace tessarom::picgen {

struct Rgba
{
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// A plain RGBA picture, top row first; what the writers encode.
class Picture
{
public:
    Picture(int width, int height, Rgba fill = {});

    int width() const { return m_width; }
    int height() const { return m_height; }
    Rgba at(int x, int y) const { return m_pixels[index(x, y)]; }
    void set(int x, int y, Rgba colour);

    // Drawing helpers for recognisable test and demo pictures; all clip to the picture.
    void fillRect(int x, int y, int w, int h, Rgba colour);
    void fillCircle(int cx, int cy, int radius, Rgba colour);
    void horizontalGradient(Rgba left, Rgba right);
    void verticalGradient(Rgba top, Rgba bottom);
    // Capital letters, digits and space in a 5x7 font, each cell `scale` pixels.
    void drawText(int x, int y, const char* text, int scale, Rgba colour);

private:
    std::size_t index(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
               static_cast<std::size_t>(x);
    }
    int m_width;
    int m_height;
    std::vector<Rgba> m_pixels;
};

} // namespace tessarom::picgen
