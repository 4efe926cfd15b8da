// SPDX-License-Identifier: MIT
#include "pictures/picturebuffers.h"

namespace tessarom {

PictureBuffers::PictureBuffers()
    : FrameBuffer(AllocateZeroed<std::uint32_t>(kFramePixels)),
      StagingBuffer(AllocateZeroed<std::uint32_t>(kFramePixels)),
      PictureWords(AllocateZeroed<std::uint16_t>(kPictureWordCount))
{
}

} // namespace tessarom
