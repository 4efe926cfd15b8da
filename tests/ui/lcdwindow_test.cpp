// SPDX-License-Identifier: MIT
// The virtual LCD window, its surface and readout, and the ScreenSet command.
#include "app/postedmessage.h"
#include "app/profilestore.h"
#include "eventwait.h"
#include "flash/pictureworkspace.h"
#include "lcd/lcdsurface.h"
#include "lcd/screentable.h"
#include "mainwindowfixture.h"
#include "pictures/picturebuffers.h"
#include "ui/lcd/cimagedialog.h"
#include "ui/lcd/cimageviewr.h"
#include "ui/lcd/csetting.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

using namespace tessarom;
using namespace tessarom::test;

namespace {

// Receives the LCD's close notice in place of the main window.
class Receiver : public QObject
{
public:
    // The count tells one notice from several. The parameters start at -1, a value the expected
    // notice carries in neither, so a notice that did not arrive cannot be mistaken for one that
    // did.
    int closing = 0;
    qintptr wParam = -1;
    qintptr lParam = -1;

protected:
    bool event(QEvent* e) override
    {
        // The event type is compared first, because the casts below are valid only for a
        // PostedMessageEvent. Other events go on to QObject, which still has to handle its own.
        if (static_cast<int>(e->type()) == kWmLcdClosing) {
            ++closing;
            wParam = static_cast<PostedMessageEvent*>(e)->wParam();
            lParam = static_cast<PostedMessageEvent*>(e)->lParam();
            return true;
        }
        return QObject::event(e);
    }
};

// FrameBuffer as a w x h picture whose pixel i has a colour made from i.
void patternFrame(PictureBuffers& buffers, std::size_t pixels)
{
    std::uint32_t* frame = buffers.FrameBuffer.get();
    // The loop trusts the caller's count, which must not exceed the size of FrameBuffer. Channels
    // wrap at 256, so pixel 99 gets blue 181 (from 693), green 12 and red 8 (from 1288).
    for (std::size_t i = 0; i < pixels; ++i)
        frame[i] = bgra(static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i >> 3),
                        static_cast<std::uint8_t>(i * 13 + 1), 0x55);
}

} // namespace

// The base class supplies profile(), whose name is handed to TestWindow and ProfileStore. Tests of
// the bare dialog use a Receiver and a PictureWorkspace; tests of the ScreenSet command build a
// project and a whole TestWindow.
class LcdWindowTest : public ProfiledTest
{
    Q_OBJECT

public:
    LcdWindowTest() : ProfiledTest("tessarom-lcd") {}

private slots:
    void geometry_data()
    {
        QTest::addColumn<int>("type");
        // The first and the last type are here, and 8 is the last type that shows its colour as
        // C16 alone.
        for (int type : {0, 2, 8, 11, 13, 19})
            QTest::newRow(screenLabel(type).toLatin1().constData()) << type;
    }
    void geometry()
    {
        QFETCH(int, type);
        Receiver main;
        PictureWorkspace ws;
        CIMageDialog lcd(type, *ws.buffers, ws.view, &main);
        lcd.setAvailableArea(QRect(0, 0, 4000, 3000)); // room for every type at 1:1
        const ScreenResolution* screen = screenForType(type);
        QCOMPARE(lcd.windowTitle(),
                 QStringLiteral("VirtualLCD_") + QString::fromLatin1(screen->label));
        // The window has not been shown at this point, so its layout has to be complete without a
        // show event.
        QCOMPARE(lcd.viewer()->geometry(), QRect(0, 0, screen->width, screen->height));
        QCOMPARE(lcd.viewer()->objectName(), controlName(ids::kLcdSurface));
        // QCOMPARE wants both sides of the same type, hence the conversion of the table's value.
        QCOMPARE(lcd.viewer()->view().frameWidth, std::uint32_t(screen->width));
        QCOMPARE(lcd.viewer()->view().frameHeight, std::uint32_t(screen->height));
        // The picture starts out 1920 wide whatever the type, unlike frameWidth, which follows the
        // screen.
        QCOMPARE(lcd.viewer()->view().pictureWidth, 1920);
        QCOMPARE(lcd.viewer()->view().composite, 0);
        QCOMPARE(lcd.pos(), QPoint(200, 200));
        QCOMPARE(lcd.statusBar()->geometry().top(), screen->height);
        QVERIFY(lcd.width() >= screen->width);
        // The texts before the first cursor report. The colour panes are empty, since no pixel has
        // been read yet.
        QCOMPARE(lcd.pane(0)->text(), QStringLiteral("X = 35"));
        QCOMPARE(lcd.pane(1)->text(), QStringLiteral("Y = 66"));
        QVERIFY(lcd.pane(2)->text().isEmpty());
        QVERIFY(lcd.pane(3)->text().isEmpty());
        // The coordinate pane asks for at least a tenth of the screen's width and the colour pane
        // for a fifth: 192 and 384 on a screen 1920 wide.
        QVERIFY(lcd.pane(0)->sizeHint().width() >= screen->width / 10);
        QVERIFY(lcd.pane(2)->sizeHint().width() >= screen->width / 5);
        // Creation fills the screen area with the idle colour, alpha kept.
        const std::uint32_t last =
            ws.buffers->FrameBuffer[std::size_t(screen->width * screen->height - 1)];
        // The last pixel of the screen, index 6143 for 96 x 64, would keep its old value if the
        // fill stopped early. The mask drops the alpha byte, which the fill leaves alone.
        QCOMPARE(last & 0x00FFFFFFu, 0x000F2F3Fu);
        QVERIFY(!lcd.isVisible());
    }

