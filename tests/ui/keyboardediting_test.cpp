// SPDX-License-Identifier: MIT
// The main window from the keyboard: live shortcuts, keys into the cells, editors that write
// only where they were opened, and what the cells and the log show after an edit.
#include "eventwait.h"
#include "mainwindowfixture.h"
#include "ui/lcd/cimagedialog.h"
#include "ui/recordview.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace tessarom;
using namespace tessarom::test;

namespace {

// Rows of a message's table.
constexpr int kTotalIconsRow = 1;
// The rows between hold the icon slots: slot k sits in row k + 2, so Icon[1] is row 3 and Icon[11]
// is row 13.
constexpr int kTimerRow = 23;

QWidget* focused()
{
    // Null when no widget of the application has the focus, so a test has to place the focus
    // before it sends keys this way.
    return QApplication::focusWidget();
}

// Keys to whatever has the focus, as a user types them.
void typeKeys(const QString& text)
{
    // The focus is looked up once here, so the whole text goes to the widget that had it at the
    // start, even if a key moves the focus on.
    QTest::keyClicks(focused(), text);
    flushEvents();
}

// Looks up the focus anew on each call and then lets pending events run. That is what makes
// sequences work: after Return has opened the next cell's editor, the following key lands in that
// editor and not in the one just closed.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(focused(), key, modifiers);
    flushEvents();
}

// The record editor's dialog, filled from the keyboard: number kept, description typed.
ScriptedUiPrompter::DialogScript typeDescription(const QString& description)
{
    // The text is captured by value because the script is queued first and runs only later, when
    // the key press that creates a record brings up the dialog.
    return [description](QDialog& d) {
        // A widget's setFocus() takes effect only in the active window, so the dialog has to be
        // activated before its field can receive the keys.
        QApplication::setActiveWindow(&d);
        auto* field = d.findChild<QLineEdit*>(controlName(ids::kDescriptionEdit));
        field->setFocus();
        QTest::keyClicks(field, description);
        QTest::keyClick(field, Qt::Key_Return); // the dialog's OK
        // As the window manager does: the window behind the dialog is active again.
        d.hide();
        // The parent may be a widget inside the window, hence window(): only a top-level widget
        // can be activated. Without this step the focus checks after the dialog would look at the
        // wrong window.
        if (QWidget* owner = d.parentWidget())
            QApplication::setActiveWindow(owner->window());
        return d.result();
    };
}

} // namespace

// Each test writes its own project, opens it in a ShownWindow and checks ready() before sending
// input. Results are read from three places, depending on the test: the cells and widgets, the
// session's document image, and the file on disk. The "_data" slots feed the test of the same
// name, one run per row.
class KeyboardEditingTest : public ProfiledTest
{
    Q_OBJECT

public:
    KeyboardEditingTest() : ProfiledTest("tessarom-keyboard") {}

private:
    // Icons 1..4 with pictures, two messages of several slots each.
    static void fillProject(TestProject& p)
    {
        // Icon n stands at position n,n, so XS and YS are non-zero and known from the number.
        for (int n = 1; n <= 4; ++n)
            p.icon(n, QStringLiteral("i%1").arg(n),
                   p.picture(QStringLiteral("i%1.bmp").arg(n), 8, 8, {50, 50, 50, 255}), n, n, 8,
                   8);
        // The messages differ in length (2 and 3 icons) and in duration (100 and 200), so a value
        // shown or written in the wrong message can be told apart.
        p.message(1, QStringLiteral("first"), {1, 2}, 100);
        p.message(2, QStringLiteral("second"), {3, 4, 1}, 200);
        p.save();
    }

