// SPDX-License-Identifier: MIT
#include "lcd/lcdsurface.h"

#include "pictures/picturebuffers.h"

#include <algorithm>

namespace tessarom {

namespace {

// Red, green, blue of a B,G,R,A pixel with alpha forced opaque.
constexpr std::uint32_t painted(std::uint32_t pixel)
{
    // Only the top byte is forced, so the idle colour 0x000F2F3F comes out as 0xFF0F2F3F.
    return pixel | 0xFF000000u;
}

// Index into FrameBuffer of surface point (x, y), or kFramePixels when nothing is painted there.
std::size_t sourceIndex(const LcdViewState& v, int x, int y)
{
    if (x < 0 || y < 0)
        return kFramePixels;
    // Negative coordinates have been turned away above, so the casts cannot wrap to huge values.
    std::size_t px = static_cast<std::size_t>(x);
    std::size_t py = static_cast<std::size_t>(y);
    std::size_t rowLength = v.frameWidth;
    if (v.composite == 0) {
        // Compared before subtracting because the values are unsigned: a point left of or above
        // the picture would otherwise wrap round.
        if (px < v.posX || py < v.posY)
            return kFramePixels;
        px -= v.posX;
        py -= v.posY;
        if (px >= v.pictureWidth || py >= v.pictureHeight)
            return kFramePixels;
        // A single picture is stored with its rows packed at its own width, not the frame's. With
        // posX 10, posY 5 and pictureWidth 100, point (12, 6) becomes px 2, py 1 and index 102.
        rowLength = v.pictureWidth;
    } else if (px >= v.frameWidth || py >= v.frameHeight) {
        return kFramePixels;
    }
    // Caps the index at the "not painted" value when the view's sizes describe more pixels than
    // FrameBuffer holds.
    return std::min(py * rowLength + px, kFramePixels);
}

} // namespace

std::uint32_t surfacePixel(const LcdViewState& view, const PictureBuffers& buffers, int x, int y)
{
    const std::size_t i = sourceIndex(view, x, y);
    return i < kFramePixels ? painted(buffers.FrameBuffer[i]) : kSurfaceBackground;
}

void composeSurface(const LcdViewState& view, const PictureBuffers& buffers, int width, int height,
                    std::uint32_t* out)
{
    composeSurfaceRows(view, buffers, width, height, 0, height, out);
}

void composeSurfaceRows(const LcdViewState& view, const PictureBuffers& buffers, int width,
                        int height, int firstRow, int rowCount, std::uint32_t* out)
{
    if (!out || width <= 0 || height <= 0 || firstRow < 0 || rowCount <= 0 || firstRow >= height)
        return;
    // firstRow is below height here, so at least one row remains; a request past the bottom is
    // shortened and the rest of out is left untouched.
    rowCount = std::min(rowCount, height - firstRow);
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t first = static_cast<std::size_t>(firstRow);
    const std::size_t end = first + static_cast<std::size_t>(rowCount);
    // The background goes in first, so the early return and the loop below need to write only the
    // picture's own pixels.
    std::fill_n(out, w * static_cast<std::size_t>(rowCount), kSurfaceBackground);
    const bool single = view.composite == 0;
    const std::size_t left = single ? view.posX : 0;
    const std::size_t top = single ? view.posY : 0;
    const std::size_t cols = single ? view.pictureWidth : view.frameWidth;
    const std::size_t rows = single ? view.pictureHeight : view.frameHeight;
    // Must precede the unsigned subtractions below, which would wrap for a picture placed wholly
    // outside the surface.
    if (left >= w || top >= static_cast<std::size_t>(height))
        return;
    const std::size_t shownCols = std::min(cols, w - left);
    const std::size_t shownRows = std::min(rows, static_cast<std::size_t>(height) - top);
    const std::uint32_t* frame = buffers.FrameBuffer.get();
    // Picture row y lands on surface row top + y; only those in [first, end) are wanted.
    const std::size_t fromY = first > top ? first - top : 0;
    // With top 5, first 8 and end 12, fromY is 3 and toY at most 7, so picture rows 3 to 6 land on
    // surface rows 8 to 11. A band that ends above the picture gives toY 0 and no loop.
    const std::size_t toY = std::min(shownRows, end > top ? end - top : 0);
    for (std::size_t y = fromY; y < toY; ++y) {
        // Steps by the full row length, not shownCols, so a picture clipped at the right edge
        // still finds the start of each row.
        const std::size_t s = y * cols;
        if (s >= kFramePixels)
            break;
        // The last row may be cut part-way where FrameBuffer ends.
        const std::size_t n = std::min(shownCols, kFramePixels - s);
        // out starts at surface row firstRow, hence the subtraction; it cannot wrap because y
        // starts at fromY.
        std::uint32_t* dst = out + (top + y - first) * w + left;
        for (std::size_t x = 0; x < n; ++x)
            dst[x] = painted(frame[s + x]);
    }
}

std::uint32_t deviceColour(std::uint32_t pixel)
{
    const std::uint16_t word = PackRgb565(pixelRed(pixel), pixelGreen(pixel), pixelBlue(pixel));
    const std::uint32_t r5 = word >> 11;
    const std::uint32_t g6 = (word >> 5) & 0x3F;
    const std::uint32_t b5 = word & 0x1F;
    // Repeating the high bits keeps both ends of the range exact: r5 31 gives 248 | 7 = 255 and 0
    // stays 0, while 16 gives 128 | 4 = 132.
    const std::uint32_t r = (r5 << 3) | (r5 >> 2);
    const std::uint32_t g = (g6 << 2) | (g6 >> 4);
    const std::uint32_t b = (b5 << 3) | (b5 >> 2);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

void applyDeviceColours(std::uint32_t* pixels, std::size_t count)
{
    if (!pixels)
        return;
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] = deviceColour(pixels[i]);
}

void layOutFrame(LcdViewState& view, PictureBuffers& buffers, int width, int height)
{
    // A negative size becomes 0, which leaves n at 0 and no pixel changed.
    view.frameWidth = static_cast<std::uint32_t>(std::max(width, 0));
    view.frameHeight = static_cast<std::uint32_t>(std::max(height, 0));
    constexpr std::uint32_t kIdleColour = 0x000F2F3Fu; // red 0x0F, green 0x2F, blue 0x3F
    std::uint32_t* frame = buffers.FrameBuffer.get();
    // One factor is widened to size_t before multiplying, and the product is capped so that a
    // large surface cannot run past the buffer.
    const std::size_t n =
        std::min<std::size_t>(std::size_t{view.frameWidth} * view.frameHeight, kFramePixels);
    for (std::size_t i = 0; i < n; ++i)
        frame[i] = (frame[i] & 0xFF000000u) | kIdleColour;
    buffers.markWritten(frame, n);
}

} // namespace tessarom
