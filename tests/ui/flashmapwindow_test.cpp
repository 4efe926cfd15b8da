// SPDX-License-Identifier: MIT
// The "Flash map" window after GET BIN and the virtual LCD's "Device colours".
#include "app/profilestore.h"
#include "eventwait.h"
#include "flash/flashimage.h"
#include "flash/flashoutput.h"
#include "flash/pictureworkspace.h"
#include "mainwindowfixture.h"
#include "pictures/picturebuffers.h"
#include "ui/flashmapview.h"
#include "ui/flashmapwindow.h"
#include "ui/iconsizemodel.h"
#include "ui/lcd/cimagedialog.h"
#include "ui/lcd/cimageviewr.h"

#include <QAction>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolTip>

using namespace tessarom;
using namespace tessarom::test;

// Settings of their own for every test: a config folder and one profile name per call.

class FlashMapWindowTest : public ProfiledTest
{
    Q_OBJECT

public:
    FlashMapWindowTest() : ProfiledTest("tessarom-flashmap") {}

private:
    // Sizes 10,000 (icon 1), 400 (icon 3) and 7,200 (icon 5); icon 2 has no picture and
    // icon 4's file is missing.
    static void project(TestProject& p)
    {
        p.icon(1, QStringLiteral("wide"),
               p.picture(QStringLiteral("a.bmp"), 100, 50, {10, 20, 30, 255}), 0, 0);
        p.icon(2, QStringLiteral("none"), QString(), 0, 0);
        p.icon(3, QStringLiteral("small"),
               p.picture(QStringLiteral("c.bmp"), 20, 10, {200, 100, 50, 255}), 4, 4);
        p.icon(4, QStringLiteral("gone"), QStringLiteral("/pics/missing.png"), 0, 0);
        p.icon(5, QStringLiteral("square"),
               p.picture(QStringLiteral("e.bmp"), 60, 60, {0, 200, 0, 255}), 8, 8);
        p.message(1, QStringLiteral("m"), {1, 3});
        p.save();
    }

    // GET BIN from message mode, the report box answered with its "Flash map" button or OK.
    static void build(TestWindow& w, const TestProject& p, bool map)
    {
        w.check(ids::kMsgMode)->click();
        w.prompter.saveAnswers.push_back({p.path(QStringLiteral("image.bin")), kFileTypeBin});
        w.prompter.actionAnswers.push_back(map);
        w.button(ids::kGetBin)->click();
    }

    static QStringList column(const QTableView* table, int c)
    {
        QStringList texts;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            texts << table->model()->index(r, c).data().toString();
        return texts;
    }

private slots:
    void reportBoxOffersTheMapAndKeepsItsLine()
    {
        TestProject p{ProjectLayout::BesideRoot};
        project(p);
        TestWindow w(p, profile());
        build(w, p, false);
        QCOMPARE(w.prompter.messages.last().section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("Final Addr:44C0,Memory used 0.21%"));
        QCOMPARE(w.prompter.actions, QStringList{QStringLiteral("Flash map")});
        QVERIFY(!w.dlg->flashMapWindow()); // OK: no window
    }

