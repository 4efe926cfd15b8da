/* SPDX-License-Identifier: MIT */
/* The floor of a flash build: every picture decoded once with plain libpng, libjpeg or a few
 * lines of BMP parsing, straight into its place in the image. No checks beyond what the
 * libraries need, no fill (the used part is covered by the table and the pictures); for
 * benchmarks only. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum
{
    kFloorImageSize = 0x800000,
    kFloorTableSize = 0x10000
};

/* Decodes paths[0..count-1] as icons 1..count into image (kFloorImageSize bytes) and returns
 * the end of the data placed, counted from the data area. */
uint32_t FloorBuild(const char* const* paths, int count, uint8_t* image);

#ifdef __cplusplus
}
#endif
