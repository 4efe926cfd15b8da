// SPDX-License-Identifier: MIT
#include "ui/lcd/cimagedialog.h"

#include "app/postedmessage.h"
#include "lcd/lcdsurface.h"
#include "lcd/screentable.h"
#include "pictures/picturebuffers.h"
#include "ui/controlids.h"
#include "ui/lcd/cimageviewr.h"
#include "ui/lcd/statuspane.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace tessarom {

namespace {

// Shows an LCD screen in a window of its own: a scrollable, magnified viewer above a status bar
// with the cursor's position and colour. OnInitDialog builds the parts, and after that zoom
// changes and resizes go through placeChildren, which sets the geometry by hand, and applyScale,
// which passes the scale to the viewer. Cursor positions arrive as posted messages in event().
// Playback, timer unit and closing are only reported to the outside, by signals or a posted
// message.
QString Hex(unsigned value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// One wheel notch; touchpads send fractions of it.
constexpr int kWheelStep = 120;

} // namespace

CIMageDialog::CIMageDialog(int lcdType, PictureBuffers& buffers, LcdViewState& view,
                           QObject* mainWindow, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_lcdType(static_cast<std::uint8_t>(lcdType)), m_mainWindow(mainWindow)
{
    setObjectName(controlName(ids::kDialogLcd));
    setModal(false);
    setWindowTitle(QStringLiteral("VirtualLCD_") + screenLabel(lcdType));
    m_viewer = new CImageViewr(buffers, view, this);
    // Needs the viewer, so it comes last.
    OnInitDialog();
}

QLabel* CIMageDialog::pane(int index) const
{
    return index >= 0 && index < static_cast<int>(m_panes.size())
               ? m_panes[static_cast<std::size_t>(index)]
               : nullptr;
}

// The steps build on each other: the zoom actions create the menu that the device colours and the
// playback add to, and the status bar must have been measured before a window size can be worked
// out. The opening zoom uses all of these and comes last.
void CIMageDialog::OnInitDialog()
{
    m_viewer->setNotifyWindow(this);
    m_viewer->view().composite = 0;

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop); // the surface at the client origin
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The scroll area takes ownership of the viewer but does not resize it, so the size the viewer
    // gets from its zoom decides the scroll range.
    m_scroll->setWidget(m_viewer);
    // The filter sees wheel events before the scroll area scrolls with them, which lets Ctrl+wheel
    // zoom instead.
    m_scroll->viewport()->installEventFilter(this);

    createStatusBar();
    createZoomActions();
    createDeviceColours();
    createPlayback();
    LayoutSurface();
    m_clientRect =
        QRect(QPoint(0, 0), surfaceSize() + QSize(0, statusHeight(surfaceSize().width())));
    chooseOpeningZoom();
}

void CIMageDialog::createStatusBar()
{
    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setStyleSheet(
        QStringLiteral("QStatusBar { background: #%1; } QStatusBar::item { border: none; }")
            .arg(Hex(kStatusBackground, 6)));
    auto* panes = new QWidget(m_statusBar);
    m_paneGrid = new QGridLayout(panes);
    m_paneGrid->setContentsMargins(0, 0, 0, 0);
    m_paneGrid->setSpacing(0);
    m_statusBar->addWidget(panes, 1);
    // Pane widths from the screen's width, widened to the longest text.
    const int cw = surfaceSize().width();
    // A screen 480 wide gives 48, 48, 96 and 96; a pane whose longest text needs more is widened
    // below.
    const std::array<int, 4> widths{cw / 10, cw / 10, cw / 5, cw / 5};
    struct Longest
    {
        const char* prefix;
        int digits;
    };
    const std::array<Longest, 4> longest{{{"X = ", 4}, {"Y = ", 4}, {"C24:", 6}, {"C16:", 4}}};
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
        auto* pane = new StatusPane(panes);
        pane->setObjectName(QStringLiteral("pane%1").arg(i));
        const QFontMetrics metrics = pane->fontMetrics();
        // The widest hex digit of the font, so that no value can be wider than the room reserved
        // for it.
        int digit = 0;
        for (const QChar c : QStringLiteral("0123456789ABCDEF"))
            digit = std::max(digit, metrics.horizontalAdvance(c));
        const int needed = metrics.horizontalAdvance(QString::fromLatin1(longest[i].prefix)) +
                           longest[i].digits * digit + pane->contentsMargins().left() +
                           pane->contentsMargins().right();
        pane->setPreferredWidth(std::max(widths[i], needed));
        // Sums the needed widths, not the preferred ones: this is the least width at which the
        // four panes fit in one row.
        m_oneRowWidth += needed;
        m_panes[i] = pane;
    }
    m_panes[0]->setText(QStringLiteral("X = %1").arg(35));
    m_panes[1]->setText(QStringLiteral("Y = %1").arg(66));
    m_rowHeight = m_panes[0]->sizeHint().height();
    arrangePanes(cw);
}

