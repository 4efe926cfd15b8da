// SPDX-License-Identifier: MIT
#include "app/outputfile.h"
#include "smalldisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace tessarom;

namespace {

// A file that cannot be opened reads as empty too, so the tests compare with non-empty content
// only.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed on return, so its content is in place before the code under test replaces it.
void putFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// lstat() reports a symbolic link as S_IFLNK instead of following it. A missing path gives 0,
// which equals none of the kinds tested for.
mode_t fileKind(const QString& path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Lists hidden and system entries as well, so a leftover temporary file with a dot name, a FIFO or
// a dangling link cannot go unnoticed. QDir sorts by name by default, which lets tests compare
// with a fixed list.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

TEST(OutputFile, RegularFileIsReplacedWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.bin"));
    // Longer than the new content, so overwriting in place without truncating would leave a
    // visible tail.
    putFile(path, "old content, longer than the new one");
    QString error;
    ASSERT_TRUE(writeOutputFile(path, "new", &error)) << error.toStdString();
    EXPECT_EQ(contentOf(path), QByteArray("new"));
    // The target being the only entry shows that no temporary file stayed behind.
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("out.bin")});
}

// Many files synced at once: each one unsynced is still renamed into place whole, and a full
// disk still leaves the old file; the one sync afterwards says why it fails.
TEST(OutputFile, FilesSyncedAtOnceAreReplacedWholeToo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.png"));
    putFile(path, "old content, longer than the new one");
    QString error;
    ASSERT_TRUE(writeOutputFile(path, "new", &error, OutputFile::Options{.syncEach = false}))
        << error.toStdString();
    EXPECT_EQ(contentOf(path), QByteArray("new"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("a.png")});
    EXPECT_TRUE(syncFileSystem(dir.path(), &error)) << error.toStdString();
    // Never created, so the sync has no folder to work on and must name the path and the system's
    // reason.
    const QString gone = dir.filePath(QStringLiteral("gone"));
    EXPECT_FALSE(syncFileSystem(gone, &error));
    EXPECT_EQ(error, gone + QStringLiteral(": No such file or directory"));

    test::SmallDisk disk;
    // The checks above need no special disk and have already run when the rest is skipped.
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason();
    const QString full = disk.path(QStringLiteral("b.png"));
    // Has to be written before fill(), which takes the free space.
    putFile(full, "the old file");
    ASSERT_TRUE(disk.fill());
    // Even with no sync for each file, running out of space must be reported by this call and not
    // be left to a later syncFileSystem().
    EXPECT_FALSE(writeOutputFile(full, QByteArray(200000, 'n'), &error,
                                 OutputFile::Options{.syncEach = false}));
    EXPECT_EQ(error, full + QStringLiteral(": No space left on device"));
    EXPECT_EQ(contentOf(full), QByteArray("the old file"));
}

// Character devices are written in place and stay what they are, even for root.
TEST(OutputFile, DevNullStaysACharacterDevice)
{
    QString error;
    ASSERT_TRUE(writeOutputFile(QStringLiteral("/dev/null"), QByteArray(100000, 'x'), &error))
        << error.toStdString();
    // Renaming a temporary file over the device, which root may do, would show up here as S_IFREG.
    EXPECT_EQ(fileKind(QStringLiteral("/dev/null")), static_cast<mode_t>(S_IFCHR));
}

TEST(OutputFile, DevFullGivesTheSystemsReason)
{
    QString error;
    // /dev/full can be opened, but every write to it fails with ENOSPC. Eleven bytes are few
    // enough to wait in a buffer, so the error must also survive a late flush.
    EXPECT_FALSE(writeOutputFile(QStringLiteral("/dev/full"), "a few bytes", &error));
    EXPECT_EQ(error, QStringLiteral("/dev/full: No space left on device"));
    EXPECT_EQ(fileKind(QStringLiteral("/dev/full")), static_cast<mode_t>(S_IFCHR));
}

