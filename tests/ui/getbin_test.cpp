// SPDX-License-Identifier: MIT
// "GET BIN" from the main window: dialogs, the pass, the file and the report.
#include "eventwait.h"
#include "flash/flashbuild.h"
#include "flash/flashimage.h"
#include "flash/flashoutput.h"
#include "flash/loadpicture.h"
#include "flash/pictureworkspace.h"
#include "mainwindowfixture.h"
#include "pictures/picturebuffers.h"
#include "ui/lcd/cimagedialog.h"

#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

using namespace tessarom;
using namespace tessarom::test;

namespace {

// The box after a build opens with the report line as it always read.
QString reportLine(const QString& box)
{
    // Takes the text up to the first line break, or the whole text when there is none, so whatever
    // the box adds below the report line does not disturb the comparisons.
    return box.section(QLatin1Char('\n'), 0, 0);
}

// What the core's build pass writes for the project, on state of its own.
QByteArray referenceBuild(const TestProject& p, const QString& path)
{
    // A workspace of its own keeps the window's flash, view and selection out of the reference. No
    // window sets the frame size here, so it is given by hand before the pass.
    PictureWorkspace w;
    w.view.frameWidth = 480;
    w.view.frameHeight = 272;
    RecordingPrompter prompter;
    // The context only points at the prompter, which therefore has to live until runFlashBuild
    // returns.
    w.ctx.prompter = &prompter;
    const FlashBuildResult result = runFlashBuild(w.ctx, w.descriptor, p.image(), p.root());
    QString error;
    // A failed write comes back as an empty array. The caller compares it with an image of at
    // least 64 KiB, so the failure shows up as a mismatch there.
    if (!writeFlashOutput(*w.flash, result.finalAddr, path, &error))
        return QByteArray();
    return readAll(path);
}

} // namespace

// Each test makes its own project and window and scripts the answers to the dialogs before it
// clicks, because the click on GET BIN returns only after the build has ended. The expected sizes
// and report lines all follow from the icons that project() sets up, so a change there has to be
// carried through the tests.
class GetBinTest : public ProfiledTest
{
    Q_OBJECT

public:
    GetBinTest() : ProfiledTest("tessarom-getbin") {}

private:
    // Icon 1 100 x 50, icon 2 without picture, icon 3 a 20 x 10 picture, icon 4 a missing file.
    void project(TestProject& p)
    {
        // At two bytes a pixel icon 1 takes 100 x 50 x 2 = 10,000 bytes and icon 3 takes 20 x 10 x
        // 2 = 400. Icons 2 and 4 add nothing, which gives the 10,400 data bytes the tests count
        // on.
        p.icon(1, QStringLiteral("A"),
               p.picture(QStringLiteral("a.bmp"), 100, 50, {10, 20, 30, 255}), 0, 0, 100, 50);
        p.icon(2, QStringLiteral("B"), QString(), 0, 0);
        p.icon(3, QStringLiteral("C"),
               p.picture(QStringLiteral("c.bmp"), 20, 10, {200, 100, 50, 255}), 4, 4, 20, 10);
        p.icon(4, QStringLiteral("D"), QStringLiteral("/pics/missing.png"), 0, 0);
        p.message(1, QStringLiteral("m"), {1, 3});
        p.save();
    }

