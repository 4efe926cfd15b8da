// SPDX-License-Identifier: MIT
// The virtual LCD's size at 1:1, its zoom and the readout at every zoom.
#include "eventwait.h"
#include "flash/pictureworkspace.h"
#include "lcd/lcdsurface.h"
#include "lcd/lcdzoom.h"
#include "lcd/screentable.h"
#include "pictures/picturebuffers.h"
#include "ui/lcd/cimagedialog.h"
#include "ui/lcd/cimageviewr.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

using namespace tessarom;
using tessarom::test::kEventWaitMs;

// Test rows carry an LcdZoom through addColumn and QFETCH, which store it in a QVariant, so the
// type is made known to the meta-type system. The macro has to stand at global scope, outside the
// namespace below.
Q_DECLARE_METATYPE(tessarom::LcdZoom)

namespace {

// Room for every screen type at 1:1.
const QRect kLargeDesktop(0, 0, 4000, 3000);

// FrameBuffer as a picture whose pixel i has a colour made from i.
void patternFrame(PictureBuffers& buffers)
{
    std::uint32_t* frame = buffers.FrameBuffer.get();
    // The casts keep the low byte, so each channel wraps at 256: pixel 980 gets blue 204 (from
    // 6860), green 122 and red 197 (from 12741). Blue and red change with each step of i, so a
    // read that is one pixel off gives another colour.
    for (std::size_t i = 0; i < kFramePixels; ++i)
        frame[i] = bgra(static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i >> 3),
                        static_cast<std::uint8_t>(i * 13 + 1), 0x55);
}

QString rgb565Text(std::uint32_t colour)
{
    // Four hex digits padded with zeros, as the panes print them: a packed value of 0x1F reads
    // C16:001F.
    return QStringLiteral("C16:%1")
        .arg(PackRgb565(pixelRed(colour), pixelGreen(colour), pixelBlue(colour)), 4, 16,
             QLatin1Char('0'))
        .toUpper();
}

// Turns the wheel over the target without a real pointer. sendEvent runs the handler before it
// returns, so a caller can check the zoom on its next line. The delta counts 120 for one notch of
// a common mouse. The position is fixed at (5, 5), so this suits checks that do not care which
// point the zoom keeps in place.
void wheel(QWidget* target, int delta, Qt::KeyboardModifiers modifiers)
{
    const QPointF pos(5, 5);
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

// An LCD window of the type on a desktop of that area, shown.
struct ShownLcd
{
    // The order of these members matters. The dialog is built from references to the other two, so
    // they come first, and destruction in reverse order takes the dialog away before the buffers
    // and the view it was given.
    QObject main;
    PictureWorkspace ws;
    CIMageDialog dialog;
    ShownLcd(int type, const QRect& desktop) : dialog(type, *ws.buffers, ws.view, &main)
    {
        // Given before the window is shown, so size and zoom follow from this area and not from
        // the screen of the machine that runs the test.
        dialog.setAvailableArea(desktop);
        dialog.show();
    }
};

} // namespace

