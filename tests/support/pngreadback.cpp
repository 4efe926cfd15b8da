// SPDX-License-Identifier: MIT
#include "pngreadback.h"

#include <png.h>

namespace tessarom::test {

// Reads the header first, since the pixel buffer is sized from it; a refused header returns an
// empty result with read false.
ReadBackPng readPngBack(const QByteArray& bytes)
{
    ReadBackPng out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.constData(),
                                          static_cast<png_size_t>(bytes.size())))
        return out;
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE depends on the format just set: four bytes a pixel here.
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    out.read = png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
    out.width = image.width;
    out.height = image.height;
    png_image_free(&image);
    return out;
}

} // namespace tessarom::test
