// SPDX-License-Identifier: MIT
// Editing the project through the main window: new, delete, cell edits, picture choice, root.
#include "app/profilestore.h"
#include "mainwindowfixture.h"
#include "pictures/lcdviewstate.h"
#include "project/recordediting.h"
#include "ui/previewwidget.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <algorithm>

using namespace tessarom;
using namespace tessarom::test;

namespace {

// Drives the shown main window by mouse and keyboard and checks what each edit does to the image
// in memory, the file on disk, the list and the table cells. A test fills a TestProject and saves
// it, opens a Session on it, picks a record and then edits; project.image() stays behind as the
// baseline for "nothing changed". Dialogs and file choosers are answered by the prompter, so their
// answers must be queued before the click that asks for them. Most cases come from _data tables,
// with one row for each side of a limit.
constexpr picgen::Rgba kBlue{0, 0, 255, 255};
constexpr picgen::Rgba kGreen{0, 200, 0, 255};

// ShownWindow with the few gestures these tests repeat. Each gesture that acts on the window ends
// with flushEvents(), so the checks that follow see the settled state.
struct Session : ShownWindow
{
    using ShownWindow::ShownWindow;

    // Types into the open text editor and ends the edit with Enter.
    void type(const QString& text)
    {
        // Typing does not clear the editor first. An editor that has just opened has its text
        // selected, so the keys replace it; tests that want to be sure call clear() before.
        QTest::keyClicks(textEditor(), text);
        QTest::keyClick(textEditor(), Qt::Key_Return);
        flushEvents();
    }
    void toggleMessageMode()
    {
        QTest::mouseClick(check(ids::kMsgMode), Qt::LeftButton);
        flushEvents();
    }
    // Answers the record editor: reads the offered number, types the description, OK.
    void answerRecordEditor(const QString& description, QString* shownNumber)
    {
        // The lambda copies description and the pointer, not the string behind shownNumber, so the
        // caller's QString must still exist when the dialog opens. The number is read before
        // anything is typed or clicked.
        prompter.dialogScripts.push_back([=](QDialog& dialog) {
            *shownNumber = dialog.findChild<QLineEdit*>(controlName(ids::kNumberEdit))->text();
            QTest::keyClicks(dialog.findChild<QLineEdit*>(controlName(ids::kDescriptionEdit)),
                             description);
            QTest::mouseClick(dialog.findChild<QPushButton*>(controlName(ids::kOk)),
                              Qt::LeftButton);
            // Read after the click on OK, so the caller gets the result the dialog itself set and
            // not an assumed one.
            return dialog.result();
        });
    }
};

// Compares the whole image, so a stray write to another record or to a header field fails the test
// as surely as a wrong value in the edited one.
bool sameBytes(const ParameterImage& a, const ParameterImage& b)
{
    return a.bytes() == b.bytes();
}

// Checks the half-open byte range [offset, offset + size). The range must lie inside the image,
// since the iterators are not checked.
bool recordIsZero(const ParameterImage& image, std::size_t offset, std::size_t size)
{
    return std::all_of(image.bytes().begin() + static_cast<std::ptrdiff_t>(offset),
                       image.bytes().begin() + static_cast<std::ptrdiff_t>(offset + size),
                       [](std::uint8_t b) { return b == 0; });
}

// Gives a test its own settings name, so what one window stores in its profile is not read by a
// window of another test.
QString profileDir(const char* test)
{
    return QStringLiteral("tessarom-editing-") + QString::fromLatin1(test);
}

} // namespace

class EditingFlowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newRecord_data();
    void newRecord();
    void newRecordTableFull_data();
    void newRecordTableFull();
    void deleteRecord_data();
    void deleteRecord();
    void editsAfterADeleteChangeNoRecord_data();
    void editsAfterADeleteChangeNoRecord();
    void iconPositionEdit_data();
    void iconPositionEdit();
    void messageCellEdit_data();
    void messageCellEdit();
    void cellEditIsOneStep_data();
    void cellEditIsOneStep();
    void commandKeyEndsTheCellEdit();
    void closingSavesTheOpenCell();
    void pictureChosen_data();
    void pictureChosen();
    void headerRecordIsNeverEdited();
    void sizeCellsAreNotWrittenBack();
    void undefinedModeRefused();
    void browseRootDir_data();
    void browseRootDir();

private:
    // Holds the settings of every window opened here; the directory is removed when the test
    // object is destroyed.
    QTemporaryDir m_config;
};

// Qt Test runs this before the first test function, so the variable is set before any window reads
// its settings and the user's own configuration is left alone.
void EditingFlowsTest::initTestCase()
{
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

void EditingFlowsTest::newRecord_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("description");
    // What the record must hold after the field's limit of eight characters: "ABCDEFGHI" ends up
    // as "ABCDEFGH".
    QTest::addColumn<QString>("stored");
    QTest::newRow("icon") << 0 << QStringLiteral("logo") << QStringLiteral("logo");
    QTest::newRow("icon, 8 characters")
        << 0 << QStringLiteral("ABCDEFGH") << QStringLiteral("ABCDEFGH");
    // The description field takes no ninth character: the typed text is kept, not refused.
    QTest::newRow("icon, 9 typed")
        << 0 << QStringLiteral("ABCDEFGHI") << QStringLiteral("ABCDEFGH");
    QTest::newRow("message") << 1 << QStringLiteral("logo") << QStringLiteral("logo");
    QTest::newRow("message, 8 characters")
        << 1 << QStringLiteral("12345678") << QStringLiteral("12345678");
    QTest::newRow("message, 9 typed")
        << 1 << QStringLiteral("123456789") << QStringLiteral("12345678");
}