    void paintMatchesSurfacePixel_data()
    {
        QTest::addColumn<int>("composite");
        QTest::addColumn<int>("posX");
        QTest::addColumn<int>("posY");
        QTest::addColumn<int>("pictureWidth");
        QTest::addColumn<int>("pictureHeight");
        QTest::newRow("picture at 5,7") << 0 << 5 << 7 << 10 << 10;
        // The picture would reach column 163 and row 89 of a 128 x 64 screen, so painting has to
        // stop at the edge of the screen.
        QTest::newRow("picture past the edge") << 0 << 100 << 50 << 64 << 40;
        QTest::newRow("whole frame") << 0 << 0 << 0 << 1920 << 1080;
        QTest::newRow("message frame") << 1 << 3 << 3 << 10 << 10;
    }
    void paintMatchesSurfacePixel()
    {
        QFETCH(int, composite);
        QFETCH(int, posX);
        QFETCH(int, posY);
        QFETCH(int, pictureWidth);
        QFETCH(int, pictureHeight);
        Receiver main;
        PictureWorkspace ws;
        CIMageDialog lcd(2, *ws.buffers, ws.view, &main); // 128 x 64
        CImageViewr* surface = lcd.viewer();
        // Comes after the dialog's creation, which fills part of the buffer with the idle colour.
        // The cast comes before the multiplication, so the product is computed as size_t.
        patternFrame(*ws.buffers, std::size_t(1920) * 1080);
        LcdViewState& v = surface->view();
        v.composite = composite;
        v.posX = static_cast<std::uint16_t>(posX);
        v.posY = static_cast<std::uint16_t>(posY);
        v.pictureWidth = static_cast<std::uint16_t>(pictureWidth);
        v.pictureHeight = static_cast<std::uint16_t>(pictureHeight);
        // grab() renders the surface without the window being shown, so the result does not depend
        // on what the desktop displays.
        const QImage shot = surface->grab().toImage();
        QCOMPARE(shot.size(), QSize(128, 64));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x)
                if (shot.pixel(x, y) != surfacePixel(v, *ws.buffers, x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        // Applies to the first row alone. Its picture covers columns 5 to 14 and rows 7 to 16, so
        // (4, 7) and (15, 16) are its neighbours on either side and (14, 16) is its last pixel.
        // These fixed points would still catch an error that painting and surfacePixel share.
        if (composite == 0 && posX == 5) {
            QCOMPARE(shot.pixel(4, 7), 0xFFFFFFFFu);
            QCOMPARE(shot.pixel(15, 16), 0xFFFFFFFFu);
            QVERIFY(shot.pixel(14, 16) != 0xFFFFFFFFu);
        }
    }

    void readout_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QString>("pane2");
        QTest::addColumn<QString>("pane3");
        // Pixel (1, 1) of a 4 x 4 picture at (2, 2) sits at surface point (3, 3).
        const QString c24 = QStringLiteral("C24:%1%2%3")
                                .arg(0x12, 2, 16, QLatin1Char('0'))
                                .arg(0x34, 2, 16, QLatin1Char('0'))
                                .arg(0x56, 2, 16, QLatin1Char('0'))
                                .toUpper();
        // The text is made with PackRgb565, so the test pins the format and the order of the
        // channels, not the packing itself.
        const QString c16 = QStringLiteral("C16:%1")
                                .arg(PackRgb565(0x12, 0x34, 0x56), 4, 16, QLatin1Char('0'))
                                .toUpper();
        // Type 8 has a single colour pane in use: C16 moves to pane 2 and pane 3 stays empty.
        QTest::newRow("type 8, picture") << 8 << QPoint(3, 3) << c16 << QString();
        QTest::newRow("type 9, picture") << 9 << QPoint(3, 3) << c24 << c16;
        // The 4 x 4 picture ends at column and row 5, so (30, 20) lies in the white around it.
        QTest::newRow("type 9, white")
            << 9 << QPoint(30, 20) << QStringLiteral("C24:FFFFFF") << QStringLiteral("C16:FFFF");
        QTest::newRow("type 8, white")
            << 8 << QPoint(30, 20) << QStringLiteral("C16:FFFF") << QString();
    }
    void readout()
    {
        QFETCH(int, type);
        QFETCH(QPoint, point);
        QFETCH(QString, pane2);
        QFETCH(QString, pane3);
        Receiver main;
        PictureWorkspace ws;
        CIMageDialog lcd(type, *ws.buffers, ws.view, &main);
        LcdViewState& v = lcd.viewer()->view();
        v.posX = 2;
        v.posY = 2;
        v.pictureWidth = 4;
        v.pictureHeight = 4;
        // Rows in the buffer are as long as the picture is wide, so row 1, column 1 is index 5.
        // bgra takes blue first, which is why the bytes stand in the reverse order of the
        // C24:123456 expected. Alpha is 0 and has no part in the readout.
        ws.buffers->FrameBuffer[1 * 4 + 1] = bgra(0x56, 0x34, 0x12, 0);
        lcd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lcd));
        // A move from elsewhere, so the pointer really moves onto the point.
        QTest::mouseMove(lcd.viewer(), point + QPoint(7, 5));
        QTest::mouseMove(lcd.viewer(), point);
        // The pane shows the surface point itself, which holds as long as the window is at 1:1. No
        // area is set here, so the zoom comes from the real desktop.
        QTRY_COMPARE_WITH_TIMEOUT(lcd.pane(0)->text(), QStringLiteral("X = %1").arg(point.x()),
                                  kEventWaitMs);
        QCOMPARE(lcd.pane(1)->text(), QStringLiteral("Y = %1").arg(point.y()));
        QCOMPARE(lcd.pane(2)->text(), pane2);
        QCOMPARE(lcd.pane(3)->text(), pane3);
    }

    void readoutFarOutsideTheBufferIsWhite()
    {
        Receiver main;
        PictureWorkspace ws;
        CIMageDialog lcd(19, *ws.buffers, ws.view, &main);
        LcdViewState& v = lcd.viewer()->view();
        v.pictureWidth = 65535; // a row length that puts (1919, 1079) past FrameBuffer's end
        v.pictureHeight = 65535;
        // Called directly, so neither a shown window nor a pointer is needed. With rows of 65535
        // pixels the index would be 1079 * 65535 + 1919 = 70714184, while a full 1920 x 1080 frame
        // has 2073600 pixels. The readout has to notice this before it reads, and give white.
        lcd.onLcdCursor(1919, 1079);
        QCOMPARE(lcd.pane(2)->text(), QStringLiteral("C24:FFFFFF"));
    }

    void rightClickAndDoubleClickPostNothing()
    {
        Receiver main;
        PictureWorkspace ws;
        CIMageDialog lcd(2, *ws.buffers, ws.view, &main);
        lcd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lcd));
        QTest::mouseClick(lcd.viewer(), Qt::RightButton, {}, QPoint(10, 20));
        QTest::mouseDClick(lcd.viewer(), Qt::LeftButton, {}, QPoint(11, 21));
        // Delivers whatever the clicks may have posted. Without it the next check could pass just
        // because a readout was still on its way.
        QCoreApplication::sendPostedEvents();
        QVERIFY(lcd.pane(0)->text() != QStringLiteral("X = 11"));
        // A plain left press does read out. This shows that the panes were able to change and that
        // the silence before was not a broken connection.
        QTest::mousePress(lcd.viewer(), Qt::LeftButton, {}, QPoint(10, 20));
        QTRY_COMPARE_WITH_TIMEOUT(lcd.pane(0)->text(), QStringLiteral("X = 10"), kEventWaitMs);
        QCOMPARE(lcd.viewer()->cursor().shape(), Qt::PointingHandCursor);
    }

    void closeHidesAndTellsTheMainWindow()
    {
        Receiver main;
        PictureWorkspace ws;
        CIMageDialog lcd(2, *ws.buffers, ws.view, &main);
        lcd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lcd));
        lcd.viewer()->view().posX = 9;
        // close() returns true when the window accepts it. The dialog is a local object here, so
        // closing may hide it but must not delete it.
        QVERIFY(lcd.close());
        QVERIFY(!lcd.isVisible());
        // The notice is posted to the receiver, so it arrives once events are processed, after
        // close() has returned.
        QTRY_COMPARE_WITH_TIMEOUT(main.closing, 1, kEventWaitMs);
        QCOMPARE(main.wParam, 0);
        QCOMPARE(main.lParam, 5);
        // Shown again, it keeps its state.
        lcd.show();
        QCOMPARE(lcd.viewer()->view().posX, 9);
    }

    void screenSetReplacesTheLcd()
    {
        TestProject p{ProjectLayout::BesideRoot};
        p.save();
        const QString name = profile();
        TestWindow w(p, name);
        CIMageDialog* before = w.dlg->lcdDialog();
        // A QPointer becomes null when its object is destroyed, so it can be asked later whether
        // the old window is gone. The plain pointer would dangle by then.
        QPointer<CIMageDialog> old(before);
        // The script stands in for the user. It is queued before the click, because the click
        // opens the dialog and needs its answer before it can go on.
        w.prompter.dialogScripts.push_back([](QDialog& d) {
            auto* combo = d.findChild<QComboBox*>(controlName(ids::kResolutionCombo));
            // Item indexes are the type numbers: index 2 is 128 x 64.
            combo->setCurrentIndex(2);
            d.accept();
            return int(QDialog::Accepted);
        });
        w.button(ids::kScreenSet)->click();
        QCOMPARE(w.prompter.calls.last(), QStringLiteral("dialog|Settings"));
        QCOMPARE(w.dlg->lcdType(), 2);
        // A fresh store on the same profile reads what was really written, not a value the window
        // keeps in memory.
        QCOMPARE(ProfileStore(name).lcdTypeSetting(), std::optional<int>(2));
        QVERIFY(w.dlg->session().log().text().endsWith(
            QStringLiteral("set Pixel resolution to:128x64\n")));
        QVERIFY(old.isNull());
        // Fetched again, since the pointer taken before the click belongs to the window that was
        // replaced.
        CIMageDialog* lcd = w.dlg->lcdDialog();
        QVERIFY(lcd);
        QCOMPARE(lcd->windowTitle(), QStringLiteral("VirtualLCD_128x64"));
        QCOMPARE(lcd->viewer()->size(), QSize(128, 64));
        // Replacing the window does not open it; showing the LCD remains a separate command.
        QVERIFY(!lcd->isVisible());
        // Compares addresses, not contents: the main window has to draw through the state of the
        // new surface and not keep using that of the old one.
        QCOMPARE(&w.view(), &lcd->viewer()->view());
    }

    void screenSetShowsTheSelectionAgain()
    {
        TestProject p{ProjectLayout::BesideRoot};
        p.icon(1, QStringLiteral("red"),
               p.picture(QStringLiteral("red.bmp"), 8, 4, {255, 0, 0, 255}), 3, 2, 8, 4);
        p.save();
        TestWindow w(p, profile());
        // Selected before the screen changes, so the new window can show the icon only if the
        // command draws the selection once more.
        w.select(0);
        w.prompter.dialogScripts.push_back([](QDialog& d) {
            d.findChild<QComboBox*>(controlName(ids::kResolutionCombo))->setCurrentIndex(2);
            d.accept();
            return int(QDialog::Accepted);
        });
        w.button(ids::kScreenSet)->click();
        CIMageDialog* lcd = w.dlg->lcdDialog();
        QCOMPARE(lcd->windowTitle(), QStringLiteral("VirtualLCD_128x64"));
        const QImage shot = lcd->viewer()->grab().toImage();
        QCOMPARE(shot.pixel(3, 2), qRgb(255, 0, 0));
        // The icon is 8 x 4 at (3, 2), so it ends at (10, 5). The checks take its first pixel, its
        // last one and the one just to the right of that.
        QCOMPARE(shot.pixel(10, 5), qRgb(255, 0, 0));
        QCOMPARE(shot.pixel(11, 5), qRgb(255, 255, 255)); // beside the picture: white, not idle
        QCOMPARE(shot.pixel(100, 50), qRgb(255, 255, 255));
    }

    void recordWithoutPictureLeavesNoOldBlock_data()
    {
        QTest::addColumn<bool>("newIcon");
        QTest::newRow("icon without picture selected") << false;
        QTest::newRow("New Icon") << true;
    }
    // The icon shown before leaves no block of the cleared frame in its shape behind.
    void recordWithoutPictureLeavesNoOldBlock()
    {
        QFETCH(bool, newIcon);
        TestProject p{ProjectLayout::BesideRoot};
        p.icon(1, QStringLiteral("red"),
               p.picture(QStringLiteral("red.bmp"), 8, 4, {255, 0, 0, 255}), 3, 2, 8, 4);
        // The empty path makes this a record without a picture, next to one that has a picture.
        p.icon(2, QStringLiteral("none"), QString(), 0, 0);
        p.save();
        TestWindow w(p, profile());
        w.select(0);
        const QImage before = w.dlg->lcdSurface()->grab().toImage();
        // Makes sure the red block was there; otherwise its absence later would prove nothing.
        QCOMPARE(before.pixel(3, 2), qRgb(255, 0, 0));
        if (newIcon) {
            w.prompter.dialogScripts.push_back([](QDialog& d) {
                d.findChild<QLineEdit*>(controlName(ids::kDescriptionEdit))
                    ->setText(QStringLiteral("n"));
                d.accept();
                return int(QDialog::Accepted);
            });
            w.button(ids::kNewRecord)->click();
            // The project has icons 1 and 2, so the new record gets number 3 and becomes the
            // current one. This confirms that the dialog was accepted and the second route really
            // taken.
            QCOMPARE(int(w.dlg->session().cursor().number()), 3);
        } else {
            w.select(1);
        }
        const QImage after = w.dlg->lcdSurface()->grab().toImage();
        // The first and the last pixel of the old icon and one point outside it. All three have to
        // be the same white, or the shape of the old icon would still be visible.
        for (const QPoint& pt : {QPoint(3, 2), QPoint(10, 5), QPoint(0, 0)})
            QCOMPARE(after.pixel(pt), qRgb(255, 255, 255));
    }

    void screenSetWithoutChangeStillLogs()
    {
        TestProject p{ProjectLayout::BesideRoot};
        p.save();
        TestWindow w(p, profile());
        w.prompter.dialogScripts.push_back([](QDialog& d) {
            d.accept();
            return int(QDialog::Accepted);
        });
        w.button(ids::kScreenSet)->click();
        // 11 is the type of a window whose profile stores none, and accepting the dialog untouched
        // keeps it.
        QCOMPARE(w.dlg->lcdType(), 11);
        QVERIFY(w.dlg->session().log().text().endsWith(
            QStringLiteral("set Pixel resolution to:480x272\n")));
    }

    void screenSetThatChangesNothing_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("index");
        // Index 2 differs from the current type, so a cancel that was ignored would show. Index -1
        // is what a combo box reports when no item is selected.
        QTest::newRow("cancel") << false << 2;
        QTest::newRow("no item selected") << true << -1;
    }
    void screenSetThatChangesNothing()
    {
        QFETCH(bool, accept);
        QFETCH(int, index);
        TestProject p{ProjectLayout::BesideRoot};
        p.save();
        const QString name = profile();
        TestWindow w(p, name);
        const QString started = w.dlg->session().log().text();
        QPointer<CIMageDialog> old(w.dlg->lcdDialog());
        // Captures by reference, which works because the script runs inside click() below, while
        // these locals still exist.
        w.prompter.dialogScripts.push_back([&](QDialog& d) {
            auto* combo = d.findChild<QComboBox*>(controlName(ids::kResolutionCombo));
            combo->setCurrentIndex(index);
            if (!accept) {
                d.reject();
                return int(QDialog::Rejected);
            }
            d.accept();
            return int(QDialog::Accepted);
        });
        w.button(ids::kScreenSet)->click();
        QCOMPARE(w.dlg->lcdType(), 11);
        // The profile had no type before and still has none, so starting the window does not write
        // the default either. Compare startupTypeFromProfile, where a stored value out of range is
        // replaced.
        QVERIFY(!ProfileStore(name).lcdTypeSetting());
        QCOMPARE(w.dlg->session().log().text(), started);
        // The pointer is still set, so the window was kept and not exchanged for an equal one.
        QVERIFY(!old.isNull());
    }

    void settingsDialog()
    {
        CSETTING settings;
        // The index is set before OnInitDialog, which fills the combo box and selects that item;
        // 13 is 800x480.
        settings.setSelectedIndex(13);
        settings.OnInitDialog();
        QCOMPARE(settings.windowTitle(), QStringLiteral("Settings"));
        QComboBox* combo = settings.combo();
        // One item for each type, 0 to 19.
        QCOMPARE(combo->count(), 20);
        // Only the listed resolutions can be chosen: typing selects an item, never free text.
        QVERIFY(!combo->isEditable());
        QCOMPARE(combo->maxVisibleItems(), 12);
        QCOMPARE(combo->currentText(), QStringLiteral("800x480"));
        QCOMPARE(combo->itemText(19), QStringLiteral("1920x1080"));
        settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&settings));
        combo->setFocus();
        // The labels begin with digits, so these letters match no item and the selection has to
        // stay. The window was shown and the combo box focused first, so that it handles the keys
        // as it would for a user.
        QTest::keyClicks(combo, QStringLiteral("abc"));
        QCOMPARE(combo->count(), 20);
        QCOMPARE(combo->currentText(), QStringLiteral("800x480"));
        combo->setCurrentIndex(1);
        // Accepting carries the combo box's selection over to selectedIndex(), which callers read
        // once the dialog is finished.
        settings.accept();
        QCOMPARE(settings.selectedIndex(), 1);
    }

    void startupTypeFromProfile_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("type");
        QTest::newRow("19") << 19 << 19;
        // 19 is the last valid type, so 20 and -1 are the nearest values outside the range at each
        // end. Both fall back to type 11.
        QTest::newRow("20") << 20 << 11;
        QTest::newRow("-1") << -1 << 11;
    }
    void startupTypeFromProfile()
    {
        QFETCH(int, stored);
        QFETCH(int, type);
        TestProject p{ProjectLayout::BesideRoot};
        p.save();
        const QString name = profile();
        // Written before the window is built, since the type is read from the profile at startup.
        ProfileStore(name).writeLcdType(stored);
        TestWindow w(p, name);
        QCOMPARE(w.dlg->lcdType(), type);
        QCOMPARE(w.dlg->lcdDialog()->windowTitle(),
                 QStringLiteral("VirtualLCD_") + screenLabel(type));
        // A value out of range is also corrected in the profile: after a start with 20 the store
        // holds 11.
        QCOMPARE(ProfileStore(name).lcdTypeSetting(), std::optional<int>(type));
    }

    // The pointer stays still over the LCD while what lies under it changes: the readout
    // names the colour painted now, after a selection, a message switch and playback.
    void readoutFollowsTheSelectionAndPlayback()
    {
        TestProject p{ProjectLayout::BesideRoot};
        // The pictures are as large as the 480 x 272 screen of the default type and sit at (0, 0),
        // so the pointer is over the icon whichever one is shown. Message 1 uses the red icon and
        // message 2 the blue one.
        p.icon(1, QStringLiteral("red"),
               p.picture(QStringLiteral("red.bmp"), 480, 272, {255, 0, 0, 255}), 0, 0);
        p.icon(2, QStringLiteral("blue"),
               p.picture(QStringLiteral("blue.bmp"), 480, 272, {0, 0, 255, 255}), 0, 0);
        p.message(1, QStringLiteral("one"), {1}, 0);
        p.message(2, QStringLiteral("two"), {2}, 0);
        p.save();
        TestWindow w(p, profile());
        w.select(0);
        w.dlg->OnShowLcd();
        CIMageDialog* lcd = w.dlg->lcdDialog();
        QVERIFY(QTest::qWaitForWindowExposed(lcd));
        CImageViewr* surface = w.dlg->lcdSurface();
        const QPointF still(30, 20);
        // A single move is sent in the whole test. Each later change of the pane therefore comes
        // from repainting and not from the pointer.
        QMouseEvent move(QEvent::MouseMove, still, surface->mapToGlobal(still), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &move);
        // The default type 11 is above 8, so this is pane 2, which shows C24.
        const int colourPane = lcd->lcdType() > 8 ? 2 : 3;
        QTRY_COMPARE_WITH_TIMEOUT(lcd->pane(colourPane)->text(), QStringLiteral("C24:FF0000"),
                                  kEventWaitMs);

        w.select(1); // another icon
        QTRY_COMPARE_WITH_TIMEOUT(lcd->pane(colourPane)->text(), QStringLiteral("C24:0000FF"),
                                  kEventWaitMs);
        w.check(ids::kMsgMode)->click(); // message mode, nothing selected: the idle screen
        QTRY_VERIFY_WITH_TIMEOUT(lcd->pane(colourPane)->text() != QStringLiteral("C24:0000FF"),
                                 kEventWaitMs);
        // In message mode the same call selects a message, here message 1 with the red icon.
        w.select(0);
        QTRY_COMPARE_WITH_TIMEOUT(lcd->pane(colourPane)->text(), QStringLiteral("C24:FF0000"),
                                  kEventWaitMs);
        w.select(1);
        QTRY_COMPARE_WITH_TIMEOUT(lcd->pane(colourPane)->text(), QStringLiteral("C24:0000FF"),
                                  kEventWaitMs);

        // Playback from message 1 again.
        QAction* play = w.dlg->findChild<QAction*>(QStringLiteral("playMessagesCommand"));
        // Stops the test here if no action has that object name, before the pointer is used.
        QVERIFY(play);
        play->trigger();
        // Message 2 is selected and blue is painted before the trigger, so red can come only from
        // playback starting over at message 1.
        QTRY_COMPARE_WITH_TIMEOUT(lcd->pane(colourPane)->text(), QStringLiteral("C24:FF0000"),
                                  kEventWaitMs);
        play->trigger();
    }
};

QTEST_MAIN(LcdWindowTest)
#include "lcdwindow_test.moc"