// With a one-row width of 300, a window 320 wide has one row and one 240 wide has two.
int CIMageDialog::statusRows(int width) const
{
    return width >= m_oneRowWidth ? 1 : 2;
}

// Two rows of 20 with a margin of 6 make 46. The margin is measured by the first arrangePanes
// call, so the result is valid only after that.
int CIMageDialog::statusHeight(int width) const
{
    // The bar's own margins around one or two rows of panes.
    return statusRows(width) * m_rowHeight + m_statusMargin;
}

// The first call comes from createStatusBar, before the check box exists, hence the null test on
// it further down.
void CIMageDialog::arrangePanes(int width)
{
    // A screen too narrow for the four panes in a row gets them in two rows rather than a
    // window wider than the screen; what still does not fit is elided.
    const int rows = statusRows(width);
    // Nothing here depends on the width except through the row count, so most resizes end at this
    // point.
    if (rows == m_statusRows)
        return;
    m_statusRows = rows;
    // The "Device colours" check only where the panes have room beside it; the context
    // menu always has it.
    if (m_deviceColours)
        m_deviceColours->setVisible(rows == 1);
    // This only takes the panes out of the grid; they stay children of their widget and are added
    // again below.
    for (StatusPane* pane : m_panes)
        m_paneGrid->removeWidget(pane);
    // Stretch factors outlast the removed panes, so those of the previous arrangement have to be
    // cleared.
    for (int column = 0; column < 5; ++column)
        m_paneGrid->setColumnStretch(column, 0);
    // The two-row arrangement may have hidden this pane.
    m_panes[3]->show();
    if (rows == 1) {
        for (int i = 0; i < 4; ++i)
            m_paneGrid->addWidget(m_panes[static_cast<std::size_t>(i)], 0, i);
        // The empty fifth column takes the spare width, which keeps the panes together at the
        // left.
        m_paneGrid->setColumnStretch(4, 1);
    } else {
        m_paneGrid->addWidget(m_panes[0], 0, 0);
        m_paneGrid->addWidget(m_panes[1], 0, 1);
        // Screens of type 8 and below show one colour only: it takes the whole row.
        if (m_lcdType > 8) {
            m_paneGrid->addWidget(m_panes[2], 1, 0);
            m_paneGrid->addWidget(m_panes[3], 1, 1);
        } else {
            // The one colour pane spans both columns. The unused pane is parked in a third row and
            // hidden, so it takes no height.
            m_paneGrid->addWidget(m_panes[2], 1, 0, 1, 2);
            m_paneGrid->addWidget(m_panes[3], 2, 0);
            m_panes[3]->hide();
        }
        m_paneGrid->setColumnStretch(0, 1);
        m_paneGrid->setColumnStretch(1, 1);
    }
    // Below 0 means not measured yet. A bar asking for 26 with one row of 20 has a margin of 6,
    // which is then kept for both row counts.
    if (m_statusMargin < 0) {
        m_statusMargin = 0;
        m_statusMargin = std::max(0, m_statusBar->sizeHint().height() - rows * m_rowHeight);
    }
    m_statusBar->setFixedHeight(statusHeight(width));
}