// Runs one flow in both modes. The modes differ in when the file is saved, which the last block
// checks: a new icon is in memory only, while a new message is on disk as well.
void EditingFlowsTest::newRecord()
{
    QFETCH(int, mode);
    QFETCH(QString, description);
    QFETCH(QString, stored);
    TestProject project{ProjectLayout::BesideRoot};
    // Three icons and three messages, so the next free number is 4 in either mode and the new
    // entry lands on row 3.
    for (int n = 1; n <= 3; ++n) {
        project.icon(n, QStringLiteral("I%1").arg(n), QString(), 0, 0);
        project.message(n, QStringLiteral("M%1").arg(n), {});
    }
    project.save();
    Session s(project, profileDir("new"));
    QVERIFY(s.ready());
    // The window opens in icon mode, so one toggle reaches message mode.
    if (mode == 1)
        s.toggleMessageMode();
    QString shown;
    // Must come before the click, because the dialog is opened and answered while the click is
    // being handled.
    s.answerRecordEditor(description, &shown);
    s.click(ids::kNewRecord);

    const ParameterImage& image = s.dlg->session().document().image();
    // Read from the file after the click, independently of the document in memory, so the two can
    // be compared.
    const ParameterImage disk = onDisk(project);
    QCOMPARE(shown, QStringLiteral("4"));
    QCOMPARE(int(s.dlg->session().cursor().number()), 4); // the offered number
    const int count = mode == 0 ? image.IconCount() : image.MessageCount();
    const int number = mode == 0 ? image.iconNumber(4) : image.messageNumber(4);
    const QString description4 = mode == 0 ? image.iconDescription(4) : image.messageDescription(4);
    QVERIFY(s.prompter.messages.isEmpty());
    QCOMPARE(count, 4);
    QCOMPARE(number, 4);
    QCOMPARE(description4, stored);
    QCOMPARE(s.entries().size(), 4);
    QCOMPARE(s.entries().last(), QStringLiteral("     4-") + stored);
    QCOMPARE(s.dlg->recordList()->currentRow(), 3);
    QVERIFY(s.dlg->recordList()->item(3)->isSelected());
    if (mode == 0) {
        QCOMPARE(int(disk.IconCount()), 3); // saved before the icon was added
        // The file still has an empty slot 4, so neither the count nor the record itself was
        // written.
        QCOMPARE(disk.iconDescription(4), QString());
    } else {
        QCOMPARE(int(disk.MessageCount()), 4); // saved after the message was added
        QCOMPARE(disk.messageDescription(4), stored);
        QCOMPARE(int(disk.messageNumber(4)), 4);
    }
}

void EditingFlowsTest::newRecordTableFull_data()
{
    // Both tables are tried one short of full and full. With 1022 icons the new one becomes number
    // 1023 and fits; with 1023 it is refused, and the message table behaves the same at 510 and
    // 511.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    QTest::newRow("icon 1023 present")
        << 0 << 1023 << QStringLiteral("icon table is full (1023 icons)");
    QTest::newRow("icon 1022 present: 1023 fits") << 0 << 1022 << QString();
    QTest::newRow("message 511 present")
        << 1 << 511 << QStringLiteral("message table is full (511 messages)");
    QTest::newRow("message 510 present: 511 fits") << 1 << 510 << QString();
}

void EditingFlowsTest::newRecordTableFull()
{
    QFETCH(int, mode);
    QFETCH(int, count);
    QFETCH(QString, refusal);
    TestProject project{ProjectLayout::BesideRoot};
    // Setting the count is enough to fill the table: the records stay blank, which saves writing a
    // thousand icons.
    if (mode == 0)
        project.image().setIconCount(static_cast<std::uint16_t>(count));
    else
        project.image().setMessageCount(static_cast<std::uint16_t>(count));
    project.save();
    Session s(project, profileDir("full"));
    QVERIFY(s.ready());
    if (mode == 1)
        s.toggleMessageMode();
    s.pick(0);
    // The number of the first record, kept so that a refused addition can be shown to leave the
    // selection where it was.
    const int before = s.dlg->session().cursor().number();
    QString shown;
    s.answerRecordEditor(QStringLiteral("last"), &shown);
    s.click(ids::kNewRecord);

    // Holds for the refused rows too. With 1023 icons the editor still offers 1024, so the refusal
    // comes after the dialog has been answered with OK.
    QCOMPARE(shown, QString::number(count + 1));
    const ParameterImage& image = s.dlg->session().document().image();
    if (!refusal.isEmpty()) {
        QCOMPARE(s.prompter.messages, QStringList{refusal});
        // Neither the memory nor the file may differ from the saved project after a refusal, not
        // even in the count.
        QVERIFY(sameBytes(image, project.image()));
        QVERIFY(sameBytes(onDisk(project), project.image()));
        QCOMPARE(int(s.dlg->session().cursor().number()), before);
        QCOMPARE(s.entries().size(), count);
        return;
    }
    QVERIFY(s.prompter.messages.isEmpty());
    QCOMPARE(mode == 0 ? int(image.IconCount()) : int(image.MessageCount()), count + 1);
    QCOMPARE(mode == 0 ? image.iconDescription(count + 1) : image.messageDescription(count + 1),
             QStringLiteral("last"));
}