    // A click toggles the check box, so this is to be called once, on a window that is still
    // showing icons.
    static void messageMode(ShownWindow& w)
    {
        w.check(ids::kMsgMode)->click();
        flushEvents();
    }

private slots:
    // A table scrolled down for one message shows the next from its top, without an editor.
    void recordChangeShowsTheTableFromItsTop()
    {
        TestProject p{ProjectLayout::BesideRoot};
        fillProject(p);
        ShownWindow w(p, profile());
        QVERIFY(w.ready());
        w.dlg->resize(900, 420); // room for fewer rows than a message has
        messageMode(w);
        w.pick(0);
        // Row 23 lies below the visible part at this window height, so opening its editor forces
        // the table to scroll. The scroll bar check below makes sure that it did, as the rest of
        // the test would prove nothing otherwise.
        w.doubleClickCell(kTimerRow, 1);
        QVERIFY(w.textEditor() && w.textEditor()->isVisible());
        QVERIFY(w.list()->verticalScrollBar()->value() > 0);
        QTest::keyClicks(w.textEditor(), QStringLiteral("150"));

        // The typed 150 has not been confirmed by any key. Picking the other message has to commit
        // it, close the editor and reset the scrolling, and the value must end up in message 1,
        // whose duration was 100.
        w.pick(1);
        QCOMPARE(w.list()->verticalScrollBar()->value(), 0);
        QVERIFY(!w.textEditor() || !w.textEditor()->isVisible());
        QCOMPARE(int(w.session().document().image().messageTimerDuration(1)), 150);

        // Where "Total Icons" was before the scroll is "Total Icons" now.
        w.doubleClickCell(kTotalIconsRow, 1);
        QVERIFY(w.textEditor() && w.textEditor()->isVisible());
        QCOMPARE(w.textEditor()->row(), kTotalIconsRow);
        QTest::keyClicks(w.textEditor(), QStringLiteral("2"));
        QTest::keyClick(w.textEditor(), Qt::Key_Escape);
        flushEvents();
        // Message 2 uses slots 0 to 2 only, so slot 14 (row 16) must still be 0. A 2 there would
        // mean that the double click had reached a row further down than the one drawn under it.
        QCOMPARE(int(w.session().document().image().messageIcon(2, 14)), 0);
    }

    // Escape leaves the editor where it was opened: the keyboard goes on from that cell and
    // the rows stay where they were, also after Enter has moved the editor on.
    void escapeKeepsTheCell_data()
    {
        // "downs" and "rights" are the arrow presses from the first cell to the one opened with
        // F2; "row" and "column" are where the editor must be when Escape comes. Enter moves right
        // among an icon's fields, from 0,1 to 0,2, but down in a message, from 12,1 to 13,1.
        QTest::addColumn<bool>("message");
        QTest::addColumn<int>("downs");
        QTest::addColumn<int>("rights");
        QTest::addColumn<bool>("enterFirst");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("icon YS") << false << 0 << 2 << false << 0 << 2;
        QTest::newRow("icon XS, Enter, then Escape on YS") << false << 0 << 1 << true << 0 << 2;
        QTest::newRow("message Icon[11]") << true << 13 << 1 << false << 13 << 1;
        QTest::newRow("message timer") << true << kTimerRow << 1 << false << kTimerRow << 1;
        QTest::newRow("message Icon[10], Enter, then Escape on Icon[11]")
            << true << 12 << 1 << true << 13 << 1;
    }
    void escapeKeepsTheCell()
    {
        QFETCH(bool, message);
        QFETCH(int, downs);
        QFETCH(int, rights);
        QFETCH(bool, enterFirst);
        QFETCH(int, row);
        QFETCH(int, column);
        TestProject p{ProjectLayout::BesideRoot};
        fillProject(p);
        ShownWindow w(p, profile());
        QVERIFY(w.ready());
        w.dlg->resize(900, 420); // room for fewer rows than a message has
        if (message)
            messageMode(w);
        w.pick(0);
        // The field table comes just before the record list in the tab order, so focusing the list
        // and pressing Backtab enters the table as a keyboard user would.
        w.dlg->recordList()->setFocus();
        flushEvents();
        pressKey(Qt::Key_Backtab);
        // QCOMPARE needs both sides to have the same type, hence the cast to QWidget*.
        QCOMPARE(focused(), static_cast<QWidget*>(w.list()));
        for (int i = 0; i < downs; ++i)
            pressKey(Qt::Key_Down);
        for (int i = 0; i < rights; ++i)
            pressKey(Qt::Key_Right);
        pressKey(Qt::Key_F2);
        QVERIFY(w.textEditor() && w.textEditor()->isVisible());
        if (enterFirst) {
            pressKey(Qt::Key_Return);
            QVERIFY(w.textEditor() && w.textEditor()->isVisible());
        }
        QCOMPARE(w.textEditor()->row(), row);
        QCOMPARE(w.textEditor()->column(), column);
        // Taken while the editor is open, after any scrolling that opening it or moving on with
        // Enter caused, so the later comparison covers Escape alone.
        const int scrolled = w.list()->verticalScrollBar()->value();
        pressKey(Qt::Key_Escape);
        // A closed editor may be gone or merely hidden; both count as closed.
        QVERIFY(!w.textEditor() || !w.textEditor()->isVisible());
        QCOMPARE(w.list()->currentIndex().row(), row);
        QCOMPARE(w.list()->currentIndex().column(), column);
        QCOMPARE(w.list()->verticalScrollBar()->value(), scrolled);
        // Holds for the rows with Enter too: committing a cell whose text was not changed must not
        // mark the document as modified.
        QVERIFY(!w.session().document().modified());
    }