void CIMageDialog::placeChildren(QSize client)
{
    // First, because the bar's height depends on the row count: a client area of 400 x 300 with a
    // bar of 26 leaves 400 x 274 for the scroll area.
    arrangePanes(client.width());
    const int bar = m_statusBar->height();
    m_statusBar->setGeometry(0, client.height() - bar, client.width(), bar);
    m_scroll->setGeometry(0, 0, client.width(), client.height() - bar);
    // Only Fit depends on the size of the scroll area just set; the fixed levels keep their
    // factor.
    if (m_zoom == LcdZoom::Fit)
        applyScale();
}

void CIMageDialog::createZoomActions()
{
    m_menu = new QMenu(this);
    m_zoomGroup = new QActionGroup(this);
    struct Level
    {
        LcdZoom zoom;
        const char* text;
        QList<QKeySequence> keys;
    };
    const Level levels[] = {
        {LcdZoom::X1, "&1x (actual size)", {QKeySequence(Qt::CTRL | Qt::Key_0)}},
        {LcdZoom::X2, "&2x", {}},
        {LcdZoom::X4, "&4x", {}},
        {LcdZoom::X8, "&8x", {}},
        {LcdZoom::Fit, "&Fit to window", {}},
    };
    for (const Level& level : levels) {
        QAction* action = m_menu->addAction(QString::fromLatin1(level.text));
        action->setCheckable(true);
        action->setShortcuts(level.keys);
        // setZoom finds the entry to check by this value.
        action->setData(static_cast<int>(level.zoom));
        action->setChecked(level.zoom == m_zoom);
        m_zoomGroup->addAction(action);
        // Added to the dialog as well, so that the shortcuts work while the menu is closed.
        addAction(action);
        const LcdZoom zoom = level.zoom;
        // triggered, not toggled: setZoom checks the entries itself, and toggled would call it
        // again.
        connect(action, &QAction::triggered, this, [this, zoom] { setZoom(zoom); });
    }
    m_menu->addSeparator();
    QAction* in = m_menu->addAction(QStringLiteral("Zoom &In"));
    // Ctrl+= is added for keyboards where plus needs Shift.
    in->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    connect(in, &QAction::triggered, this, &CIMageDialog::zoomIn);
    QAction* out = m_menu->addAction(QStringLiteral("Zoom &Out"));
    out->setShortcuts(QKeySequence::ZoomOut);
    connect(out, &QAction::triggered, this, &CIMageDialog::zoomOut);
    addAction(in);
    addAction(out);
    // At this point the menu holds only the zoom entries; actions added later set their own
    // context.
    for (QAction* action : m_menu->actions())
        action->setShortcutContext(Qt::WindowShortcut);
}

void CIMageDialog::createDeviceColours()
{
    // A check at the end of the status bar and the same choice in the context menu.
    m_deviceColours = new QCheckBox(QStringLiteral("Device colours"), m_statusBar);
    m_deviceColours->setObjectName(QStringLiteral("deviceColours"));
    m_deviceColours->setToolTip(QStringLiteral("Show every pixel as the RGB565 panel shows it"));
    m_deviceColours->setFocusPolicy(Qt::NoFocus);
    m_statusBar->addPermanentWidget(m_deviceColours);
    // The check stands beside the panes in one row, so that row now needs its width and a gap of 8
    // more.
    m_oneRowWidth += m_deviceColours->sizeHint().width() + 8;
    m_menu->addSeparator();
    m_deviceColoursAction = m_menu->addAction(QStringLiteral("&Device colours"));
    m_deviceColoursAction->setCheckable(true);
    // Both controls meet here: the menu entry only sets the check box, whose toggled signal
    // applies the choice to the viewer and the menu and then reports it.
    connect(m_deviceColours, &QCheckBox::toggled, this, [this](bool on) {
        setDeviceColours(on);
        emit deviceColoursToggled(on);
    });
    connect(m_deviceColoursAction, &QAction::triggered, m_deviceColours, &QCheckBox::setChecked);
    m_statusRows = 0; // the panes' row count again, with the check's width
    arrangePanes(surfaceSize().width());
}

