// SPDX-License-Identifier: MIT
// The recovery copy of unsaved changes: where it goes, what is read back, when it is offered,
// and the session's steps around it.
#include "app/profilestore.h"
#include "eventloopapp.h"
#include "eventwait.h"
#include "filehelpers.h"
#include "opensession.h"
#include "project/parameterfile.h"
#include "project/projectlock.h"
#include "session/editorsession.h"
#include "session/recoveryfile.h"
#include "testproject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utime.h>

using namespace tessarom;
using namespace tessarom::test;

namespace {

// The constructor used here copies the data, so the result stays valid after the image is gone.
QByteArray imageBytes(const ParameterImage& image)
{
    return {reinterpret_cast<const char*>(image.bytes().data()),
            static_cast<qsizetype>(image.bytes().size())};
}

// Moves a file's modification time by seconds.
void ageFile(const QString& path, int seconds)
{
    // The shift is relative to the file's present time, so calls add up: -60 followed by 120
    // leaves the file 60 seconds later than it began. The access time is passed back unchanged.
    struct stat st
    {
    };
    // A failed ASSERT returns from this helper alone; the calling test records the failure and
    // carries on.
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    struct utimbuf times
    {
        st.st_atime, st.st_mtime + seconds
    };
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// Works on RecoveryFile without a session: an empty project on disk, and in memory an image whose
// icon 1 is described as "edited". The two differ, so a test can tell which one it read back.
class RecoveryFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recovery folder is derived from this variable, so it must be set before a test asks
        // for a path; otherwise copies would go to the user's own state folder.
        qputenv("XDG_STATE_HOME", m_state.path().toUtf8());
        m_image->setIconCount(1);
        m_image->setIconDescription(1, QStringLiteral("edited"));
        m_project = m_dir.path() + QStringLiteral("/demo.pa");
        const auto empty = std::make_unique<ParameterImage>();
        writeFile(m_project, imageBytes(*empty));
        // Puts the project a minute into the past, so that a copy written now is clearly newer,
        // whatever the file system's time resolution.
        ageFile(m_project, -60);
    }

    QTemporaryDir m_state;
    QTemporaryDir m_dir;
    QString m_project;
    std::unique_ptr<ParameterImage> m_image = std::make_unique<ParameterImage>();
};

TEST_F(RecoveryFileTest, GoesToTheStateFolderKeyedByTheProjectsPath)
{
    const RecoveryFile file(m_project);
    EXPECT_EQ(file.folder(), m_state.path() + QStringLiteral("/tessarom/recovery"));
    // The file name starts with the project's base name and a dash. The folder "sub" in the path
    // below does not exist, so the match there cannot depend on that path being resolvable on
    // disk.
    EXPECT_TRUE(file.path().startsWith(file.folder() + QStringLiteral("/demo-")));
    // The same file however it is named; another project elsewhere has a copy of its own.
    EXPECT_EQ(RecoveryFile(m_dir.path() + QStringLiteral("/./sub/../demo.pa")).path(), file.path());
    QTemporaryDir other;
    // Both projects are called demo.pa and share one recovery folder, so the folder of the project
    // has to count in the copy's name.
    EXPECT_NE(RecoveryFile(other.path() + QStringLiteral("/demo.pa")).path(), file.path());

    // The environment belongs to the whole process. Changing it here does not disturb later tests
    // of this fixture, because SetUp() sets it again.
    qputenv("XDG_STATE_HOME", "relative/state"); // not absolute: the default is used
    EXPECT_EQ(RecoveryFile::defaultFolder(),
              QDir::homePath() + QStringLiteral("/.local/state/tessarom/recovery"));
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(RecoveryFile::defaultFolder(),
              QDir::homePath() + QStringLiteral("/.local/state/tessarom/recovery"));
}