    // Whatever moves the session to another record while an editor is open, the editor's
    // text never lands in that record's cells.
    void anEditorWritesOnlyToItsOwnRecord_data()
    {
        // The key that closes the editor; 0 is no key and stands for moving the focus to the
        // record list instead.
        QTest::addColumn<int>("closing");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Tab") << int(Qt::Key_Tab);
        QTest::newRow("loss of focus") << 0;
    }
    void anEditorWritesOnlyToItsOwnRecord()
    {
        QFETCH(int, closing);
        TestProject p{ProjectLayout::BesideRoot};
        fillProject(p);
        ShownWindow w(p, profile());
        QVERIFY(w.ready());
        messageMode(w);
        w.pick(0);
        w.doubleClickCell(kTotalIconsRow, 1);
        // The pointer is kept because the closing key is sent to this very editor after the
        // session has moved on, wherever the focus is by then.
        CellTextEditor* editor = w.textEditor();
        QVERIFY(editor && editor->isVisible());
        QTest::keyClicks(editor, QStringLiteral("9"));
        // Behind the window's back: the session shows message 2 now.
        w.session().OnSelChangeRecordList(1);
        // A copy of the image taken after the switch to message 2 and before the editor closes, so
        // any difference found later comes from the closing.
        const auto before =
            std::make_unique<ParameterImage::Bytes>(w.session().document().image().bytes());
        if (closing != 0)
            QTest::keyClick(editor, Qt::Key(closing));
        else
            w.dlg->recordList()->setFocus();
        flushEvents();
        // Message 2 has three icons. A 9 here would be the stray text of the editor, and a 2 would
        // be the count of message 1 still on display.
        QCOMPARE(w.cell(kTotalIconsRow, 1), QStringLiteral("3"));
        QVERIFY(w.session().document().image().bytes() == *before);
    }

    // Every command's action is live exactly while its button is, menu opened or not.
    void actionsFollowTheirButtons_data()
    {
        // "action" is the object name by which the QAction is found, "button" the control id of
        // its counterpart in the window.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("button");
        QTest::newRow("ShowLCD") << QStringLiteral("showLcdCommand") << int(ids::kShowLcd);
        QTest::newRow("GET BIN") << QStringLiteral("getBinCommand") << int(ids::kGetBin);
        QTest::newRow("New Icon") << QStringLiteral("newIconCommand") << int(ids::kNewRecord);
        QTest::newRow("MSG MODE") << QStringLiteral("msgModeCommand") << int(ids::kMsgMode);
        QTest::newRow("ScreenSet") << QStringLiteral("screenSetCommand") << int(ids::kScreenSet);
    }
    void actionsFollowTheirButtons()
    {
        QFETCH(QString, action);
        QFETCH(int, button);
        TestProject p{ProjectLayout::BesideRoot};
        fillProject(p);
        ShownWindow w(p, profile());
        QVERIFY(w.ready());
        auto* command = w.dlg->findChild<QAction*>(action);
        auto* control = w.control<QAbstractButton>(button);
        QVERIFY(command && control);
        // The action's parent has to be its menu, since the menu's signals are emitted by hand
        // below.
        QMenu* menu = qobject_cast<QMenu*>(command->parent());
        QVERIFY(menu);
        // Two rounds of off and on: the second shows that a menu opened while the command was off
        // leaves nothing behind that keeps the action from following its button again.
        for (bool on : {false, true, false, true}) {
            control->setEnabled(on);
            // Compared without letting events run in between, so the action has to follow within
            // the setEnabled() call itself.
            QCOMPARE(command->isEnabled(), on);
            emit menu->aboutToShow(); // the menu opened in this state
            emit menu->aboutToHide();
            QCOMPARE(command->isEnabled(), on);
        }
        // Through the parent too.
        control->parentWidget()->setEnabled(false);
        // Disabling a parent disables its children in effect without clearing their own flag. The
        // button was last switched on, so enabling the parent again is enough to bring both it and
        // the action back.
        QVERIFY(!command->isEnabled());
        control->parentWidget()->setEnabled(true);
        QVERIFY(command->isEnabled());
    }