    // On a desktop smaller than its usual size the window stays inside the room there is,
    // and the table below the map keeps rows to show.
    void mapWindowOpensInsideTheScreen()
    {
        TestProject p{ProjectLayout::BesideRoot};
        project(p);
        TestWindow w(p, profile());
        build(w, p, true);
        FlashMapWindow* map = w.dlg->flashMapWindow();
        QVERIFY(map);
        QVERIFY(QTest::qWaitForWindowExposed(map));
        const QRect area = map->screen()->availableGeometry();
        QVERIFY2(map->width() <= area.width() * 9 / 10 && map->height() <= area.height() * 9 / 10,
                 qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                .arg(map->width())
                                .arg(map->height())
                                .arg(area.width())
                                .arg(area.height())));
        QVERIFY(area.contains(map->geometry()));
        const QTableView* table = map->table();
        QVERIFY2(table->height() >=
                     FlashMapWindow::kMinTableRows * table->verticalHeader()->defaultSectionSize(),
                 qPrintable(QString::number(table->height())));
        QVERIFY(map->mapView()->height() > 0);
    }

    void mapWindowListsTheIconsBySize()
    {
        TestProject p{ProjectLayout::BesideRoot};
        project(p);
        TestWindow w(p, profile());
        build(w, p, true);
        FlashMapWindow* map = w.dlg->flashMapWindow();
        QVERIFY(map);
        QVERIFY(map->isVisible());
        QCOMPARE(map->windowTitle(), QStringLiteral("Flash map"));
        const QTableView* table = map->table();
        QCOMPARE(column(table, IconSizeModel::kIcon),
                 (QStringList{QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("3")}));
        QCOMPARE(column(table, IconSizeModel::kBytes),
                 (QStringList{QStringLiteral("10,000"), QStringLiteral("7,200"),
                              QStringLiteral("400")}));
        QCOMPARE(column(table, IconSizeModel::kAddress),
                 (QStringList{QStringLiteral("0x10000"), QStringLiteral("0x128A0"),
                              QStringLiteral("0x12710")}));
        QCOMPARE(column(table, IconSizeModel::kDescription),
                 (QStringList{QStringLiteral("wide"), QStringLiteral("square"),
                              QStringLiteral("small")}));
        QVERIFY(map->findChild<QLabel*>(QStringLiteral("flashMapSummary"))
                    ->text()
                    .endsWith(QStringLiteral("Final Addr:44C0,Memory used 0.21%")));
    }

    // Every picture's block names itself under the mouse, as the SVG's titles do.
    void everyBlockHasItsTooltip()
    {
        TestProject p{ProjectLayout::BesideRoot};
        project(p);
        TestWindow w(p, profile());
        build(w, p, true);
        FlashMapWindow* map = w.dlg->flashMapWindow();
        QVERIFY(QTest::qWaitForWindowExposed(map));
        FlashMapView* view = map->mapView();
        QVERIFY(view->width() > 100);
        int pictures = 0;
        for (const MapBlock& block : view->mapLayout().blocks) {
            if (block.icon == 0)
                continue;
            ++pictures;
            const QPoint at = view->centreOf(block);
            const MapBlock* hit = view->blockAt(at);
            QVERIFY(hit);
            QCOMPARE(hit->icon, block.icon);
            QHelpEvent help(QEvent::ToolTip, at, view->mapToGlobal(at));
            QCoreApplication::sendEvent(view, &help);
            QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), block.title, kEventWaitMs);
        }
        QCOMPARE(pictures, 3);
        const MapBlock* first = view->blockAt(view->centreOf(view->mapLayout().blocks[1]));
        QCOMPARE(first->title, QStringLiteral("icon 1 wide, 10,000 bytes at 0x10000"));
    }

    // A double-click on a row selects that icon in the main window, from message mode too.
    void doubleClickSelectsTheIcon()
    {
        TestProject p{ProjectLayout::BesideRoot};
        project(p);
        TestWindow w(p, profile());
        build(w, p, true);
        FlashMapWindow* map = w.dlg->flashMapWindow();
        QVERIFY(QTest::qWaitForWindowExposed(map));
        w.check(ids::kMsgMode)->click();
        QCOMPARE(w.session().cursor().mode(), 1);
        QTableView* table = map->table();
        const QModelIndex square = table->model()->index(1, IconSizeModel::kDescription);
        QApplication::setActiveWindow(map);
        QVERIFY(QTest::qWaitForWindowActive(map));
        QSignalSpy asked(map, &FlashMapWindow::iconActivated);
        // As a user's double-click: a click, then the second press.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualRect(square).center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                           table->visualRect(square).center());
        QCOMPARE(asked.count(), 1);
        QCOMPARE(w.session().cursor().mode(), 0);
        QVERIFY(!w.check(ids::kMsgMode)->isChecked());
        QCOMPARE(w.session().cursor().number(), 5);
        QCOMPARE(w.dlg->recordList()->currentRow(), 4);
        QCOMPARE(w.view().pictureWidth, 60);
    }

    // From the keyboard: the arrows choose a row and Enter or Return selects its icon, as a
    // double-click does.
    void enterSelectsTheIcon_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void enterSelectsTheIcon()
    {
        QFETCH(int, key);
        TestProject p{ProjectLayout::BesideRoot};
        project(p);
        TestWindow w(p, profile());
        build(w, p, true);
        FlashMapWindow* map = w.dlg->flashMapWindow();
        QVERIFY(QTest::qWaitForWindowExposed(map));
        QTableView* table = map->table();
        QApplication::setActiveWindow(map);
        QVERIFY(QTest::qWaitForWindowActive(map));
        table->setFocus();
        QSignalSpy asked(map, &FlashMapWindow::iconActivated);
        QTest::keyClick(table, Qt::Key_Home);
        QTest::keyClick(table, Qt::Key_Down);
        QCOMPARE(table->currentIndex().row(), 1);
        QTest::keyClick(table, static_cast<Qt::Key>(key));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.at(0).at(0).toInt(), 5);
        QCOMPARE(w.session().cursor().number(), 5);
        QCOMPARE(w.dlg->recordList()->currentRow(), 4);
    }

    // The map shows the build as it was, even after later selections store pictures again.
    void mapKeepsTheBuildItShows()
    {
        TestProject p{ProjectLayout::BesideRoot};
        project(p);
        TestWindow w(p, profile());
        build(w, p, true);
        const BuildReport before = w.session().builds().lastBuildReport();
        w.select(0);
        w.select(4);
        QCOMPARE(w.session().builds().lastBuildReport().finalAddr, before.finalAddr);
        QCOMPARE(w.session().builds().lastBuildReport().icons.size(), std::size_t{5});
        QCOMPARE(w.session().builds().lastBuildReport().icons[4].offset, before.icons[4].offset);
    }
};

