// SPDX-License-Identifier: MIT
// The main window on files a project received from elsewhere may carry: a planted link in
// the backup's place, a full disk, a FIFO where a picture should be.
#include "filehelpers.h"
#include "mainwindowfixture.h"
#include "smalldisk.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <sys/stat.h>

using namespace tessarom;
using namespace tessarom::test;

namespace {

bool anyContains(const QStringList& texts, const QString& part)
{
    return std::any_of(texts.cbegin(), texts.cend(),
                       [&](const QString& t) { return t.contains(part); });
}

} // namespace

class HostileFilesTest : public QObject
{
    Q_OBJECT

private slots:
    // A wrong-length project named by the user, whose ".bak" links to a file of the user:
    // replaced only after Replace, the link is never followed and the copy takes the next
    // free name.
    void plantedBackupLinkIsNotWrittenThrough_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("Cancel, the default") << false;
        QTest::newRow("Replace") << true;
    }
    void plantedBackupLinkIsNotWrittenThrough()
    {
        QFETCH(bool, replace);
        TestProject project{ProjectLayout::BesideRoot};
        const QByteArray old(1000, 'p');
        writeFile(project.paramPath(), old);
        const QString precious = project.path(QStringLiteral("bashrc"));
        writeFile(precious, "alias ls='ls --color'\n");
        const QString bak = project.paramPath() + QStringLiteral(".bak");
        QVERIFY(QFile::link(precious, bak));

        TestWindow w(project, QStringLiteral("hostile-bak"), false,
                     [replace](ScriptedUiPrompter& p) {
                         if (replace)
                             p.choiceAnswers.push_back(0);
                     });
        QCOMPARE(w.prompter.choices.size(), 1);
        QVERIFY(w.prompter.choices.at(0).contains(QStringLiteral("kept as %1.1.").arg(bak)));
        QCOMPARE(w.dlg->session().document().openRefused(), !replace);
        QCOMPARE(readAll(precious), QByteArray("alias ls='ls --color'\n"));
        QCOMPARE(readAll(project.paramPath()).size(), replace ? 366592 : old.size());
        QCOMPARE(readAll(bak + QStringLiteral(".1")), replace ? old : QByteArray());
        QVERIFY(QFileInfo(bak).isSymLink());

        w.dlg->close();
        QCoreApplication::processEvents();
        QCOMPARE(readAll(precious), QByteArray("alias ls='ls --color'\n"));
        if (!replace)
            QCOMPARE(readAll(project.paramPath()), old);
    }

    // Re-initialising on a full disk: no empty copy, the project keeps its bytes, and the
    // message gives the system's reason.
    void fullDiskLeavesTheProjectAndSaysWhy()
    {
        SmallDisk disk(512);
        if (!disk.mounted())
            QSKIP(disk.skipReason().c_str());
        TestProject project{ProjectLayout::BesideRoot};
        const QString param = disk.path(QStringLiteral("varnholt.pa"));
        const QByteArray old(1000, 'p');
        writeFile(param, old);
        QVERIFY(disk.fill());

        ScriptedUiPrompter prompter;
        prompter.choiceAnswers.push_back(0); // Replace
        MainWindowOptions options;
        options.projectPath = param;
        options.rootDir = project.root();
        options.applicationName = QStringLiteral("hostile-full");
        options.executableDir = disk.root();
        options.prompter = &prompter;
        options.hidBackend = std::make_unique<SimulatedBackend>(pluggedProgrammer());
        options.deviceEvents = false;
        options.nameLookup = false;
        auto dlg = std::make_unique<CTESSAROMDlg>(std::move(options));
        QVERIFY(anyContains(prompter.messages, QStringLiteral("No space left on device")));
        QCOMPARE(readAll(param), old);
        QVERIFY(!QFileInfo::exists(param + QStringLiteral(".bak")));
        dlg->close();
        QCoreApplication::processEvents();
        QCOMPARE(readAll(param), old);
    }

    // A FIFO in the lock file's place would block the look at its holder: no lock then, and
    // the project opens.
    void fifoAsLockFileDoesNotHangTheStart()
    {
        TestProject project{ProjectLayout::BesideRoot};
        project.icon(1, QStringLiteral("red"),
                     project.picture(QStringLiteral("red.bmp"), 4, 4, {255, 0, 0, 255}), 0, 0);
        project.save();
        const QString lock = project.paramPath() + QStringLiteral(".lock");
        QVERIFY(::mkfifo(QFile::encodeName(lock).constData(), 0600) == 0);
        TestWindow w(project, QStringLiteral("hostile-lock"));
        QCOMPARE(w.entries().size(), 1);
        struct stat st
        {
        };
        QVERIFY(::lstat(QFile::encodeName(lock).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    }

    // Selecting an icon whose picture is a FIFO returns at once with the reader's message;
    // the window goes on working and closes.
    void fifoPictureDoesNotFreezeTheSelection()
    {
        TestProject project{ProjectLayout::BesideRoot};
        project.icon(1, QStringLiteral("pipe"), QStringLiteral("/pics/pipe.bmp"), 0, 0);
        project.icon(2, QStringLiteral("red"),
                     project.picture(QStringLiteral("red.bmp"), 4, 4, {255, 0, 0, 255}), 0, 0);
        QVERIFY(
            ::mkfifo(
                QFile::encodeName(project.root() + QStringLiteral("/pics/pipe.bmp")).constData(),
                0600) == 0);
        project.save();

        TestWindow w(project, QStringLiteral("hostile-fifo"));
        w.prompter.messages.clear();
        w.select(0);
        flushEvents();
        QCOMPARE(w.prompter.messages, QStringList{QStringLiteral("Open file error bmp!")});
        // The preview paints the same file: it must not wait for a writer either.
        QVERIFY(w.preview());
        const QImage shown = w.preview()->grab().toImage();
        QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::white));
        w.select(1);
        flushEvents();
        QCOMPARE(w.view().pictureWidth, std::uint16_t{4});
        w.dlg->close();
        QCoreApplication::processEvents();
        QVERIFY(!w.dlg->isVisible());
    }
};

QTEST_MAIN(HostileFilesTest)
#include "hostilefiles_test.moc"
