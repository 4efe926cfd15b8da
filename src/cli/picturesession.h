// SPDX-License-Identifier: MIT
#pragma once

#include "cli/clicommand.h"
#include "cli/stderrprompter.h"
#include "flash/flashimage.h"
#include "pictures/lcdviewstate.h"
#include "pictures/loadpicture.h"
#include "pictures/picturebuffers.h"

#include <memory>

namespace tessarom::cli {

// A fresh start of the picture pipeline for one command: its own buffers, an all-zero
// picture table, no LCD window; messages and (with --verbose) PNG traces go to stderr.
struct PictureSession
{
    explicit PictureSession(const CliIo& io)
        : prompter(io), ctx{*buffers, view, *image, pass}
    {
        ctx.prompter = &prompter;
        ctx.pngTrace = io.verbose ? io.err : nullptr;
    }

    std::unique_ptr<PictureBuffers> buffers = std::make_unique<PictureBuffers>();
    std::unique_ptr<FlashImage> image = std::make_unique<FlashImage>();
    LcdViewState view;
    BuildPassState pass;
    StderrPrompter prompter;
    PictureContext ctx;
    PictureDescriptor descriptor;
};

} // namespace tessarom::cli
