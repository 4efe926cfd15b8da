// SPDX-License-Identifier: MIT
#pragma once

#include "project/parameterimage.h"
#include "session/projectdocument.h"

#include <cstdint>

namespace tessarom::test {

// A change of the open project through its commands: icon's x or y moved, the rest kept.
inline void setIconX(ProjectDocument& document, int icon, int x)
{
    const ParameterImage& image = document.image();
    document.setIconPlacement(icon, static_cast<std::uint32_t>(x), image.iconYS(icon),
                              image.iconPictureWidth(icon), image.iconPictureHeight(icon));
}

inline void setIconY(ProjectDocument& document, int icon, int y)
{
    const ParameterImage& image = document.image();
    document.setIconPlacement(icon, image.iconXS(icon), static_cast<std::uint32_t>(y),
                              image.iconPictureWidth(icon), image.iconPictureHeight(icon));
}

} // namespace tessarom::test
