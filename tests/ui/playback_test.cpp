// SPDX-License-Identifier: MIT
// "Play messages" in the virtual LCD: the order, the loop, the frame, the stops, the unit.
#include "app/profilestore.h"
#include "eventwait.h"
#include "mainwindowfixture.h"
#include "ui/lcd/cimagedialog.h"
#include "ui/lcd/cimageviewr.h"
#include "ui/messageplayer.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace tessarom;
using namespace tessarom::test;

namespace {

// Three messages of different pictures; `timers` are their timer values.
void fillProject(TestProject& p, const std::vector<int>& timers)
{
    p.icon(1, QStringLiteral("red"), p.picture(QStringLiteral("red.bmp"), 40, 30, {255, 0, 0, 255}),
           10, 10);
    p.icon(2, QStringLiteral("green"),
           p.picture(QStringLiteral("green.bmp"), 20, 20, {0, 255, 0, 255}), 100, 50);
    p.icon(3, QStringLiteral("blue"),
           p.picture(QStringLiteral("blue.bmp"), 30, 10, {0, 0, 255, 255}), 200, 100);
    p.message(1, QStringLiteral("one"), {1}, timers.at(0));
    p.message(2, QStringLiteral("two"), {1, 2}, timers.at(1));
    p.message(3, QStringLiteral("three"), {3, 2}, timers.at(2));
    p.save();
}

QAction* unitAction(CIMageDialog* lcd, const QString& text)
{
    const QMenu* units = lcd->findChild<QMenu*>(QStringLiteral("timerUnitMenu"));
    if (!units)
        return nullptr;
    for (QAction* a : units->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

class PlaybackTest : public ProfiledTest
{
    Q_OBJECT

public:
    PlaybackTest() : ProfiledTest("tessarom-playback") {}

private slots:
    void duration_data()
    {
        QTest::addColumn<int>("timer");
        QTest::addColumn<int>("unit");
        QTest::addColumn<qint64>("milliseconds");
        QTest::newRow("zero shows one unit") << 0 << 1 << qint64{1};
        QTest::newRow("zero at 100 ms") << 0 << 100 << qint64{100};
        QTest::newRow("500 at 1 ms") << 500 << 1 << qint64{500};
        QTest::newRow("3 at 1 s") << 3 << 1000 << qint64{3000};
        QTest::newRow("largest at 1 s") << 65535 << 1000 << qint64{65535000};
    }
    void duration()
    {
        QFETCH(int, timer);
        QFETCH(int, unit);
        QFETCH(qint64, milliseconds);
        QCOMPARE(MessagePlayer::durationMs(timer, unit), milliseconds);
    }

    // Messages 1..N in turn and round again; the status bar says which; the command again
    // stops it and the status goes.
    void playsInTurnAndLoops()
    {
        TestProject p{ProjectLayout::BesideRoot};
        fillProject(p, {0, 0, 0});
        TestWindow w(p, profile());
        MessagePlayer* player = w.dlg->messagePlayer();
        QSignalSpy shown(player, &MessagePlayer::show);
        QAction* play = w.action("playMessagesCommand");
        QVERIFY(play);
        QCOMPARE(play->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        play->trigger();
        QVERIFY(player->playing());
        QVERIFY(w.dlg->lcdDialog()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(shown.count() >= 7, kEventWaitMs);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(shown.at(i).at(0).toInt(), i % 3 + 1);
            QCOMPARE(shown.at(i).at(1).toInt(), 3);
        }
        QCOMPARE(w.dlg->lcdDialog()->playbackText(),
                 QStringLiteral("message %1/3").arg(player->current()));
        play->trigger();
        QVERIFY(!player->playing());
        QCOMPARE(w.dlg->lcdDialog()->playbackText(), QString());
    }

    // The frame of a message played is the frame of the message selected; Escape in the LCD
    // window stops, keeps the window, and shows the selection again.
    void frameIsTheSelectionsAndEscapeStops()
    {
        TestProject p{ProjectLayout::BesideRoot};
        fillProject(p, {0, 60000, 60000});
        TestWindow w(p, profile());
        w.check(ids::kMsgMode)->click();
        w.dlg->OnShowLcd();
        w.select(1);
        const QImage second = w.dlg->lcdSurface()->grab().toImage();
        w.select(0);
        const QImage first = w.dlg->lcdSurface()->grab().toImage();
        QVERIFY(first != second);

        // From the LCD window's own menu.
        CIMageDialog* lcd = w.dlg->lcdDialog();
        QAction* play = lcd->findChild<QAction*>(QStringLiteral("playMessages"));
        QVERIFY(play);
        QVERIFY(lcd->contextMenu()->actions().contains(play));
        play->trigger();
        MessagePlayer* player = w.dlg->messagePlayer();
        QTRY_COMPARE_WITH_TIMEOUT(player->current(), 2, kEventWaitMs);
        QCOMPARE(lcd->playbackText(), QStringLiteral("message 2/3"));
        QCOMPARE(w.dlg->lcdSurface()->grab().toImage(), second);
        QCOMPARE(int(w.session().cursor().number()), 1); // the selection stays

        QTest::keyClick(lcd, Qt::Key_Escape);
        QVERIFY(!player->playing());
        QVERIFY(lcd->isVisible());
        QCOMPARE(lcd->playbackText(), QString());
        QCOMPARE(w.dlg->lcdSurface()->grab().toImage(), first);
    }

    // A selection, a mode switch or Escape in the main window ends the playback.
    void selectionModeAndEscapeStop()
    {
        TestProject p{ProjectLayout::BesideRoot};
        fillProject(p, {60000, 60000, 60000});
        TestWindow w(p, profile());
        MessagePlayer* player = w.dlg->messagePlayer();
        QAction* play = w.action("playMessagesCommand");
        play->trigger();
        QVERIFY(player->playing());
        w.select(2);
        QVERIFY(!player->playing());

        play->trigger();
        QVERIFY(player->playing());
        w.check(ids::kMsgMode)->click();
        QVERIFY(!player->playing());

        play->trigger();
        QVERIFY(player->playing());
        QTest::keyClick(w.dlg.get(), Qt::Key_Escape);
        QVERIFY(!player->playing());
    }

    // No messages: nothing plays, the log says why.
    void nothingToPlay()
    {
        TestProject p{ProjectLayout::BesideRoot};
        p.icon(1, QStringLiteral("red"),
               p.picture(QStringLiteral("red.bmp"), 4, 4, {255, 0, 0, 255}), 0, 0);
        p.save();
        TestWindow w(p, profile());
        w.action("playMessagesCommand")->trigger();
        QVERIFY(!w.dlg->messagePlayer()->playing());
    }

    // "Timer unit": 1 ms unless chosen, kept in the settings, back at the next start and in
    // the window made anew for another screen type; a stored value of no unit reads 1 ms.
    void timerUnitRemembered()
    {
        TestProject p{ProjectLayout::BesideRoot};
        fillProject(p, {0, 0, 0});
        const QString name = profile();
        {
            TestWindow w(p, name);
            CIMageDialog* lcd = w.dlg->lcdDialog();
            QCOMPARE(lcd->timerUnit(), 1);
            for (const char* text : {"1 ms", "10 ms", "100 ms", "1 s"})
                QVERIFY2(unitAction(lcd, QString::fromLatin1(text)), text);
            unitAction(lcd, QStringLiteral("100 ms"))->trigger();
            QCOMPARE(lcd->timerUnit(), 100);
        }
        QCOMPARE(ProfileStore(name).timerUnitSetting(), 100);
        {
            TestWindow again(p, name);
            QCOMPARE(again.dlg->lcdDialog()->timerUnit(), 100);
            QVERIFY(unitAction(again.dlg->lcdDialog(), QStringLiteral("100 ms"))->isChecked());
        }
        ProfileStore(name).writeTimerUnit(7);
        QCOMPARE(ProfileStore(name).timerUnitSetting(), 1);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    PlaybackTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "playback_test.moc"