// Each row names the selected number k, the letters that remain and the icon number that message 1
// must then refer to.
void EditingFlowsTest::deleteRecord_data()
{
    QTest::addColumn<int>("k"); // 0: no entry selected (after a mode switch)
    QTest::addColumn<QString>("left");
    QTest::addColumn<int>("slot"); // message 1 shows icon 3 ("C") before the delete
    // Deleting A shifts C from number 3 to 2, so the message's reference has to follow to 2.
    QTest::newRow("first") << 1 << QStringLiteral("BCD") << 2;
    QTest::newRow("middle") << 2 << QStringLiteral("ACD") << 2;
    QTest::newRow("the icon shown") << 3 << QStringLiteral("ABD") << 0;
    // D stands behind C, so C keeps number 3 and the reference is untouched.
    QTest::newRow("last") << 4 << QStringLiteral("ABC") << 3;
    // The first Delete takes E and leaves number 5 over the four icons A to D. The second, with 5
    // now past the end, takes D.
    QTest::newRow("past the end") << 5 << QStringLiteral("ABC") << 3;
    QTest::newRow("no selection") << 0 << QStringLiteral("ABCD") << 3;
}

// Checks three things that must stay in step: the records close the gap and are renumbered, the
// list shows the new order, and the message follows its icon. The cursor number is left as it was.
void EditingFlowsTest::deleteRecord()
{
    QFETCH(int, k);
    QFETCH(QString, left);
    QFETCH(int, slot);
    TestProject project{ProjectLayout::BesideRoot};
    // Past the end: a fifth icon, selected and deleted, leaves the current number at 5.
    const int icons = k > 4 ? 5 : 4;
    // Letter and position both come from n, so icon 3 is "C" at x 30. A record that moved with
    // only some of its fields would be noticed.
    for (int n = 1; n <= icons; ++n)
        project.icon(n, QString(QChar(u'A' + n - 1)), QString(), 10 * n, n);
    project.message(1, QStringLiteral("M1"), {3});
    project.save();
    Session s(project, profileDir("delete"));
    QVERIFY(s.ready());
    // Switching the mode twice returns to the icons with no entry selected, which gives number 0.
    if (k == 0) {
        s.toggleMessageMode();
        s.toggleMessageMode();
    } else {
        // Rows count from 0 and records from 1. For k = 5 this picks row 4, the fifth icon.
        s.pick(std::min(k, icons) - 1);
        if (k > 4)
            s.click(ids::kDeleteRecord);
    }
    QCOMPARE(int(s.dlg->session().cursor().number()), k);
    s.click(ids::kDeleteRecord);

    const ParameterImage& image = s.dlg->session().document().image();
    QCOMPARE(int(image.IconCount()), left.size());
    QStringList entries;
    for (int n = 1; n <= left.size(); ++n) {
        QCOMPARE(image.iconDescription(n), QString(left.at(n - 1)));
        QCOMPARE(int(image.iconNumber(n)), n);
        // Recovers the original x from the letter: for "C" it is 10 * (2 + 1) = 30, whatever
        // number C has now.
        QCOMPARE(int(image.iconXS(n)), 10 * (left.at(n - 1).unicode() - u'A' + 1));
        entries.append(recordListEntryText(n, QString(left.at(n - 1))));
    }
    QCOMPARE(s.entries(), entries);
    // When one of four icons has gone, slot 4 is the vacated one and must be cleared. With all
    // four left it is still in use, so the check is skipped.
    if (left.size() == 3)
        QVERIFY(recordIsZero(image, ParameterImage::iconOffset(4), layout::kIconRecordSize));
    // The message keeps showing "C", wherever it moved; deleting "C" itself empties the slot.
    QCOMPARE(int(image.messageIcon(1, 0)), slot);
    QVERIFY(s.dlg->recordList()->selectedItems().isEmpty() || k == 0);
    QCOMPARE(int(s.dlg->session().cursor().number()), k);
    QVERIFY(sameBytes(onDisk(project), project.image())); // nothing saved
}

// Row and column are table cells. The icon fields lie side by side in row 0, while a message has
// one field per row with its value in column 1.
void EditingFlowsTest::editsAfterADeleteChangeNoRecord_data()
{
    QTest::addColumn<bool>("message");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column"); // 0: the picture cell, a file chosen
    QTest::newRow("icon XS") << false << 0 << 1;
    QTest::newRow("icon YS") << false << 0 << 2;
    QTest::newRow("icon picture") << false << 0 << 0;
    QTest::newRow("message Total Icons") << true << 1 << 1;
    QTest::newRow("message timer") << true << 23 << 1;
}

