// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

namespace tessarom {

// The desktop entry's id, which names the installed icon and the application on Wayland.
inline constexpr const char* kDesktopId = "io.github.tessarom.Tessarom";

// The application's icon: the icon theme's when installed, else the one built into the
// program, so a run from the build folder has it too.
QIcon applicationIcon();

} // namespace tessarom
