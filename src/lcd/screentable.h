// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <array>

namespace tessarom {

struct ScreenResolution
{
    const char* label; // "<width>x<height>"
    int width;
    int height;
    int depth; // bits per pixel; informational
};

constexpr int kLcdTypeCount = 20;
constexpr int kFallbackLcdType = 11;

extern const std::array<ScreenResolution, kLcdTypeCount> kScreenTable;

inline bool isValidLcdType(int type)
{
    return type >= 0 && type < kLcdTypeCount;
}
// nullptr for a type outside 0..19.
const ScreenResolution* screenForType(int type);
QString screenLabel(int type); // empty for an invalid type

} // namespace tessarom