TEST(OutputFile, FifoWithAReaderIsWrittenDirectly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // O_NONBLOCK lets the reading end open with no writer present. It has to be open before the
    // write, since one thread plays both sides.
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    QString error;
    // The 16 bytes fit into the pipe's buffer, so the call can finish before anything is read.
    ASSERT_TRUE(writeOutputFile(path, "through the pipe", &error)) << error.toStdString();
    char buffer[64] = {};
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), 16);
    // The buffer started zeroed and only 16 of its 64 bytes were filled, so the string ends right
    // after the text.
    EXPECT_EQ(QByteArray(buffer), QByteArray("through the pipe"));
    ::close(reader);
    EXPECT_EQ(fileKind(path), static_cast<mode_t>(S_IFIFO));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("pipe")});
}

TEST(OutputFile, FifoWithoutAReaderIsRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QString error;
    // A blocking open for writing would wait for a reader that never comes, and the test would
    // hang instead of failing.
    EXPECT_FALSE(writeOutputFile(path, "nobody listens", &error));
    EXPECT_EQ(error, path + QStringLiteral(": FIFO without a reader; not written"));
    EXPECT_EQ(fileKind(path), static_cast<mode_t>(S_IFIFO));
}

// A reader that goes away gives an error, not the end of the process by SIGPIPE.
TEST(OutputFile, FifoWhoseReaderLeavesFails)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Uses the class directly, not writeOutputFile(), because the reader must leave between open()
    // and write().
    OutputFile out(path);
    ASSERT_TRUE(out.open());
    ::close(reader);
    EXPECT_FALSE(out.write(QByteArray(1000, 'x')));
    EXPECT_EQ(out.errorString(), path + QStringLiteral(": Broken pipe"));
    sigset_t pending;
    // A SIGPIPE that was merely blocked during the write would still be pending and could strike
    // once unblocked. The 0 below means that none is waiting.
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST(OutputFile, FolderIsRefused)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(writeOutputFile(dir.path(), "x", &error));
    EXPECT_EQ(error, dir.path() + QStringLiteral(": is a folder, not a file"));
    // Also shows that no temporary file was made inside the folder before the refusal.
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

TEST(OutputFile, DashIsStandardOutputOnlyWhenAllowed)
{
    QTemporaryDir dir;
    // The current folder is shared by the whole process. It moves to the temporary one so that a
    // relative "-" lands there, and is set back at the end.
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    OutputFile toStdout(QStringLiteral("-"));
    ASSERT_TRUE(toStdout.open());
    EXPECT_EQ(toStdout.kind(), OutputFile::Kind::Stdout);
    // Nothing was written, so the test program's own output is left as it was.
    toStdout.cancel();
    QString error;
    // With dashIsStdout off, the same name is an ordinary relative path.
    EXPECT_TRUE(writeOutputFile(QStringLiteral("-"), "a file named dash", &error,
                                OutputFile::Options{.dashIsStdout = false}));
    EXPECT_EQ(contentOf(dir.filePath(QStringLiteral("-"))), QByteArray("a file named dash"));
    QDir::setCurrent(old);
}

// The write buffer must not hide a failed write: a file size limit fails it for root too.
TEST(OutputFile, FailedSmallWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.json"));
    putFile(path, "the old file");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. When it is ignored, a write beyond the limit fails with
    // EFBIG, whose text is "File too large".
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // Copying the old limits keeps the hard limit, so the soft one can be raised again afterwards
    // without privileges.
    rlimit small = saved;
    // The 1000 bytes written below cross this limit, though the first 100 could still get through;
    // such a partial file must not replace the old one.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    // Checked only after the limit and the signal handler are restored: the limit covers the whole
    // process, including test output redirected to a file.
    const bool written = writeOutputFile(path, QByteArray(1000, 'n'), &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, path + QStringLiteral(": File too large"));
    EXPECT_EQ(contentOf(path), QByteArray("the old file"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("out.json")});
}

