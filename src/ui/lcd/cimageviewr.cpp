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
#include <QTransform>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tessarom {

CImageViewr::CImageViewr(PictureBuffers& buffers, LcdViewState& view, QWidget* parent)
    : QWidget(parent), m_buffers(buffers), m_view(view)
{
    setObjectName(controlName(ids::kLcdSurface));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
}

void CImageViewr::setDeviceColours(bool on)
{
    if (on == m_deviceColours)
        return;
    m_deviceColours = on;
    update();
}

void CImageViewr::setZoom(QSize lcd, double scale)
{
    m_lcdSize = lcd.expandedTo(QSize(1, 1));
    m_scale = scale > 0 ? scale : 1.0;
    resize(scaledSize(m_lcdSize, m_scale));
    update();
}

QPoint CImageViewr::lcdPixel(QPointF pos) const
{
    return lcdPixelAt(pos, m_scale, m_lcdSize);
}

QPoint CImageViewr::lcdPixelAtDevice(int x, int y) const
{
    // The window system reports a pointer over device pixel x at the nearest logical point,
    // round(x / ratio) (xcb at QT_SCALE_FACTOR 1.25: 126 -> 101, 127 -> 102, 128 -> 102).
    const double ratio = devicePixelRatioF();
    return lcdPixel(QPointF(qRound(x / ratio), qRound(y / ratio)));
}

void CImageViewr::paintEvent(QPaintEvent* event)
{
    if (m_screen.size() != m_lcdSize)
        m_screen = QImage(m_lcdSize, QImage::Format_RGB32);
    // Format_RGB32 rows of 4-byte pixels are never padded: the image is one block of words.
    auto* pixels = reinterpret_cast<std::uint32_t*>(m_screen.bits());
    composeSurface(m_view, m_buffers, m_lcdSize.width(), m_lcdSize.height(), pixels);
    if (m_deviceColours)
        applyDeviceColours(pixels, static_cast<std::size_t>(m_lcdSize.width()) *
                                       static_cast<std::size_t>(m_lcdSize.height()));
    {
        QPainter painter(this);
        if (m_scale == 1.0 && devicePixelRatioF() == 1.0)
            painter.drawImage(QPoint(0, 0), m_screen);
        else
            paintMagnified(painter, event->rect() & rect());
    }
    // What lies under a still pointer may have changed with this paint.
    if (m_pointerInside)
        postCursor(m_pointer - QPointF(mapToGlobal(QPoint(0, 0))));
}

void CImageViewr::paintMagnified(QPainter& painter, const QRect& area)
{
    if (area.isEmpty())
        return;
    // Magnified by hand in device pixels, with the readout's own mapping, so every device
    // pixel shows exactly the LCD pixel the readout names there.
    const double ratio = devicePixelRatioF();
    const int left = static_cast<int>(std::floor(area.left() * ratio));
    const int top = static_cast<int>(std::floor(area.top() * ratio));
    const int right = static_cast<int>(std::ceil((area.right() + 1) * ratio));
    const int bottom = static_cast<int>(std::ceil((area.bottom() + 1) * ratio));
    QImage scaled(right - left, bottom - top, QImage::Format_RGB32);
    std::vector<int> columns(static_cast<std::size_t>(scaled.width()));
    for (int dx = 0; dx < scaled.width(); ++dx)
        columns[static_cast<std::size_t>(dx)] = lcdPixelAtDevice(left + dx, 0).x();
    for (int dy = 0; dy < scaled.height(); ++dy) {
        const int sy = lcdPixelAtDevice(0, top + dy).y();
        const auto* src = reinterpret_cast<const std::uint32_t*>(m_screen.constScanLine(sy));
        auto* dst = reinterpret_cast<std::uint32_t*>(scaled.scanLine(dy));
        for (int dx = 0; dx < scaled.width(); ++dx)
            dst[dx] = src[columns[static_cast<std::size_t>(dx)]];
    }
    // Drawn one image pixel to one device pixel.
    painter.setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.drawImage(QPoint(left, top), scaled);
}

void CImageViewr::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(Qt::ArrowCursor);
    // Kept against the surface's own origin, which moves as it scrolls or zooms.
    m_pointer = event->position() + QPointF(mapToGlobal(QPoint(0, 0)));
    m_pointerInside = QRectF(rect()).contains(event->position());
    postCursor(event->position());
}

void CImageViewr::enterEvent(QEnterEvent* event)
{
    m_pointer = event->position() + QPointF(mapToGlobal(QPoint(0, 0)));
    m_pointerInside = true;
    // Back from a modal dialog or a menu the pointer may not move: what lies under it now is
    // named at once.
    postCursor(event->position());
    QWidget::enterEvent(event);
}

void CImageViewr::leaveEvent(QEvent* event)
{
    m_pointerInside = false;
    QWidget::leaveEvent(event);
}

void CImageViewr::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    setCursor(Qt::PointingHandCursor);
    postCursor(event->position());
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

void CImageViewr::postCursor(const QPointF& pos) const
{
    // A drag that leaves the surface keeps the last readout.
    if (!m_notifyWnd || !QRectF(rect()).contains(pos))
        return;
    // A platform that reports the pointer between logical points is read as xcb reads it.
    const QPoint pixel = lcdPixel(QPointF(pos.toPoint()));
    QCoreApplication::postEvent(m_notifyWnd,
                                new PostedMessageEvent(kWmLcdCursor, pixel.x(), pixel.y()));
}

} // namespace tessarom