    // The window in message mode, as a build always starts.
    static void messageMode(TestWindow& w)
    {
        // GET BIN can be clicked only in message mode, so this comes before the first build of a
        // test. A failed check in here returns from this helper only: the test is marked as failed
        // but its body runs on.
        w.clearFlashTable();
        w.check(ids::kMsgMode)->click();
        QVERIFY(w.button(ids::kGetBin)->isEnabled());
    }

private slots:
    // Checks one whole build from the click to the state it leaves: the save dialog, the file, the
    // report, the selection and the log.
    void buildWritesWhatTheCoreWrites()
    {
        TestProject p{ProjectLayout::BesideRoot};
        project(p);
        TestWindow w(p, profile());
        messageMode(w);
        const QString out = p.path(QStringLiteral("image.bin"));
        // The answer has to be queued before the click, since the dialog is asked for while the
        // click is still being handled.
        w.prompter.saveAnswers.push_back({out, kFileTypeBin});
        w.button(ids::kGetBin)->click();
        QCOMPARE(w.prompter.calls.first(), QStringLiteral("save|Binary(*.bin);;Inter Hex(*.hex)"));
        const QByteArray written = readAll(out);
        // 100 x 50 and 20 x 10 16-bit pictures behind the 64 KiB table.
        QCOMPARE(written.size(), 65536 + 10000 + 400);
        // The size alone would not notice wrong pixels or table entries, so the bytes are compared
        // with a separate run of the build pass.
        QCOMPARE(written, referenceBuild(p, p.path(QStringLiteral("reference.bin"))));
        // The address counts from the end of the table: 10,000 + 400 = 10,400 bytes, which is 28A0
        // in hex. The 65,536 table bytes are in the file but not in this figure.
        QCOMPARE(reportLine(w.prompter.messages.last()),
                 QStringLiteral("Final Addr:28A0,Memory used 0.12%"));
        QCOMPARE(w.dlg->session().builds().lastReport(), reportLine(w.prompter.messages.last()));
        // The window ends in icon mode with the last icon selected.
        QCOMPARE(w.dlg->session().cursor().mode(), 0);
        QVERIFY(!w.check(ids::kMsgMode)->isChecked());
        QVERIFY(!w.button(ids::kGetBin)->isEnabled());
        // Rows count from 0 and icon numbers from 1, so row 3 is icon 4. The selection ends there
        // even though that icon's picture is missing.
        QCOMPARE(w.dlg->recordList()->currentRow(), 3);
        QCOMPARE(w.dlg->session().cursor().number(), 4);
        QVERIFY(w.dlg->lcdDialog()->isVisible());
        // The icon whose picture could not be stored is named in the log.
        QVERIFY(w.dlg->session().log().text().contains(QStringLiteral("icon 4 not stored: ") +
                                                       p.root() +
                                                       QStringLiteral("/pics/missing.png")));
        // An icon with no picture set is not a failure, so icon 2 must not turn up in the log as
        // icon 4 does.
        QVERIFY(!w.dlg->session().log().text().contains(QStringLiteral("icon 2 ")));
    }

    // Runs the command line program as a separate process on the same parameter file and root, so
    // both ways to build must agree byte for byte.
    void buildWritesWhatTheCliWrites()
    {
        TestProject p{ProjectLayout::BesideRoot};
        project(p);
        TestWindow w(p, profile());
        messageMode(w);
        const QString gui = p.path(QStringLiteral("gui.bin"));
        w.prompter.saveAnswers.push_back({gui, kFileTypeBin});
        w.button(ids::kGetBin)->click();
        const QString cli = p.path(QStringLiteral("cli.bin"));
        QProcess process;
        process.start(QStringLiteral(TESSAROM_CLI),
                      {QStringLiteral("build"), QStringLiteral("--project"), p.paramPath(),
                       QStringLiteral("--root"), p.root(), QStringLiteral("--output"), cli});
        // A program that does not start or does not end within a minute fails here, before the
        // files are compared.
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(readAll(gui), readAll(cli));
    }

