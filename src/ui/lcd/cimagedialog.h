// SPDX-License-Identifier: MIT
#pragma once

#include "lcd/lcdzoom.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>

class QAction;
class QActionGroup;
class QGridLayout;
class QCheckBox;
class QLabel;
class QMenu;
class QScrollArea;
class QStatusBar;

namespace tessarom {

class CImageViewr;
struct LcdViewState;
class StatusPane;
struct PictureBuffers;

// The virtual LCD, dialog 129: a modeless window with the drawing surface at the client
// origin and a four-pane status bar with the cursor readout below it. At 1:1 the client
// area is the screen's size plus the status bar; the surface zooms 1x, 2x, 4x, 8x or to
// fit the window, with scroll bars where it outgrows the window. A screen larger than the
// room on the desktop opens at Fit. Closing only hides it and tells the main window.
class CIMageDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kStatusBackground = 0xB4B4B4;
    static constexpr QPoint kPosition{200, 200};
    // Room left around the client area for the window manager's frame and title.
    static constexpr QSize kFrameAllowance{16, 48};

    // lcdType outside 0..19 gives a 100 x 100 surface and leaves the frame size alone.
    CIMageDialog(int lcdType, PictureBuffers& buffers, LcdViewState& view, QObject* mainWindow,
                 QWidget* parent = nullptr);

    CImageViewr* viewer() const { return m_viewer; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The status bar and the context menu take further panes and items after the zoom's.
    QStatusBar* statusBar() const { return m_statusBar; }
    QMenu* contextMenu() const { return m_menu; }
    QLabel* pane(int index) const;
    // "Device colours" in the status bar: the surface as the RGB565 panel shows it.
    QCheckBox* deviceColoursCheck() const { return m_deviceColours; }
    void setDeviceColours(bool on);

    // The desktop area the window must fit in (the screen's available geometry unless
    // set); setting it chooses the opening zoom again: 1x, or Fit when 1x does not fit.
    void setAvailableArea(const QRect& area);
    QRect availableArea() const;

    LcdZoom zoom() const { return m_zoom; }
    // Magnifies the surface; a fixed zoom also sizes the window to it, as far as there is
    // room. Fit scales the surface to the window as it is.
    void setZoom(LcdZoom zoom);
    void zoomIn();
    void zoomOut();

    // "Timer unit" of the context menu: the milliseconds of one unit of a message's timer.
    void setTimerUnit(int milliseconds);
    int timerUnit() const;
    // "message n/N" in the status bar while the messages play; empty hides it.
    void setPlayback(const QString& text);
    QString playbackText() const;

signals:
    // The user switched "Device colours".
    void deviceColoursToggled(bool on);
    // "Play messages" (Ctrl+P), Escape while they play, a choice of "Timer unit".
    void playRequested();
    void stopRequested();
    void timerUnitChosen(int milliseconds);

public:
    // Frame size from the type, surface to the client origin at the type's size, and the
    // screen area of FrameBuffer filled with the idle colour.
    void LayoutSurface();
    // The readout for LCD pixel (x, y).
    void onLcdCursor(int x, int y);

    int lcdType() const { return m_lcdType; }
    const QRect& clientRect() const { return m_clientRect; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void OnInitDialog();
    void createStatusBar();
    void createZoomActions();
    void createDeviceColours();
    void createPlayback();
    int statusRows(int width) const;
    int statusHeight(int width) const;
    void arrangePanes(int width);
    void placeChildren(QSize client);
    void chooseOpeningZoom();
    void applyScale();
    QSize surfaceSize() const;
    QSize clientRoom() const;
    double currentFitScale() const;
    void keepZoomAnchor();

    std::uint8_t m_lcdType = 0;
    QRect m_clientRect;
    CImageViewr* m_viewer = nullptr;
    QScrollArea* m_scroll = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QMenu* m_menu = nullptr;
    QActionGroup* m_zoomGroup = nullptr;
    std::array<StatusPane*, 4> m_panes{};
    QGridLayout* m_paneGrid = nullptr;
    int m_oneRowWidth = 0; // the panes' longest texts side by side
    int m_rowHeight = 0;
    int m_statusMargin = -1; // the status bar's height beyond its rows, once measured
    int m_statusRows = 0;
    QCheckBox* m_deviceColours = nullptr;
    QAction* m_deviceColoursAction = nullptr;
    QAction* m_playAction = nullptr;
    QActionGroup* m_timerUnitGroup = nullptr;
    QLabel* m_playbackPane = nullptr;
    QObject* m_mainWindow = nullptr;
    QRect m_availableArea;
    LcdZoom m_zoom = LcdZoom::X1;
    int m_wheelDelta = 0;
    // The LCD point a Ctrl+wheel zoomed at, and the pointer's place on the desktop then.
    struct ZoomAnchor
    {
        QPointF lcdPoint;
        QPointF global;
        QElapsedTimer since;
    } m_zoomAnchor;
};

} // namespace tessarom