TEST_F(RecoveryFileTest, WrittenPrivatelyAndReadBack)
{
    const RecoveryFile file(m_project);
    QString error;
    ASSERT_TRUE(file.write(*m_image, &error)) << error.toStdString();
    // The copy is a complete parameter file, not a list of differences.
    EXPECT_EQ(QFileInfo(file.path()).size(), static_cast<qint64>(layout::kFileSize));
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(file.path()).constData(), &st), 0);
    // The mask 07777 takes in the set-id and sticky bits too, so the file must have exactly 0600.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(file.folder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // No temporary is left beside it.
    EXPECT_EQ(QDir(file.folder()).entryList(QDir::Files).size(), 1);

    // Read() is static and takes a path, so it can load a copy whatever project it belongs to.
    ParameterImage back;
    ASSERT_TRUE(RecoveryFile::Read(file.path(), back, &error)) << error.toStdString();
    EXPECT_EQ(back.iconDescription(1), QStringLiteral("edited"));
    EXPECT_TRUE(file.remove());
    EXPECT_FALSE(QFileInfo::exists(file.path()));
    EXPECT_TRUE(file.remove()); // nothing there is not a failure
}

// What may sit at the recovery path: only this user's 0600 file of the project's length.
TEST_F(RecoveryFileTest, ReadRefusesAnythingButAPrivateFileOfTheRightLength)
{
    const RecoveryFile file(m_project);
    QString error;
    ASSERT_TRUE(file.write(*m_image, &error));
    const QString good = file.path();
    // Planted in the same folder as the good copy, so a refusal comes from the file itself and not
    // from its folder.
    const QString bad = file.folder() + QStringLiteral("/bad.pa");
    const struct
    {
        const char* name;
        std::function<void()> plant;
        // A fragment of the expected message. It ties each refusal to its own cause, so a case
        // that fails for another reason is noticed.
        const char* reason;
    } cases[] = {
        {"symbolic link to a good copy", [&] { ASSERT_TRUE(QFile::link(good, bad)); },
         "symbolic link"},
        {"mode 0644",
         [&] {
             // Starts from a good copy, so that the mode set next is all that differs.
             ASSERT_TRUE(QFile::copy(good, bad));
             ::chmod(QFile::encodeName(bad).constData(), 0644);
         },
         "mode 0644"},
        {"one byte short",
         [&] {
             // The content is cut by one byte and the mode then set to 0600, which leaves the
             // length as the one thing to refuse.
             writeFile(bad, readAll(good).chopped(1));
             ::chmod(QFile::encodeName(bad).constData(), 0600);
         },
         "bytes, not"},
        {"one byte long",
         [&] {
             writeFile(bad, readAll(good) + "x");
             ::chmod(QFile::encodeName(bad).constData(), 0600);
         },
         "bytes, not"},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0); }, "FIFO"},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(bad)); }, "folder"},
        {"missing", [] {}, "No such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        ParameterImage back;
        // A marker value: a refused read that had cleared or partly filled the image would not
        // leave 7.
        back.setIconCount(7);
        EXPECT_FALSE(RecoveryFile::Read(bad, back, &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.reason))) << error.toStdString();
        EXPECT_EQ(back.IconCount(), 7); // the image is left alone
        // Removes a file, a link or a FIFO; for a link the good copy behind it stays for the rows
        // that follow. The folder case needs rmdir(), and whichever call does not apply simply
        // fails.
        QFile::remove(bad);
        QDir().rmdir(bad);
    }
}

TEST_F(RecoveryFileTest, OfferedOnlyWhenNewerThanTheProject)
{
    const RecoveryFile file(m_project);
    QString error;
    // Nothing has been written yet, and a recovery folder that does not exist counts as no copies.
    EXPECT_TRUE(file.pending().empty()); // no folder yet
    ASSERT_TRUE(file.write(*m_image, &error));
    ASSERT_EQ(file.pending().size(), 1u);
    EXPECT_EQ(file.pending().front().path, file.path());

    // The project was 60 seconds in the past, so adding 120 puts it about 60 seconds ahead of the
    // copy.
    ageFile(m_project, 120); // saved after the copy was written
    EXPECT_TRUE(file.pending().empty());
    // Back to 60 seconds in the past, so the copy is newer again and the refusal below is due to
    // its mode.
    ageFile(m_project, -120);

    // A copy that fails the checks is named, not offered.
    ::chmod(QFile::encodeName(file.path()).constData(), 0644);
    QStringList problems;
    // The list is empty here for a different reason than above, and the optional argument is what
    // tells the two apart.
    EXPECT_TRUE(file.pending(&problems).empty());
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.front().contains(QStringLiteral("mode 0644")));
}