// After a delete the table goes on showing the deleted record until the next selection, and
// the record now under its number is another one: the cells no longer edit anything, so
// that record never takes the deleted one's values.
void EditingFlowsTest::editsAfterADeleteChangeNoRecord()
{
    QFETCH(bool, message);
    QFETCH(int, row);
    QFETCH(int, column);
    TestProject project{ProjectLayout::BesideRoot};
    // The two icons differ in position, size and picture, and the two messages in icon count and
    // timer. A cell that took its value from the wrong record would therefore show or store
    // something different.
    project.icon(1, QStringLiteral("A"), project.picture(QStringLiteral("a.bmp"), 8, 8, kBlue), 10,
                 20, 8, 8);
    project.icon(2, QStringLiteral("B"), project.picture(QStringLiteral("b.bmp"), 16, 4, kGreen),
                 30, 40, 16, 4);
    project.message(1, QStringLiteral("M1"), {1, 2}, 100);
    project.message(2, QStringLiteral("M2"), {2}, 200);
    project.save();
    Session s(project, profileDir("after-delete"));
    QVERIFY(s.ready());
    if (message)
        s.toggleMessageMode();
    s.pick(0);
    // Taken before the delete, as the text the table has to go on showing afterwards.
    const QString shown = s.cell(row, column);
    s.click(ids::kDeleteRecord);
    // A copy, not a reference: the document's image may change later, and this is the state right
    // after the delete that it is compared with.
    const ParameterImage deleted = s.dlg->session().document().image();
    QCOMPARE(int(message ? deleted.MessageCount() : deleted.IconCount()), 1);
    QCOMPARE(s.cell(row, column), shown); // the deleted record, until the next selection

    if (column == 0) {
        // Queued in case the cell still offers its file button. The checks on the button allow for
        // no editor opening at all; either way the image must stay the same.
        s.prompter.openAnswers.push_back(project.path(QStringLiteral("Tessarom/pics/a.bmp")));
        s.doubleClickCell(row, column);
        if (s.fileButton() && s.fileButton()->isVisible())
            QTest::mouseClick(s.fileButton(), Qt::LeftButton);
    } else {
        s.doubleClickCell(row, column);
        // The same allowance for text cells: an editor may be absent or hidden, and if one is
        // open, what is typed into it must have no effect.
        if (s.textEditor() && s.textEditor()->isVisible())
            s.type(QStringLiteral("3"));
    }
    flushEvents();
    QVERIFY(sameBytes(s.dlg->session().document().image(), deleted));
    // Nor does Rename offer the record that took the deleted one's number.
    s.prompter.dialogScripts.push_back([](QDialog& dialog) {
        // Would rename the record to "Z" if the command opened its dialog, so a rename that
        // slipped through shows up in the bytes.
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("renameEdit"));
        edit->setText(QStringLiteral("Z"));
        dialog.accept();
        return dialog.result();
    });
    QAction* rename = s.action("renameCommand");
    // The menu is reached through the action, taking the first object the action was added to. The
    // check after it stops the test if that is not a menu.
    auto* edit = qobject_cast<QMenu*>(rename->associatedObjects().value(0));
    QVERIFY(edit);
    // Emitted by hand so that the menu's state is updated without a popup, which would wait for
    // input.
    emit edit->aboutToShow();
    QVERIFY(!rename->isEnabled()); // greyed in the open menu
    emit edit->aboutToHide();
    // Tries the command again with the menu closed, as a shortcut would. QAction::trigger() does
    // nothing for a disabled action; if it is enabled, the command itself has to refuse.
    rename->trigger();
    flushEvents();
    QVERIFY(sameBytes(s.dlg->session().document().image(), deleted));
    // The script was not needed, and left in the queue it would answer the next dialog.
    s.prompter.dialogScripts.clear();

    // The next selection shows the record that is there now, and edits it.
    s.pick(0);
    // For x the cell goes from 10 to 30, and for the timer from 100 to 200, because record 2 has
    // become record 1.
    QVERIFY(column == 0 || s.cell(row, column) != shown);
    emit edit->aboutToShow();
    QVERIFY(rename->isEnabled());
    emit edit->aboutToHide();
}

void EditingFlowsTest::iconPositionEdit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("xs"); // -1: refused
    QTest::newRow("inside") << QStringLiteral("100") << 100;
    // The picture is 64 wide, so 1856 + 64 = 1920 is the last position accepted and 1857 + 64 =
    // 1921 the first one refused.
    QTest::newRow("right edge exactly") << QStringLiteral("1856") << 1856;
    QTest::newRow("one past the edge") << QStringLiteral("1857") << -1;
    QTest::newRow("far off") << QStringLiteral("1900") << -1;
    QTest::newRow("negative wraps") << QStringLiteral("-1") << -1;
    // The leading space and the plus sign are accepted and reading stops at the "p", which leaves
    // 12.
    QTest::newRow("read like _wtoi") << QStringLiteral(" +12px") << 12;
}

// Follows one typed x to the record, the view and the descriptor, and checks what the log says. A
// refused value must leave x at 10 and y at 20.
void EditingFlowsTest::iconPositionEdit()
{
    QFETCH(QString, typed);
    QFETCH(int, xs);
    TestProject project{ProjectLayout::BesideRoot};
    project.icon(1, QStringLiteral("logo"),
                 project.picture(QStringLiteral("logo.bmp"), 64, 32, kBlue), 10, 20, 64, 32);
    project.save();
    Session s(project, profileDir("position"));
    QVERIFY(s.ready());
    s.pick(0);
    QCOMPARE(s.cell(0, 1), QStringLiteral("10"));
    // The log only gains text at its end, so its length here marks where the lines of this edit
    // begin.
    const QString logBefore = s.dlg->session().log().text();

    s.doubleClickCell(0, 1);
    QVERIFY(s.textEditor()->isVisible());
    // Cleared so that the typed text is the whole input, including its leading space or sign.
    s.textEditor()->clear();
    s.type(typed);

    const ParameterImage& image = s.dlg->session().document().image();
    QCOMPARE(int(image.iconYS(1)), 20);
    const QString added = s.dlg->session().log().text().mid(logBefore.size());
    if (xs < 0) {
        QCOMPARE(int(image.iconXS(1)), 10);
        const QString line = QString::fromUtf8(editing::kPositionLog) + QStringLiteral("\r\n");
        // Needed before the next check: an empty addition would equal the line repeated zero times
        // and pass.
        QVERIFY(!added.isEmpty());
        // Every handled editor message appends the line again.
        QCOMPARE(added, line.repeated(added.size() / line.size()));
        return;
    }
    // Of the accepted positions, 1856 takes this branch, while 100 and 12 keep the icon on the
    // screen (100 + 64 = 164) and log nothing.
    if (xs + 64 > 480) {
        // Stored, and the log says it is off the 480x272 screen.
        const QString line =
            QStringLiteral("icon 1 at %1,20 (64x32) is wholly outside the 480x272 screen\r\n")
                .arg(xs);
        QVERIFY(!added.isEmpty());
        // The division rounds down, so a partial or different line in between makes the comparison
        // fail. The number of repeats is left open.
        QCOMPARE(added, line.repeated(added.size() / line.size()));
    } else {
        QCOMPARE(added, QString());
    }
    QCOMPARE(int(image.iconXS(1)), xs);
    // The view and the descriptor hold copies of the position, and both have to follow the record.
    QCOMPARE(int(s.view().posX), xs);
    QCOMPARE(int(s.dlg->session().descriptor().x), xs);
    QCOMPARE(int(s.dlg->session().descriptor().number), 1);
    QCOMPARE(int(s.view().pictureWidth), 64);
}

