// SPDX-License-Identifier: MIT
#pragma once

// Test picture writers for tests, benchmarks, fuzz seeds and the demo project; never the product.
#include "bmpwriter.h"
#include "damage.h"
#include "jpegwriter.h"
#include "picture.h"
#include "picturefile.h"
#include "pngwriter.h"