TEST_F(RecoveryFileTest, PutOffCopiesWaitBesideTheNextOneNewestFirst)
{
    const RecoveryFile file(m_project);
    QString error;
    ASSERT_TRUE(file.write(*m_image, &error));
    // Ten seconds old is still newer than the project at 60, yet older than the copy written
    // below, which fixes the expected order.
    ageFile(file.path(), -10);
    // Moves the copy to another name and returns that name, or an empty string on failure. This
    // frees file.path() for the session's next write.
    const QString aside = file.putOff(file.path(), &error);
    ASSERT_FALSE(aside.isEmpty()) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file.path()));
    m_image->setIconDescription(1, QStringLiteral("newer"));
    ASSERT_TRUE(file.write(*m_image, &error)); // this session's own copy, later

    const std::vector<RecoveryFile::Pending> found = file.pending();
    // Both the current copy and the one put aside are found, the later one first.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].path, file.path());
    EXPECT_EQ(found[1].path, aside);
    EXPECT_GT(found[0].time, found[1].time);
    // Another project's copies are not this one's.
    EXPECT_TRUE(RecoveryFile(m_dir.path() + QStringLiteral("/other.pa")).pending().empty());

    // A second copy put off with the same time goes beside the first, never over it.
    ::utime(QFile::encodeName(file.path()).constData(), nullptr);
    // The current copy is about to be given exactly the times of the one put aside, so that a name
    // built from the time alone would collide.
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(aside).constData(), &st), 0);
    // The times are carried over with their nanoseconds, which utime() in ageFile() would drop.
    const struct timespec same[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file.path()).constData(), same, 0), 0);
    const QString second = file.putOff(file.path(), &error);
    ASSERT_FALSE(second.isEmpty()) << error.toStdString();
    EXPECT_NE(second, aside);
    // Still two: the first copy put aside and this one. The current name is empty after the move.
    EXPECT_EQ(file.pending().size(), 2u);
    EXPECT_EQ(file.putOff(second, &error), second); // put off already: stays where it is
}

TEST_F(RecoveryFileTest, AProjectNameWithPatternCharactersFindsItsCopies)
{
    // The brackets, star and question mark are wildcards in a file name filter. Used there
    // unescaped, "[1]" would match the single character 1 and the copy would not be found.
    const QString odd = m_dir.path() + QStringLiteral("/a[1] *?.pa");
    QFile::copy(m_project, odd);
    // The duplicate is a new file, so it has to be aged on its own for its recovery copy to count
    // as newer.
    ageFile(odd, -60);
    const RecoveryFile file(odd);
    EXPECT_FALSE(QFileInfo(file.path()).fileName().contains(QLatin1Char('[')));
    QString error;
    ASSERT_TRUE(file.write(*m_image, &error)) << error.toStdString();
    ASSERT_EQ(file.pending().size(), 1u);
    EXPECT_EQ(file.pending().front().path, file.path());
    // The copy of the odd name lies in the same folder, but the search for demo.pa must not pick
    // it up.
    EXPECT_TRUE(RecoveryFile(m_project).pending().empty());
}

