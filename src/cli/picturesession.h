// SPDX-License-Identifier: MIT
#pragma once

#include "cli/clicommand.h"
#include "cli/stderrprompter.h"
#include "flash/pictureworkspace.h"

namespace tessarom::cli {

// A fresh start of the picture pipeline for one command, without an LCD window; messages
// and (with --verbose) PNG traces go to stderr.
struct PictureSession : PictureWorkspace
{
    explicit PictureSession(const CliIo& io) : prompter(io)
    {
        ctx.prompter = &prompter;
        ctx.pngTrace = io.verbose ? io.err : nullptr;
    }

    StderrPrompter prompter;
};

} // namespace tessarom::cli
