// SPDX-License-Identifier: MIT
#pragma once

#include "flash/flashimage.h"
#include "flash/loadpicture.h"
#include "pictures/lcdviewstate.h"
#include "pictures/picturebuffers.h"

#include <memory>

namespace tessarom {

// Everything one front end needs to load, place and store pictures, of its own: picture
// buffers, a flash image whose picture table starts all zero, the LCD view state, the build
// pass state, and the context and descriptor that tie them together. The caller sets the
// context's repaint sink, prompter and PNG trace.
struct PictureWorkspace
{
    // hugePages: the picture buffers are backed by huge pages, for work that fills them.
    explicit PictureWorkspace(bool hugePages = false)
        : buffers(std::make_unique<PictureBuffers>(hugePages)), ctx{*buffers, view, *flash, pass}
    {
    }
    PictureWorkspace(const PictureWorkspace&) = delete;
    PictureWorkspace& operator=(const PictureWorkspace&) = delete;

    std::unique_ptr<PictureBuffers> buffers;
    std::unique_ptr<FlashImage> flash = std::make_unique<FlashImage>();
    LcdViewState view;
    BuildPassState pass;
    PictureContext ctx;
    PictureDescriptor descriptor;
};

} // namespace tessarom
