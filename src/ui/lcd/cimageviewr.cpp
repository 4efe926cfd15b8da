// SPDX-License-Identifier: MIT
#include "ui/lcd/cimageviewr.h"

#include "app/postedmessage.h"
#include "pictures/picturebuffers.h"
#include "ui/controlids.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace tessarom {

namespace {

// Draws rows x cols pixels of FrameBuffer (row length cols) at (left, top), clipped to the
// surface and to the buffer's end: a last partial row is drawn as far as the buffer goes.
void DrawFrame(QPainter& painter, const std::uint32_t* frame, std::size_t cols, std::size_t rows,
               int left, int top, const QSize& surface)
{
    if (cols == 0 || rows == 0 || left >= surface.width() || top >= surface.height())
        return;
    const std::size_t fullRows = std::min(rows, kFramePixels / cols);
    const int shownCols = static_cast<int>(
        std::min<std::size_t>(cols, static_cast<std::size_t>(surface.width() - left)));
    const auto* bytes = reinterpret_cast<const uchar*>(frame);
    const auto bytesPerLine = static_cast<qsizetype>(cols) * 4;
    if (fullRows > 0) {
        const int shownRows = static_cast<int>(
            std::min<std::size_t>(fullRows, static_cast<std::size_t>(surface.height() - top)));
        // QImage::Format_RGB32 is blue, green, red, unused in memory: FrameBuffer as it is.
        const QImage image(bytes, static_cast<int>(cols), static_cast<int>(fullRows), bytesPerLine,
                           QImage::Format_RGB32);
        painter.drawImage(QPoint(left, top), image, QRect(0, 0, shownCols, shownRows));
    }
    const std::size_t tail = kFramePixels - fullRows * cols; // pixels left of a partial row
    if (rows > fullRows && tail > 0 && top + static_cast<int>(fullRows) < surface.height()) {
        const QImage partial(bytes + fullRows * cols * 4, static_cast<int>(tail), 1,
                             static_cast<qsizetype>(tail * 4), QImage::Format_RGB32);
        painter.drawImage(QPoint(left, top + static_cast<int>(fullRows)), partial,
                          QRect(0, 0, std::min(shownCols, static_cast<int>(tail)), 1));
    }
}

} // namespace

CImageViewr::CImageViewr(PictureBuffers& buffers, QWidget* parent)
    : QWidget(parent), m_buffers(buffers)
{
    setObjectName(ControlName(ids::kLcdSurface));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
}

void CImageViewr::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const LcdViewState& v = m_view;
    if (v.composite == 0)
        DrawFrame(painter, m_buffers.FrameBuffer.get(), v.pictureWidth, v.pictureHeight, v.posX,
                  v.posY, size());
    else
        DrawFrame(painter, m_buffers.FrameBuffer.get(), v.frameWidth, v.frameHeight, 0, 0, size());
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