namespace {
// Names the one field of message 1 that a typed value should change. With None the whole image
// must stay as it was.
enum class MessageField
{
    None,
    TotalIcons,
    Icon3,
    Timer,
};
} // namespace

void EditingFlowsTest::messageCellEdit_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<MessageField>("field");
    QTest::addColumn<int>("value");
    // The total is stored in eight bits: 300 - 256 = 44.
    QTest::newRow("Total Icons low 8 bits")
        << 1 << QStringLiteral("300") << MessageField::TotalIcons << 44;
    QTest::newRow("65536 or more skipped")
        << 1 << QStringLiteral("70000") << MessageField::None << 0;
    // 65535 is the largest value taken; the row above shows a larger one being ignored rather than
    // cut down.
    QTest::newRow("65535 kept") << 23 << QStringLiteral("65535") << MessageField::Timer << 65535;
    QTest::newRow("Timer -1") << 23 << QStringLiteral("-1") << MessageField::Timer << 65535;
    // Icon[n] is in row n + 2, so Icon[3] is row 5 and Icon[20] row 22. In 16 bits -2 becomes
    // 65536 - 2 = 65534.
    QTest::newRow("Icon[3] low 16 bits")
        << 5 << QStringLiteral("-2") << MessageField::Icon3 << 65534;
    QTest::newRow("Icon[20] writes nothing")
        << 22 << QStringLiteral("9") << MessageField::None << 0;
    QTest::newRow("Simple CheckSum writes nothing")
        << 24 << QStringLiteral("9") << MessageField::None << 0;
    QTest::newRow("Message Number writes nothing")
        << 0 << QStringLiteral("9") << MessageField::None << 0;
}

// Builds the expected image by changing one field of the saved one through its setter, then
// compares every byte. A cell that writes nothing is tested the same way, with no setter called.
void EditingFlowsTest::messageCellEdit()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(MessageField, field);
    QFETCH(int, value);
    TestProject project{ProjectLayout::BesideRoot};
    project.icon(1, QStringLiteral("a"), QString(), 0, 0);
    project.icon(2, QStringLiteral("b"), QString(), 0, 0);
    // Four icons give a total to compare with and a used Icon[3]. The second message is there to
    // reveal a write to the wrong record.
    project.message(1, QStringLiteral("first"), {1, 2, 1, 2}, 7);
    project.message(2, QStringLiteral("second"), {2}, 9);
    project.save();
    Session s(project, profileDir("message"));
    QVERIFY(s.ready());
    s.toggleMessageMode();
    s.pick(0);
    QCOMPARE(s.cell(1, 1), QStringLiteral("4"));

    s.doubleClickCell(row, 1);
    QVERIFY(s.textEditor()->isVisible());
    // Makes sure the editor sits on the requested row; otherwise the rows that expect no write
    // could pass because another cell was edited.
    QCOMPARE(s.textEditor()->row(), row);
    s.textEditor()->clear();
    s.type(typed);

    ParameterImage expected = project.image();
    switch (field) {
    case MessageField::None:
        break;
    case MessageField::TotalIcons:
        expected.setMessageTotalIcons(1, static_cast<std::uint8_t>(value));
        break;
    case MessageField::Icon3:
        expected.setMessageIcon(1, 3, static_cast<std::uint16_t>(value));
        break;
    case MessageField::Timer:
        expected.setMessageTimerDuration(1, static_cast<std::uint16_t>(value));
        break;
    }
    QVERIFY(sameBytes(s.dlg->session().document().image(), expected));
}

void EditingFlowsTest::cellEditIsOneStep_data()
{
    // The editor opens on (row, column); "77" is typed and key ends the edit. kept: the record
    // took the text as one step of the history.
    QTest::addColumn<bool>("messageMode");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    // The key is carried as an int and turned back into Qt::Key where it is pressed.
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("kept");
    QTest::newRow("icon XS, Escape") << false << 0 << 1 << int(Qt::Key_Escape) << false;
    QTest::newRow("icon YS, Escape") << false << 0 << 2 << int(Qt::Key_Escape) << false;
    QTest::newRow("icon XS, Enter") << false << 0 << 1 << int(Qt::Key_Return) << true;
    QTest::newRow("icon YS, Tab") << false << 0 << 2 << int(Qt::Key_Tab) << true;
    QTest::newRow("message timer, Escape") << true << 23 << 1 << int(Qt::Key_Escape) << false;
    QTest::newRow("message timer, Enter") << true << 23 << 1 << int(Qt::Key_Return) << true;
}

