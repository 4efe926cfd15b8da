// SPDX-License-Identifier: MIT
#include "lcd/screentable.h"

namespace tessarom {

// Holds the fixed list of LCD resolutions and looks entries up by type number. The number is
// simply the position in the list, so type 11 is 480x272, and reordering rows would change what
// each number means. Labels are written out separately from the sizes and must be kept in step
// with them.
const std::array<ScreenResolution, kLcdTypeCount> kScreenTable = {{
    {"96x64", 96, 64, 16},       {"96x96", 96, 96, 16},         {"128x64", 128, 64, 1},
    {"128x128", 128, 128, 16},   {"160x128", 160, 128, 16},     {"192x64", 192, 64, 16},
    {"192x128", 192, 128, 16},   {"220x160", 220, 160, 16},     {"240x240", 240, 240, 16},
    {"320x240", 320, 240, 16},   {"400x200", 400, 200, 16},     {"480x272", 480, 272, 16},
    {"480x320", 480, 320, 16},   {"800x480", 800, 480, 16},     {"1024x600", 1024, 600, 16},
    {"1024x768", 1024, 768, 16}, {"1280x720", 1280, 720, 16},   {"1280x800", 1280, 800, 16},
    {"1366x768", 1366, 768, 16}, {"1920x1080", 1920, 1080, 16},
}};

const ScreenResolution* screenForType(int type)
{
    // The range check comes before the cast, so a negative type never becomes a huge index.
    return isValidLcdType(type) ? &kScreenTable[static_cast<std::size_t>(type)] : nullptr;
}

QString screenLabel(int type)
{
    const ScreenResolution* s = screenForType(type);
    return s ? QString::fromLatin1(s->label) : QString();
}

} // namespace tessarom
