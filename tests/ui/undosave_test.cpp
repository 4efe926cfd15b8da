// SPDX-License-Identifier: MIT
// Work is never lost in the window: undo and redo, Save, Delete that asks, closing, signals.
#include "app/terminationwatcher.h"
#include "eventwait.h"
#include "mainwindowfixture.h"
#include "project/parameterfile.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <zlib.h>

using namespace tessarom;
using namespace tessarom::test;

namespace {

// Drives the main window with keys, actions and signals, then compares three views of the result:
// the document in memory, the project file read back from disk, and what the window shows or asks.
// Most tests start from the same project of three icons and one message, whose known positions and
// slots serve as the expected values. The prompter stands in for the dialogs: answers are queued
// before an action, and the questions and messages it recorded are read afterwards.
constexpr picgen::Rgba kRed{255, 0, 0, 255};

std::vector<int> iconSlots(const ParameterImage& image, int m)
{
    // A slot without an icon reads 0, so the vector keeps the slots' positions as well as their
    // contents.
    return {image.messageIcon(m, 0), image.messageIcon(m, 1), image.messageIcon(m, 2)};
}

// Three icons with pictures and message 1 showing icons 1, 2, 3.
void threeIcons(TestProject& p)
{
    const char* names[] = {"logo", "badge", "arrow"};
    // The X positions become 10, 20 and 30. Later tests rely on icon 1 reading 10 while a change
    // has not reached the disk.
    for (int n = 1; n <= 3; ++n)
        p.icon(n, QString::fromLatin1(names[n - 1]),
               p.picture(QStringLiteral("p%1.bmp").arg(n), 8, 8, kRed), 10 * n, 0, 8, 8);
    p.message(1, QStringLiteral("alert"), {1, 2, 3});
    p.save();
}

} // namespace

