// SPDX-License-Identifier: MIT
#pragma once

#include "cli/clicommand.h"
#include "cli/stderrprompter.h"
#include "flash/pictureworkspace.h"

namespace tessarom::cli {

// A fresh start of the picture pipeline for one command, without an LCD window. The
// readers' own texts (the PNG trace, "Open file error bmp!") go to stderr with --verbose
// only: every picture not stored is named with its reason anyway.
struct PictureSession : PictureWorkspace
{
    explicit PictureSession(const CliIo& io, bool hugePages = false)
        : PictureWorkspace(hugePages), prompter(io)
    {
        ctx.prompter = io.verbose ? &prompter : nullptr;
        ctx.pngTrace = io.verbose ? io.err : nullptr;
    }

    StderrPrompter prompter;
};

} // namespace tessarom::cli