    // The menu once opened while ShowLCD and GET BIN were off: their keys work once the
    // buttons are on.
    void shortcutsLiveAfterTheMenuSawThemOff()
    {
        TestProject p{ProjectLayout::BesideRoot};
        fillProject(p);
        ShownWindow w(p, profile());
        QVERIFY(w.ready());
        QAction* showLcd = w.action("showLcdCommand");
        // No record is selected yet, which is why ShowLCD is off; select(0) below turns it on.
        QVERIFY(!w.button(ids::kShowLcd)->isEnabled());
        emit qobject_cast<QMenu*>(showLcd->parent())->aboutToShow();
        w.select(0);
        QVERIFY(w.button(ids::kShowLcd)->isEnabled());
        // The key goes to the window and not to the action, so Qt's own shortcut handling decides.
        // It would not trigger an action that is still disabled.
        QTest::keyClick(w.dlg.get(), Qt::Key_L, Qt::ControlModifier);
        QVERIFY(w.dlg->lcdDialog()->isVisible());
        w.dlg->lcdDialog()->hide();
        QApplication::setActiveWindow(w.dlg.get());
        // The LCD dialog was a window of its own. A shortcut of the main window fires only while
        // that window is active, so the test waits for this before the next key.
        QVERIFY(QTest::qWaitForWindowActive(w.dlg.get()));

        QTest::keyClick(w.dlg.get(), Qt::Key_M, Qt::ControlModifier);
        QVERIFY(w.button(ids::kGetBin)->isEnabled());
        QTest::keyClick(w.dlg.get(), Qt::Key_B, Qt::ControlModifier);
        // A "save|" entry among the prompter's recorded calls shows that Ctrl+B got as far as
        // asking for a file to save to.
        QVERIFY(w.prompter.calls.join(QLatin1Char('\n')).contains(QLatin1String("save|")));
    }

    // F2 and Enter open the current cell's editor; Space and Enter on the picture cell open
    // the picture dialog, F2 its "..." button.
    void keysOpenTheCurrentCell_data()
    {
        QTest::addColumn<bool>("messages");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("editorColumn"); // -1: none
        QTest::addColumn<bool>("pictureDialog");
        QTest::addColumn<bool>("fileButton");
        QTest::newRow("F2 on XS") << false << 0 << 1 << int(Qt::Key_F2) << 1 << false << false;
        QTest::newRow("Enter on TYPE")
            << false << 0 << 5 << int(Qt::Key_Return) << 5 << false << false;
        QTest::newRow("keypad Enter on YS")
            << false << 0 << 2 << int(Qt::Key_Enter) << 2 << false << false;
        QTest::newRow("Space on XS")
            << false << 0 << 1 << int(Qt::Key_Space) << -1 << false << false;
        QTest::newRow("Enter on picture")
            << false << 0 << 0 << int(Qt::Key_Return) << -1 << true << false;
        QTest::newRow("Space on picture")
            << false << 0 << 0 << int(Qt::Key_Space) << -1 << true << false;
        QTest::newRow("F2 on picture") << false << 0 << 0 << int(Qt::Key_F2) << -1 << false << true;
        QTest::newRow("F2 on a message value")
            << true << 5 << 1 << int(Qt::Key_F2) << 1 << false << false;
        // The current cell is in column 2, yet the editor is expected in column 1: in a message,
        // Enter on the mark edits the value beside it.
        QTest::newRow("Enter on a message mark")
            << true << 3 << 2 << int(Qt::Key_Return) << 1 << false << false;
        QTest::newRow("Space in a message")
            << true << 3 << 1 << int(Qt::Key_Space) << -1 << false << false;
    }
    void keysOpenTheCurrentCell()
    {
        QFETCH(bool, messages);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, key);
        QFETCH(int, editorColumn);
        QFETCH(bool, pictureDialog);
        QFETCH(bool, fileButton);
        TestProject p{ProjectLayout::BesideRoot};
        fillProject(p);
        ShownWindow w(p, profile());
        QVERIFY(w.ready());
        if (messages)
            messageMode(w);
        w.pick(0);
        w.list()->setFocus();
        w.list()->setCurrentIndex(w.list()->model()->index(row, column));
        QTRY_COMPARE_WITH_TIMEOUT(focused(), static_cast<QWidget*>(w.list()), kEventWaitMs);
        // A real keypad Enter carries the keypad modifier, so it is sent along to match what the
        // window receives from a keyboard.
        QTest::keyClick(w.list(), Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        flushEvents();
        CellTextEditor* editor = w.textEditor();
        const bool open = editor && editor->isVisible();
        // Checks both directions: an editor must be open where a column is given, and none may be
        // open where the row says -1.
        QCOMPARE(open, editorColumn >= 0);
        if (open) {
            QCOMPARE(editor->row(), row);
            QCOMPARE(editor->column(), editorColumn);
            QCOMPARE(focused(), static_cast<QWidget*>(editor));
        }
        // The picture dialog is recognised by the "open|" entry that it leaves among the
        // prompter's calls.
        QCOMPARE(w.prompter.calls.join(QLatin1Char('\n')).contains(QLatin1String("open|")),
                 pictureDialog);
        QCOMPARE(w.fileButton() && w.fileButton()->isVisible(), fileButton);
    }

