// SPDX-License-Identifier: MIT
#include "lcd/lcdzoom.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tessarom {

namespace {

// Works out the scale at which the LCD is drawn, steps between zoom levels and maps surface points
// back to LCD pixels. The fixed factors are listed in ascending order, and both stepping functions
// rely on that: one walks the list forwards and the other backwards, each stopping at the first
// factor beyond the current scale. Fit has no factor of its own, so its scale is passed in or
// computed from the room available.
constexpr std::array<LcdZoom, 4> kFixed{LcdZoom::X1, LcdZoom::X2, LcdZoom::X4, LcdZoom::X8};

double scaleOf(LcdZoom zoom, double fitScale)
{
    return zoom == LcdZoom::Fit ? fitScale : zoomFactorOf(zoom);
}

int sampleAt(double d, double scale, int length)
{
    // An empty length would give std::clamp an upper bound below its lower one, which is
    // undefined.
    if (length <= 0)
        return 0;
    const double c = std::floor(d / scale);
    // Clamped while still a double, since converting a value outside int's range is undefined.
    return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(length - 1)));
}

} // namespace

int zoomFactorOf(LcdZoom zoom)
{
    switch (zoom) {
    case LcdZoom::X1:
        return 1;
    case LcdZoom::X2:
        return 2;
    case LcdZoom::X4:
        return 4;
    case LcdZoom::X8:
        return 8;
    case LcdZoom::Fit:
        break;
    }
    return 0;
}

double fitScale(QSize lcd, QSize room)
{
    if (lcd.width() <= 0 || lcd.height() <= 0 || room.width() <= 0 || room.height() <= 0)
        return 1.0;
    const double s = std::min(static_cast<double>(room.width()) / lcd.width(),
                              static_cast<double>(room.height()) / lcd.height());
    // Whole factors only from 1 up: a 320x240 LCD in 1000x600 has ratios 3.125 and 2.5, so the
    // scale is 2.
    return s >= 1.0 ? std::floor(s) : s;
}

double zoomScale(LcdZoom zoom, QSize lcd, QSize room)
{
    return zoom == LcdZoom::Fit ? fitScale(lcd, room) : zoomFactorOf(zoom);
}

LcdZoom zoomedIn(LcdZoom zoom, double fitScale)
{
    const double scale = scaleOf(zoom, fitScale);
    for (LcdZoom next : kFixed) {
        if (zoomFactorOf(next) <= scale)
            continue;
        // From X2 with a fit scale of 3, the step goes to Fit before X4; from Fit itself at 3 it
        // goes straight to X4.
        return zoom != LcdZoom::Fit && fitScale > scale && fitScale < zoomFactorOf(next)
                   ? LcdZoom::Fit
                   : next;
    }
    // Past 8:1 only Fit is left, when it is larger still.
    return zoom != LcdZoom::Fit && fitScale > scale ? LcdZoom::Fit : zoom;
}

LcdZoom zoomedOut(LcdZoom zoom, double fitScale)
{
    const double scale = scaleOf(zoom, fitScale);
    for (auto it = kFixed.rbegin(); it != kFixed.rend(); ++it) {
        if (zoomFactorOf(*it) >= scale)
            continue;
        // The mirror case: from X4 with a fit scale of 3 the step is Fit, and from Fit at 3 it is
        // X2.
        return zoom != LcdZoom::Fit && fitScale < scale && fitScale > zoomFactorOf(*it)
                   ? LcdZoom::Fit
                   : *it;
    }
    // Below 1:1 only Fit is left, when it is smaller still.
    return zoom != LcdZoom::Fit && fitScale < scale ? LcdZoom::Fit : zoom;
}

QSize scaledSize(QSize lcd, double scale)
{
    return QSize(std::max(1, static_cast<int>(std::floor(lcd.width() * scale))),
                 std::max(1, static_cast<int>(std::floor(lcd.height() * scale))));
}

QPoint lcdPixelAt(QPoint pos, double scale, QSize lcd)
{
    return lcdPixelAt(QPointF(pos), scale, lcd);
}

QPoint lcdPixelAt(QPointF pos, double scale, QSize lcd)
{
    // Guards the division in sampleAt against a zero scale.
    if (scale <= 0)
        scale = 1.0;
    return QPoint(sampleAt(pos.x(), scale, lcd.width()), sampleAt(pos.y(), scale, lcd.height()));
}

} // namespace tessarom
