// SPDX-License-Identifier: MIT
// The window and the file other programs share with it: a change made elsewhere told when it
// happens, File > Reload, a lock taken when its holder leaves, and SIGTERM while a question
// is on the screen.
#include "app/terminationwatcher.h"
#include "eventwait.h"
#include "mainwindowfixture.h"
#include "project/parameterfile.h"
#include "project/projectlock.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <memory>

using namespace tessarom;
using namespace tessarom::test;

namespace {

constexpr picgen::Rgba kBlue{0, 0, 255, 255};

void twoIcons(TestProject& p)
{
    for (int n = 1; n <= 2; ++n)
        p.icon(n, QStringLiteral("icon%1").arg(n),
               p.picture(QStringLiteral("p%1.bmp").arg(n), 8, 8, kBlue), 10 * n, 0, 8, 8);
    p.save();
}

// Another program saves the project with icon 1 at x.
void saveElsewhere(const TestProject& p, int x)
{
    ParameterImage other = onDisk(p);
    other.setIconXS(1, static_cast<std::uint16_t>(x));
    QString error;
    QVERIFY2(writeParameterImage(p.paramPath(), other, &error), qPrintable(error));
}

// Every question is a real modal message box with its own event loop, as on the desktop.
// A box still open after a long while is closed, so that a fault fails the test instead of
// hanging it.
class ModalPrompter : public ScriptedUiPrompter
{
public:
    bool question(const QString& text, const QString& caption) override
    {
        ScriptedUiPrompter::question(text, caption);
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No);
        QTimer::singleShot(20000, &box, [this, &box] {
            ++stillWaiting;
            box.reject();
        });
        if (onShown)
            QTimer::singleShot(0, &box, onShown);
        const int answer = box.exec();
        ++returned;
        return answer == QMessageBox::Yes;
    }
    std::function<void()> onShown;
    int stillWaiting = 0; // boxes nobody closed
    int returned = 0;
};

QString windowTitleOf(const TestWindow& w)
{
    return w.dlg->windowTitle();
}

} // namespace

class FileChangeTest : public ProfiledTest
{
    Q_OBJECT

public:
    FileChangeTest() : ProfiledTest("tessarom-filechange") {}

private slots:
    void changeElsewhereWithUnsavedEditsIsToldAndReloadBringsItBack()
    {
        TestProject p{ProjectLayout::BesideRoot};
        twoIcons(p);
        ShownWindow w(p, profile());
        QVERIFY(w.ready());
        auto* bar = w.dlg->findChild<QWidget*>(QStringLiteral("changedElsewhereBar"));
        QVERIFY(bar);
        QVERIFY(!bar->isVisible());
        setIconY(w.session().document(), 2, 44); // an edit not saved yet
        saveElsewhere(p, 77);
        QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), kEventWaitMs);
        QVERIFY(w.session().log().text().contains(
            QStringLiteral("The project file was changed by another program.")));
        QCOMPARE(w.session().document().image().iconYS(2), 44); // the edits stay until asked

        // File > Reload asks first; No keeps the edits.
        QAction* reload = w.dlg->findChild<QAction*>(QStringLiteral("reloadCommand"));
        QVERIFY(reload);
        QVERIFY(w.dlg->fileMenu()->actions().contains(reload));
        w.prompter.questionAnswers = {false};
        reload->trigger();
        QCOMPARE(w.prompter.questions.size(), 1);
        QVERIFY(
            w.prompter.questions.last().contains(QStringLiteral("Discard the unsaved changes")));
        QCOMPARE(w.session().document().image().iconYS(2), 44);
        QVERIFY(bar->isVisible());

        // The bar's Reload, Yes: the other program's file is the project again.
        w.prompter.questionAnswers = {true};
        w.dlg->findChild<QPushButton*>(QStringLiteral("changedElsewhereReload"))->click();
        QCOMPARE(w.session().document().image().iconXS(1), 77);
        QCOMPARE(w.session().document().image().iconYS(2), 0);
        QVERIFY(!w.session().document().modified());
        QVERIFY(!bar->isVisible());
        QVERIFY(!w.session().document().history().canUndo());
    }

    void readOnlyWindowTakesTheLockWhenTheHolderLeaves()
    {
        TestProject p{ProjectLayout::BesideRoot};
        twoIcons(p);
        auto holder = std::make_unique<ProjectLock>(p.paramPath());
        QVERIFY(holder->held());
        ShownWindow w(p, profile());
        QVERIFY(w.ready());
        QVERIFY(windowTitleOf(w).contains(QStringLiteral("(read-only)")));
        saveElsewhere(p, 66); // the holder saves, then leaves
        holder.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!windowTitleOf(w).contains(QStringLiteral("(read-only)")),
                                 kEventWaitMs);
        QVERIFY(!w.session().document().readOnly());
        QVERIFY(w.session().log().text().contains(QStringLiteral("no longer open elsewhere")));
        QTRY_COMPARE_WITH_TIMEOUT(int{w.session().document().image().iconXS(1)}, 66, kEventWaitMs);
        setIconY(w.session().document(), 1, 5);
        QCOMPARE(w.session().document().save(), ProjectDocument::SaveOutcome::Saved);
        QCOMPARE(onDisk(p).iconYS(1), 5);
        QCOMPARE(ProjectLock(p.paramPath()).state(), ProjectLock::State::HeldElsewhere);
    }

    // SIGTERM arrives while the Delete question is open. The question ends with its default
    // answer, the work is saved where no question is needed, and the window ends.
    void terminationDuringAQuestionEndsWithoutWaiting_data()
    {
        QTest::addColumn<bool>("changedElsewhere");
        QTest::newRow("file as it was read: saved") << false;
        QTest::newRow("file changed elsewhere: left to the other program") << true;
    }
    void terminationDuringAQuestionEndsWithoutWaiting()
    {
        QFETCH(bool, changedElsewhere);
        TestProject p{ProjectLayout::BesideRoot};
        twoIcons(p);
        auto prompter = std::make_unique<ModalPrompter>();
        ModalPrompter& modal = *prompter;
        TestWindow w(p, profile());
        // The window's own prompter is replaced by the modal one for what follows.
        w.dlg->session().setPrompter(&modal);
        w.dlg->show();
        QVERIFY(QTest::qWaitForWindowActive(w.dlg.get()));
        TerminationWatcher watcher;
        QVERIFY(watcher.active());
        connect(&watcher, &TerminationWatcher::terminationRequested, w.dlg.get(),
                &CTESSAROMDlg::endOnTermination);
        setIconY(w.session().document(), 2, 55);
        if (changedElsewhere)
            saveElsewhere(p, 88);
        modal.onShown = [] { ::raise(SIGTERM); };
        // A question from the window's session, as Delete or a save asks it.
        const bool answer =
            modal.question(QStringLiteral("Delete icon 2?"), QStringLiteral("Delete"));
        QVERIFY(!answer);
        QCOMPARE(modal.stillWaiting, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!w.dlg->isVisible(), kEventWaitMs);
        // The end asked nothing more.
        QCOMPARE(modal.questions.size(), 1);
        QCOMPARE(modal.returned, 1);
        QCOMPARE(int{onDisk(p).iconYS(2)}, changedElsewhere ? 0 : 55);
        QCOMPARE(int{onDisk(p).iconXS(1)}, changedElsewhere ? 88 : 10);
        w.dlg->session().setPrompter(&w.prompter);
    }
};

QTEST_MAIN(FileChangeTest)
#include "filechange_test.moc"