    void extensionRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("hex");
        // The ending decides before the chosen type does: "image.hex" stays a hex file under type
        // 1. The type counts only when no known ending is there, so "image" becomes image.bin or
        // image.hex.
        QTest::newRow("bin type, no ending") << "image" << 1 << "image.bin" << false;
        QTest::newRow("hex type, no ending") << "image" << 2 << "image.hex" << true;
        QTest::newRow(".hex under bin type") << "image.hex" << 1 << "image.hex" << true;
        // Endings are matched with their case, so ".BIN" is not taken as one and ".bin" is added
        // after it.
        QTest::newRow("upper-case ending") << "image.BIN" << 1 << "image.BIN.bin" << false;
    }
    void extensionRule()
    {
        QFETCH(QString, typed);
        QFETCH(int, type);
        QFETCH(QString, written);
        QFETCH(bool, hex);
        TestProject p{ProjectLayout::BesideRoot};
        project(p);
        TestWindow w(p, profile());
        messageMode(w);
        w.prompter.saveAnswers.push_back({p.path(typed), type});
        w.button(ids::kGetBin)->click();
        const QByteArray bytes = readAll(p.path(written));
        QVERIFY(!bytes.isEmpty());
        if (hex) {
            // Intel HEX is text in which each record starts with a colon, and 00000001FF is its
            // end-of-file record. Finding it last shows that the file was written to its end.
            QVERIFY(bytes.startsWith(':'));
            QVERIFY(bytes.trimmed().endsWith(":00000001FF"));
        } else {
            QCOMPARE(bytes.size(), 65536 + 10400);
        }
        // A report for both outputs.
        QCOMPARE(reportLine(w.prompter.messages.last()),
                 QStringLiteral("Final Addr:28A0,Memory used 0.12%"));
    }

    void overwriteNoLeavesTheFile()
    {
        TestProject p{ProjectLayout::BesideRoot};
        project(p);
        TestWindow w(p, profile());
        messageMode(w);
        const QString out = p.path(QStringLiteral("image.bin"));
        {
            QFile old(out);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old content");
        }
        // Taken before the click, so that the comparison below shows whether the refused build
        // stored icon 1 again.
        const PictureEntry before = w.flash().entry(1);
        w.prompter.saveAnswers.push_back({out, kFileTypeBin});
        w.prompter.questionAnswers.push_back(false);
        w.button(ids::kGetBin)->click();
        QCOMPARE(w.prompter.questions,
                 QStringList{QStringLiteral("File over write|") + out +
                             QStringLiteral(" Already Exsits, Overwrite it?")});
        QCOMPARE(readAll(out), QByteArray("old content"));
        QCOMPARE(w.flash().entry(1).width, before.width);
        QCOMPARE(w.dlg->session().cursor().mode(), 1); // nothing ran
        QVERIFY(w.prompter.messages.isEmpty());
    }

    void overwriteYesReplacesTheFile()
    {
        TestProject p{ProjectLayout::BesideRoot};
        project(p);
        TestWindow w(p, profile());
        messageMode(w);
        const QString out = p.path(QStringLiteral("image"));
        // The temporary QFile creates an empty file and closes it at the end of the statement. The
        // file carries the ending while the typed name does not, so the question comes up only if
        // the ending is added before the check for an existing file.
        QFile(out + QStringLiteral(".bin")).open(QIODevice::WriteOnly);
        w.prompter.saveAnswers.push_back({out, kFileTypeBin});
        w.prompter.questionAnswers.push_back(true);
        w.button(ids::kGetBin)->click();
        // The question names the path the extension rule made.
        QVERIFY(w.prompter.questions.first().contains(out + QStringLiteral(".bin Already")));
        // The full image size proves that the empty file was replaced after the Yes.
        QCOMPARE(readAll(out + QStringLiteral(".bin")).size(), 65536 + 10400);
    }

    void cancelTouchesNothing()
    {
        TestProject p{ProjectLayout::BesideRoot};
        project(p);
        TestWindow w(p, profile());
        messageMode(w);
        // No save answer is queued, which stands for a cancelled dialog. The window has to stay in
        // message mode, with no question and no report.
        w.button(ids::kGetBin)->click();
        QCOMPARE(w.dlg->session().cursor().mode(), 1);
        QVERIFY(w.prompter.messages.isEmpty());
        QVERIFY(w.prompter.questions.isEmpty());
        // The data area is filled with 0xFF before the dialog.
        QCOMPARE(w.flash().data()[flash::kTableSize], std::uint8_t{0xFF});
    }

    void writeFailureIsReported()
    {
        TestProject p{ProjectLayout::BesideRoot};
        project(p);
        TestWindow w(p, profile());
        messageMode(w);
        // The folders do not exist and the build does not create them, so opening the output has
        // to fail.
        const QString out = p.path(QStringLiteral("no/such/folder/image.bin"));
        w.prompter.saveAnswers.push_back({out, kFileTypeBin});
        w.button(ids::kGetBin)->click();
        QCOMPARE(w.prompter.messages.size(), 1);
        QVERIFY(w.prompter.messages.first().contains(out));
        // The one message must be the error with the path in it, not a report that would pass for
        // a finished build.
        QVERIFY(!w.prompter.messages.first().startsWith(QStringLiteral("Final Addr")));
        QVERIFY(!QFile::exists(out));
    }

    // Told to overwrite one of the files the project names, the build leaves it as it was and
    // says why: the question only asked whether a file may be replaced. (The ending rule
    // keeps the image off the pictures the readers read; a file of the project named like an
    // image is not.)
    void neverWritesOverWhatTheProjectNames_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("exists");
        QTest::newRow("a file") << QStringLiteral("/pics/old.bin") << QStringLiteral("pics/old.bin")
                                << true;
        QTest::newRow("a file, spelt otherwise")
            << QStringLiteral("/pics/old.bin") << QStringLiteral("pics/../pics/old") << true;
        // Here the picture is named by the project but absent from the disk. The refusal must come
        // from the name alone, and the build must not create the file.
        QTest::newRow("a file that is not there")
            << QStringLiteral("/pics/new.hex") << QStringLiteral("pics/new.hex") << false;
    }
    void neverWritesOverWhatTheProjectNames()
    {
        QFETCH(QString, picture);
        QFETCH(QString, output);
        QFETCH(bool, exists);
        TestProject p{ProjectLayout::BesideRoot};
        project(p);
        p.icon(2, QStringLiteral("B"), picture, 0, 0);
        // project() has already saved once, so icon 2's new picture needs a second save before the
        // window reads the project.
        p.save();
        const QString file = p.root() + picture;
        if (exists) {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old content");
        }
        TestWindow w(p, profile());
        messageMode(w);
        // In the second row "pics/../pics/old" gets ".bin" from the ending rule and then means
        // pics/old.bin, so comparing the paths as plain text would miss it.
        w.prompter.saveAnswers.push_back({p.root() + QLatin1Char('/') + output, kFileTypeBin});
        // The Yes is there to show that agreeing to overwrite does not lift the refusal.
        w.prompter.questionAnswers.push_back(true);
        w.button(ids::kGetBin)->click();
        QCOMPARE(readAll(file), exists ? QByteArray("old content") : QByteArray());
        QCOMPARE(QFile::exists(file), exists);
        QCOMPARE(w.prompter.messages.size(), 1);
        QVERIFY2(w.prompter.messages.first().contains(
                     QStringLiteral("(icon 2's picture); refusing to write over it")),
                 qPrintable(w.prompter.messages.first()));
    }

    void emptyProjectWritesTheTableAlone()
    {
        TestProject p{ProjectLayout::BesideRoot};
        p.save();
        TestWindow w(p, profile());
        messageMode(w);
        const QString out = p.path(QStringLiteral("empty.bin"));
        w.prompter.saveAnswers.push_back({out, kFileTypeBin});
        w.button(ids::kGetBin)->click();
        // With no icons the file is the 64 KiB table and nothing behind it, and the report counts
        // from 0.
        QCOMPARE(readAll(out).size(), 65536);
        QCOMPARE(reportLine(w.prompter.messages.last()),
                 QStringLiteral("Final Addr:0,Memory used 0.00%"));
    }

    void buildSendsItsSelectionsInOrderEndingWithTheLast()
    {
        TestProject p{ProjectLayout::BesideRoot};
        project(p);
        TestWindow w(p, profile(), true);
        w.check(ids::kSync)->click();
        messageMode(w);
        // The mode switch sends a selection of its own. Waiting for it keeps it from arriving late
        // and being counted among those of the build.
        QTRY_COMPARE_WITH_TIMEOUT(w.hid->writes().size(), std::size_t{1},
                                  kEventWaitMs); // the switch's own selection
        const std::size_t before = w.hid->writes().size();
        w.prompter.saveAnswers.push_back({p.path(QStringLiteral("sync.bin")), kFileTypeBin});
        w.button(ids::kGetBin)->click();
        // N + 1 selections: number 0 after the mode switch, then 1..N. One that comes while
        // a report is being written waits, and a newer one replaces it, so the device may
        // skip some; those it gets come in order, and the last one always reaches it.
        QTRY_VERIFY_WITH_TIMEOUT(
            w.hid->writes().size() > before && w.hid->writes().back().bytes[2] == 4, kEventWaitMs);
        const auto writes = w.hid->writes();
        // Byte 2 of a report carries the selected number. The loop starts one past the build's
        // first report, so the pair reaching back to the mode switch is not compared; a run such
        // as 0, 2, 4 passes, while a repeat or a step back fails.
        for (std::size_t i = before + 1; i < writes.size(); ++i)
            QVERIFY(writes[i - 1].bytes[2] < writes[i].bytes[2]);
    }

    void longPassShowsProgressWithoutReentry()
    {
        TestProject p{ProjectLayout::BesideRoot};
        const QString rel = p.picture(QStringLiteral("s.bmp"), 4, 4, {1, 2, 3, 255});
        // All 40 icons share one picture file, yet each gets its own copy in the image: 4 x 4 x 2
        // = 32 bytes, 40 times, as the size at the end expects.
        for (int n = 1; n <= 40; ++n)
            p.icon(n, QStringLiteral("i%1").arg(n), rel, n, n, 4, 4);
        p.save();
        TestWindow w(p, profile());
        // Without a delay the progress bar appears even in a pass as short as this one.
        w.dlg->setProgressDelay(0);
        messageMode(w);
        bool progressSeen = false;
        // Runs inside the pass, when the progress bar lets the event loop paint.
        QTimer::singleShot(0, w.dlg.get(), [&] {
            // If the pass never let events through, this would not run before the click returns
            // and progressSeen would stay false. Only one save answer is queued, and the count of
            // "save|" calls below shows that the inner click asked for no second file.
            auto* progress = w.dlg->findChild<QProgressDialog*>();
            progressSeen = progress && progress->isVisible();
            w.button(ids::kGetBin)->click(); // a second build while one runs does nothing
        });
        w.prompter.saveAnswers.push_back({p.path(QStringLiteral("long.bin")), kFileTypeBin});
        w.button(ids::kGetBin)->click();
        QVERIFY(progressSeen);
        QVERIFY(!w.dlg->findChild<QProgressDialog*>());
        QCOMPARE(w.prompter.calls.filter(QStringLiteral("save|")).size(), 1);
        QCOMPARE(readAll(p.path(QStringLiteral("long.bin"))).size(), 65536 + 40 * 32);
    }

    void secondBuildGivesTheSameFile()
    {
        TestProject p{ProjectLayout::BesideRoot};
        project(p);
        TestWindow w(p, profile());
        messageMode(w);
        w.prompter.saveAnswers.push_back({p.path(QStringLiteral("one.bin")), kFileTypeBin});
        w.button(ids::kGetBin)->click();
        // The first build ends in icon mode with GET BIN disabled, so message mode is switched on
        // again. messageMode() is not used, because it would also clear the flash table, and the
        // second pass is meant to start from what the first one left.
        w.check(ids::kMsgMode)->click();
        w.prompter.saveAnswers.push_back({p.path(QStringLiteral("two.bin")), kFileTypeBin});
        w.button(ids::kGetBin)->click();
        QCOMPARE(readAll(p.path(QStringLiteral("one.bin"))),
                 readAll(p.path(QStringLiteral("two.bin"))));
    }
};

// The tests open widgets, so the macro makes a QApplication. The .moc file has to be included
// after the class because Q_OBJECT is used in a source file, not a header.
QTEST_MAIN(GetBinTest)
#include "getbin_test.moc"