void CIMageDialog::createPlayback()
{
    // Shown in the status bar only while the messages play.
    m_playbackPane = new QLabel(m_statusBar);
    m_playbackPane->setObjectName(QStringLiteral("playbackPane"));
    m_playbackPane->hide();
    m_statusBar->addPermanentWidget(m_playbackPane);
    m_menu->addSeparator();
    m_playAction = m_menu->addAction(QStringLiteral("&Play messages"));
    m_playAction->setObjectName(QStringLiteral("playMessages"));
    m_playAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m_playAction->setShortcutContext(Qt::WindowShortcut);
    // As with the zoom entries, the shortcut has to work without the menu being open.
    addAction(m_playAction);
    connect(m_playAction, &QAction::triggered, this, &CIMageDialog::playRequested);
    QMenu* units = m_menu->addMenu(QStringLiteral("Timer &unit"));
    units->setObjectName(QStringLiteral("timerUnitMenu"));
    m_timerUnitGroup = new QActionGroup(this);
    for (const int unit : {1, 10, 100, 1000}) {
        QAction* action = units->addAction(unit < 1000 ? QStringLiteral("%1 ms").arg(unit)
                                                       : QStringLiteral("1 s"));
        action->setCheckable(true);
        // The unit in milliseconds, which setTimerUnit compares and timerUnit returns.
        action->setData(unit);
        action->setChecked(unit == 1);
        m_timerUnitGroup->addAction(action);
        // Emitted only when the user picks an entry; setTimerUnit changes the check marks without
        // it.
        connect(action, &QAction::triggered, this, [this, unit] { emit timerUnitChosen(unit); });
    }
}

// A value without an entry, such as 50, matches none of them, and timerUnit then falls back to 1.
void CIMageDialog::setTimerUnit(int milliseconds)
{
    for (QAction* action : m_timerUnitGroup->actions())
        action->setChecked(action->data().toInt() == milliseconds);
}

int CIMageDialog::timerUnit() const
{
    const QAction* checked = m_timerUnitGroup->checkedAction();
    return checked ? checked->data().toInt() : 1;
}

// The text doubles as the playing state: while it is not empty, Escape stops the playback instead
// of reaching the dialog. It must be set to an empty string when the playback ends.
void CIMageDialog::setPlayback(const QString& text)
{
    m_playbackPane->setText(text);
    m_playbackPane->setVisible(!text.isEmpty());
}

QString CIMageDialog::playbackText() const
{
    return m_playbackPane->text();
}