// Shows that an edit reaches the history when it ends, not while it is typed: Escape leaves no
// step, and Enter or Tab leaves exactly one, which a single undo takes back.
void EditingFlowsTest::cellEditIsOneStep()
{
    QFETCH(bool, messageMode);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, key);
    QFETCH(bool, kept);
    TestProject project{ProjectLayout::BesideRoot};
    project.icon(1, QStringLiteral("logo"),
                 project.picture(QStringLiteral("logo.bmp"), 64, 32, kBlue), 10, 20, 64, 32);
    project.message(1, QStringLiteral("first"), {1}, 7);
    project.save();
    Session s(project, profileDir("step"));
    QVERIFY(s.ready());
    if (messageMode)
        s.toggleMessageMode();
    s.pick(0);
    EditorSession& session = s.dlg->session();
    // A copy, since the session's own image changes with the edit and is compared with this one
    // twice, after the edit and after the undo.
    const ParameterImage before = session.document().image();
    const QString shown = s.cell(row, column);
    const int steps = session.document().history().count();

    s.doubleClickCell(row, column);
    QVERIFY(s.textEditor()->isVisible());
    // Not cleared first: the selected old text is replaced, so the cell must read "77" afterwards.
    // For x that is 77 + 64 = 141, well inside the accepted range.
    QTest::keyClicks(s.textEditor(), QStringLiteral("77"));
    QTest::keyClick(s.textEditor(), Qt::Key(key));
    flushEvents();
    if (kept) {
        // Enter and Tab move on: the next cell's editor is an opening of its own, and leaving
        // it untouched adds nothing.
        QVERIFY(s.textEditor()->isVisible());
        QVERIFY(s.textEditor()->row() != row || s.textEditor()->column() != column);
        // Closes the follow-up editor without a change. If merely opening it counted as an edit,
        // the history below would be more than one step longer.
        QTest::keyClick(s.textEditor(), Qt::Key_Escape);
        flushEvents();
    }
    QVERIFY(!s.textEditor() || !s.textEditor()->isVisible());

    if (!kept) {
        QVERIFY(sameBytes(session.document().image(), before));
        QCOMPARE(s.cell(row, column), shown);
        QCOMPARE(session.document().history().count(), steps);
        return;
    }
    QCOMPARE(s.cell(row, column), QStringLiteral("77"));
    QVERIFY(!sameBytes(session.document().image(), before));
    // Two characters were typed but one step was added, so the keystrokes are not recorded singly.
    QCOMPARE(session.document().history().count(), steps + 1);
    session.document().undo();
    flushEvents();
    QVERIFY(sameBytes(session.document().image(), before));
    // Undo has to refresh the visible cell as well as the record.
    QCOMPARE(s.cell(row, column), shown);
}

// A shortcut pressed inside an open editor must not lose the text. The order matters: after the
// switch the message is no longer selected, so the timer has to be stored before it.
void EditingFlowsTest::commandKeyEndsTheCellEdit()
{
    TestProject project{ProjectLayout::BesideRoot};
    project.icon(1, QStringLiteral("a"), QString(), 0, 0);
    project.message(1, QStringLiteral("first"), {1}, 7);
    project.save();
    Session s(project, profileDir("command"));
    QVERIFY(s.ready());
    s.toggleMessageMode();
    s.pick(0);
    EditorSession& session = s.dlg->session();
    const int steps = session.document().history().count();
    s.doubleClickCell(23, 1);
    QVERIFY(s.textEditor()->isVisible());
    QTest::keyClicks(s.textEditor(), QStringLiteral("42"));
    // The mode switch's key: the typed timer reaches the record first, as one step.
    QTest::keyClick(s.textEditor(), Qt::Key_M, Qt::ControlModifier);
    flushEvents();
    // The window was in message mode, so the shortcut leads back to icon mode.
    QCOMPARE(session.cursor().mode(), kIconMode);
    QCOMPARE(int(session.document().image().messageTimerDuration(1)), 42);
    QCOMPARE(session.document().history().count(), steps + 1);
    QVERIFY(!s.textEditor() || !s.textEditor()->isVisible());
}

// Closes the window with the editor open and no Enter pressed. The typed timer has to pass from
// the editor to the record and from there to the file.
void EditingFlowsTest::closingSavesTheOpenCell()
{
    TestProject project{ProjectLayout::BesideRoot};
    project.icon(1, QStringLiteral("a"), QString(), 0, 0);
    project.message(1, QStringLiteral("first"), {1}, 7);
    project.save();
    Session s(project, profileDir("closing"));
    QVERIFY(s.ready());
    s.toggleMessageMode();
    s.pick(0);
    s.doubleClickCell(23, 1);
    QVERIFY(s.textEditor()->isVisible());
    QTest::keyClicks(s.textEditor(), QStringLiteral("42"));
    // close() returns true only when the window accepted the close, so a refusal fails here and
    // not later at the file.
    QVERIFY(s.dlg->close());
    flushEvents();
    QCOMPARE(int(onDisk(project).messageTimerDuration(1)), 42);
}

