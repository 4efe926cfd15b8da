// SPDX-License-Identifier: MIT
// The icon picker of a message's Icon[n] cells: completion from "number-name".
#include "eventwait.h"
#include "mainwindowfixture.h"
#include "ui/celltexteditor.h"
#include "ui/lcd/cimageviewr.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QPushButton>
#include <QTest>

using namespace tessarom;
using namespace tessarom::test;

namespace {

// The text editor of value cell (row, 1), opened by a double-click; null when none shows.
CellTextEditor* openValueEditor(ShownWindow& w, int row)
{
    w.doubleClickCell(row, 1);
    CellTextEditor* editor = w.textEditor();
    return editor && editor->isVisible() ? editor : nullptr;
}

// Replaces the editor's text by typing and ends the edit with Enter.
void typeAndEnter(CellTextEditor* editor, const QString& text)
{
    editor->clear();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    flushEvents();
}

} // namespace

class PickerTest : public ProfiledTest
{
    Q_OBJECT

public:
    PickerTest() : ProfiledTest("tessarom-picker") {}

private slots:
    void iconSlotsCompleteFromTheIcons()
    {
        TestProject p{ProjectLayout::BesideRoot};
        p.icon(1, QStringLiteral("logo"), QString(), 0, 0);
        p.icon(2, QStringLiteral("battery"), QString(), 0, 0);
        p.icon(3, QStringLiteral("badge"), QString(), 0, 0);
        p.message(1, QStringLiteral("home"), {1, 1});
        p.save();
        ShownWindow w(p, QStringLiteral("tessarom-picker"));
        QVERIFY(w.ready());
        w.check(ids::kMsgMode)->click();
        flushEvents();
        w.pick(0);

        // Icon[0]: typing part of a name offers the icons that match.
        CellTextEditor* editor = openValueEditor(w, 2);
        QVERIFY(editor);
        QCompleter* completer = editor->completer();
        QVERIFY(completer);
        QCOMPARE(completer->model()->rowCount(), 3);
        editor->clear();
        QTest::keyClicks(editor, QStringLiteral("BA"));
        QCOMPARE(completer->completionCount(), 2); // battery, badge
        QCOMPARE(completer->currentCompletion(), QStringLiteral("2-battery"));
        QVERIFY(editor->isVisible()); // the list does not end the edit
        emit completer->activated(QStringLiteral("3-badge"));
        QTRY_COMPARE_WITH_TIMEOUT(editor->text(), QStringLiteral("3"), kEventWaitMs);
        QTest::keyClick(editor, Qt::Key_Return);
        flushEvents();
        QCOMPARE(int(w.session().document().image().messageIcon(1, 0)), 3);

        // Icon[1]: a typed number still works as before.
        editor = openValueEditor(w, 3);
        QVERIFY(editor);
        typeAndEnter(editor, QStringLiteral("2"));
        QCOMPARE(int(w.session().document().image().messageIcon(1, 1)), 2);

        // Other rows offer nothing: the timer.
        editor = openValueEditor(w, 23);
        QVERIFY(editor);
        QVERIFY(!editor->completer());
    }

    // A slot edit shows the message as its slots now are.
    void slotEditRedrawsTheMessage()
    {
        TestProject p{ProjectLayout::BesideRoot};
        p.icon(1, QStringLiteral("red"),
               p.picture(QStringLiteral("red.bmp"), 4, 4, {255, 0, 0, 255}), 0, 0, 4, 4);
        p.icon(2, QStringLiteral("green"),
               p.picture(QStringLiteral("green.bmp"), 4, 4, {0, 255, 0, 255}), 20, 0, 4, 4);
        p.message(1, QStringLiteral("home"), {1});
        p.save();
        ShownWindow w(p, QStringLiteral("tessarom-picker-redraw"));
        QVERIFY(w.ready());
        w.check(ids::kMsgMode)->click();
        flushEvents();
        w.pick(0);
        QImage lcd = w.dlg->lcdSurface()->grab().toImage();
        QCOMPARE(lcd.pixel(1, 1), qRgb(255, 0, 0));
        QVERIFY(lcd.pixel(21, 1) != qRgb(0, 255, 0));

        CellTextEditor* editor = openValueEditor(w, 2);
        QVERIFY(editor);
        typeAndEnter(editor, QStringLiteral("2"));
        lcd = w.dlg->lcdSurface()->grab().toImage();
        QCOMPARE(lcd.pixel(21, 1), qRgb(0, 255, 0));
        QVERIFY(lcd.pixel(1, 1) != qRgb(255, 0, 0));
    }

    // The picture dialog opens where the icon's picture is (else in the root directory); GET
    // BIN's save dialog in the project's folder, then where the last image went.
    void fileDialogsStartInTheirFolders()
    {
        TestProject p{ProjectLayout::BesideRoot};
        QDir(p.root()).mkpath(QStringLiteral("pics/sub"));
        p.icon(1, QStringLiteral("deep"),
               p.picture(QStringLiteral("sub/deep.bmp"), 4, 4, {0, 0, 255, 255}), 0, 0, 4, 4);
        p.icon(2, QStringLiteral("none"), QString(), 0, 0);
        p.message(1, QStringLiteral("m"), {1});
        p.save();
        ShownWindow w(p, QStringLiteral("tessarom-dialog-folders"));
        QVERIFY(w.ready());
        for (int entry : {0, 1}) {
            w.pick(entry);
            w.doubleClickCell(0, 0);
            QVERIFY(w.fileButton() && w.fileButton()->isVisible());
            QTest::mouseClick(w.fileButton(), Qt::LeftButton); // cancelled
            flushEvents();
        }
        QCOMPARE(w.prompter.fileDialogDirectories,
                 QStringList({p.root() + QStringLiteral("/pics/sub"), p.root()}));
        QVERIFY(w.prompter.calls.contains(
            QStringLiteral("open|Bitmap file(*.bmp);; Jpeg file(*.jpg);; PNG file(*.png);; "
                           "ParaFile(*.none);; All pictures (*.bmp *.jpg *.jpeg *.png)|*.bmp")));

        QTemporaryDir out;
        w.prompter.fileDialogDirectories.clear();
        w.check(ids::kMsgMode)->click();
        flushEvents();
        w.prompter.saveAnswers.push_back({out.filePath(QStringLiteral("first.bin")), 1});
        w.click(ids::kGetBin);
        w.check(ids::kMsgMode)->click();
        flushEvents();
        w.click(ids::kGetBin); // cancelled
        QCOMPARE(w.prompter.fileDialogDirectories, QStringList({p.dir(), out.path()}));
    }
};

QTEST_MAIN(PickerTest)
#include "picker_test.moc"
