// SPDX-License-Identifier: MIT
#pragma once

#include "pictures/decoderesult.h"
#include "pictures/lcdviewstate.h"

#include <cstdio>

namespace tessarom {

class FlashImage;
class Prompter;
struct PictureBuffers;
struct BuildPassState;
struct PictureAhead;

// Everything LoadPicture works on. One per front end (the main window, a CLI command);
// nothing of picture size is allocated per load.
struct PictureContext
{
    PictureBuffers& buffers;
    LcdViewState& view;
    FlashImage& flash;
    BuildPassState& pass;
    RepaintSink* repaint = nullptr;
    Prompter* prompter = nullptr; // "Open file error bmp!"
    std::FILE* pngTrace = nullptr;
};

// Shows or converts one picture file: picks the reader by the path's ending (case
// matters), decodes into FrameBuffer (single picture) or StagingBuffer (message mode),
// then stores it into the flash image (single picture) or places/blends it onto the
// frame (message mode). Returns the reader's result (status NotOpened with a reason when
// no reader was chosen; `stored` tells whether StorePicture wrote it, else `reason` says
// why not); callers that only follow the original program ignore it, the build pass uses
// it to name what was not stored.
// With `ahead` (DecodeAhead of the same path), the reader's work is taken from there instead
// of reading the file again; buffers, messages and trace end up the same.
DecodeResult LoadPicture(PictureContext& ctx, const QString& path, PictureDescriptor& descriptor,
                         const PictureAhead* ahead = nullptr);

// Writes entry `descriptor.number` and its data into the flash image. Returns an empty
// string when stored, else why not (number >= 4096, data past the data area).
QString StorePicture(PictureContext& ctx, const PictureDescriptor& descriptor);

void PlacePicture(PictureContext& ctx);
void BlendPicture(PictureContext& ctx);
// Fills the screen area of both 32-bit buffers with the background and asks for a repaint.
void ClearFrame(PictureContext& ctx);

} // namespace tessarom
