// SPDX-License-Identifier: MIT
#pragma once

#include "pictures/lcdviewstate.h"

#include <QWidget>

namespace tessarom {

struct PictureBuffers;

// The drawing surface of the virtual LCD (control 1005): paints what ComposeSurface makes of
// FrameBuffer and the view, and reports the cursor to its notify window.
class CImageViewr : public QWidget, public RepaintSink
{
    Q_OBJECT
public:
    CImageViewr(PictureBuffers& buffers, LcdViewState& view, QWidget* parent = nullptr);

    void requestRepaint() override { update(); }
    PictureBuffers& buffers() const { return m_buffers; }
    LcdViewState& view() const { return m_view; }
    // Receives the cursor messages.
    void SetNotifyWindow(QObject* window) { m_notifyWnd = window; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void PostCursor(const QPoint& pos) const;

    PictureBuffers& m_buffers;
    LcdViewState& m_view;
    QObject* m_notifyWnd = nullptr;
};

} // namespace tessarom
