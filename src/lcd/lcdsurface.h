// SPDX-License-Identifier: MIT
#pragma once

#include "pictures/lcdviewstate.h"

#include <cstddef>
#include <cstdint>

namespace tessarom {

struct PictureBuffers;

// What the virtual LCD surface shows, as 0xAARRGGBB words (QImage::Format_RGB32 order):
// white background; single-picture mode paints FrameBuffer pixel y*pictureWidth+x at
// (posX+x, posY+y); message mode paints FrameBuffer pixel y*frameWidth+x at (x, y). The
// painted colour is the pixel's red, green, blue with alpha 255.
constexpr std::uint32_t kSurfaceBackground = 0xFFFFFFFFu;

// The colour painted at surface point (x, y); the background where no pixel is painted.
std::uint32_t surfacePixel(const LcdViewState& view, const PictureBuffers& buffers, int x, int y);

// The layout of a new LCD surface of width x height: the view's frame size, and the first
// width x height pixels of FrameBuffer blue 0x3F, green 0x2F, red 0x0F (alpha kept).
void layOutFrame(LcdViewState& view, PictureBuffers& buffers, int width, int height);

// The whole surface of width x height into out (width * height words, rows top first).
void composeSurface(const LcdViewState& view, const PictureBuffers& buffers, int width, int height,
                    std::uint32_t* out);
// Rows [firstRow, firstRow + rowCount) of that surface into out (width * rowCount words).
void composeSurfaceRows(const LcdViewState& view, const PictureBuffers& buffers, int width,
                        int height, int firstRow, int rowCount, std::uint32_t* out);

// "Device colours": what an RGB565 panel shows for a 0xAARRGGBB pixel. The pixel is packed
// with PackRgb565 and each channel expanded back to 8 bits by repeating its high bits
// (r5 -> r5 << 3 | r5 >> 2, g6 -> g6 << 2 | g6 >> 4); alpha becomes 255.
std::uint32_t deviceColour(std::uint32_t pixel);

// deviceColour on count words in place.
void applyDeviceColours(std::uint32_t* pixels, std::size_t count);

} // namespace tessarom
