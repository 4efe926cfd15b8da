// SPDX-License-Identifier: MIT
#include "eventloopapp.h"
#include "project/filestamp.h"
#include "project/projectfileguard.h"
#include "project/projectlock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tessarom;

namespace {

// Opens with Truncate, so the file holds exactly the given bytes whatever was there before. The
// QFile closes as it leaves scope, which flushes the data before the caller takes a stamp. A
// failing ASSERT here returns from this helper alone; the calling test carries on.
void Write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(content), content.size());
}

// ReadWrite without Truncate keeps the content, so the modification time is what changes.
// setFileTime needs an open file.
void SetTime(const QString& path, const QDateTime& time)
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
    Write(path, QByteArray(64, 'a'));
    const FileStamp stamp = FileStamp::OfFile(path);
    EXPECT_TRUE(FileUnchangedSince(stamp, path));

    SetTime(path, QDateTime::currentDateTime().addSecs(5)); // same bytes, new time
    EXPECT_TRUE(FileUnchangedSince(stamp, path));

    // The size stays 64, so it cannot give the change away. The explicit time keeps a coarse file
    // clock from leaving the old one in place.
    Write(path, QByteArray(64, 'b')); // same size, other bytes
    SetTime(path, QDateTime::currentDateTime().addSecs(9));
    EXPECT_FALSE(FileUnchangedSince(stamp, path));

    Write(path, QByteArray(65, 'a'));
    EXPECT_FALSE(FileUnchangedSince(stamp, path));

    QFile::remove(path);
    EXPECT_FALSE(FileUnchangedSince(stamp, path));
    // A missing file has a stamp of its own: it differs from the stamp of the 64 bytes, but equals
    // the state of a path that is still missing.
    EXPECT_TRUE(FileUnchangedSince(FileStamp::OfFile(path), path));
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

TEST(ProjectLock, LockOfADeadProcessIsTakenOver)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("varnholt.pa"));
    // QLockFile's format: pid, application name, host name, one per line.
    Write(ProjectLock::LockPathFor(project),
          QByteArray("2147480000\ntessarom\n") + QSysInfo::machineHostName().toUtf8() + "\n");
    // QLockFile can judge a process id on its own host alone, hence the real host name in the
    // file. The id 2147480000 lies far above the largest one Linux hands out, so no running
    // process can match it.
    ProjectLock lock(project);
    EXPECT_TRUE(lock.held()) << lock.reason().toStdString();
}

TEST(ProjectLock, UnwritableFolderSaysWhy)
{
    // Not even root may create a file in /proc.
    ProjectLock lock(QStringLiteral("/proc/varnholt.pa"));
    // A lock that cannot be created is kept apart from one that somebody else holds.
    EXPECT_EQ(lock.state(), ProjectLock::State::Unavailable);
    EXPECT_FALSE(lock.reason().isEmpty());
}

TEST(ProjectFileGuard, NoticesAReplacedFileAndWhoHoldsTheProject)
{
    // Change notifications arrive through an event loop, so the application must exist before the
    // guard does.
    const test::EventLoopApp app;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("varnholt.pa"));
    Write(path, QByteArray(32, 'a'));

    ProjectFileGuard guard;
    guard.open(path);
    EXPECT_FALSE(guard.readOnly());
    EXPECT_FALSE(guard.changedElsewhere());
    {
        ProjectFileGuard second;
        second.open(path);
        EXPECT_TRUE(second.readOnly());
        EXPECT_TRUE(second.holder().contains(QString::number(::getpid())));
    }

    // The spy is connected before the file is replaced, so the signal cannot slip by unseen.
    QSignalSpy changed(&guard, &ProjectFileGuard::fileChangedElsewhere);
    // Another program saves through a temporary file and a rename.
    QSaveFile other(path);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(QByteArray(32, 'b'));
    ASSERT_TRUE(other.commit());
    EXPECT_TRUE(changed.wait(5000));
    EXPECT_TRUE(guard.changedElsewhere());
    guard.remember(); // reloaded
    EXPECT_FALSE(guard.changedElsewhere());

    // Its own write, remembered at once, is no change from elsewhere; a later one is.
    changed.clear();
    // No events run between this write and remember(), so a late notification for it finds the
    // file already known. The next write differs in size as well as in bytes.
    Write(path, QByteArray(32, 'c'));
    guard.remember();
    Write(path, QByteArray(33, 'd'));
    EXPECT_TRUE(changed.wait(5000));
    EXPECT_TRUE(guard.changedElsewhere());
}