TEST_F(RecoveryFileTest, AFolderThatIsALinkIsNeitherWrittenNorRead)
{
    QTemporaryDir elsewhere;
    // Only the parent is created, because the name "recovery" itself has to be free for the link.
    ASSERT_TRUE(QDir().mkpath(m_state.path() + QStringLiteral("/tessarom")));
    ASSERT_TRUE(
        QFile::link(elsewhere.path(), m_state.path() + QStringLiteral("/tessarom/recovery")));
    const RecoveryFile file(m_project);
    QString error;
    EXPECT_FALSE(file.write(*m_image, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("not a folder"))) << error.toStdString();
    // The link leads to an existing folder that could be written, so an empty target shows that
    // the refusal came before any file was made.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    QStringList problems;
    EXPECT_TRUE(file.pending(&problems).empty());
    // Reading reports the linked folder as a problem instead of passing it off as a folder without
    // copies.
    EXPECT_EQ(problems.size(), 1);
}

TEST_F(RecoveryFileTest, ALinkAtTheCopysNameIsReplacedNotWrittenThrough)
{
    const RecoveryFile file(m_project);
    QString error;
    // The folder is made by hand because no write has created it yet, and the link needs it.
    ASSERT_TRUE(QDir().mkpath(file.folder()));
    // The target holds known bytes, so a write that followed the link would show as a change.
    const QString victim = m_dir.path() + QStringLiteral("/victim");
    writeFile(victim, "keep");
    ASSERT_TRUE(QFile::link(victim, file.path()));
    EXPECT_FALSE(file.write(*m_image, &error));
    EXPECT_EQ(readAll(victim), QByteArray("keep"));
}

// The writer follows the session: a copy after the last change, gone when there is nothing
// unsaved; a copy of an earlier run is never its to remove.
class RecoveryWriterTest : public RecoveryFileTest
{
protected:
    // Provides the event loop that the delayed write and QSignalSpy::wait() depend on.
    EventLoopApp m_app;
};

TEST_F(RecoveryWriterTest, WritesAfterTheLastChangeAndRemovesItsOwnCopy)
{
    RecoveryWriter writer;
    EXPECT_EQ(writer.delay(), 2000);
    // Shortens the default of 2000 ms to keep the test quick; the check above holds the default in
    // place.
    writer.setDelay(30);
    // The writer gets the image here; changed() passes nothing but whether there is something
    // unsaved.
    writer.open(m_project, m_image.get());
    QSignalSpy written(&writer, &RecoveryWriter::written);
    // The second call falls within the 30 ms of the first, so both should be covered by a single
    // write.
    writer.changed(true);
    writer.changed(true);
    EXPECT_TRUE(written.wait(kEventWaitMs));
    EXPECT_EQ(written.size(), 1); // one write for the burst
    // Kept as a string of its own because it is still needed after close().
    const QString path = writer.file()->path();
    ParameterImage back;
    QString error;
    ASSERT_TRUE(RecoveryFile::Read(path, back, &error));
    EXPECT_EQ(back.iconDescription(1), QStringLiteral("edited"));

    writer.changed(false); // an undo back to the file, or a save
    // Checked without running the event loop in between: the removal happens inside changed(false)
    // and does not wait for the delay.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(writer.pendingWrite());

    writer.changed(true);
    // Writes at once, without waiting for the delay, which puts a copy in place for close() to
    // remove.
    ASSERT_TRUE(writer.writeNow(&error));
    EXPECT_TRUE(QFileInfo::exists(path));
    writer.close(); // a clean close
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(RecoveryWriterTest, LeavesACopyOfAnEarlierRunAlone)
{
    // Written through RecoveryFile and not through the writer, so the writer has no claim to it
    // although it sits at the very path the writer would use.
    const RecoveryFile earlier(m_project);
    QString error;
    ASSERT_TRUE(earlier.write(*m_image, &error));
    RecoveryWriter writer;
    writer.open(m_project, m_image.get());
    // Both this call and close() remove a copy the writer made itself, so each is a chance to
    // delete the wrong one.
    writer.changed(false);
    writer.close();
    EXPECT_TRUE(QFileInfo::exists(earlier.path()));

    RecoveryWriter readOnly;
    readOnly.open(m_project, m_image.get());
    readOnly.setEnabled(false);
    // Takes the earlier copy away, so that a file found at the end could come from the disabled
    // writer alone.
    QFile::remove(earlier.path());
    readOnly.changed(true);
    EXPECT_FALSE(readOnly.pendingWrite());
    // Being disabled is not an error: the call reports success and writes no file.
    ASSERT_TRUE(readOnly.writeNow(&error));
    EXPECT_FALSE(QFileInfo::exists(earlier.path()));
}

// The session around the copy: kept when told to end, restored as one step, and the
// project switched and saved under another name.
class SessionRecoveryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both folders are redirected before the first session opens, since its profile and its
        // recovery copies depend on them.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        qputenv("XDG_STATE_HOME", m_state.path().toUtf8());
        m_project.icon(1, QString(), QByteArray());
        m_project.image().setIconDescription(1, QStringLiteral("one"));
        m_paramPath = m_project.save();
        // Aged so that a copy written during the test is newer than the project and gets offered.
        ageFile(m_paramPath, -60);
        open(*m_first);
    }
    // All sessions share one profile name, so a later session sees what an earlier one stored,
    // such as the recent projects.
    void open(EditorSession& session)
    {
        ASSERT_TRUE(openSession(session, m_prompter, m_project.root(), m_paramPath,
                                QStringLiteral("tessarom-recovery-test")));
    }
    // Reads the file directly and not through a session, which separates what was saved from what
    // is merely held in memory.
    ParameterImage onDisk(const QString& path) const
    {
        ParameterImage image;
        QString error;
        EXPECT_TRUE(readParameterImage(path, image, &error)) << error.toStdString();
        return image;
    }

    EventLoopApp m_app;
    QTemporaryDir m_config;
    QTemporaryDir m_state;
    TestProject m_project;
    QString m_paramPath;
    // Declared before the session, which is given a pointer to it and must be destroyed first.
    RecordingPrompter m_prompter;
    // Destroyed without closing, as by a crash: its lock goes, its copy stays.
    std::unique_ptr<EditorSession> m_first = std::make_unique<EditorSession>();
    // Refers into m_first and dangles after m_first.reset(), so a test that ends the first session
    // must continue with another one.
    EditorSession& m_session = *m_first;
};

