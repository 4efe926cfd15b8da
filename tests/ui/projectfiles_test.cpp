// SPDX-License-Identifier: MIT
// Projects from the window: the recovery copy after a crash, New, Open, Open Recent, Save As,
// Reload and Rename, each the way a user reaches it.
#include "eventwait.h"
#include "mainwindowfixture.h"
#include "session/recoveryfile.h"
#include "ui/lcd/cimagedialog.h"
#include "ui/lcd/cimageviewr.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <sys/stat.h>
#include <utime.h>

using namespace tessarom;
using namespace tessarom::test;

namespace {

// Drives the main window with real key events and menu actions while a scripted prompter answers
// its dialogs, then compares the document in memory, the file on disk, the list entries and the
// window title. Answers have to be queued before the key or action that opens the dialog, as the
// prompter is asked while that action runs. An answer to a choice is the index of the button among
// the captions offered, counted from 0. A second window on the same project serves as a probe for
// the lock: it is read-only while another window holds the file.
constexpr picgen::Rgba kBlue{0, 0, 255, 255};
const QStringList kRecoveryButtons{QStringLiteral("Restore"), QStringLiteral("Discard"),
                                   QStringLiteral("Later")};

// The project was saved a while ago: a copy written now is newer.
void makeOld(const QString& path)
{
    // utime() wants the path in the file system's own encoding. The bytes are kept in a local so
    // that the pointer from constData() stays valid during the call.
    const QByteArray name = QFile::encodeName(path);
    const struct utimbuf old
    {
        // The first field is the access time, the second the modification time. A whole minute
        // back keeps the order clear even where a file system stores times in full seconds.
        0, std::time(nullptr) - 60
    };
    ::utime(name.constData(), &old);
}

// The common starting point. Several tests compare against these names and this order: row 0 is
// icon 1 "logo", row 1 is icon 2 "badge", and message 1 is "alert".
void twoIcons(TestProject& p)
{
    p.icon(1, QStringLiteral("logo"), p.picture(QStringLiteral("a.bmp"), 8, 8, kBlue), 0, 0, 8, 8);
    p.icon(2, QStringLiteral("badge"), p.picture(QStringLiteral("b.bmp"), 8, 8, kBlue), 10, 0, 8,
           8);
    p.message(1, QStringLiteral("alert"), {1, 2});
    p.save();
    // After save(), which would otherwise set the time to now again.
    makeOld(p.paramPath());
}

// Answers the Rename dialog by typing text into its field (after clearing it), then OK.
void answerRename(ScriptedUiPrompter& prompter, const QString& text, QString* shown = nullptr)
{
    // Runs later, when the dialog is up. The text is captured by copy, so a temporary may be
    // passed; shown is captured as a pointer, so its string must live until the dialog has been
    // answered.
    prompter.dialogScripts.push_back([=](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("renameEdit"));
        // Read before the field is cleared: this is the name the dialog came up with.
        if (shown)
            *shown = edit->text();
        edit->clear();
        // Typed key by key, so that a limit on the input takes part as it does for a user.
        QTest::keyClicks(edit, text);
        dialog.accept();
        return dialog.result();
    });
}

QString recoveryPath(const TestProject& p)
{
    // Asks RecoveryFile for the name, so that the naming rule is not repeated here. The file need
    // not exist.
    return RecoveryFile(p.paramPath()).path();
}

// The window on the screen, and the start-up's question asked from the event loop's turn
// after the show (none asked before).
void showForTheOffer(TestWindow& w, qsizetype expected)
{
    // A question asked while the window was being built would already be in the list, and would be
    // mistaken below for the one that follows the show.
    QVERIFY(w.prompter.choices.isEmpty());
    QVERIFY(!w.session().document().modified());
    w.dlg->show();
    QApplication::setActiveWindow(w.dlg.get());
    QVERIFY(QTest::qWaitForWindowExposed(w.dlg.get()));
    // With 0 expected there is nothing to wait for: the comparison would hold at once and prove
    // nothing. The flush below then gives an unwanted question its chance to appear before the
    // final count.
    if (expected > 0)
        QTRY_COMPARE(w.prompter.choices.size(), expected);
    flushEvents();
    QCOMPARE(w.prompter.choices.size(), expected);
}

