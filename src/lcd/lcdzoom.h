// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QPointF>
#include <QSize>

namespace tessarom {

// How the virtual LCD is magnified: a fixed factor, or as large as fits the window. Pixels
// are always sampled nearest-neighbour: surface point d shows LCD pixel floor(d / scale).
enum class LcdZoom
{
    X1,
    X2,
    X4,
    X8,
    Fit,
};

// The factor of a fixed zoom; 0 for Fit, whose factor depends on the room it has.
int zoomFactorOf(LcdZoom zoom);

// The largest factor at which an LCD of size lcd fits into room: a whole number from 1 up
// (so pixels stay square and even), a fraction below 1 when even 1:1 does not fit.
double fitScale(QSize lcd, QSize room);

// The factor for zoom: the fixed factor, or fitScale for Fit.
double zoomScale(LcdZoom zoom, QSize lcd, QSize room);

// The next fixed zoom above or below scale (Fit's scale when zooming from Fit); Fit itself
// when it lies between scale and that step. zoom stays where there is no step further.
LcdZoom zoomedIn(LcdZoom zoom, double fitScale);
LcdZoom zoomedOut(LcdZoom zoom, double fitScale);

// The size of the LCD drawn at scale, at least 1 x 1.
QSize scaledSize(QSize lcd, double scale);

// The LCD pixel shown at surface point pos, clamped into the LCD.
QPoint lcdPixelAt(QPoint pos, double scale, QSize lcd);
// The same for a point between whole surface pixels, as a pointer reports it on a screen
// with more device pixels than logical ones: the pixel whose span holds the point.
QPoint lcdPixelAt(QPointF pos, double scale, QSize lcd);

} // namespace tessarom