TEST_F(SessionRecoveryTest, ACopyKeptAtTheEndIsRestoredAsOneStepAndLeftUnsaved)
{
    ASSERT_TRUE(m_session.renameRecord(QStringLiteral("two")));
    // The rename has only scheduled a copy. keepUnsavedForRecovery() writes it straight away,
    // after which no write is pending.
    EXPECT_TRUE(m_session.document().recovery().pendingWrite());
    ASSERT_TRUE(m_session.document().keepUnsavedForRecovery()); // told to end with a question up
    EXPECT_FALSE(m_session.document().recovery().pendingWrite());
    // Releases the lock as well; without that the next session would open read-only and be offered
    // nothing.
    m_first.reset();

    // The next run: the window that wrote it never closed.
    EditorSession next;
    open(next);
    const std::vector<RecoveryFile::Pending> found = next.document().pendingRecoveries();
    ASSERT_EQ(found.size(), 1u);
    // A waiting copy is only listed by opening the project; the content changes when
    // restoreRecovery() is called.
    EXPECT_FALSE(next.document().modified());
    ASSERT_TRUE(next.document().restoreRecovery(found.front().path));
    EXPECT_EQ(next.document().image().iconDescription(1), QStringLiteral("two"));
    EXPECT_TRUE(next.document().modified());
    EXPECT_EQ(next.document().history().undoText(), QStringLiteral("Restore unsaved changes"));
    // Restoring changes the image in memory, and the file keeps "one" until the save below.
    EXPECT_EQ(onDisk(m_paramPath).iconDescription(1), QStringLiteral("one"));
    next.document().undo();
    EXPECT_EQ(next.document().image().iconDescription(1), QStringLiteral("one"));
    // Brings back "two" after the undo, so the save has the restored change to write.
    next.document().redo();

    ASSERT_EQ(next.document().save(), ProjectDocument::SaveOutcome::Saved);
    EXPECT_EQ(onDisk(m_paramPath).iconDescription(1), QStringLiteral("two"));
    EXPECT_FALSE(QFileInfo::exists(found.front().path)); // a save removes the copy
    EXPECT_TRUE(next.document().pendingRecoveries().empty());
}