TEST(OutputFile, FullDiskLeavesTheOldFileAndSaysWhy)
{
    test::SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason();
    const QString path = disk.path(QStringLiteral("out.json"));
    putFile(path, "the old file");
    ASSERT_TRUE(disk.fill());
    // A small write may fail only when buffered data is flushed, a large one while it is still
    // being written. Each size must give the same message and keep the old file.
    for (const qsizetype size : {qsizetype{10}, qsizetype{16000}, qsizetype{200000}}) {
        SCOPED_TRACE(size);
        QString error;
        EXPECT_FALSE(writeOutputFile(path, QByteArray(size, 'n'), &error));
        EXPECT_EQ(error, path + QStringLiteral(": No space left on device"));
        EXPECT_EQ(contentOf(path), QByteArray("the old file"));
    }
    // Hidden names are listed, which is why .filler appears; a temporary file left by any of the
    // three attempts would appear as well.
    EXPECT_EQ(entries(disk.root()),
              (QStringList{QStringLiteral(".filler"), QStringLiteral("out.json")}));
}

TEST(OutputFile, NoFollowRefusesALinkAndLeavesItsTarget)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("precious"));
    const QString link = dir.filePath(QStringLiteral("copy.bak"));
    putFile(target, "not yours");
    ASSERT_TRUE(QFile::link(target, link));
    QString error;
    EXPECT_FALSE(writeOutputFile(link, "overwrite", &error, OutputFile::Options{.noFollow = true}));
    EXPECT_EQ(error, link + QStringLiteral(": is a symbolic link; not written through it"));
    EXPECT_EQ(contentOf(target), QByteArray("not yours"));
    // Replacing the link itself by a rename would spare the target too, but would show S_IFREG
    // here.
    EXPECT_EQ(fileKind(link), static_cast<mode_t>(S_IFLNK));
    // Just the target and the link, so the refused write left no temporary file.
    EXPECT_EQ(entries(dir.path()).size(), 2);
}

TEST(OutputFile, NoFollowRefusesSpecialFilesAndReplacesRegularOnes)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.bak"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const OutputFile::Options noFollow{.noFollow = true};
    QString error;
    // This FIFO has no reader either, yet the message differs from the one for a missing reader:
    // with noFollow its kind alone is the reason.
    EXPECT_FALSE(writeOutputFile(fifo, "x", &error, noFollow));
    EXPECT_EQ(error, fifo + QStringLiteral(": is a FIFO; not written"));
    // The same device is accepted without noFollow, so the refusal comes from the option.
    EXPECT_FALSE(writeOutputFile(QStringLiteral("/dev/null"), "x", &error, noFollow));
    EXPECT_EQ(fileKind(QStringLiteral("/dev/null")), static_cast<mode_t>(S_IFCHR));
    EXPECT_FALSE(writeOutputFile(dir.path(), "x", &error, noFollow));

    const QString plain = dir.filePath(QStringLiteral("plain.bak"));
    putFile(plain, "older copy");
    // The option must not get in the way of the normal case, an existing regular file being
    // replaced.
    ASSERT_TRUE(writeOutputFile(plain, "new copy", &error, noFollow)) << error.toStdString();
    EXPECT_EQ(contentOf(plain), QByteArray("new copy"));
    EXPECT_EQ(entries(dir.path()),
              (QStringList{QStringLiteral("fifo.bak"), QStringLiteral("plain.bak")}));
}

TEST(OutputFile, CancelLeavesNothingBehind)
{
    QTemporaryDir dir;
    // Both settings have to clean up after themselves.
    for (const bool noFollow : {false, true}) {
        OutputFile out(dir.filePath(QStringLiteral("never")),
                       OutputFile::Options{.noFollow = noFollow});
        ASSERT_TRUE(out.open());
        // Data has been accepted by now, so cancel() has a half-made file to discard and not just
        // an open one.
        ASSERT_TRUE(out.write("half"));
        out.cancel();
        // An empty folder rules out both the target and a temporary file. The streamed flag tells
        // which pass failed.
        EXPECT_TRUE(entries(dir.path()).isEmpty()) << noFollow;
    }
}

} // namespace
