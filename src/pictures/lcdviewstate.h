// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace tessarom {

// Placement state of the LCD view; owned by the virtual LCD surface.
struct LcdViewState
{
    std::uint16_t posX = 0;
    std::uint16_t posY = 0;
    std::uint32_t frameWidth = 0; // screen width; FrameBuffer row length in message mode
    std::uint32_t frameHeight = 0;
    std::uint16_t pictureWidth = 1920; // last picture read; FrameBuffer row length otherwise
    std::uint16_t pictureHeight = 1080;
    std::int32_t composite = 0; // 0 single picture (icon mode), non-zero message mode
};

// The request record of LoadPicture; the main window owns one and reuses it.
struct PictureDescriptor
{
    std::uint32_t height = 0; // out
    std::uint32_t width = 0;  // out
    std::uint16_t type = 0;   // out: 24 colour, 1 monochrome; kept when a read gives no type
    std::uint16_t x = 0;      // in
    std::uint16_t y = 0;      // in
    std::uint16_t number = 0; // in: selects the PictureTable entry
    std::uint8_t aux = 0;     // in: copied into the entry
};

// The LCD surface implements this; LoadPicture and ClearFrame end by asking for a repaint.
class RepaintSink
{
public:
    virtual ~RepaintSink() = default;
    virtual void requestRepaint() = 0;
};

} // namespace tessarom
