// SPDX-License-Identifier: MIT
#include "eventloopapp.h"
#include "project/filestamp.h"
#include "project/projectfileguard.h"
#include "project/projectlock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tessarom;

namespace {

void writeContent(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(content), content.size());
}

void setModifiedTime(const QString& path, const QDateTime& time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

TEST(FileStamp, TellsAChangedFileFromATouchedOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("varnholt.pa"));
    writeContent(path, QByteArray(64, 'a'));
    const FileStamp stamp = FileStamp::ofFile(path);
    EXPECT_TRUE(fileUnchangedSince(stamp, path));

    setModifiedTime(path, QDateTime::currentDateTime().addSecs(5)); // same bytes, new time
    EXPECT_TRUE(fileUnchangedSince(stamp, path));

    writeContent(path, QByteArray(64, 'b')); // same size, other bytes
    setModifiedTime(path, QDateTime::currentDateTime().addSecs(9));
    EXPECT_FALSE(fileUnchangedSince(stamp, path));

    writeContent(path, QByteArray(65, 'a'));
    EXPECT_FALSE(fileUnchangedSince(stamp, path));

    QFile::remove(path);
    EXPECT_FALSE(fileUnchangedSince(stamp, path));
    EXPECT_TRUE(fileUnchangedSince(FileStamp::ofFile(path), path));
}

TEST(ProjectLock, OneHolderAtATime)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("varnholt.pa"));
    {
        // The inner scope ends the first lock's life, and that release is what lets the third one
        // below succeed. Until then even the same process is refused a second lock.
        ProjectLock first(project);
        ASSERT_TRUE(first.held()) << first.reason().toStdString();
        ProjectLock second(project);
        EXPECT_EQ(second.state(), ProjectLock::State::HeldElsewhere);
        EXPECT_TRUE(second.holder().contains(QString::number(::getpid())))
            << second.holder().toStdString();
    }
    ProjectLock again(project);
    EXPECT_TRUE(again.held());
}

// Whatever a lock file holds when nobody has the lock, the project is not locked out: the
// kernel decides, never the file's content.
TEST(ProjectLock, NoLeftoverLocksTheProjectOut)
{
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray self = QByteArray::number(::getpid());
    const struct
    {
        const char* name;
        QByteArray content;
        bool rmlock; // a stale "<lock>.rmlock" beside it as well
    } rows[] = {
        {"empty, as a kill between create and write leaves it", QByteArray(), false},
        {"garbage", QByteArray("\xff\xfe\x00garbage\n\n\n", 13), false},
        {"a dead process", "2147480000\ntessarom\n" + host + "\n", false},
        {"a process alive on this host (reused PID)", self + "\ntessarom\n" + host + "\n", false},
        {"another host", "1\ntessarom\nfar-away-host\n", false},
        {"empty, with an empty .rmlock", QByteArray(), true},
        {"huge", QByteArray(1 << 20, '7'), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString project = dir.filePath(QStringLiteral("varnholt.pa"));
        writeContent(ProjectLock::lockPathFor(project), row.content);
        if (row.rmlock)
            writeContent(ProjectLock::lockPathFor(project) + QStringLiteral(".rmlock"),
                         QByteArray());
        ProjectLock lock(project);
        EXPECT_TRUE(lock.held()) << lock.reason().toStdString();
    }
}

// A holder that dies without a word (SIGKILL) lets go at once; the next one says who holds it.
TEST(ProjectLock, KilledHolderLetsGoAndHolderIsNamed)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("varnholt.pa"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const ProjectLock lock(project);
        const char byte = lock.held() ? 'y' : 'n';
        [[maybe_unused]] const ssize_t n = ::write(ready[1], &byte, 1);
        for (;;)
            ::pause();
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(byte, 'y');
    {
        ProjectLock second(project);
        EXPECT_EQ(second.state(), ProjectLock::State::HeldElsewhere);
        EXPECT_TRUE(second.holder().startsWith(QStringLiteral("process %1 (").arg(child)))
            << second.holder().toStdString();
        EXPECT_FALSE(second.tryTake());
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(second.tryTake());
        EXPECT_TRUE(second.held());
    }
    ProjectLock third(project);
    EXPECT_TRUE(third.held());
}

// The lock file is never read through a link nor opened as a FIFO (that open would block).
TEST(ProjectLock, SomethingElseAtTheLockPathIsRefused)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("varnholt.pa"));
    const QString lockPath = ProjectLock::lockPathFor(project);
    const QString target = dir.filePath(QStringLiteral("notes.txt"));
    writeContent(target, "notes");
    const struct
    {
        const char* name;
        std::function<void()> plant;
    } rows[] = {
        {"FIFO", [&] { ::mkfifo(QFile::encodeName(lockPath).constData(), 0600); }},
        {"link", [&] { QFile::link(target, lockPath); }},
        {"folder", [&] { QDir().mkpath(lockPath); }},
        {"hard link",
         [&] {
             ::link(QFile::encodeName(target).constData(), QFile::encodeName(lockPath).constData());
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(lockPath);
        QDir().rmdir(lockPath);
        row.plant();
        ProjectLock lock(project);
        EXPECT_EQ(lock.state(), ProjectLock::State::Unavailable);
        EXPECT_TRUE(lock.reason().startsWith(lockPath)) << lock.reason().toStdString();
    }
    QFile notes(target);
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), QByteArray("notes"));
}