// Qt Test runs each private slot as a test of its own; one with a partner ending in _data runs
// once for each row that the partner adds.
class LcdViewTest : public QObject
{
    Q_OBJECT

private slots:
    void clientAreaAtOneToOne_data()
    {
        QTest::addColumn<int>("type");
        // Type numbers run without gaps from 0 to kLcdTypeCount - 1, so a type added to the table
        // is covered without a change here.
        for (int type = 0; type < kLcdTypeCount; ++type)
            QTest::newRow(screenLabel(type).toLatin1().constData()) << type;
    }
    // Every type at 1:1: the surface is the screen exactly, the status bar below it, the
    // window no wider than the screen, no scroll bars.
    void clientAreaAtOneToOne()
    {
        QFETCH(int, type);
        const ScreenResolution* screen = screenForType(type);
        const QSize lcd(screen->width, screen->height);
        ShownLcd shown(type, kLargeDesktop);
        CIMageDialog& dialog = shown.dialog;
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.zoom(), LcdZoom::X1);
        // The height depends on style and font, so it is read from the live widget and the
        // expected sizes are built from it.
        const int bar = dialog.statusBar()->height();
        QVERIFY(bar > 0);
        QCOMPARE(dialog.size(), lcd + QSize(0, bar));
        // The viewer sits inside the scroll area, so its position is mapped to the dialog before
        // it is compared. An offset from a frame or a margin would show up here.
        QCOMPARE(QRect(dialog.viewer()->mapTo(&dialog, QPoint(0, 0)), dialog.viewer()->size()),
                 QRect(QPoint(0, 0), lcd));
        QCOMPARE(dialog.statusBar()->geometry(), QRect(0, lcd.height(), lcd.width(), bar));
        QVERIFY(!dialog.scrollArea()->horizontalScrollBar()->isVisible());
        QVERIFY(!dialog.scrollArea()->verticalScrollBar()->isVisible());
        QCOMPARE(dialog.pos(), CIMageDialog::kPosition);
        // The panes fit inside the status bar, shrunk where the screen is narrow.
        for (int i = 0; i < 4; ++i) {
            // A hidden pane takes no room and its geometry may be stale, so it is left out.
            if (dialog.pane(i)->isHidden())
                continue;
            const QRect pane(dialog.pane(i)->mapTo(&dialog, QPoint(0, 0)), dialog.pane(i)->size());
            // QRect::right() is left + width - 1, the last column inside the pane, so it has to be
            // less than the width and not merely equal to it.
            QVERIFY2(pane.right() < lcd.width(), qPrintable(QString::number(i)));
        }
        // Even on the narrowest screen the position reads whole.
        dialog.onLcdCursor(lcd.width() - 1, lcd.height() - 1);
        // The cursor was put on the last pixel because its coordinates have the most digits the
        // screen can give, such as X = 1919. Text wider than the contents rectangle would be cut
        // off.
        for (QLabel* pane : {dialog.pane(0), dialog.pane(1), dialog.pane(2)})
            QVERIFY(pane->contentsRect().width() >=
                    pane->fontMetrics().horizontalAdvance(pane->text()));
    }

    void largeScreenOpensAtFit()
    {
        // 1920 x 1080 cannot fit on this desktop at 1:1, so the dialog has to open at Fit.
        const QRect desktop(0, 0, 1366, 768);
        ShownLcd shown(19, desktop); // 1920 x 1080
        CIMageDialog& dialog = shown.dialog;
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.zoom(), LcdZoom::Fit);
        // dialog.size() leaves out the window frame, so the allowance is added before the
        // comparison with the desktop.
        const QSize outer = dialog.size() + CIMageDialog::kFrameAllowance;
        QVERIFY(outer.width() <= desktop.width() && outer.height() <= desktop.height());
        QVERIFY(desktop.contains(QRect(dialog.pos(), outer)));
        const QSize room = dialog.scrollArea()->size();
        // The expected size comes from the same helpers and the room the scroll area really got,
        // so it holds for whatever height the status bar has.
        QCOMPARE(dialog.viewer()->size(),
                 scaledSize(QSize(1920, 1080), fitScale({1920, 1080}, room)));
        QVERIFY(dialog.viewer()->scale() < 1.0);
        // Ctrl+minus has nothing smaller; Ctrl+plus goes to 1:1 with scroll bars.
        QTest::keyClick(&dialog, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(dialog.zoom(), LcdZoom::Fit);
        QTest::keyClick(&dialog, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(dialog.zoom(), LcdZoom::X1);
        QCOMPARE(dialog.viewer()->size(), QSize(1920, 1080));
        // Scroll bars may appear only once layout events have run, so the first check waits. By
        // then the vertical one has been settled as well.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.scrollArea()->horizontalScrollBar()->isVisible(),
                                 kEventWaitMs);
        QVERIFY(dialog.scrollArea()->verticalScrollBar()->isVisible());
        QVERIFY(dialog.size().width() + CIMageDialog::kFrameAllowance.width() <= desktop.width());
    }

    void readoutNamesTheLcdPixelAndItsPaintedColour_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<LcdZoom>("zoom");
        QTest::addColumn<QRect>("desktop");
        QTest::addColumn<QPoint>("point");
        // Dividing by the zoom gives the expected LCD pixel, rounded down: (150, 93) at 4x is (37,
        // 23), (767, 511) at 8x is (95, 63) and (301, 177) at 2x is (150, 88). These three lie
        // inside the 200 x 150 picture that the test places at (3, 2).
        QTest::newRow("96x64 at 4x") << 0 << LcdZoom::X4 << kLargeDesktop << QPoint(150, 93);
        QTest::newRow("96x64 at 8x, last pixel")
            << 0 << LcdZoom::X8 << kLargeDesktop << QPoint(767, 511);
        QTest::newRow("320x240 at 2x") << 9 << LcdZoom::X2 << kLargeDesktop << QPoint(301, 177);
        QTest::newRow("1920x1080 at Fit")
            << 19 << LcdZoom::Fit << QRect(0, 0, 1366, 768) << QPoint(700, 400);
        // This point lies to the right of the picture, whose columns end at 202, so the row covers
        // the readout of the surroundings, in the last column and the first row of the screen.
        QTest::newRow("480x272 at 1x") << 11 << LcdZoom::X1 << kLargeDesktop << QPoint(479, 0);
    }
    void readoutNamesTheLcdPixelAndItsPaintedColour()
    {
        QFETCH(int, type);
        QFETCH(LcdZoom, zoom);
        QFETCH(QRect, desktop);
        QFETCH(QPoint, point);
        QObject main;
        PictureWorkspace ws;
        // Built by hand because ShownLcd shows its window at once, while here the zoom, the view
        // and the pixels are in place before the first paint.
        CIMageDialog dialog(type, *ws.buffers, ws.view, &main);
        dialog.setAvailableArea(desktop);
        dialog.setZoom(zoom);
        CImageViewr* surface = dialog.viewer();
        LcdViewState& view = surface->view();
        view.posX = 3;
        view.posY = 2;
        view.pictureWidth = 200;
        view.pictureHeight = 150;
        // Filled after the dialog exists: creating it writes the idle colour over the screen's
        // part of FrameBuffer, which would wipe out an earlier pattern.
        patternFrame(*ws.buffers);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint pixel = lcdPixelAt(point, surface->scale(), surface->lcdSize());
        // Fit has no whole factor to divide by, so the plain division checks lcdPixelAt for the
        // fixed zooms alone.
        if (zoom != LcdZoom::Fit)
            QCOMPARE(pixel, QPoint(point.x() / zoomFactorOf(zoom), point.y() / zoomFactorOf(zoom)));
        // Starts beside the point, so that the second call is a real move even if the pointer was
        // already there.
        QTest::mouseMove(surface, point + QPoint(-3, -2));
        QTest::mouseMove(surface, point);
        QTRY_COMPARE_WITH_TIMEOUT(dialog.pane(0)->text(), QStringLiteral("X = %1").arg(pixel.x()),
                                  kEventWaitMs);
        QCOMPARE(dialog.pane(1)->text(), QStringLiteral("Y = %1").arg(pixel.y()));
        // The readout's colour is the one painted at the cursor.
        const std::uint32_t colour = surfacePixel(view, *ws.buffers, pixel.x(), pixel.y());
        // One pixel of the surface is rendered at the cursor. This ties three things together:
        // what is painted, what surfacePixel computes and what the pane prints.
        const QImage shot = surface->grab(QRect(point, QSize(1, 1))).toImage();
        QCOMPARE(shot.pixel(0, 0), colour);
        // Types above 8 show C24 in pane 2 and C16 in pane 3; types up to 8 have C16 in pane 2.
        QCOMPARE(dialog.pane(type > 8 ? 3 : 2)->text(), rgb565Text(colour));
    }

    void zoomedSurfaceIsNearestNeighbour()
    {
        QObject main;
        PictureWorkspace ws;
        CIMageDialog dialog(0, *ws.buffers, ws.view, &main);
        dialog.setAvailableArea(kLargeDesktop);
        patternFrame(*ws.buffers);
        LcdViewState& view = dialog.viewer()->view();
        // Set before the zoom changes, so that the last check can tell whether setZoom resets it.
        view.composite = 1;
        dialog.setZoom(LcdZoom::X4);
        const QImage shot = dialog.viewer()->grab().toImage();
        // 96 x 64 times 4. grab() returns device pixels, so this size holds at a device pixel
        // ratio of 1.
        QCOMPARE(shot.size(), QSize(384, 256));
        // Each LCD pixel has to fill a 4 x 4 block of one colour: (7, 3) belongs to LCD pixel (1,
        // 0). Smoothing would blend the colours at the block edges and fail the exact comparison.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) != surfacePixel(view, *ws.buffers, x / 4, y / 4))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        // A zoom keeps the message composed and the frame as it was.
        QCOMPARE(view.composite, 1);
    }

    void zoomByKeysWheelAndMenu()
    {
        ShownLcd shown(2, kLargeDesktop); // 128 x 64
        CIMageDialog& dialog = shown.dialog;
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(&dialog, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(dialog.zoom(), LcdZoom::X2);
        QCOMPARE(dialog.size(), QSize(256, 128 + dialog.statusBar()->height()));
        // On many keyboards plus is the shifted equals key, so Ctrl+equals has to zoom in as well,
        // without Shift.
        QTest::keyClick(&dialog, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(dialog.zoom(), LcdZoom::X4);
        QTest::keyClick(&dialog, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(dialog.zoom(), LcdZoom::X2);
        QTest::keyClick(&dialog, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(dialog.zoom(), LcdZoom::X1);
        QCOMPARE(dialog.size(), QSize(128, 64 + dialog.statusBar()->height()));

        // The viewport is the widget over which a scroll area receives its wheel events, so they
        // are sent there and not to the dialog.
        QWidget* viewport = dialog.scrollArea()->viewport();
        wheel(viewport, 120, Qt::ControlModifier);
        QCOMPARE(dialog.zoom(), LcdZoom::X2);
        wheel(viewport, 60, Qt::ControlModifier); // half a notch does nothing yet
        QCOMPARE(dialog.zoom(), LcdZoom::X2);
        // The two halves add up, 60 + 60 = 120, so the step happens now. This needs the dialog to
        // keep the remainder between events.
        wheel(viewport, 60, Qt::ControlModifier);
        QCOMPARE(dialog.zoom(), LcdZoom::X4);
        // Two notches in one event take two steps, 4x to 2x to 1x.
        wheel(viewport, -240, Qt::ControlModifier);
        QCOMPARE(dialog.zoom(), LcdZoom::X1);
        wheel(viewport, 120, Qt::NoModifier); // a plain wheel scrolls, it does not zoom
        QCOMPARE(dialog.zoom(), LcdZoom::X1);

        QStringList items;
        // Separators have no text and are left out of this list, but they still count in the
        // indexes used with actions().at() below. Index 3 has to stay 8x and index 4 Fit.
        for (QAction* action : dialog.contextMenu()->actions())
            if (!action->isSeparator())
                items << action->text();
        QCOMPARE(items,
                 QStringList({QStringLiteral("&1x (actual size)"), QStringLiteral("&2x"),
                              QStringLiteral("&4x"), QStringLiteral("&8x"),
                              QStringLiteral("&Fit to window"), QStringLiteral("Zoom &In"),
                              QStringLiteral("Zoom &Out"), QStringLiteral("&Device colours"),
                              QStringLiteral("&Play messages"), QStringLiteral("Timer &unit")}));
        dialog.contextMenu()->actions().at(3)->trigger();
        QCOMPARE(dialog.zoom(), LcdZoom::X8);
        QCOMPARE(dialog.viewer()->size(), QSize(1024, 512));
        QVERIFY(dialog.contextMenu()->actions().at(3)->isChecked());

        // Fit follows the window's size, in whole factors while it is larger.
        dialog.contextMenu()->actions().at(4)->trigger();
        // The room is 700 x 300 once the status bar is added on top. 700 / 128 is 5.4 and 300 / 64
        // is 4.6; the smaller one rounded down gives 4, hence 512 x 256.
        dialog.resize(700, 300 + dialog.statusBar()->height());
        QCOMPARE(dialog.viewer()->size(), QSize(512, 256));

        // A right click on the surface opens the menu and reads out nothing.
        const QString before = dialog.pane(0)->text();
        QTest::mouseClick(dialog.viewer(), Qt::RightButton, {}, QPoint(10, 10));
        // The context menu event is sent by hand, so the menu does not depend on the platform
        // making one from the click.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10),
                                    dialog.viewer()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(dialog.viewer(), &menuEvent);
        QTRY_VERIFY_WITH_TIMEOUT(dialog.contextMenu()->isVisible(), kEventWaitMs);
        // Closed again, because an open popup takes the mouse and keyboard input of the
        // application.
        dialog.contextMenu()->hide();
        QCOMPARE(dialog.pane(0)->text(), before);
    }

    void zoomPastTheDesktopScrolls()
    {
        const QRect desktop(0, 0, 1024, 700);
        ShownLcd shown(9, desktop); // 320 x 240
        CIMageDialog& dialog = shown.dialog;
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.setZoom(LcdZoom::X4);
        QCOMPARE(dialog.viewer()->size(), QSize(1280, 960));
        // 1280 x 960 is larger than the desktop in both directions, so the window stops at the
        // desktop less the frame allowance and both scroll bars are needed.
        QCOMPARE(dialog.size(), desktop.size() - CIMageDialog::kFrameAllowance);
        QTRY_VERIFY_WITH_TIMEOUT(dialog.scrollArea()->horizontalScrollBar()->isVisible(),
                                 kEventWaitMs);
        QVERIFY(dialog.scrollArea()->verticalScrollBar()->isVisible());
    }

    // Along a row of device pixels, the pointer over each names the LCD pixel painted
    // there. The ctest entries run this at QT_SCALE_FACTOR 1, 1.25, 1.5, 1.75 and 2.
    void readoutNamesThePaintedPixelAtEveryDevicePixel_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<LcdZoom>("zoom");
        QTest::addColumn<QRect>("desktop");
        QTest::newRow("480x272 at 1x") << 11 << LcdZoom::X1 << kLargeDesktop;
        QTest::newRow("96x64 at 2x") << 0 << LcdZoom::X2 << kLargeDesktop;
        QTest::newRow("96x64 at 4x") << 0 << LcdZoom::X4 << kLargeDesktop;
        QTest::newRow("1920x1080 at Fit") << 19 << LcdZoom::Fit << QRect(0, 0, 1366, 768);
    }
    void readoutNamesThePaintedPixelAtEveryDevicePixel()
    {
        QFETCH(int, type);
        QFETCH(LcdZoom, zoom);
        QFETCH(QRect, desktop);
        ShownLcd shown(type, desktop);
        CIMageDialog& dialog = shown.dialog;
        dialog.setZoom(zoom);
        CImageViewr* surface = dialog.viewer();
        LcdViewState& view = surface->view();
        // Larger than each screen in the rows, so that pattern and not white surroundings lies
        // under the pointer. White next to white would hide a readout that is one pixel off.
        view.pictureWidth = 2000;
        view.pictureHeight = 1100;
        patternFrame(*shown.ws.buffers);
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const double ratio = surface->devicePixelRatioF();
        const QImage shot = surface->grab().toImage();
        // A fractional ratio can leave part of a device pixel at the edge, and grab() rounds it
        // up: a width of 481 at 1.25 is 601.25, which gives 602.
        QCOMPARE(shot.width(), static_cast<int>(std::ceil(surface->width() * ratio)));
        // The first two rows, one further down and the last, where rounding at the edge could name
        // a row outside the screen.
        const int rows[] = {0, 1, shot.height() / 3, shot.height() - 1};
        for (const int y : rows) {
            // At most 260 columns, since each one costs an event and a readout. At a ratio of
            // 1.25, columns 2 and 3 both become logical 2 (from 1.6 and 2.4). The two events are
            // then the same, so both device pixels have to show the same LCD pixel.
            for (int x = 0; x < std::min(shot.width(), 260); ++x) {
                // Where xcb reports a pointer over device pixel (x, y): the nearest logical
                // point (seen under Xvfb at QT_SCALE_FACTOR 1.25).
                const QPointF at(qRound(x / ratio), qRound(y / ratio));
                QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton,
                                 Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(surface, &move);
                // Delivers what is posted to the dialog without running the whole event loop, so
                // the panes are current before they are read.
                QCoreApplication::sendPostedEvents(&dialog);
                // mid(4) skips the prefix "X = " or "Y = " and leaves the number.
                const QPoint named(dialog.pane(0)->text().mid(4).toInt(),
                                   dialog.pane(1)->text().mid(4).toInt());
                QCOMPARE(named, surface->lcdPixelAtDevice(x, y));
                const std::uint32_t colour =
                    surfacePixel(view, *shown.ws.buffers, named.x(), named.y());
                // Alpha is masked out; the readout names the colour channels alone.
                if ((shot.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF))
                    QFAIL(qPrintable(QStringLiteral("ratio %1: device pixel %2,%3 names %4,%5")
                                         .arg(ratio)
                                         .arg(x)
                                         .arg(y)
                                         .arg(named.x())
                                         .arg(named.y())));
            }
        }
    }

    // The readout follows a repaint that changes what lies under a still pointer.
    void readoutFollowsEachRepaint()
    {
        ShownLcd shown(0, kLargeDesktop);
        CIMageDialog& dialog = shown.dialog;
        dialog.setZoom(LcdZoom::X2);
        CImageViewr* surface = dialog.viewer();
        LcdViewState& view = surface->view();
        view.pictureWidth = 96;
        view.pictureHeight = 64;
        patternFrame(*shown.ws.buffers);
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Sent as a pointer reports it: QTest's own moves land elsewhere at fractional factors.
        const QPointF at(41, 21);
        QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &move);
        // At 2x the point (41, 21) lies over LCD pixel (20, 10), both halves rounded down.
        QTRY_COMPARE_WITH_TIMEOUT(dialog.pane(0)->text(), QStringLiteral("X = 20"), kEventWaitMs);
        const QString before = dialog.pane(2)->text();
        QCOMPARE(before, rgb565Text(surfacePixel(view, *shown.ws.buffers, 20, 10)));
        // Another picture under the same pointer: nothing but the repaint happens.
        std::uint32_t* frame = shown.ws.buffers->FrameBuffer.get();
        std::fill(frame, frame + kFramePixels, bgra(0x12, 0x34, 0xF0, 0xFF));
        surface->requestRepaint();
        QTRY_COMPARE_WITH_TIMEOUT(dialog.pane(2)->text(),
                                  rgb565Text(surfacePixel(view, *shown.ws.buffers, 20, 10)),
                                  kEventWaitMs);
        // Guards the test itself: if both pictures had the same colour here, the comparison above
        // would pass without any update.
        QVERIFY(dialog.pane(2)->text() != before);
    }

    // The pointer away (a dialog or a menu over the LCD) while the picture changes, then back
    // without a move: the readout names what lies under it now.
    void readoutFollowsThePointerBack()
    {
        ShownLcd shown(0, kLargeDesktop);
        CIMageDialog& dialog = shown.dialog;
        CImageViewr* surface = dialog.viewer();
        LcdViewState& view = surface->view();
        view.pictureWidth = 96;
        view.pictureHeight = 64;
        patternFrame(*shown.ws.buffers);
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPointF at(21, 11);
        QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &move);
        QTRY_COMPARE(dialog.pane(0)->text(), QStringLiteral("X = 21"));
        const QString before = dialog.pane(2)->text();
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(surface, &leave);
        std::uint32_t* frame = shown.ws.buffers->FrameBuffer.get();
        std::fill(frame, frame + kFramePixels, bgra(0x12, 0x34, 0xF0, 0xFF));
        // repaint() paints before it returns, where update() would merely schedule it. The flush
        // after it delivers a readout the paint might have posted, so the unchanged text below
        // means something.
        surface->repaint(); // painted while the pointer is elsewhere
        QCoreApplication::sendPostedEvents();
        QCOMPARE(dialog.pane(2)->text(), before);
        // The same position in three systems: the surface, its window and the desktop. No move
        // event follows, so the enter event has to refresh the readout by itself.
        QEnterEvent enter(at, surface->mapTo(surface->window(), at), surface->mapToGlobal(at));
        QCoreApplication::sendEvent(surface, &enter);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(dialog.pane(2)->text(), rgb565Text(surfacePixel(view, *shown.ws.buffers, 21, 11)));
        QVERIFY(dialog.pane(2)->text() != before);
    }

    // Ctrl+wheel keeps the LCD point under the pointer where it is.
    void wheelZoomsAroundThePointer_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<LcdZoom>("from");
        QTest::addColumn<LcdZoom>("to");
        // Both rows end at 4x, where the 1280 x 960 surface overflows the 700 x 560 desktop, so
        // holding a point in place takes scrolling.
        QTest::newRow("in") << 120 << LcdZoom::X2 << LcdZoom::X4;
        QTest::newRow("out") << -120 << LcdZoom::X8 << LcdZoom::X4;
    }
    void wheelZoomsAroundThePointer()
    {
        QFETCH(int, delta);
        QFETCH(LcdZoom, from);
        QFETCH(LcdZoom, to);
        const QRect desktop(0, 0, 700, 560);
        ShownLcd shown(9, desktop); // 320 x 240
        CIMageDialog& dialog = shown.dialog;
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.setZoom(from);
        // Lets the layout settle after the zoom. Before that the scroll bars could still have
        // their old ranges, and a third of the maximum would be a wrong place.
        QCoreApplication::processEvents();
        QWidget* viewport = dialog.scrollArea()->viewport();
        QScrollBar* across = dialog.scrollArea()->horizontalScrollBar();
        QScrollBar* down = dialog.scrollArea()->verticalScrollBar();
        // A third of the way in leaves room to scroll in both directions, so the end of a range
        // does not decide the result.
        across->setValue(across->maximum() / 3);
        down->setValue(down->maximum() / 3);
        const QPointF pointer(300, 200);
        const QPoint under = dialog.viewer()->lcdPixel(dialog.viewer()->mapFrom(viewport, pointer));
        // Built here and not with wheel(), which turns at (5, 5): the position of the event is
        // what the zoom has to hold on to.
        QWheelEvent wheel(pointer, viewport->mapToGlobal(pointer), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
        QCOMPARE(dialog.zoom(), to);
        QCoreApplication::processEvents();
        const QPoint after = dialog.viewer()->lcdPixel(dialog.viewer()->mapFrom(viewport, pointer));
        // One LCD pixel of difference is allowed, because scroll bars move in whole steps and the
        // position is rounded.
        QVERIFY2((after - under).manhattanLength() <= 1,
                 qPrintable(QStringLiteral("%1,%2 became %3,%4")
                                .arg(under.x())
                                .arg(under.y())
                                .arg(after.x())
                                .arg(after.y())));
        // The window manager moves the grown window at once: the point stays under the
        // pointer, which has not moved on the desktop.
        const QPoint global = viewport->mapToGlobal(pointer.toPoint());
        const QPoint was = dialog.pos();
        // The window goes 40 left and 30 up under a still pointer, which puts the pointer that
        // much further into the window. At 4x this is about 10 LCD pixels across and 7 down, far
        // beyond the tolerance, unless the dialog scrolls to make up for it.
        dialog.move(was + QPoint(-40, -30));
        QTRY_VERIFY_WITH_TIMEOUT(dialog.pos() != was, kEventWaitMs);
        QCoreApplication::processEvents();
        const QPoint moved = dialog.viewer()->lcdPixel(dialog.viewer()->mapFromGlobal(global));
        QVERIFY2((moved - under).manhattanLength() <= 1,
                 qPrintable(QStringLiteral("%1,%2 became %3,%4 after the move")
                                .arg(under.x())
                                .arg(under.y())
                                .arg(moved.x())
                                .arg(moved.y())));
    }
};

// Supplies main() with a QApplication, which widgets need before they are built. The class is
// defined in this source file, so its moc output is included below.
QTEST_MAIN(LcdViewTest)
#include "lcdview_test.moc"