TEST_F(SessionRecoveryTest, NothingUnsavedKeepsNoCopyAndAReadOnlyWindowOffersNone)
{
    // With nothing unsaved the call succeeds without writing. The state folder stays completely
    // empty, so not even the recovery folder is created.
    ASSERT_TRUE(m_session.document().keepUnsavedForRecovery());
    EXPECT_TRUE(QDir(m_state.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));

    ASSERT_TRUE(m_session.renameRecord(QStringLiteral("two")));
    // Now there is a copy newer than the project, so the empty list below is due to the second
    // window being read-only.
    ASSERT_TRUE(m_session.document().keepUnsavedForRecovery());
    EditorSession second; // m_session holds the lock
    open(second);
    ASSERT_TRUE(second.document().readOnly());
    EXPECT_TRUE(second.document().pendingRecoveries().empty());
}

TEST_F(SessionRecoveryTest, RenameIsOneStepAndKeepsToEightCharacters)
{
    // Exactly eight characters is the longest description accepted; the nine further down are
    // refused.
    ASSERT_TRUE(m_session.renameRecord(QStringLiteral("12345678")));
    EXPECT_EQ(m_session.document().image().iconDescription(1), QStringLiteral("12345678"));
    EXPECT_EQ(m_session.document().history().undoText(), QStringLiteral("Rename icon 1"));
    // The list pads the record number to six places: five spaces, the 1, then a dash and the
    // description.
    EXPECT_EQ(m_session.cursor().recordListEntries().first(), QStringLiteral("     1-12345678"));
    EXPECT_FALSE(m_session.renameRecord(QStringLiteral("123456789")));
    EXPECT_EQ(m_prompter.messages.last(),
              QStringLiteral("description length >8, please reduce the length"));
    EXPECT_EQ(m_session.document().image().iconDescription(1), QStringLiteral("12345678"));
    // One undo leads from the eight characters straight to "one", so the refused rename left no
    // entry. That is also the state on disk, hence unmodified.
    m_session.document().undo();
    EXPECT_EQ(m_session.document().image().iconDescription(1), QStringLiteral("one"));
    EXPECT_FALSE(m_session.document().modified());

    m_session.OnSelChangeRecordList(-1); // nothing selected: nothing to rename
    EXPECT_FALSE(m_session.cursor().canRenameRecord());
    EXPECT_FALSE(m_session.renameRecord(QStringLiteral("x")));
}

TEST_F(SessionRecoveryTest, OpeningAnotherProjectMovesTheLock)
{
    // Writes a second project file with the same content, so path and lock are what tell the two
    // apart.
    const QString other = m_project.save(QStringLiteral("other.pa"));
    ASSERT_TRUE(m_session.openProject(other));
    EXPECT_EQ(m_session.document().path(), other);
    EXPECT_FALSE(m_session.document().readOnly());
    // The probe tries to take the lock itself, and held() is true when it succeeded.
    EXPECT_TRUE(ProjectLock(m_paramPath).held()); // the old project is free
    EXPECT_EQ(ProjectLock(other).state(), ProjectLock::State::HeldElsewhere);

    // Anything but a file is refused and the open project stays.
    EXPECT_FALSE(m_session.openProject(m_project.root()));
    EXPECT_EQ(m_session.document().path(), other);
    EXPECT_TRUE(m_prompter.messages.last().contains(QStringLiteral("is not a project file")));
}