// Writes go through a link to the file it names, so the link and that file share one lock.
TEST(ProjectLock, OtherNamesOfTheProjectShareItsLock)
{
    const struct
    {
        const char* name;
        bool fileExists;
        const char* linked; // the link made in the folder
        const char* target; // what the link names
        const char* other;  // the other name of the project, through the link
    } rows[] = {
        {"a link to the project", true, "alias.pa", "real/varnholt.pa", "alias.pa"},
        {"a linked folder", true, "again", "real", "again/varnholt.pa"},
        {"a linked folder, the project not made yet", false, "again", "real", "again/varnholt.pa"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
        const QString project = dir.filePath(QStringLiteral("real/varnholt.pa"));
        if (row.fileExists)
            writeContent(project, QByteArray(16, '\0'));
        ASSERT_TRUE(QFile::link(dir.filePath(QLatin1String(row.target)),
                                dir.filePath(QLatin1String(row.linked))));
        const ProjectLock first(project);
        ASSERT_TRUE(first.held()) << first.reason().toStdString();
        const ProjectLock second(dir.filePath(QLatin1String(row.other)));
        EXPECT_EQ(second.state(), ProjectLock::State::HeldElsewhere);
    }
}

TEST(ProjectLock, UnwritableFolderSaysWhy)
{
    // Not even root may create a file in /proc.
    ProjectLock lock(QStringLiteral("/proc/varnholt.pa"));
    // A lock that cannot be created is kept apart from one that somebody else holds.
    EXPECT_EQ(lock.state(), ProjectLock::State::Unavailable);
    EXPECT_FALSE(lock.reason().isEmpty());
}

namespace {

// The file watcher's signal, however busy the machine: it may have come already, else it
// is waited for with a limit far beyond what it takes.
bool waitForSignal(QSignalSpy& spy)
{
    return !spy.isEmpty() || spy.wait(60000);
}

} // namespace

TEST(ProjectFileGuard, NoticesAReplacedFileAndWhoHoldsTheProject)
{
    const test::EventLoopApp app;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("varnholt.pa"));
    writeContent(path, QByteArray(32, 'a'));

    ProjectLock lock(path);
    ProjectFileGuard guard;
    guard.open(path, &lock);
    EXPECT_FALSE(guard.readOnly());
    EXPECT_FALSE(guard.changedElsewhere());
    {
        ProjectLock secondLock(path);
        ProjectFileGuard second;
        second.open(path, &secondLock);
        EXPECT_TRUE(second.readOnly());
        EXPECT_TRUE(second.holder().contains(QString::number(::getpid())));
    }

    QSignalSpy changed(&guard, &ProjectFileGuard::fileChangedElsewhere);
    // Another program saves through a temporary file and a rename.
    QSaveFile other(path);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(QByteArray(32, 'b'));
    ASSERT_TRUE(other.commit());
    EXPECT_TRUE(waitForSignal(changed));
    EXPECT_TRUE(guard.changedElsewhere());
    guard.remember(); // reloaded
    EXPECT_FALSE(guard.changedElsewhere());

    // Its own write, remembered at once, is no change from elsewhere; a later one is.
    changed.clear();
    writeContent(path, QByteArray(32, 'c'));
    guard.remember();
    writeContent(path, QByteArray(33, 'd'));
    EXPECT_TRUE(waitForSignal(changed));
    EXPECT_TRUE(guard.changedElsewhere());
}

// Two windows: the second opens read-only and takes the lock as soon as the first lets go,
// however short the first one's hold was, also when the first is killed and leaves its lock
// file as it was.
TEST(ProjectFileGuard, ReadOnlyEditorTakesTheLockWhenItIsFree)
{
    const test::EventLoopApp app;
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "holder killed" : "holder closed");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("varnholt.pa"));
        writeContent(path, QByteArray(32, 'a'));
        auto first = std::make_unique<ProjectLock>(path);
        pid_t child = -1;
        if (killed) {
            first.reset();
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                const ProjectLock lock(path);
                [[maybe_unused]] const ssize_t n = ::write(ready[1], "y", 1);
                for (;;)
                    ::pause();
            }
            char byte = 0;
            ASSERT_EQ(::read(ready[0], &byte, 1), 1);
            ::close(ready[0]);
            ::close(ready[1]);
        }
        ProjectLock secondLock(path);
        ProjectFileGuard second;
        second.open(path, &secondLock);
        ASSERT_TRUE(second.readOnly());
        QSignalSpy taken(&second, &ProjectFileGuard::lockTaken);
        if (killed) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        } else {
            first.reset();
        }
        EXPECT_TRUE(waitForSignal(taken));
        EXPECT_FALSE(second.readOnly());
        EXPECT_TRUE(secondLock.held());
        EXPECT_EQ(ProjectLock(path).state(), ProjectLock::State::HeldElsewhere);
    }
}

// Every project file has the same size, and a copy can keep the time to the second.
TEST(FileStamp, SameSizeAndSameTimeIsStillAChange)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("varnholt.pa"));
    writeContent(path, QByteArray(64, 'a'));
    const QDateTime time = QDateTime::currentDateTime().addSecs(-60);
    setModifiedTime(path, time);
    const FileStamp stamp = FileStamp::ofFile(path);
    writeContent(path, QByteArray(64, 'b'));
    setModifiedTime(path, time);
    EXPECT_FALSE(fileUnchangedSince(stamp, path));
}

// A window reads the file while another program is about to replace it: what is remembered
// is what was read, so the replacement that lands before the stamp is still a change.
TEST(ProjectFileGuard, AWriteBetweenTheReadAndTheStampIsSeen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("varnholt.pa"));
    const QByteArray read(32, 'a');
    writeContent(path, read);
    writeContent(path, QByteArray(32, 'b')); // lands after the read, before the stamp
    ProjectFileGuard guard;
    guard.open(path, nullptr);
    guard.remember(read);
    EXPECT_TRUE(guard.changedElsewhere());
    guard.remember(QByteArray(32, 'b'));
    EXPECT_FALSE(guard.changedElsewhere());
}