    // Delete is a command of the Edit menu; its tooltip and the button's name the key.
    void deleteIsInTheEditMenu()
    {
        TestProject p{ProjectLayout::BesideRoot};
        fillProject(p);
        ShownWindow w(p, profile());
        QVERIFY(w.ready());
        QAction* remove = w.action("deleteCommand");
        QVERIFY(remove);
        QCOMPARE(remove->parent()->objectName(), QStringLiteral("editMenu"));
        QCOMPARE(remove->shortcut(), QKeySequence(QKeySequence::Delete));
        // The key's name depends on the platform, so the expected text is built from the shortcut
        // instead of being written out.
        const QString key = QKeySequence(QKeySequence::Delete).toString(QKeySequence::NativeText);
        QVERIFY2(remove->toolTip().contains(key), qPrintable(remove->toolTip()));
        QVERIFY(w.button(ids::kDeleteRecord)->toolTip().contains(key));
        // Qt does not show the tooltips of menu actions unless the menu asks for it, so the text
        // checked above would otherwise stay unseen.
        QVERIFY(qobject_cast<QMenu*>(remove->parent())->toolTipsVisible());
    }

    // Five icons with pictures and positions and two messages showing them, saved, with no
    // mouse at all.
    void aProjectBuiltFromTheKeyboard()
    {
        TestProject p{ProjectLayout::BesideRoot};
        QStringList pictures;
        // The widths 4, 8, 12, 16 and 20 differ, so the width saved for an icon proves that it got
        // its own picture. The root is put in front because a file dialog answers with a full
        // path; the project stores only the part from "/pics/" on.
        for (int n = 1; n <= 5; ++n)
            pictures.append(p.root() + p.picture(QStringLiteral("k%1.bmp").arg(n), 4 * n, 4,
                                                 {uchar(40 * n), 0, 0, 255}));
        p.save();
        ShownWindow w(p, profile());
        QVERIFY(w.ready());
        w.dlg->recordList()->setFocus();
        for (int n = 1; n <= 5; ++n) {
            // Queued before Ctrl+N, because the dialog is shown and answered while that key press
            // is being handled.
            w.prompter.dialogScripts.push_back(typeDescription(QStringLiteral("k%1").arg(n)));
            pressKey(Qt::Key_N, Qt::ControlModifier);
            QCOMPARE(int(w.session().cursor().number()), n);
            QCOMPARE(focused(), static_cast<QWidget*>(w.dlg->recordList()));
            pressKey(Qt::Key_Backtab); // the field table sits just before the list
            QCOMPARE(focused(), static_cast<QWidget*>(w.list()));
            pressKey(Qt::Key_Home);
            // The answer has to be waiting before Return on the picture cell asks for a file.
            w.prompter.openAnswers.push_back(pictures[n - 1]);
            // The picture dialog, which takes the activation as a real one does until the
            // choice has been handled.
            QTest::keyClick(focused(), Qt::Key_Return);
            {
                QWidget dialog;
                dialog.show();
                QApplication::setActiveWindow(&dialog);
                flushEvents();
            }
            QApplication::setActiveWindow(w.dlg.get());
            // Nothing in the test sets the focus here: the window has to give it back to the table
            // by itself, or the arrow key that follows would go elsewhere.
            QTRY_COMPARE_WITH_TIMEOUT(focused(), static_cast<QWidget*>(w.list()), kEventWaitMs);
            pressKey(Qt::Key_Right);
            pressKey(Qt::Key_F2);
            QVERIFY(w.textEditor() && w.textEditor()->column() == 1);
            typeKeys(QString::number(10 * n));
            // Tab commits XS and opens the editor of YS. For icon 3 the keys are 30, Tab, 3,
            // Return, which gives the position 30,3.
            pressKey(Qt::Key_Tab);
            QVERIFY(w.textEditor() && w.textEditor()->column() == 2);
            typeKeys(QString::number(n));
            pressKey(Qt::Key_Return);
            // Return has committed YS and moved on to the next cell; Escape drops that editor
            // without a change.
            pressKey(Qt::Key_Escape);
            pressKey(Qt::Key_Tab); // back to the record list
            QCOMPARE(focused(), static_cast<QWidget*>(w.dlg->recordList()));
        }
        pressKey(Qt::Key_M, Qt::ControlModifier);
        QVERIFY(w.check(ids::kMsgMode)->isChecked());
        const std::vector<std::vector<int>> shows = {{1, 2, 3}, {4, 5}};
        for (std::size_t m = 0; m < shows.size(); ++m) {
            w.dlg->recordList()->setFocus();
            w.prompter.dialogScripts.push_back(typeDescription(QStringLiteral("m%1").arg(m + 1)));
            pressKey(Qt::Key_N, Qt::ControlModifier);
            pressKey(Qt::Key_Backtab);
            QCOMPARE(focused(), static_cast<QWidget*>(w.list()));
            pressKey(Qt::Key_Home);
            pressKey(Qt::Key_Down); // "Total Icons"
            pressKey(Qt::Key_F2);
            // The count goes in first, then Return steps down one row per icon. For the first
            // message the keys are 3, Return, 1, Return, 2, Return, 3, filling rows 1 to 4.
            typeKeys(QString::number(shows[m].size()));
            for (int icon : shows[m]) {
                pressKey(Qt::Key_Return);
                typeKeys(QString::number(icon));
            }
            pressKey(Qt::Key_Return);
            // The last Return stored the last icon and moved on to the slot after it, which has to
            // be left unchanged.
            pressKey(Qt::Key_Escape);
        }
        pressKey(Qt::Key_S, Qt::ControlModifier);

        // Read back from the file, so the checks cover what Ctrl+S wrote and not what the session
        // holds in memory.
        const ParameterImage saved = onDisk(p);
        QCOMPARE(int(saved.IconCount()), 5);
        for (int n = 1; n <= 5; ++n) {
            QCOMPARE(saved.iconDescription(n), QStringLiteral("k%1").arg(n));
            QCOMPARE(saved.iconPicturePath(n), QStringLiteral("/pics/k%1.bmp").arg(n));
            QCOMPARE(int(saved.iconXS(n)), 10 * n);
            QCOMPARE(int(saved.iconYS(n)), n);
            QCOMPARE(int(saved.iconPictureWidth(n)), 4 * n);
        }
        QCOMPARE(int(saved.MessageCount()), 2);
        for (std::size_t m = 0; m < shows.size(); ++m) {
            // Records count from 1 but slots from 0, so m needs one added and k does not.
            const int record = int(m) + 1;
            QCOMPARE(saved.messageDescription(record), QStringLiteral("m%1").arg(record));
            QCOMPARE(std::size_t(saved.messageTotalIcons(record)), shows[m].size());
            for (std::size_t k = 0; k < shows[m].size(); ++k)
                QCOMPARE(int(saved.messageIcon(record, int(k))), shows[m][k]);
        }
        QVERIFY(!w.session().document().modified());
    }

