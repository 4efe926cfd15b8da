// SPDX-License-Identifier: MIT
// The main window's keyboard shortcuts, menus, mnemonics and tooltips.
#include "eventwait.h"
#include "mainwindowfixture.h"
#include "ui/lcd/cimagedialog.h"
#include "ui/recordview.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

using namespace tessarom;
using namespace tessarom::test;

// Checks that the main window can be worked from the keyboard: the shortcuts its menus carry,
// tooltips and mnemonics, tab order, and which keys still reach it while the LCD window is active.
// Each test builds its own Shown, a saved project with one icon and one message and a window on
// it, and sends keys to a chosen window. The effect is read from the document, the file on disk,
// or the calls the scripted prompter has recorded. Dialog scripts and answers must be queued
// before the key that needs them.
class ShortcutsTest : public ProfiledTest
{
    Q_OBJECT

public:
    ShortcutsTest() : ProfiledTest("tessarom-keys") {}

private:
    // A project of one icon with a picture and one message, the window shown.
    struct Shown
    {
        // Declared before the window: members are destroyed in reverse order, so the window is
        // gone before the project it works on.
        TestProject project{ProjectLayout::BesideRoot};
        std::unique_ptr<TestWindow> w;
        explicit Shown(const QString& name)
        {
            project.icon(1, QStringLiteral("one"),
                         project.picture(QStringLiteral("one.bmp"), 8, 8, {0, 0, 255, 255}), 0, 0,
                         8, 8);
            project.message(1, QStringLiteral("m"), {1});
            // The project has to be on disk before the window is built on its path.
            project.save();
            w = std::make_unique<TestWindow>(project, name);
            w->dlg->show();
            QVERIFY(QTest::qWaitForWindowExposed(w->dlg.get()));
            // Qt delivers shortcuts to the active window; being visible is not enough.
            w->dlg->activateWindow();
        }
    };

