// SPDX-License-Identifier: MIT
#pragma once

#include "pictures/lcdviewstate.h"

#include <QImage>
#include <QPointF>
#include <QWidget>

class QPainter;

namespace tessarom {

struct PictureBuffers;

// The drawing surface of the virtual LCD (control 1005): paints FrameBuffer on white, one
// frame pixel per screen pixel magnified by the zoom's scale (nearest-neighbour), and
// reports the LCD pixel under the cursor to its notify window.
class CImageViewr : public QWidget, public RepaintSink
{
    Q_OBJECT
public:
    CImageViewr(PictureBuffers& buffers, LcdViewState& view, QWidget* parent = nullptr);

    void requestRepaint() override { update(); }
    PictureBuffers& buffers() const { return m_buffers; }
    LcdViewState& view() const { return m_view; }
    // Receives the cursor messages.
    void setNotifyWindow(QObject* window) { m_notifyWnd = window; }
    // Paints every pixel as the RGB565 panel shows it; the readout is not affected.
    void setDeviceColours(bool on);
    bool deviceColours() const { return m_deviceColours; }

    // The LCD's size in pixels and the scale it is drawn at; the surface takes the size of
    // the magnified LCD.
    void setZoom(QSize lcd, double scale);
    QSize lcdSize() const { return m_lcdSize; }
    double scale() const { return m_scale; }
    // The LCD pixel shown at surface point pos (logical, possibly between whole pixels).
    QPoint lcdPixel(QPointF pos) const;
    // The LCD pixel painted at device pixel (x, y) of the surface: the one the pointer names
    // there, at every device pixel ratio. Exact while the surface's origin falls on a device
    // pixel (unscrolled, or scrolled by a whole number of device pixels).
    QPoint lcdPixelAtDevice(int x, int y) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void postCursor(const QPointF& pos) const;
    void paintMagnified(QPainter& painter, const QRect& area);

    PictureBuffers& m_buffers;
    LcdViewState& m_view;
    QObject* m_notifyWnd = nullptr;
    bool m_deviceColours = false;
    QSize m_lcdSize{1, 1};
    double m_scale = 1.0;
    QImage m_screen; // the LCD at 1:1, composed for each paint
    // Where the pointer was last seen over the surface, from the surface's global origin
    // then: the readout follows each repaint under a still pointer.
    QPointF m_pointer;
    bool m_pointerInside = false;
};

} // namespace tessarom
