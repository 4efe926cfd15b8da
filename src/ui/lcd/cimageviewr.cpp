// SPDX-License-Identifier: MIT
#include "ui/lcd/cimageviewr.h"

#include "app/postedmessage.h"
#include "lcd/lcdsurface.h"
#include "lcd/lcdzoom.h"
#include "pictures/picturebuffers.h"
#include "ui/controlids.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cstdint>
#include <vector>

namespace tessarom {

// Paints the LCD picture at the current scale and reports which LCD pixel the mouse is on. Each
// paint composes the whole screen at 1:1 into m_screen, then copies it or magnifies the exposed
// part. Painting and reporting both map points through LcdPixel with the size and scale from
// setZoom, so the pixel named is the pixel shown.
CImageViewr::CImageViewr(PictureBuffers& buffers, LcdViewState& view, QWidget* parent)
    : QWidget(parent), m_buffers(buffers), m_view(view)
{
    setObjectName(ControlName(ids::kLcdSurface));
    // Without tracking, moves would arrive only while a button is held, and the readout would not
    // follow a plain hover.
    setMouseTracking(true);
    // The paint covers every exposed point, so Qt need not erase the background first, which also
    // avoids flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
}

void CImageViewr::SetDeviceColours(bool on)
{
    if (on == m_deviceColours)
        return;
    m_deviceColours = on;
    update();
}

void CImageViewr::setZoom(QSize lcd, double scale)
{
    // A size below 1 x 1 or a scale of 0 or less is replaced, so the image is never empty and the
    // mapping has a usable scale.
    m_lcdSize = lcd.expandedTo(QSize(1, 1));
    m_scale = scale > 0 ? scale : 1.0;
    resize(ScaledSize(m_lcdSize, m_scale));
    // resize does nothing when the size stays the same, so the repaint is asked for separately.
    update();
}

QPoint CImageViewr::LcdPixel(QPoint pos) const
{
    return LcdPixelAt(pos, m_scale, m_lcdSize);
}

void CImageViewr::paintEvent(QPaintEvent* event)
{
    // The image is kept between paints and made anew only when the LCD size changes.
    if (m_screen.size() != m_lcdSize)
        m_screen = QImage(m_lcdSize, QImage::Format_RGB32);
    // Format_RGB32 rows of 4-byte pixels are never padded: the image is one block of words.
    auto* pixels = reinterpret_cast<std::uint32_t*>(m_screen.bits());
    ComposeSurface(m_view, m_buffers, m_lcdSize.width(), m_lcdSize.height(), pixels);
    // The conversion works on the composed copy, which the next paint composes afresh, so
    // switching it off brings the full colours back.
    if (m_deviceColours)
        ApplyDeviceColours(pixels, static_cast<std::size_t>(m_lcdSize.width()) *
                                       static_cast<std::size_t>(m_lcdSize.height()));
    QPainter painter(this);
    if (m_scale == 1.0) {
        painter.drawImage(QPoint(0, 0), m_screen);
        return;
    }
    // Magnified by hand, with the readout's own mapping, so every surface point shows
    // exactly the pixel the readout names.
    const QRect area = event->rect() & rect();
    if (area.isEmpty())
        return;
    QImage scaled(area.size(), QImage::Format_RGB32);
    // The column mapping is the same for every row, so it is worked out once: with the area's left
    // edge at 10, columns[3] holds the LCD column for x = 13.
    std::vector<int> columns(static_cast<std::size_t>(area.width()));
    for (int dx = 0; dx < area.width(); ++dx)
        columns[static_cast<std::size_t>(dx)] = LcdPixel(QPoint(area.left() + dx, 0)).x();
    for (int dy = 0; dy < area.height(); ++dy) {
        const int sy = LcdPixel(QPoint(0, area.top() + dy)).y();
        const auto* src = reinterpret_cast<const std::uint32_t*>(m_screen.constScanLine(sy));
        auto* dst = reinterpret_cast<std::uint32_t*>(scaled.scanLine(dy));
        for (int dx = 0; dx < area.width(); ++dx)
            dst[dx] = src[columns[static_cast<std::size_t>(dx)]];
    }
    painter.drawImage(area.topLeft(), scaled);
}

void CImageViewr::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(Qt::ArrowCursor);
    PostCursor(event->position().toPoint());
}

void CImageViewr::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are accepted without effect, so the press does not travel on to the dialog.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // The hand stays until the next mouse move sets the arrow again.
    setCursor(Qt::PointingHandCursor);
    PostCursor(event->position().toPoint());
}

void CImageViewr::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void CImageViewr::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void CImageViewr::contextMenuEvent(QContextMenuEvent* event)
{
    // An ignored event passes up the parents to the dialog, which opens the menu.
    event->ignore(); // the window's zoom menu
}

void CImageViewr::PostCursor(const QPoint& pos) const
{
    // A drag that leaves the surface keeps the last readout.
    if (!m_notifyWnd || !rect().contains(pos))
        return;
    const QPoint pixel = LcdPixel(pos);
    // The event queue owns the posted event and deletes it after delivery.
    QCoreApplication::postEvent(m_notifyWnd,
                                new PostedMessageEvent(kWmLcdCursor, pixel.x(), pixel.y()));
}

} // namespace tessarom