    // Splits the combination into key and modifiers, so that a test can name a shortcut as it is
    // written in the tables.
    static void pressKeys(QWidget* window, QKeyCombination keys)
    {
        QTest::keyClick(window, keys.key(), keys.keyboardModifiers());
    }

private slots:
    // Actions are looked up by object name, so renaming one in the window breaks this table. The
    // menu titles are compared with their order and their mnemonics.
    void menusShowTheShortcuts()
    {
        Shown s(profile());
        QMenuBar* bar = s.w->dlg->menuBar();
        QStringList menus;
        for (QAction* a : bar->actions())
            menus << a->text();
        QCOMPARE(menus, QStringList({QStringLiteral("&File"), QStringLiteral("&Edit"),
                                     QStringLiteral("&Commands"), QStringLiteral("&Help")}));
        const struct
        {
            const char* name;
            QKeySequence keys;
        } expected[] = {
            {"closeCommand", QKeySequence(Qt::CTRL | Qt::Key_Q)},
            {"openCommand", QKeySequence(Qt::CTRL | Qt::Key_O)},
            {"saveCommand", QKeySequence(Qt::CTRL | Qt::Key_S)},
            {"saveAsCommand", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
            {"renameEntryCommand", QKeySequence(Qt::Key_F2)},
            {"newIconCommand", QKeySequence(Qt::CTRL | Qt::Key_N)},
            {"getBinCommand", QKeySequence(Qt::CTRL | Qt::Key_B)},
            {"showLcdCommand", QKeySequence(Qt::CTRL | Qt::Key_L)},
            {"msgModeCommand", QKeySequence(Qt::CTRL | Qt::Key_M)},
            {"aboutCommand", QKeySequence(Qt::Key_F1)},
        };
        for (const auto& e : expected) {
            auto* action = s.w->dlg->findChild<QAction*>(QString::fromLatin1(e.name));
            // Stops before a null action is used, and prints the name that was not found.
            QVERIFY2(action, e.name);
            QCOMPARE(action->shortcut(), e.keys);
        }
    }

    void everyControlHasATooltip()
    {
        Shown s(profile());
        // A control without a tooltip is reported by its id, since the loop gives no other hint of
        // which one failed.
        for (int id : {ids::kShowLcd, ids::kGetBin, ids::kScreenSet, ids::kNewRecord,
                       ids::kDeleteRecord, ids::kMsgMode, ids::kSync, ids::kRecordList,
                       ids::kListView, ids::kRootEdit, ids::kBrowseRoot, ids::kLogPane})
            QVERIFY2(!s.w->control<QWidget>(id)->toolTip().isEmpty(),
                     qPrintable(QString::number(id)));
        // These four also have a shortcut, which the tooltip must name.
        for (const auto& [id, keys] :
             {std::pair{ids::kShowLcd, "Ctrl+L"}, std::pair{ids::kGetBin, "Ctrl+B"},
              std::pair{ids::kNewRecord, "Ctrl+N"}, std::pair{ids::kMsgMode, "Ctrl+M"}})
            QVERIFY(s.w->control<QWidget>(id)->toolTip().contains(QLatin1String(keys)));
        // Mnemonics: the captions read as before, with an accelerator letter.
        QCOMPARE(s.w->button(ids::kShowLcd)->text(), QStringLiteral("Show&LCD"));
        QCOMPARE(s.w->button(ids::kGetBin)->text(), QStringLiteral("&GET BIN"));
        QCOMPARE(s.w->check(ids::kMsgMode)->text(), QStringLiteral("MSG &MODE"));
        // A label takes no input itself: its mnemonic moves the focus to its buddy, so the label
        // must be tied to the edit field.
        QCOMPARE(s.w->control<QLabel>(ids::kRootLabel)->buddy(),
                 s.w->control<QWidget>(ids::kRootEdit));
    }

    // The whole log is compared, so any further line written at start-up fails here too.
    void startUpNamesTheProjectFileAndRootDirectory()
    {
        Shown s(profile());
        const QString expected = QStringLiteral("project file %1, root directory %2\r\n")
                                     .arg(QDir::toNativeSeparators(s.project.paramPath()),
                                          QDir::toNativeSeparators(s.project.root()));
        QCOMPARE(s.w->session().log().text(), expected);
        QVERIFY(s.w->dlg->windowTitle().contains(QStringLiteral("varnholt.pa")));
    }

    // 1366 x 768 at scale 1.25 leaves about 1092 x 614 logical pixels, frame and panel included.
    void fitsASmallScreenAndColumnsFollowResizes()
    {
        Shown s(profile());
        // The larger of the layout's hint and the minimum set on the window, taken for width and
        // height apart.
        const QSize minimum = s.w->dlg->minimumSizeHint().expandedTo(s.w->dlg->minimumSize());
        // 16 and 64 pixels are set aside from the 1092 x 614 of the small screen, which leaves
        // 1076 x 550 for the window at its smallest.
        QVERIFY2(minimum.width() <= 1092 - 16 && minimum.height() <= 614 - 64,
                 qPrintable(QStringLiteral("%1x%2").arg(minimum.width()).arg(minimum.height())));
        s.w->dlg->resize(minimum.expandedTo(QSize(900, 560)));
        // Lets the resize and the layout take effect; without it the width read next could still
        // be the old one.
        QCoreApplication::processEvents();
        RecordView* list = s.w->dlg->listView();
        const int narrow = list->columnWidth(0);
        s.w->dlg->resize(1400, 700);
        QCoreApplication::processEvents();
        QVERIFY2(list->columnWidth(0) > narrow, qPrintable(QStringLiteral("%1 %2 %3")
                                                               .arg(narrow)
                                                               .arg(list->columnWidth(0))
                                                               .arg(list->width())));
        int total = 0;
        for (int c = 0; c < list->model()->columnCount(); ++c)
            total += list->columnWidth(c);
        // The columns together must fit the viewport, yet fill more than nine tenths of it: at
        // 1000 pixels the sum may be 901 to 1000.
        QVERIFY(total <= list->viewport()->width());
        QVERIFY(total > list->viewport()->width() * 9 / 10);
    }

    // Tab leaves each table at once: the list view and the record list are one stop each.
    void tablesAreOneTabStopEach()
    {
        Shown s(profile());
        s.w->select(0);
        QWidget* table = s.w->dlg->listView();
        QWidget* records = s.w->dlg->recordList();
        for (QWidget* start : {table, records}) {
            start->setFocus();
            // Focus can arrive a little later than it is asked for, and Tab must start from this
            // table.
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), start, kEventWaitMs);
            QTest::keyClick(start, Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != start);
            QApplication::focusWidget()->setFocus();
            // Sent from wherever Tab has led. One step back must return to the table, so it is a
            // single stop in this direction too.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), start);
        }
    }

    // The menus' keys reach the main window from the LCD window too; the LCD window's own
    // keys (zoom, Ctrl+P, Escape while playing) stay its own, and Delete does nothing there.
    void mainWindowKeysWorkInTheLcdWindow()
    {
        // First deletes the icon from the main window, so that there is something to save, undo
        // and redo, then sends the keys to the LCD window.
        Shown s(profile());
        QWidget* main = s.w->dlg.get();
        s.w->select(0);
        pressKeys(main, Qt::CTRL | Qt::Key_L);
        CIMageDialog* lcd = s.w->dlg->lcdDialog();
        QVERIFY(lcd->isVisible());
        main->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), main);
        s.w->prompter.questionAnswers = {true};
        QTest::keyClick(s.w->dlg->recordList(), Qt::Key_Delete);
        const ParameterImage& image = s.w->session().document().image();
        QCOMPARE(int(image.IconCount()), 0);
        QVERIFY(s.w->session().document().modified());

        lcd->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), lcd);
        // Taken after the main window's own Delete has asked its question. The same number at the
        // end shows that Delete in the LCD window asked nothing.
        const qsizetype questions = s.w->prompter.questions.size();
        // The rows build on each other and must stay in this order. Ctrl+S stores 0 icons; undo
        // brings back 1 while the file still has 0, hence modified; redo returns to the saved 0,
        // hence not modified. The last save puts the 1 icon on disk.
        const struct
        {
            QKeyCombination keys;
            int icons;
            bool modified;
            int onDisk;
        } steps[] = {
            {Qt::CTRL | Qt::Key_S, 0, false, 0},
            {Qt::CTRL | Qt::Key_Z, 1, true, 0},
            {Qt::CTRL | Qt::Key_Y, 0, false, 0},
            {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, 0, false, 0}, // nothing left to redo
            {Qt::CTRL | Qt::Key_Z, 1, true, 0},
            {QKeyCombination(Qt::Key_Delete), 1, true, 0}, // not here
            {Qt::CTRL | Qt::Key_S, 1, false, 1},
        };
        for (const auto& step : steps) {
            // Names the keys in a failure, as the same check runs for each row.
            const QString what = QKeySequence(step.keys).toString();
            pressKeys(lcd, step.keys);
            QVERIFY2(int(image.IconCount()) == step.icons, qPrintable(what));
            QVERIFY2(s.w->session().document().modified() == step.modified, qPrintable(what));
            QVERIFY2(int(onDisk(s.project).IconCount()) == step.onDisk, qPrintable(what));
            // The command runs in the main window without taking the focus from the LCD window.
            QCOMPARE(QApplication::activeWindow(), lcd);
        }
        QCOMPARE(s.w->prompter.questions.size(), questions);

        // The LCD window's own keys.
        lcd->setZoom(LcdZoom::X2);
        pressKeys(lcd, Qt::CTRL | Qt::Key_0);
        QCOMPARE(lcd->zoom(), LcdZoom::X1);
        pressKeys(lcd, Qt::CTRL | Qt::Key_Equal);
        QCOMPARE(lcd->zoom(), LcdZoom::X2);
        QSignalSpy play(lcd, &CIMageDialog::playRequested);
        QSignalSpy stop(lcd, &CIMageDialog::stopRequested);
        // Puts the LCD window into playing. Escape must then ask for a stop and leave the window
        // open, where a dialog would by default close.
        lcd->setPlayback(QStringLiteral("message 1/1"));
        pressKeys(lcd, Qt::CTRL | Qt::Key_P);
        QCOMPARE(play.count(), 1);
        pressKeys(lcd, Qt::Key_Escape);
        QCOMPARE(stop.count(), 1);
        QVERIFY(lcd->isVisible());
    }

    // Sends the keys in the order a session might, with the state checked before and after: a key
    // must do nothing while its command is not available.
    void shortcutsRunTheirCommands()
    {
        Shown s(profile());
        QWidget* window = s.w->dlg.get();
        // Ctrl+L waits for the first selection, as "ShowLCD" does.
        pressKeys(window, Qt::CTRL | Qt::Key_L);
        QVERIFY(!s.w->dlg->lcdDialog()->isVisible());
        s.w->select(0);
        pressKeys(window, Qt::CTRL | Qt::Key_L);
        QVERIFY(s.w->dlg->lcdDialog()->isVisible());
        // Out of the way, with the main window active again, so that the next keys go to it.
        s.w->dlg->lcdDialog()->hide();
        s.w->dlg->activateWindow();

        // Ctrl+B only in message mode.
        pressKeys(window, Qt::CTRL | Qt::Key_B);
        // The recorded calls show whether a save dialog was asked for: none outside message mode,
        // one after Ctrl+M has switched it on.
        QVERIFY(!s.w->prompter.calls.join(QLatin1Char('\n')).contains(QLatin1String("save|")));
        pressKeys(window, Qt::CTRL | Qt::Key_M);
        QVERIFY(s.w->check(ids::kMsgMode)->isChecked());
        QVERIFY(s.w->button(ids::kGetBin)->isEnabled());
        pressKeys(window, Qt::CTRL | Qt::Key_B); // the save dialog, cancelled
        QVERIFY(s.w->prompter.calls.join(QLatin1Char('\n')).contains(QLatin1String("save|")));
        pressKeys(window, Qt::CTRL | Qt::Key_M);
        QVERIFY(!s.w->check(ids::kMsgMode)->isChecked());

        // Ctrl+N: the record editor; F1: the About box.
        s.w->prompter.dialogScripts.push_back([](QDialog& d) {
            d.reject();
            return int(QDialog::Rejected);
        });
        pressKeys(window, Qt::CTRL | Qt::Key_N);
        QCOMPARE(s.w->prompter.calls.last(), QStringLiteral("dialog|Message List Edit"));
        s.w->prompter.dialogScripts.push_back([](QDialog& d) {
            d.accept();
            return int(QDialog::Accepted);
        });
        pressKeys(window, Qt::Key_F1);
        QCOMPARE(s.w->prompter.calls.last(), QString::fromUtf8("dialog|关于 TESSAROM"));

        // Ctrl+Q closes as the close box does: saved, and the window ends.
        QSignalSpy finished(s.w->dlg.get(), &QDialog::finished);
        pressKeys(window, Qt::CTRL | Qt::Key_Q);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!s.w->dlg->isVisible());
    }
};

QTEST_MAIN(ShortcutsTest)
#include "shortcuts_test.moc"