void CIMageDialog::keyPressEvent(QKeyEvent* e)
{
    // While the messages play, Escape stops them and leaves the window open.
    if (e->key() == Qt::Key_Escape && !m_playbackPane->text().isEmpty()) {
        // This only asks for the stop; the pane keeps its text until setPlayback changes it.
        emit stopRequested();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void CIMageDialog::setDeviceColours(bool on)
{
    {
        // Without the blocker a change made from code would emit toggled, which calls this method
        // again and reports the change as the user's choice.
        const QSignalBlocker block(m_deviceColours);
        m_deviceColours->setChecked(on);
    }
    m_deviceColoursAction->setChecked(on);
    m_viewer->setDeviceColours(on);
}

// A type without a table entry gets 100 x 100, so the scale calculations still have a size above
// zero.
QSize CIMageDialog::surfaceSize() const
{
    const ScreenResolution* screen = screenForType(m_lcdType);
    return screen ? QSize(screen->width, screen->height) : QSize(100, 100);
}

// Chooses the zoom and the position again, which replaces what the user had set. An invalid
// rectangle goes back to the screen's own area.
void CIMageDialog::setAvailableArea(const QRect& area)
{
    m_availableArea = area;
    chooseOpeningZoom();
}

QRect CIMageDialog::availableArea() const
{
    if (m_availableArea.isValid())
        return m_availableArea;
    const QScreen* shown = screen();
    return shown ? shown->availableGeometry() : QRect(0, 0, 1920, 1080);
}

// The frame lies outside the client area, so its allowance comes off. At least 1 x 1 remains even
// on a tiny area.
QSize CIMageDialog::clientRoom() const
{
    return (availableArea().size() - kFrameAllowance).expandedTo(QSize(1, 1));
}

// An 800 x 480 screen in a room of 1000 x 700 opens at its actual size; one of 1280 x 800 opens in
// Fit.
void CIMageDialog::chooseOpeningZoom()
{
    const QSize lcd = surfaceSize();
    const QSize room = clientRoom() - QSize(0, statusHeight(lcd.width()));
    const bool fits = lcd.width() <= room.width() && lcd.height() <= room.height();
    if (fits) {
        setZoom(LcdZoom::X1);
    } else {
        // Fit, with the window as large as the desktop allows.
        const QSize shown = scaledSize(lcd, fitScale(lcd, room));
        // Before setZoom, because Fit takes its scale from the window and does not resize it. The
        // bar's height is worked out again, as the reduced width may need two rows.
        resize(shown + QSize(0, statusHeight(shown.width())));
        setZoom(LcdZoom::Fit);
    }
    // The usual place, moved in as far as the window needs to stay on the desktop.
    const QRect area = availableArea();
    const QSize outer = size() + kFrameAllowance;
    // The 1 is there because QRect::right() is the last column inside. In an area from 0 to 999 a
    // window 900 wide may start at 100 at the latest, so a wanted 300 becomes 100. The outer max
    // lets the left and top edges win when the window is larger than the area.
    move(std::max(area.left(), std::min(kPosition.x(), area.right() + 1 - outer.width())),
         std::max(area.top(), std::min(kPosition.y(), area.bottom() + 1 - outer.height())));
}

void CIMageDialog::setZoom(LcdZoom zoom)
{
    m_zoom = zoom;
    for (QAction* action : m_zoomGroup->actions())
        action->setChecked(action->data().toInt() == static_cast<int>(zoom));
    if (zoom == LcdZoom::Fit) {
        // Fit measures the whole scroll area, so scroll bars must not take a part of it.
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The window takes the magnified screen, as far as the desktop has room.
        const QSize shown = scaledSize(surfaceSize(), zoomFactorOf(zoom));
        // What exceeds the room is reached by scrolling.
        resize((shown + QSize(0, statusHeight(shown.width()))).boundedTo(clientRoom()));
    }
    // Hidden windows get their resize event only when shown: lay out now.
    placeChildren(size());
    // placeChildren applies the scale only in Fit; the fixed levels get theirs here.
    applyScale();
}

void CIMageDialog::zoomIn()
{
    // The current fit scale goes along because Fit has no fixed factor to step from.
    setZoom(zoomedIn(m_zoom, currentFitScale()));
}

void CIMageDialog::zoomOut()
{
    setZoom(zoomedOut(m_zoom, currentFitScale()));
}

double CIMageDialog::currentFitScale() const
{
    // Fit fills the window without scroll bars: the whole area above the status bar.
    return fitScale(surfaceSize(), m_scroll->size());
}

void CIMageDialog::applyScale()
{
    const double scale = m_zoom == LcdZoom::Fit ? currentFitScale() : zoomFactorOf(m_zoom);
    m_viewer->setZoom(surfaceSize(), scale);
}

void CIMageDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // The children come first, since the scroll offsets set next depend on the new geometry.
    placeChildren(e->size());
    keepZoomAnchor();
}

void CIMageDialog::moveEvent(QMoveEvent* e)
{
    QDialog::moveEvent(e);
    // A move shifts the viewport under a pointer that stays put, so the offsets have to be worked
    // out again.
    keepZoomAnchor();
}

void CIMageDialog::keepZoomAnchor()
{
    // The window manager may move or resize the window a moment after a zoom made it
    // grow; until then the point zoomed at is kept under the pointer.
    constexpr qint64 kAnchorMs = 500;
    // The timer is invalid until the first Ctrl+wheel, so other resizes and moves leave the scroll
    // position alone.
    if (!m_zoomAnchor.since.isValid() || m_zoomAnchor.since.elapsed() > kAnchorMs)
        return;
    const QPointF pointer = m_scroll->viewport()->mapFromGlobal(m_zoomAnchor.global);
    // LCD point 100 at scale 4 lies at 400 in the viewer; with the pointer at 150 the bar goes to
    // 250. The scroll bars limit the value to their range.
    const QPointF offset = m_zoomAnchor.lcdPoint * m_viewer->scale() - pointer;
    m_scroll->horizontalScrollBar()->setValue(static_cast<int>(std::lround(offset.x())));
    m_scroll->verticalScrollBar()->setValue(static_cast<int>(std::lround(offset.y())));
}

void CIMageDialog::LayoutSurface()
{
    LcdViewState& view = m_viewer->view();
    // Gives the viewer its size at the scale it already has.
    m_viewer->setZoom(surfaceSize(), m_viewer->scale());
    // Any other type keeps the frame size it had.
    if (const ScreenResolution* screen = screenForType(m_lcdType))
        layOutFrame(view, m_viewer->buffers(), screen->width, screen->height);
}

void CIMageDialog::onLcdCursor(int x, int y)
{
    m_panes[0]->setText(QStringLiteral("X = %1").arg(x));
    m_panes[1]->setText(QStringLiteral("Y = %1").arg(y));
    // The colour painted at that LCD pixel; outside the picture that is the white background.
    const std::uint32_t colour = surfacePixel(m_viewer->view(), m_viewer->buffers(), x, y);
    const std::uint8_t red = pixelRed(colour);
    const std::uint8_t green = pixelGreen(colour);
    const std::uint8_t blue = pixelBlue(colour);
    const QString c16 = QStringLiteral("C16:") + Hex(PackRgb565(red, green, blue), 4);
    // Pure red shows as C24:FF0000 and C16:F800. Types up to 8 put the 16-bit value in the third
    // pane and leave the fourth untouched, in line with arrangePanes, which hides it in two rows.
    if (m_lcdType > 8) {
        m_panes[2]->setText(QStringLiteral("C24:") + Hex(red, 2) + Hex(green, 2) + Hex(blue, 2));
        m_panes[3]->setText(c16);
    } else {
        m_panes[2]->setText(c16);
    }
}

bool CIMageDialog::event(QEvent* e)
{
    if (e->type() == static_cast<QEvent::Type>(kWmLcdCursor)) {
        const auto* message = static_cast<PostedMessageEvent*>(e);
        // The message carries x in wParam and y in lParam.
        onLcdCursor(static_cast<int>(message->wParam()), static_cast<int>(message->lParam()));
        return true;
    }
    return QDialog::event(e);
}

bool CIMageDialog::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_scroll->viewport() && e->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(e);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // The LCD point under the pointer stays under it.
            const QPointF pointer = wheel->position();
            // Taken before the zoom changes the scale and the bars: pointer 150 plus scroll 50 at
            // scale 2 is LCD point 100.
            m_zoomAnchor.lcdPoint = (pointer + QPointF(m_scroll->horizontalScrollBar()->value(),
                                                       m_scroll->verticalScrollBar()->value())) /
                                    m_viewer->scale();
            m_zoomAnchor.global = wheel->globalPosition();
            // Fractions add up across events: three deltas of 50 make 150, which is one zoom step
            // with 30 carried over.
            m_wheelDelta += wheel->angleDelta().y();
            for (; m_wheelDelta >= kWheelStep; m_wheelDelta -= kWheelStep)
                zoomIn();
            for (; m_wheelDelta <= -kWheelStep; m_wheelDelta += kWheelStep)
                zoomOut();
            // Started after the zoom steps, so the full time is left for late moves and resizes by
            // the window manager.
            m_zoomAnchor.since.start();
            keepZoomAnchor();
            wheel->accept();
            // Keeps the scroll area from scrolling with the same event; without Ctrl the wheel
            // scrolls as usual.
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void CIMageDialog::contextMenuEvent(QContextMenuEvent* e)
{
    m_menu->popup(e->globalPos());
    e->accept();
}

void CIMageDialog::closeEvent(QCloseEvent* e)
{
    // Posted, not sent, so the main window handles it after this handler has returned. The event
    // queue owns the event and deletes it.
    if (m_mainWindow)
        QCoreApplication::postEvent(m_mainWindow, new PostedMessageEvent(kWmLcdClosing, 0, 5));
    // The dialog is hidden and keeps its zoom and settings for the next time it is shown.
    hide();
    e->accept();
}

} // namespace tessarom
