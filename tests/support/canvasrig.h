// SPDX-License-Identifier: MIT
#pragma once

#include "app/prompter.h"
#include "pictures/lcdviewstate.h"
#include "pictures/picturebuffers.h"
#include "pictures/placement.h"

#include <memory>

namespace tessarom::test {

class CountingRepaint : public RepaintSink
{
public:
    void requestRepaint() override { ++count; }
    int count = 0;
};

// Picture buffers, freshly zeroed, and an LCD view, as decoding and placement see them.
struct CanvasRig
{
    std::unique_ptr<PictureBuffers> buffers = std::make_unique<PictureBuffers>();
    LcdViewState view;
    CountingRepaint repaint;
    RecordingPrompter prompter;
    PictureCanvas ctx{*buffers, view, &repaint, &prompter};
    PictureDescriptor descriptor;
};

} // namespace tessarom::test