void EditingFlowsTest::pictureChosen_data()
{
    // chosen: a path under the project folder ("" cancels); stored: the PicturePath after,
    // or the refusal message when it starts with '!'.
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("stored");
    // One slash, 114 letters and ".bmp" make 1 + 114 + 4 = 119 characters, the longest path
    // accepted. The next string has one letter more and is refused.
    const QString rel119 =
        QLatin1Char('/') + QString(114, QLatin1Char('a')) + QStringLiteral(".bmp");
    const QString rel120 =
        QLatin1Char('/') + QString(115, QLatin1Char('a')) + QStringLiteral(".bmp");
    QTest::newRow("under Tessarom")
        << QStringLiteral("Tessarom/pics/new.bmp") << QStringLiteral("/pics/new.bmp");
    QTest::newRow("case matters")
        << QStringLiteral("tessarom/new.bmp")
        << QStringLiteral("!file path error,the picture didn't in the system file path!");
    QTest::newRow("plain text match")
        << QStringLiteral("TessaromOld/new.bmp") << QStringLiteral("Old/new.bmp");
    QTest::newRow("119 characters") << QStringLiteral("Tessarom") + rel119 << rel119;
    QTest::newRow("120 characters")
        << QStringLiteral("Tessarom") + rel120 << QStringLiteral("!file path is too long!");
    // The empty choice stands for a cancelled file dialog, so the record keeps the path it started
    // with.
    QTest::newRow("cancel") << QString() << QStringLiteral("/pics/a-much-longer-old-name.bmp");
}

// Goes through the three outcomes of the file dialog: refused with a message, cancelled, and
// accepted. The first two return early after checking that the image is unchanged.
void EditingFlowsTest::pictureChosen()
{
    QFETCH(QString, chosen);
    QFETCH(QString, stored);
    TestProject project{ProjectLayout::BesideRoot};
    // Longer than the short new paths on purpose, so that characters left over from it would be
    // found in the field.
    const QString old =
        project.picture(QStringLiteral("a-much-longer-old-name.bmp"), 64, 32, kBlue);
    project.icon(1, QStringLiteral("logo"), old, 10, 20, 64, 32);
    project.save();
    const QString full = chosen.isEmpty() ? QString() : project.path(chosen);
    if (!full.isEmpty()) {
        // Some rows name folders the project does not have, and writing the picture needs them to
        // exist. It is 48x16, unlike the old 64x32, so the new size can be told apart.
        QDir().mkpath(QFileInfo(full).path());
        picgen::writePictureFile(full, picgen::bmp24(picgen::Picture(48, 16, kGreen)));
    }
    Session s(project, profileDir("picture"));
    QVERIFY(s.ready());
    s.pick(0);
    const QStringList cellsBefore = {s.cell(0, 0), s.cell(0, 1), s.cell(0, 2), s.cell(0, 3),
                                     s.cell(0, 4)};
    const QString previewBefore = s.preview()->path();

    s.doubleClickCell(0, 0);
    // A QPointer becomes null when the button is destroyed. Ending the edit may delete or merely
    // hide it, and the checks below accept both.
    QPointer<QPushButton> button = s.fileButton();
    QVERIFY(button->isVisible());
    QVERIFY(button->width() == 25);
    s.prompter.openAnswers.push_back(full);
    QTest::mouseClick(button, Qt::LeftButton);
    flushEvents();

    const ParameterImage& image = s.dlg->session().document().image();
    if (stored.startsWith(QLatin1Char('!'))) {
        // The leading '!' only marks a refusal in the table and is not part of the message.
        QCOMPARE(s.prompter.messages, QStringList{stored.mid(1)});
        QVERIFY(sameBytes(image, project.image()));
        // After a refusal the cell stays open, so another file can be chosen at once.
        QVERIFY(button->isVisible());
        return;
    }
    QVERIFY(s.prompter.messages.isEmpty());
    QVERIFY(!button || !button->isVisible());
    QCOMPARE(image.iconPicturePath(1), stored);
    if (chosen.isEmpty()) {
        // Cancel changes nothing: the record, the cells and the preview stay as they were.
        QVERIFY(sameBytes(image, project.image()));
        QCOMPARE(
            (QStringList{s.cell(0, 0), s.cell(0, 1), s.cell(0, 2), s.cell(0, 3), s.cell(0, 4)}),
            cellsBefore);
        QCOMPARE(s.preview()->path(), previewBefore);
        return;
    }
    // No trace of the longer old path after the new one's terminator.
    const std::size_t field = ParameterImage::iconOffset(1) + layout::kIconPicturePath;
    // Characters take two bytes each. "/pics/new.bmp" has 13, so the check starts 26 bytes into
    // the field and runs to its end, terminator included.
    QVERIFY(recordIsZero(image, field + 2 * std::size_t(stored.size()),
                         2 * (layout::kIconPicturePathUnits - std::size_t(stored.size()))));
    // Position from the last selection, size from the new picture.
    QCOMPARE(int(image.iconXS(1)), 10);
    QCOMPARE(int(image.iconYS(1)), 20);
    QCOMPARE(int(image.iconPictureWidth(1)), 48);
    QCOMPARE(int(image.iconPictureHeight(1)), 16);
    // The cell shows the full path, although the record stores just the part below the root.
    QCOMPARE((QStringList{s.cell(0, 0), s.cell(0, 1), s.cell(0, 2), s.cell(0, 3), s.cell(0, 4)}),
             (QStringList{full, QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("48"),
                          QStringLiteral("16")}));
    QCOMPARE(s.preview()->path(), full);
}

