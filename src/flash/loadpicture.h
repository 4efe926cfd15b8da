// SPDX-License-Identifier: MIT
#pragma once

#include "pictures/placement.h"

namespace tessarom {

class FlashImage;
struct BuildPassState;

// Everything LoadPicture works on: the canvas plus the flash image and the build pass state
// that StorePicture writes. One per front end; nothing of picture size is allocated per load.
struct PictureContext : PictureCanvas
{
    PictureContext(PictureBuffers& buffers_, LcdViewState& view_, FlashImage& flash_,
                   BuildPassState& pass_, RepaintSink* repaint_ = nullptr,
                   Prompter* prompter_ = nullptr, std::FILE* pngTrace_ = nullptr)
        : PictureCanvas(buffers_, view_, repaint_, prompter_, pngTrace_), flash(flash_), pass(pass_)
    {
    }

    FlashImage& flash;
    BuildPassState& pass;
};

// Shows or converts one picture file: decodes it (decodePicture), then stores it into the
// flash image (single picture) or leaves it placed on the frame (message mode), and asks for
// a repaint when a size was read. Returns the reader's result (`stored` tells whether
// StorePicture wrote it, else `reason` says why not); callers that only follow the original
// program ignore it, the build pass uses it to name what was not stored.
// With `ahead`, the picture decoded ahead for this path is taken instead of reading it.
DecodeResult LoadPicture(PictureContext& ctx, const QString& path, PictureDescriptor& descriptor,
                         const PictureAhead* ahead = nullptr);

// Writes entry `descriptor.number` and its data into the flash image. Returns an empty
// string when stored, else why not (number >= 4096, data past the data area).
QString StorePicture(PictureContext& ctx, const PictureDescriptor& descriptor);

} // namespace tessarom