// Three edits, the copy written, then the window gone without closing (kill -9).
void editThreeTimesAndCrash(TestProject& p, const QString& profile)
{
    // A local of this function: leaving the function destroys the window, and that is the crash.
    ShownWindow w(p, profile);
    QVERIFY(w.ready());
    // Set before the first edit, so that the copy is written soon enough for the waits below.
    w.session().document().setRecoveryDelay(50);
    // The three edits take different ways in: F2 on the list, the menu command, then Delete. Icon
    // 1 becomes "first", icon 2 becomes "second" and is then deleted, so one icon remains.
    w.pick(0);
    answerRename(w.prompter, QStringLiteral("first"));
    QTest::keyClick(w.dlg->recordList(), Qt::Key_F2);
    w.pick(1);
    answerRename(w.prompter, QStringLiteral("second"));
    w.action("renameCommand")->trigger();
    // The yes to the question Delete asks.
    w.prompter.questionAnswers = {true};
    QTest::keyClick(w.dlg->recordList(), Qt::Key_Delete);
    QCOMPARE(int(w.session().document().image().IconCount()), 1);
    // The file may exist from the first edit on while later ones still wait to be written. The
    // next line therefore waits for the pending write too; without it the copy could lack the
    // rename or the deletion.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(recoveryPath(p)), kEventWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w.session().document().recovery().pendingWrite(), kEventWaitMs);
    // Destroyed without its close: nothing is saved, nothing is cleaned up.
}

} // namespace

class ProjectFilesTest : public ProfiledTest
{
    Q_OBJECT

public:
    ProjectFilesTest() : ProfiledTest("tessarom-projectfiles") {}

private slots:
    // Follows the copy through its life: written before the crash, offered at the next start,
    // restored as an unsaved edit, and removed once the project is saved.
    void aCrashAfterThreeEditsIsRestoredAndSaved()
    {
        TestProject p{ProjectLayout::BesideRoot};
        twoIcons(p);
        editThreeTimesAndCrash(p, profile());
        // The project file still has the old name, so "first" can come back from the recovery copy
        // alone.
        QCOMPARE(onDisk(p).iconDescription(1), QStringLiteral("logo"));

        // Answer 0 is Restore. It is passed in at construction, ahead of the show that brings the
        // question.
        TestWindow next(p, profile(), false,
                        [](ScriptedUiPrompter& prompter) { prompter.choiceAnswers = {0}; });
        showForTheOffer(next, 1);
        const QString offer = next.prompter.choices.front();
        // Start and end are checked apart, because the text between "from " and " were recovered"
        // is not fixed.
        QVERIFY2(offer.startsWith(
                     QStringLiteral("TESSAROM|Unsaved changes to %1 from ").arg(p.paramPath())),
                 qPrintable(offer));
        QVERIFY(
            offer.endsWith(QStringLiteral(" were recovered. Restore them?|Restore,Discard,Later")));
        const ParameterImage& image = next.session().document().image();
        QCOMPARE(image.iconDescription(1), QStringLiteral("first"));
        QCOMPARE(int(image.IconCount()), 1);
        // Restoring does not write the project: the window counts as modified, and the step can be
        // undone like any other edit.
        QVERIFY(next.dlg->isWindowModified());
        QCOMPARE(next.action("undoCommand")->text(),
                 QStringLiteral("&Undo Restore unsaved changes"));
        QCOMPARE(next.entries(), QStringList{QStringLiteral("     1-first")});
        QVERIFY(next.button(ids::kShowLcd)->isEnabled()); // the restored record is shown

        // Shortcuts are delivered to the active window, so the key must not be sent earlier.
        QVERIFY(QTest::qWaitForWindowActive(next.dlg.get()));
        QTest::keySequence(next.dlg.get(), QKeySequence::Save);
        QCOMPARE(onDisk(p).iconDescription(1), QStringLiteral("first"));
        QCOMPARE(int(onDisk(p).IconCount()), 1);
        QVERIFY(!next.dlg->isWindowModified());
        // Saving has made the copy needless. Were it left, the next start could offer changes that
        // are already in the file.
        QVERIFY(!QFileInfo::exists(recoveryPath(p)));
    }