TEST_F(SessionRecoveryTest, StartUpStillOpensTheProjectOfTheLocationRule)
{
    const QString other = m_project.save(QStringLiteral("other.pa"));
    ASSERT_TRUE(m_session.openProject(other));
    m_session.noteRecentProject(); // as the window does
    m_first.reset();

    EditorSession next;
    next.setPrompter(&m_prompter);
    next.openProfile(QStringLiteral("tessarom-recovery-test"));
    // Confirms that the other project really is the most recent one; without this the last check
    // would prove little.
    ASSERT_EQ(next.profile().recentProjects().value(0), other);
    const QString folder = QFileInfo(m_paramPath).path();
    // No parameter path is given, so the project has to be found from the folder.
    next.resolveRootDirectory(folder, m_project.root(), QString());
    ASSERT_TRUE(next.LoadParameterFile());
    EXPECT_EQ(QFileInfo(next.document().path()).absoluteFilePath(), m_paramPath);
}

TEST_F(SessionRecoveryTest, SaveAsWritesTheNewFileTakesItsLockAndKeepsTheHistory)
{
    ASSERT_TRUE(m_session.renameRecord(QStringLiteral("two")));
    // The detour through "pics/.." checks that the document ends up with the absolute path and not
    // the text it was given.
    const QString copy = m_project.root() + QStringLiteral("/pics/../copy.pa");
    ASSERT_EQ(m_session.saveAs(copy), ProjectDocument::SaveOutcome::Saved);
    const QString absolute = QFileInfo(copy).absoluteFilePath();
    EXPECT_EQ(m_session.document().path(), absolute);
    EXPECT_FALSE(m_session.document().modified());
    EXPECT_EQ(onDisk(absolute).iconDescription(1), QStringLiteral("two"));
    // The original keeps its old content: the rename went to the new file alone.
    EXPECT_EQ(onDisk(m_paramPath).iconDescription(1), QStringLiteral("one"));
    EXPECT_TRUE(ProjectLock(m_paramPath).held());
    // Saving under another name does not clear the history, so the rename can still be undone.
    EXPECT_TRUE(m_session.document().history().canUndo());

    // A project another window edits is not replaced.
    EditorSession holder;
    open(holder); // m_paramPath, now free
    ASSERT_FALSE(holder.document().readOnly());
    // The holder has the lock of the first project, so saving over it fails before the file is
    // changed, and the session stays with its copy.
    EXPECT_EQ(m_session.saveAs(m_paramPath), ProjectDocument::SaveOutcome::Failed);
    EXPECT_TRUE(m_prompter.messages.last().contains(QStringLiteral("is open in")));
    EXPECT_EQ(onDisk(m_paramPath).iconDescription(1), QStringLiteral("one"));
    EXPECT_EQ(m_session.document().path(), absolute);

    // A folder that cannot take it: the message says why, the project stays where it was.
    ASSERT_TRUE(m_session.renameRecord(QStringLiteral("three")));
    EXPECT_EQ(m_session.saveAs(m_project.root() + QStringLiteral("/missing/x.pa")),
              ProjectDocument::SaveOutcome::Failed);
    EXPECT_TRUE(m_prompter.messages.last().contains(QStringLiteral("missing/x.pa")));
    EXPECT_EQ(m_session.document().path(), absolute);
    EXPECT_TRUE(m_session.document().modified());
}

TEST_F(SessionRecoveryTest, ReloadAsksAboutUnsavedChangesAndStartsTheHistoryAgain)
{
    ASSERT_TRUE(m_session.renameRecord(QStringLiteral("two")));
    // Declines the question: reload() then returns false and the unsaved "two" stays.
    m_prompter.answer = false;
    EXPECT_FALSE(m_session.document().reload());
    EXPECT_EQ(m_session.document().image().iconDescription(1), QStringLiteral("two"));
    m_prompter.answer = true;
    ASSERT_TRUE(m_session.document().reload());
    EXPECT_EQ(m_session.document().image().iconDescription(1), QStringLiteral("one"));
    EXPECT_FALSE(m_session.document().modified());
    // The old entries belong to the content that was dropped, so undo cannot bring "two" back.
    EXPECT_FALSE(m_session.document().history().canUndo());
}

} // namespace
