// SPDX-License-Identifier: MIT
#include "ui/lcd/cimageviewr.h"

#include "app/postedmessage.h"
#include "lcd/lcdsurface.h"
#include "pictures/picturebuffers.h"
#include "ui/controlids.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace tessarom {

CImageViewr::CImageViewr(PictureBuffers& buffers, LcdViewState& view, QWidget* parent)
    : QWidget(parent), m_buffers(buffers), m_view(view)
{
    setObjectName(ControlName(ids::kLcdSurface));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
}

void CImageViewr::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    // ComposeSurface's 0xAARRGGBB words are QImage::Format_RGB32 as they stand.
    QImage surface(size(), QImage::Format_RGB32);
    static_assert(sizeof(QRgb) == sizeof(std::uint32_t));
    ComposeSurface(m_view, m_buffers, width(), height(),
                   reinterpret_cast<std::uint32_t*>(surface.bits()));
    QPainter(this).drawImage(0, 0, surface);
}

void CImageViewr::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(Qt::ArrowCursor);
    PostCursor(event->position().toPoint());
}

void CImageViewr::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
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
    event->accept();
}

void CImageViewr::PostCursor(const QPoint& pos) const
{
    if (m_notifyWnd)
        QCoreApplication::postEvent(m_notifyWnd,
                                    new PostedMessageEvent(kWmLcdCursor, pos.x(), pos.y()));
}

} // namespace tessarom