// With no entry selected the number is 0, and neither typing, choosing a picture nor Delete may
// then touch the image.
void EditingFlowsTest::headerRecordIsNeverEdited()
{
    TestProject project{ProjectLayout::BesideRoot};
    project.icon(1, QStringLiteral("logo"),
                 project.picture(QStringLiteral("logo.bmp"), 64, 32, kBlue), 10, 20, 64, 32);
    project.icon(2, QStringLiteral("two"), QString(), 0, 0);
    project.save();
    // An existing picture inside the root, which would be accepted for a selected icon. The
    // message below therefore comes from number 0 and not from the path.
    const QString elsewhere = project.path(QStringLiteral("Tessarom/pics/logo.bmp"));
    Session s(project, profileDir("header"));
    QVERIFY(s.ready());
    s.pick(0);
    // A mode switch there and back leaves no entry selected: number 0, the header record.
    s.toggleMessageMode();
    s.toggleMessageMode();
    QCOMPARE(int(s.dlg->session().cursor().number()), 0);

    s.doubleClickCell(0, 1);
    // The editor does open with nothing selected, so it is the storing of the text that has to be
    // refused.
    QVERIFY(s.textEditor()->isVisible());
    s.type(QStringLiteral("5"));
    QVERIFY(sameBytes(s.dlg->session().document().image(), project.image()));

    s.doubleClickCell(0, 0);
    QVERIFY(s.fileButton()->isVisible());
    s.prompter.openAnswers.push_back(elsewhere);
    QTest::mouseClick(s.fileButton(), Qt::LeftButton);
    flushEvents();
    QCOMPARE(s.prompter.messages.size(), 1);
    QVERIFY(sameBytes(s.dlg->session().document().image(), project.image()));

    s.click(ids::kDeleteRecord);
    QVERIFY(sameBytes(s.dlg->session().document().image(), project.image()));
    // The count is part of the header, and it must still be 2 after a Delete at number 0.
    QCOMPARE(int(s.dlg->session().document().image().IconCount()), 2);
}

void EditingFlowsTest::sizeCellsAreNotWrittenBack()
{
    TestProject project{ProjectLayout::BesideRoot};
    project.icon(1, QStringLiteral("logo"),
                 project.picture(QStringLiteral("logo.bmp"), 64, 32, kBlue), 10, 20, 64, 32);
    project.save();
    Session s(project, profileDir("size"));
    QVERIFY(s.ready());
    s.pick(0);
    s.doubleClickCell(0, 3);
    CellTextEditor* editor = s.textEditor();
    QVERIFY(editor->isVisible());
    // Opening selects the whole text, so "99" replaces "64" instead of being added to it.
    QCOMPARE(editor->selectedText(), QStringLiteral("64"));
    s.type(QStringLiteral("99"));
    // Fetched again because Enter ended the first edit, and the editor now open may be a different
    // object.
    editor = s.textEditor();
    // The cell shows what is stored, not what was typed.
    QCOMPARE(s.cell(0, 3), QStringLiteral("64"));
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->column(), 4); // Enter moved on to the next column
    // The stored height, which shows that the editor on the next column was filled from its own
    // cell.
    QCOMPARE(editor->text(), QStringLiteral("32"));
    // PictureWidth and PictureHeight change only through a picture choice.
    QVERIFY(sameBytes(s.dlg->session().document().image(), project.image()));
}

// Modes 0 and 1 are icons and messages, so 2 is neither. New must answer with a message instead of
// the record editor, and Delete must change nothing.
void EditingFlowsTest::undefinedModeRefused()
{
    TestProject project{ProjectLayout::BesideRoot};
    project.icon(1, QStringLiteral("logo"), QString(), 0, 0);
    project.save();
    Session s(project, profileDir("mode"));
    QVERIFY(s.ready());
    s.dlg->session().OnMsgMode(2);
    s.click(ids::kNewRecord);
    // Compares the full list of calls, so a record editor opened before or after the message would
    // fail too.
    QCOMPARE(s.prompter.calls,
             QStringList{QStringLiteral("message|Please define a mode of the editor\r\n")});
    s.click(ids::kDeleteRecord);
    QVERIFY(sameBytes(s.dlg->session().document().image(), project.image()));
}

void EditingFlowsTest::browseRootDir_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("folder chosen") << true;
    QTest::newRow("cancelled") << false;
}

// A new root has to reach the document, the edit field and the stored profile, but neither the
// parameter file nor the path cell already on show.
void EditingFlowsTest::browseRootDir()
{
    QFETCH(bool, chosen);
    TestProject project{ProjectLayout::BesideRoot};
    project.icon(1, QStringLiteral("logo"),
                 project.picture(QStringLiteral("logo.bmp"), 64, 32, kBlue), 10, 20, 64, 32);
    project.save();
    // One profile for each row: the cancelled row expects an empty setting and would otherwise
    // find the folder stored by the chosen one.
    const QString profile = profileDir(chosen ? "root-chosen" : "root-cancel");
    const QString folder = project.path(QStringLiteral("other"));
    QDir().mkpath(folder);
    Session s(project, profile);
    QVERIFY(s.ready());
    s.pick(0);
    const QString shownPath = s.cell(0, 0);
    // An empty answer stands for a cancelled folder dialog.
    s.prompter.directoryAnswers.push_back(chosen ? folder : QString());
    s.click(ids::kBrowseRoot);

    QCOMPARE(s.prompter.calls.last(), QStringLiteral("directory|Please select a folder"));
    const QString expectedRoot = chosen ? folder : project.root();
    QCOMPARE(s.dlg->session().document().rootDir(), expectedRoot);
    QCOMPARE(s.control<QLineEdit>(ids::kRootEdit)->text(), expectedRoot);
    // Opens the profile afresh, so the check sees what was stored and not what the window
    // remembers. After a cancel nothing is stored, although a root is in use.
    QCOMPARE(ProfileStore(profile).rootDirSetting(), chosen ? folder : QString());
    QCOMPARE(s.cell(0, 0), shownPath); // the list view waits for the next selection
    QCOMPARE(s.entries(), QStringList{recordListEntryText(1, QStringLiteral("logo"))});
    QVERIFY(sameBytes(onDisk(project), project.image()));
}

QTEST_MAIN(EditingFlowsTest)
#include "editingflows_test.moc"