class UndoSaveTest : public ProfiledTest
{
    Q_OBJECT

public:
    UndoSaveTest() : ProfiledTest("tessarom-undosave") {}

private slots:
    // The user's way: select icon 2, Delete, Return; Save; Undo; Save; close.
    void deleteAsksRenumbersAndUndoes()
    {
        TestProject p{ProjectLayout::BesideRoot};
        threeIcons(p);
        ShownWindow w(p, profile());
        QVERIFY(w.ready());
        QCOMPARE(w.dlg->windowTitle(), QStringLiteral("TESSAROM V1.01 - varnholt.pa[*]"));
        w.pick(1);

        // The one queued answer is used up by the first Delete. The second press has none queued
        // and goes through.
        w.prompter.questionAnswers = {false}; // Cancel first
        QTest::keyClick(w.dlg->recordList(), Qt::Key_Delete);
        QCOMPARE(w.prompter.questions.last(),
                 QStringLiteral("Delete|Delete icon 2 \"badge\"?\nMessages that show it: 1 "
                                "\"alert\"."));
        QCOMPARE(int(w.session().document().image().IconCount()), 3);

        QTest::keyClick(w.dlg->recordList(), Qt::Key_Delete); // then Delete
        // This reference is used through all the undo and redo steps below, so the document has to
        // keep the same image object and change its contents in place.
        const ParameterImage& image = w.session().document().image();
        QCOMPARE(int(image.IconCount()), 2);
        // Message 1 showed {1, 2, 3}. The slot of deleted icon 2 becomes 0 instead of closing up,
        // and icon 3, now numbered 2, is renamed in its slot: {1, 0, 2}.
        QCOMPARE(iconSlots(image, 1), (std::vector<int>{1, 0, 2}));
        QVERIFY(w.dlg->isWindowModified());
        QCOMPARE(w.action("undoCommand")->text(), QStringLiteral("&Undo Delete icon 2"));

        QTest::keySequence(w.dlg.get(), QKeySequence::Save);
        QCOMPARE(iconSlots(onDisk(p), 1), (std::vector<int>{1, 0, 2}));
        QVERIFY(!w.dlg->isWindowModified());

        QTest::keyClick(w.dlg.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(int(image.IconCount()), 3);
        QCOMPARE(iconSlots(image, 1), (std::vector<int>{1, 2, 3}));
        QCOMPARE(w.dlg->recordList()->count(), 3);
        QVERIFY(w.dlg->isWindowModified()); // undo crosses the save
        QTest::keyClick(w.dlg.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(int(image.IconCount()), 2);
        // Ctrl+Shift+Z is tried as a second redo key. The count also shows that it isn't taken for
        // undo, which would bring back 3 icons.
        QTest::keyClick(w.dlg.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(int(image.IconCount()), 2); // nothing left to redo
        QTest::keyClick(w.dlg.get(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keySequence(w.dlg.get(), QKeySequence::Save);
        // After the last undo the saved file has to match the fixture's image byte for byte, so
        // deleting and undoing leave no trace even outside the fields compared above.
        QVERIFY(onDisk(p).bytes() == p.image().bytes());

        // Nothing unsaved: closing writes nothing.
        const QDateTime written = QFileInfo(p.paramPath()).lastModified();
        QVERIFY(w.dlg->close());
        QCOMPARE(QFileInfo(p.paramPath()).lastModified(), written);
    }

    void closeAsksBeforeOverwritingAnotherSave_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("No keeps the window and their file") << false;
        QTest::newRow("Yes writes and closes") << true;
    }
    void closeAsksBeforeOverwritingAnotherSave()
    {
        QFETCH(bool, overwrite);
        TestProject p{ProjectLayout::BesideRoot};
        threeIcons(p);
        ShownWindow w(p, profile());
        QVERIFY(w.ready());
        setIconX(w.session().document(), 1, 77); // an unsaved change
        // The other program's copy is read from disk, so it lacks the unsaved 77 and still has X =
        // 10 for icon 1. That value shows whose save survived.
        ParameterImage theirs = onDisk(p);
        theirs.setIconDescription(2, QStringLiteral("theirs"));
        QString error;
        QVERIFY(writeParameterImage(p.paramPath(), theirs, &error));

        w.prompter.questionAnswers = {overwrite};
        // close() returns whether the window accepted closing: a No has to leave it open with the
        // change still in memory.
        QCOMPARE(w.dlg->close(), overwrite);
        QCOMPARE(w.dlg->isVisible(), !overwrite);
        QVERIFY(w.prompter.questions.last().contains(
            QStringLiteral("The project file has been changed by another program.")));
        QCOMPARE(onDisk(p).iconXS(1), overwrite ? 77 : 10);
    }

    void terminationSavesLikeTheCloseBox()
    {
        TestProject p{ProjectLayout::BesideRoot};
        threeIcons(p);
        ShownWindow w(p, profile());
        QVERIFY(w.ready());
        // The watcher has to exist before the signal is raised; by default SIGTERM ends the
        // process, and the test with it.
        TerminationWatcher watcher;
        connect(&watcher, &TerminationWatcher::terminationRequested, w.dlg.get(),
                &CTESSAROMDlg::closeWhenIdle);
        setIconY(w.session().document(), 2, 55);
        ::raise(SIGTERM);
        // The close runs from the event loop, not inside raise(), so the test has to keep the loop
        // turning until the window is gone.
        QTRY_VERIFY_WITH_TIMEOUT(!w.dlg->isVisible(), kEventWaitMs);
        QCOMPARE(onDisk(p).iconYS(2), 55);
    }

    void secondWindowIsReadOnly()
    {
        TestProject p{ProjectLayout::BesideRoot};
        threeIcons(p);
        TestWindow first(p, profile());
        // The order decides the roles: the first window is still open on the project, so the
        // second one gets it read-only.
        TestWindow second(p, profile());
        QVERIFY(second.dlg->windowTitle().contains(QStringLiteral("(read-only)")));
        QVERIFY(!first.dlg->windowTitle().contains(QStringLiteral("(read-only)")));
        // The document in memory still accepts the change; it is the save that is refused, which
        // the unchanged 10 on disk confirms.
        setIconX(second.session().document(), 1, 99);
        second.action("saveCommand")->trigger();
        QVERIFY(second.prompter.messages.last().contains(QStringLiteral("read-only")));
        QCOMPARE(onDisk(p).iconXS(1), 10);
    }

    void buildBoxNamesTheIconsNotStored()
    {
        TestProject p{ProjectLayout::BesideRoot};
        // None of these picture files is created, so all seven icons fail to be stored. Seven is
        // more than the five that the box lists by name.
        for (int n = 1; n <= 7; ++n)
            p.icon(n, QStringLiteral("gone%1").arg(n), QStringLiteral("/pics/gone%1.png").arg(n), 0,
                   0);
        p.save();
        TestWindow w(p, profile());
        const QString out = p.path(QStringLiteral("image.bin"));
        w.prompter.saveAnswers.push_back({out, 1});
        w.check(ids::kMsgMode)->click(); // GET BIN is a command of message mode
        w.button(ids::kGetBin)->click();
        QVERIFY(!w.prompter.messages.isEmpty());
        const QStringList lines = w.prompter.messages.last().split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("Final Addr:0,Memory used 0.00%"));
        QCOMPARE(lines.at(1), QStringLiteral("7 icons not stored:"));
        // Ten lines: the address, the count, five named icons, the pointer to the log, the path
        // written and the CRC.
        QCOMPARE(lines.size(), 10);
        QVERIFY(lines.at(2).startsWith(QStringLiteral("icon 1: ")));
        QVERIFY(lines.at(6).startsWith(QStringLiteral("icon 5: ")));
        QCOMPARE(lines.at(7), QStringLiteral("(all in the log)"));
        QCOMPARE(lines.at(8), QStringLiteral("Written to ") + out);
        // The CRC-32 of the file as zlib computes it.
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        // A file is written even though no picture was stored, so there are bytes to take a
        // checksum of.
        QVERIFY(!written.isEmpty());
        // The inner call with Z_NULL returns zlib's initial value, from which the outer call
        // continues over the data.
        const auto crc = static_cast<std::uint32_t>(
            crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(written.constData()),
                  static_cast<uInt>(written.size())));
        // Eight lower-case hex digits padded with zeros: 0x1a2b would read 00001a2b.
        QCOMPARE(lines.at(9), QStringLiteral("CRC-32 %1").arg(crc, 8, 16, QLatin1Char('0')));
    }
};

QTEST_MAIN(UndoSaveTest)
#include "undosave_test.moc"