    // Closing the box gives -1 and must count as Later, not as Discard: unsaved work is dropped on
    // a clear answer, not by Escape.
    void discardLaterAndEscapeAtTheOffer_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("offeredAgain");
        QTest::newRow("Discard") << 1 << false;
        QTest::newRow("Later") << 2 << true;
        QTest::newRow("box closed") << -1 << true;
    }
    // Three runs on one project: the first crashes, the second answers the offer and makes an edit
    // of its own, the third shows whether the offer comes back.
    void discardLaterAndEscapeAtTheOffer()
    {
        QFETCH(int, answer);
        QFETCH(bool, offeredAgain);
        TestProject p{ProjectLayout::BesideRoot};
        twoIcons(p);
        editThreeTimesAndCrash(p, profile());
        {
            TestWindow w(p, profile(), false,
                         [=](ScriptedUiPrompter& prompter) { prompter.choiceAnswers = {answer}; });
            showForTheOffer(w, 1);
            // None of the three answers may change the document: it stays as saved and unmodified.
            QCOMPARE(w.session().document().image().iconDescription(1), QStringLiteral("logo"));
            QVERIFY(!w.dlg->isWindowModified());
            // This run's own edits are kept beside the copy put off, never over it.
            w.session().document().setRecoveryDelay(10);
            w.select(1);
            answerRename(w.prompter, QStringLiteral("again"));
            w.action("renameCommand")->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(recoveryPath(p)), kEventWaitMs);
            w.dlg->close(); // saves: its own copy goes
            // The usual name is free again here, yet after Later the next start must still make
            // its offer. The copy put off therefore has to survive under another name.
            QVERIFY(!QFileInfo::exists(recoveryPath(p)));
        }
        // The close above has just saved the project, which makes it newer than the copy put off.
        // Ageing it lets that copy count as the newer one again.
        makeOld(p.paramPath());
        TestWindow again(p, profile());
        showForTheOffer(again, offeredAgain ? 1 : 0);
    }

    // Leaves a modified project three times, by Cancel, Save and Discard, and checks after each
    // which file is open and what was written.
    void openRecentAndSwitchingAsksAboutUnsavedChanges()
    {
        TestProject p{ProjectLayout::BesideRoot};
        twoIcons(p);
        TestProject other{ProjectLayout::BesideRoot};
        other.icon(1, QStringLiteral("elsewhere"), QString(), 0, 0);
        other.save();
        ShownWindow w(p, profile());
        QVERIFY(w.ready());
        w.pick(0);
        answerRename(w.prompter, QStringLiteral("changed"));
        QTest::keyClick(w.dlg->recordList(), Qt::Key_F2);
        QVERIFY(w.dlg->isWindowModified());

        // Cancel: nothing changes.
        w.prompter.openAnswers = {other.paramPath()};
        // Index 2 of Save, Discard, Cancel.
        w.prompter.choiceAnswers = {2};
        QTest::keyClick(w.dlg.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(
            w.prompter.choices,
            QStringList{QStringLiteral("TESSAROM|Save the changes to %1 first?|Save,Discard,Cancel")
                            .arg(p.paramPath())});
        QCOMPARE(w.session().document().path(), p.paramPath());
        QCOMPARE(w.session().document().image().iconDescription(1), QStringLiteral("changed"));

        // Save, then the other project opens with its lock; the first one's is free.
        w.prompter.openAnswers = {other.paramPath()};
        // Index 0, Save: the edit must reach the first project's file before the window moves on.
        w.prompter.choiceAnswers = {0};
        QTest::keyClick(w.dlg.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(onDisk(p).iconDescription(1), QStringLiteral("changed"));
        QCOMPARE(w.session().document().path(), other.paramPath());
        QCOMPARE(w.entries(), QStringList{QStringLiteral("     1-elsewhere")});
        // The title holds the bare file name, so the path compared above is what identifies the
        // project. "[*]" is Qt's place for the modified mark and stays in the string windowTitle()
        // returns.
        QCOMPARE(w.dlg->windowTitle(), QStringLiteral("TESSAROM V1.01 - varnholt.pa[*]"));
        QVERIFY(!w.dlg->isWindowModified());
        {
            // Writable, so the lock on the first project was released. The block ends this window
            // before the first one goes back to that project and needs the lock itself.
            TestWindow second(p, profile());
            QVERIFY(!second.session().document().readOnly());
        }

        // Open Recent lists both, newest first; Discard drops an edit and goes back.
        QMenu* recent = w.dlg->findChild<QMenu*>(QStringLiteral("recentMenu"));
        QVERIFY(recent->isEnabled());
        QCOMPARE(recent->actions().size(), 2);
        QVERIFY(recent->actions().at(0)->text().endsWith(other.paramPath()));
        QVERIFY(recent->actions().at(1)->text().endsWith(p.paramPath()));
        w.pick(0);
        answerRename(w.prompter, QStringLiteral("dropped"));
        QTest::keyClick(w.dlg->recordList(), Qt::Key_F2);
        // Index 1, Discard.
        w.prompter.choiceAnswers = {1};
        // Entry 1 is the older one, the project opened first. The actions are read before the
        // switch, which may reorder the list.
        recent->actions().at(1)->trigger();
        QCOMPARE(w.session().document().path(), p.paramPath());
        // "dropped" was not written to the project left behind, while "changed", saved earlier, is
        // read back from the first.
        QCOMPARE(onDisk(other).iconDescription(1), QStringLiteral("elsewhere"));
        QCOMPARE(w.entries().first(), QStringLiteral("     1-changed"));
    }

    // A file opened from the window that is no project (another program's "default.pa")
    // is replaced only after Replace, as one named at start-up; Cancel leaves the window on
    // its project and the file as it was.
    void openingAFileThatIsNoProjectAsksFirst()
    {
        TestProject p{ProjectLayout::BesideRoot};
        twoIcons(p);
        const QString other = p.path(QStringLiteral("default.pa"));
        // 40 bytes with the line end; the question is expected to name this size.
        const QByteArray content("load-module module-native-protocol-unix\n");
        {
            QFile file(other);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), qint64(content.size()));
        }
        makeOld(other);
        ShownWindow w(p, profile());
        QVERIFY(w.ready());
        // The first arg() fills both places of %1 with the path, the second fills %2, which gives
        // "... is 40 bytes, not a TESSAROM project".
        const QString question =
            QStringLiteral("TESSAROM|%1 is %2 bytes, not a TESSAROM project. Replace it with an "
                           "empty project? The old content is kept as %1.bak.|Replace,Cancel")
                .arg(other)
                .arg(content.size());

        w.prompter.openAnswers = {other};
        // This box has two buttons, so Cancel is index 1 here and not 2.
        w.prompter.choiceAnswers = {1};
        QTest::keyClick(w.dlg.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(w.prompter.choices, QStringList{question});
        QCOMPARE(w.session().document().path(), p.paramPath());
        QCOMPARE(w.entries(),
                 (QStringList{QStringLiteral("     1-logo"), QStringLiteral("     2-badge")}));
        QVERIFY(!w.session().document().readOnly());
        {
            QFile file(other);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), content);
        }
        // Cancel must leave no trace: neither changed content nor a backup.
        QVERIFY(!QFileInfo::exists(other + QStringLiteral(".bak")));
        {
            TestWindow second(p, profile());
            QVERIFY(second.session().document().readOnly()); // the first window still holds it
        }

        // Emptied so that the comparison after the second try sees that try's question alone.
        w.prompter.choices.clear();
        w.prompter.openAnswers = {other};
        w.prompter.choiceAnswers = {0};
        QTest::keyClick(w.dlg.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(w.prompter.choices, QStringList{question});
        QCOMPARE(w.session().document().path(), other);
        // Replace writes a project of full size even though it is empty, and the 40 old bytes move
        // to the .bak file.
        QCOMPARE(QFileInfo(other).size(), qint64(layout::kFileSize));
        QFile kept(other + QStringLiteral(".bak"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), content);
        QCOMPARE(w.dlg->recordList()->count(), 0);
    }

    // One window goes through all three commands in turn, so each step starts from the file the
    // step before left open.
    void newSaveAsAndReload()
    {
        TestProject p{ProjectLayout::BesideRoot};
        twoIcons(p);
        ShownWindow w(p, profile());
        QVERIFY(w.ready());

        // Save As under a new name: the window edits that file from now on.
        const QString copy = p.path(QStringLiteral("copy.pa"));
        w.pick(1);
        answerRename(w.prompter, QStringLiteral("renamed"));
        QTest::keyClick(w.dlg->recordList(), Qt::Key_F2);
        w.prompter.saveAnswers = {{copy, 1}};
        QTest::keyClick(w.dlg.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(w.prompter.calls.contains(
            QStringLiteral("save|TESSAROM project (*.pa);;All files (*)")));
        QCOMPARE(w.session().document().path(), copy);
        QCOMPARE(w.dlg->windowTitle(), QStringLiteral("TESSAROM V1.01 - copy.pa[*]"));
        QVERIFY(!w.dlg->isWindowModified());
        // The rename went to the copy alone; the original keeps what was last saved in it.
        QCOMPARE(onDisk(p).iconDescription(2), QStringLiteral("badge"));

        // Reload after another program wrote the file.
        ParameterImage changed = w.session().document().image();
        changed.setIconDescription(1, QStringLiteral("outside"));
        QString error;
        QVERIFY(writeParameterImage(copy, changed, &error));
        w.action("reloadCommand")->trigger();
        QCOMPARE(w.session().document().image().iconDescription(1), QStringLiteral("outside"));
        QVERIFY(!w.dlg->isWindowModified());

        // New: an empty project at a new name; an existing name is refused.
        w.prompter.saveAnswers = {{p.paramPath(), 1}};
        w.action("newProjectCommand")->trigger();
        QVERIFY(w.prompter.messages.last().contains(QStringLiteral("exists already")));
        QCOMPARE(w.session().document().path(), copy);
        // Given without a suffix: "fresh" must become "fresh.pa".
        const QString fresh = p.path(QStringLiteral("fresh"));
        w.prompter.saveAnswers = {{fresh, 1}};
        w.action("newProjectCommand")->trigger();
        QCOMPARE(w.session().document().path(), fresh + QStringLiteral(".pa"));
        QCOMPARE(QFileInfo(fresh + QStringLiteral(".pa")).size(), qint64(layout::kFileSize));
        QCOMPARE(w.dlg->recordList()->count(), 0);
    }

    // Open, Open Recent, New and Reload: the LCD and its readout show the record the window
    // now stands at, without a further selection.
    void theLcdShowsTheProjectSwitchedTo_data()
    {
        // The readouts are 16-bit colours with 5, 6 and 5 bits. Green 255 keeps its top six bits,
        // 63, and 63 << 5 is 07E0; white is FFFF, which is what the empty project of New shows.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("readout");
        QTest::newRow("Open") << "open"
                              << "C16:07E0";
        QTest::newRow("Open Recent") << "recent"
                                     << "C16:07E0";
        QTest::newRow("New") << "new"
                             << "C16:FFFF";
        QTest::newRow("Reload") << "reload"
                                << "C16:07E0";
    }
    // Puts a red picture on the LCD, moves the mouse over it once, switches the project in one of
    // four ways, and expects picture and readout to follow by themselves.
    void theLcdShowsTheProjectSwitchedTo()
    {
        QFETCH(QString, how);
        QFETCH(QString, readout);
        TestProject p{ProjectLayout::BesideRoot};
        p.icon(1, QStringLiteral("red"), p.picture(QStringLiteral("r.bmp"), 8, 8, {255, 0, 0, 255}),
               2, 2, 8, 8);
        p.save();
        // The root folder stays the window's: the other project's picture lies under it.
        const QString green = p.picture(QStringLiteral("g.bmp"), 8, 8, {0, 255, 0, 255});
        TestProject other{ProjectLayout::BesideRoot};
        other.icon(1, QStringLiteral("green"), green, 2, 2, 8, 8);
        other.save();
        ShownWindow w(p, profile());
        QVERIFY(w.ready());
        // Opening the other project and then this one leaves the other at entry 1 of the recent
        // list, the entry triggered further down.
        if (how == QLatin1String("recent")) {
            // Both in the list: the other project once opened, then this one again.
            for (const QString& path : {other.paramPath(), p.paramPath()}) {
                w.prompter.openAnswers = {path};
                w.action("openCommand")->trigger();
            }
            QCOMPARE(w.session().document().path(), p.paramPath());
        }
        w.pick(0);
        w.dlg->OnShowLcd();
        CIMageDialog* lcd = w.dlg->lcdDialog();
        QVERIFY(QTest::qWaitForWindowExposed(lcd));
        CImageViewr* surface = w.dlg->lcdSurface();
        // Inside the 8 x 8 pictures, which both projects place at 2,2 and which thus reach to 9,9.
        const QPointF at(5, 5);
        QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        // The one mouse move of the test, sent straight to the surface so that the real pointer
        // plays no part. After the switch no further move follows, so the readout has to be
        // renewed without one.
        QCoreApplication::sendEvent(surface, &move);
        // Finds the colour pane by its prefix rather than by a fixed place. An empty result means
        // that no colour is shown yet, and the comparisons using it try again.
        const auto colourShown = [&] {
            for (int i = 2; i < 4; ++i)
                if (lcd->pane(i) && lcd->pane(i)->text().startsWith(QLatin1String("C16:")))
                    return lcd->pane(i)->text();
            return QString();
        };
        QTRY_COMPARE(colourShown(), QStringLiteral("C16:F800"));
        // The mask drops the alpha byte, leaving red, green and blue. Pure red is FF0000 here and
        // F800 in the readout: 31 << 11.
        QCOMPARE(surface->grab().toImage().pixel(5, 5) & 0xFFFFFFu, 0xFF0000u);

        if (how == QLatin1String("open")) {
            w.prompter.openAnswers = {other.paramPath()};
            w.action("openCommand")->trigger();
        } else if (how == QLatin1String("recent")) {
            auto* recent = w.dlg->findChild<QMenu*>(QStringLiteral("recentMenu"));
            // The menu is not opened on the screen, so its signal is sent by hand, for whatever
            // prepares the entries on opening.
            emit recent->aboutToShow();
            recent->actions().at(1)->trigger();
        } else if (how == QLatin1String("new")) {
            w.prompter.saveAnswers = {{p.path(QStringLiteral("empty.pa")), 1}};
            w.action("newProjectCommand")->trigger();
        } else {
            // Another program gave icon 1 another picture.
            ParameterImage changed = w.session().document().image();
            changed.setIconPicturePath(1, green);
            QString error;
            QVERIFY(writeParameterImage(p.paramPath(), changed, &error));
            w.action("reloadCommand")->trigger();
        }
        // No message may have come up on the way. Joined into one string, an unexpected text
        // appears in the failure output.
        QCOMPARE(w.prompter.messages.join(QLatin1Char('\n')), QString());
        QTRY_COMPARE(colourShown(), readout);
        // The same colours as in the readout column, in 24 bits: FFFF becomes FFFFFF and 07E0
        // becomes 00FF00.
        const QRgb expected = readout == QLatin1String("C16:FFFF") ? 0xFFFFFFu : 0x00FF00u;
        QCOMPARE(surface->grab().toImage().pixel(5, 5) & 0xFFFFFFu, expected);
    }

    void aSaveThatFailsOffersSaveAs()
    {
        TestProject p{ProjectLayout::BesideRoot};
        twoIcons(p);
        // Must be built before the second window to get the lock, and must stay alive to the end
        // so that the project remains held.
        TestWindow holder(p, profile());
        TestWindow w(p, profile()); // read-only: the project is held
        QVERIFY(w.session().document().readOnly());
        const QString copy = p.path(QStringLiteral("mine.pa"));
        // One Save command uses both answers: the yes to the question, then the new name. Without
        // them queued the window could not move on to its own file.
        w.prompter.questionAnswers = {true};
        w.prompter.saveAnswers = {{copy, 1}};
        w.action("saveCommand")->trigger();
        QVERIFY(w.prompter.messages.last().contains(QStringLiteral("read-only")));
        QCOMPARE(w.session().document().path(), copy);
        // The new file belongs to this window, so it may write again, and the held project has
        // kept its content.
        QVERIFY(!w.session().document().readOnly());
        QCOMPARE(onDisk(p).iconDescription(1), QStringLiteral("logo"));
    }

    void renameKeepsToEightCharactersAsTyped_data()
    {
        QTest::addColumn<bool>("messages");
        QTest::newRow("icon") << false;
        QTest::newRow("message") << true;
    }
    // The same steps run for icons and for messages: eleven letters typed, eight kept, then
    // undone.
    void renameKeepsToEightCharactersAsTyped()
    {
        QFETCH(bool, messages);
        TestProject p{ProjectLayout::BesideRoot};
        twoIcons(p);
        ShownWindow w(p, profile());
        QVERIFY(w.ready());
        if (messages) {
            // Switches the list to the messages, so that row 0 is "alert" instead of "logo" and F2
            // renames a message.
            QTest::mouseClick(w.check(ids::kMsgMode), Qt::LeftButton);
            flushEvents();
        }
        w.pick(0);
        QString shown;
        answerRename(w.prompter, QStringLiteral("abcdefghijk"), &shown);
        QTest::keyClick(w.dlg->recordList(), Qt::Key_F2);
        QCOMPARE(shown, messages ? QStringLiteral("alert") : QStringLiteral("logo"));
        // A reference into the document: after the undo below it shows the old name again without
        // being fetched anew.
        const ParameterImage& image = w.session().document().image();
        QCOMPARE(messages ? image.messageDescription(1) : image.iconDescription(1),
                 QStringLiteral("abcdefgh"));
        QCOMPARE(w.entries().first(), QStringLiteral("     1-abcdefgh"));
        // Renaming must not lose the user's place in the list.
        QCOMPARE(w.dlg->recordList()->currentRow(), 0);
        QCOMPARE(w.action("undoCommand")->text(), messages
                                                      ? QStringLiteral("&Undo Rename message 1")
                                                      : QStringLiteral("&Undo Rename icon 1"));
        QTest::keyClick(w.dlg.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(messages ? image.messageDescription(1) : image.iconDescription(1),
                 messages ? QStringLiteral("alert") : QStringLiteral("logo"));
        // Undo has led back to the saved state, so the modified mark goes as well.
        QVERIFY(!w.dlg->isWindowModified());
    }
};

QTEST_MAIN(ProjectFilesTest)
#include "projectfiles_test.moc"
