// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>

class QLabel;
class QStatusBar;

namespace tessarom {

class CImageViewr;
struct LcdViewState;
struct PictureBuffers;

// The virtual LCD, dialog 129: a modeless window with the drawing surface exactly the
// screen's size at the client origin and a four-pane status bar with the cursor readout.
// Closing only hides it and tells the main window.
class CIMageDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kStatusBackground = 0xB4B4B4;
    static constexpr QPoint kPosition{200, 200};

    // lcdType outside 0..19 gives a 100 x 100 surface and leaves the frame size alone.
    CIMageDialog(int lcdType, PictureBuffers& buffers, LcdViewState& view, QObject* mainWindow,
                 QWidget* parent = nullptr);

    CImageViewr* viewer() const { return m_viewer; }
    QStatusBar* statusBar() const { return m_statusBar; }
    QLabel* pane(int index) const;

    // Frame size from the type, surface to the client origin at the type's size, and the
    // screen area of FrameBuffer filled with the idle colour.
    void LayoutSurface();
    // The readout for surface point (x, y).
    void OnLcdCursor(int x, int y);

    int lcdType() const { return m_lcdType; }
    const QRect& clientRect() const { return m_clientRect; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void OnInitDialog();
    void OnSize(const QSize& size);
    QSize SurfaceSize() const;

    std::uint8_t m_lcdType = 0;
    QRect m_clientRect;
    CImageViewr* m_viewer = nullptr;
    QStatusBar* m_statusBar = nullptr;
    std::array<QLabel*, 4> m_panes{};
    QObject* m_mainWindow = nullptr;
    QSize m_laidOutSize;
};

} // namespace tessarom