// The virtual LCD as the RGB565 panel shows it.
class DeviceColoursTest : public ProfiledTest
{
    Q_OBJECT

public:
    DeviceColoursTest() : ProfiledTest("tessarom-devicecolours") {}

private slots:
    // A grey ramp 0..15 on the surface: four green steps and two red and blue ones with the
    // check on, the source colours with it off; the readout keeps the source values.
    void greyRampAndReadout()
    {
        QObject main;
        PictureWorkspace ws;
        CIMageDialog lcd(2, *ws.buffers, ws.view, &main); // 128 x 64
        QVERIFY(!lcd.deviceColoursCheck()->isChecked());
        LcdViewState& v = lcd.viewer()->view();
        v.composite = 0;
        v.posX = 0;
        v.posY = 0;
        v.pictureWidth = 16;
        v.pictureHeight = 1;
        for (std::uint32_t g = 0; g < 16; ++g) {
            ws.buffers->FrameBuffer[g] = 0xFF000000u | (g << 16) | (g << 8) | g;
            ws.buffers->PictureWords[g] =
                static_cast<std::uint16_t>(((g >> 3) << 11) | ((g >> 2) << 5) | (g >> 3));
        }
        lcd.onLcdCursor(13, 0);
        const QString c24 = lcd.pane(2)->text();
        const QString c16 = lcd.pane(3)->text();
        QCOMPARE(c24, QStringLiteral("C16:0861")); // type 8 or below: the 16-bit value

        const QImage plain = lcd.viewer()->grab().toImage();
        lcd.deviceColoursCheck()->click();
        QVERIFY(lcd.viewer()->deviceColours());
        const QImage device = lcd.viewer()->grab().toImage();
        for (int g = 0; g < 16; ++g) {
            QCOMPARE(plain.pixel(g, 0), qRgb(g, g, g));
            const int rb = g < 8 ? 0 : 8;
            QCOMPARE(device.pixel(g, 0), qRgb(rb, g / 4 * 4, rb));
        }
        QCOMPARE(device.pixel(100, 40), qRgb(255, 255, 255));
        lcd.onLcdCursor(13, 0);
        QCOMPARE(lcd.pane(2)->text(), c24);
        QCOMPARE(lcd.pane(3)->text(), c16);

        // The context menu carries the same choice.
        QAction* action = nullptr;
        for (QAction* a : lcd.contextMenu()->actions())
            if (a->text() == QLatin1String("&Device colours"))
                action = a;
        QVERIFY(action);
        QVERIFY(action->isChecked());
        action->trigger();
        QVERIFY(!lcd.deviceColoursCheck()->isChecked());
        QCOMPARE(lcd.viewer()->grab().toImage(), plain);
        action->trigger();
        QVERIFY(lcd.deviceColoursCheck()->isChecked());
        QVERIFY(lcd.viewer()->deviceColours());
    }

    // Off by default; the choice is kept in the settings and comes back with the next start
    // and with the window made anew for another screen type.
    void rememberedInTheSettings()
    {
        TestProject p{ProjectLayout::BesideRoot};
        p.save();
        const QString name = profile();
        {
            TestWindow w(p, name);
            QVERIFY(!w.dlg->lcdDialog()->deviceColoursCheck()->isChecked());
            QVERIFY(!w.dlg->lcdSurface()->deviceColours());
            w.dlg->lcdDialog()->deviceColoursCheck()->click();
            QVERIFY(w.dlg->lcdSurface()->deviceColours());
        }
        QVERIFY(ProfileStore(name).deviceColoursSetting());
        TestWindow again(p, name);
        QVERIFY(again.dlg->lcdDialog()->deviceColoursCheck()->isChecked());
        QVERIFY(again.dlg->lcdSurface()->deviceColours());
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int status = 0;
    {
        FlashMapWindowTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        DeviceColoursTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "flashmapwindow_test.moc"
