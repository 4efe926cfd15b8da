// SPDX-License-Identifier: MIT
#include "pictures/picturebuffers.h"

namespace tessarom {

PictureBuffers::PictureBuffers()
    : FrameBuffer(new std::uint32_t[kFramePixels]()),
      StagingBuffer(new std::uint32_t[kFramePixels]()),
      PictureWords(new std::uint16_t[kPictureWordCount]())
{
}

} // namespace tessarom
