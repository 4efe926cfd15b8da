// SPDX-License-Identifier: MIT
#include "fuzzdecode.h"
#include "pictures/readers.h"

// Runs decodeJpeg on the input; false makes checkDecoder abort on any changed sentinel word past
// the picture.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tessarom::fuzz::checkDecoder(tessarom::decodeJpeg, data, size, /*wordsClearedWhole=*/false);
    return 0;
}