    // One committed position: one line, with the position stored, however many keys it took.
    void aPositionEditIsLoggedOnceWithTheNewPosition()
    {
        TestProject p{ProjectLayout::BesideRoot};
        p.icon(1, QStringLiteral("big"),
               p.picture(QStringLiteral("big.bmp"), 64, 32, {0, 0, 200, 255}), 0, 0, 64, 32);
        p.save();
        ShownWindow w(p, profile());
        QVERIFY(w.ready());
        w.pick(0);
        // The log already has text from opening the project; only what follows this length belongs
        // to the edit.
        const QString before = w.session().log().text();
        w.doubleClickCell(0, 1);
        QVERIFY(w.textEditor());
        // The field passes through 1, 18 and 180 on the way to 1800. None of these may be logged
        // on its own.
        QTest::keyClicks(w.textEditor(), QStringLiteral("1800"));
        QTest::keyClick(w.textEditor(), Qt::Key_Return); // on to YS
        flushEvents();
        QTest::keyClicks(w.textEditor(), QStringLiteral("7"));
        // The 7 is abandoned, so YS stays 0 and the position in the log has to be 1800,0.
        QTest::keyClick(w.textEditor(), Qt::Key_Escape);
        flushEvents();
        // Taking the focus away is one more occasion on which the edit could be reported again, so
        // it comes before the log is read.
        w.dlg->recordList()->setFocus();
        flushEvents();
        const QString added = w.session().log().text().mid(before.size());
        const QStringList lines = added.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.filter(QStringLiteral("outside the")).size(), 1);
        QVERIFY2(lines.filter(QStringLiteral("outside the"))
                     .constFirst()
                     .contains(QStringLiteral("at 1800,0")),
                 qPrintable(added));
    }

    // A value picked from the slot completer, or typed with a leading zero, is shown as the
    // number stored.
    void cellsShowWhatIsStored_data()
    {
        // "typed" goes into the cell of Icon[1], "complete" says whether an entry is then picked
        // from the completer's list, and "shown" is both the number to be stored and the text of
        // the cell.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("shown");
        QTest::newRow("picked") << QStringLiteral("yel") << true << QStringLiteral("4");
        QTest::newRow("leading zero") << QStringLiteral("03") << false << QStringLiteral("3");
        QTest::newRow("name typed") << QStringLiteral("4-yellow") << false << QStringLiteral("4");
    }
    void cellsShowWhatIsStored()
    {
        QFETCH(QString, typed);
        QFETCH(bool, complete);
        QFETCH(QString, shown);
        TestProject p{ProjectLayout::BesideRoot};
        fillProject(p);
        // fillProject() has already saved the icon as "i4", so the new name needs a second save
        // before the window opens the project.
        p.image().setIconDescription(4, QStringLiteral("yellow"));
        p.save();
        ShownWindow w(p, profile());
        QVERIFY(w.ready());
        messageMode(w);
        w.pick(0);
        w.doubleClickCell(3, 1); // Icon[1]
        CellTextEditor* editor = w.textEditor();
        QVERIFY(editor);
        QTest::keyClicks(editor, typed);
        if (complete) {
            QCompleter* completer = editor->completer();
            QVERIFY(completer);
            // The list appears in response to the typing and may take a moment. The keys that
            // follow are sent to the popup, so it has to be visible first.
            QTRY_VERIFY_WITH_TIMEOUT(completer->popup()->isVisible(), kEventWaitMs);
            QTest::keyClick(completer->popup(), Qt::Key_Down);
            QTest::keyClick(completer->popup(), Qt::Key_Return);
        }
        flushEvents();
        if (const QPointer<CellTextEditor> open = editor; open && open->isVisible()) {
            QTest::keyClick(open, Qt::Key_Return);
            flushEvents();
        }
        // The slot held icon 2 at the start, so neither 3 nor 4 can be there unless the edit was
        // stored.
        QCOMPARE(int(w.session().document().image().messageIcon(1, 1)), shown.toInt());
        QCOMPARE(w.cell(3, 1), shown);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included below it.
QTEST_MAIN(KeyboardEditingTest)
#include "keyboardediting_test.moc"
