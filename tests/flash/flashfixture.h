// SPDX-License-Identifier: MIT
#pragma once

#include "app/prompter.h"
#include "canvasrig.h"
#include "flash/loadpicture.h"
#include "flash/pictureworkspace.h"
#include "pictures/picturebuffers.h"

#include <gtest/gtest.h>
#include <memory>

namespace tessarom::test {

// One front end's worth of state, freshly zeroed, as LoadPicture sees it.
struct PictureRig : PictureWorkspace
{
    PictureRig()
    {
        ctx.repaint = &repaint;
        ctx.prompter = &prompter;
    }

    CountingRepaint repaint;
    RecordingPrompter prompter;

    // As if a reader had just decoded a w x h picture: PictureWords word i = seed + i.
    void decoded(std::uint16_t w, std::uint16_t h, std::uint16_t type, std::uint16_t seed = 0x1000)
    {
        view.pictureWidth = w;
        view.pictureHeight = h;
        descriptor.type = type;
        const std::size_t words = type == 1 ? std::size_t{w} * h / 8 : std::size_t{w} * h;
        for (std::size_t i = 0; i < words; ++i)
            buffers->PictureWords[i] = static_cast<std::uint16_t>(seed + i);
        buffers->markWordsWritten(words);
    }
};

} // namespace tessarom::test
