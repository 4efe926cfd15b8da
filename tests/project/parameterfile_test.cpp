// SPDX-License-Identifier: MIT
#include "app/logmodel.h"
#include "app/prompter.h"
#include "filehelpers.h"
#include "project/parameterfile.h"
#include "smalldisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace tessarom;
using namespace tessarom::test;

namespace {

// Exercises loading and saving a project file against real files, mostly in a temporary folder.
// The fixture tests load through a ParameterFile before they save, because the outcome of the load
// decides what a save may do: after a refused load, the saves tried here must fail too and leave
// the disk as it was. The image is what a load fills and a save writes; refusals are checked
// through the prompter's messages and kept copies through the log. The last two tests call the
// free read and write functions, which need no earlier load.
const qsizetype kSize = static_cast<qsizetype>(layout::kFileSize);

class ParameterFileTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("varnholt.pa")); }
    QString backup() const { return path() + QStringLiteral(".bak"); }
    QByteArray imageBytes() const
    {
        // Makes a deep copy, so the result does not follow later changes to the image.
        return QByteArray(reinterpret_cast<const char*>(m_image->bytes().data()), kSize);
    }
    void fillImage(int seed)
    {
        const QByteArray p = bytePattern(kSize, seed);
        std::copy(p.cbegin(), p.cend(), m_image->bytes().begin());
    }

    QString lockFile() const { return QStringLiteral("varnholt.pa.lock"); }
    // A wrong-length file was written just now: its wait for stability ends at once.
    static ParameterFile::LoadOptions noWait()
    {
        ParameterFile::LoadOptions options;
        options.wait = [](int) {};
        return options;
    }
    // Applies to m_file only; a test that builds its own ParameterFile has to set the options
    // itself if it loads a file of the wrong length.
    void SetUp() override { m_file.setLoadOptions(noWait()); }

    QTemporaryDir m_dir;
    RecordingPrompter m_prompter;
    LogModel m_log;
    // Built from m_prompter and the address of m_log, so it must stay declared after both: members
    // are constructed in this order and destroyed in reverse.
    ParameterFile m_file{m_prompter, &m_log};
    std::unique_ptr<ParameterImage> m_image = std::make_unique<ParameterImage>();
};

TEST_F(ParameterFileTest, FirstStartCreatesAZeroFileWithoutBackup)
{
    // The temporary folder is new and empty, so the load finds no file and must create one, which
    // counts as success and not as something to report.
    ASSERT_TRUE(m_file.LoadParameterFile(path(), *m_image));
    EXPECT_EQ(readAll(path()), QByteArray(kSize, '\0'));
    EXPECT_EQ(imageBytes(), QByteArray(kSize, '\0'));
    EXPECT_FALSE(QFileInfo::exists(backup()));
    EXPECT_TRUE(m_prompter.messages.isEmpty());
    EXPECT_TRUE(m_log.text().isEmpty());
    EXPECT_EQ(m_file.path(), path());
}

TEST_F(ParameterFileTest, ExactLengthIsReadUnchanged)
{
    const QByteArray content = bytePattern(kSize);
    writeFile(path(), content);
    ASSERT_TRUE(m_file.LoadParameterFile(path(), *m_image));
    EXPECT_EQ(imageBytes(), content);
    EXPECT_EQ(readAll(path()), content);
    EXPECT_FALSE(QFileInfo::exists(backup()));
}

TEST_F(ParameterFileTest, OtherLengthIsKeptAsBackupAndReinitialised)
{
    // Occupies the plain ".bak" name for the whole loop, so the three copies have to go to
    // ".bak.1", ".bak.2" and ".bak.3".
    writeFile(backup(), "an older backup");
    int n = 0;
    // One byte short, one byte long and nearly empty: a near miss gets the same treatment as a
    // file that is far off.
    for (const qsizetype length : {kSize - 1, kSize + 1, qsizetype{1}}) {
        SCOPED_TRACE(length);
        const QByteArray old = bytePattern(length, static_cast<int>(length));
        writeFile(path(), old);
        ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup |
                                                      QFileDevice::ReadOther));
        // Fills the image with a pattern first, so that the zeros expected below must come from
        // the load and not from a fresh image.
        fillImage(3);
        m_log.AppendLog("");
        const QString logBefore = m_log.text();
        // Earlier backups stay; each new one takes the next free name.
        const QString kept = backup() + QStringLiteral(".%1").arg(++n);

        ASSERT_TRUE(m_file.LoadParameterFile(path(), *m_image));
        EXPECT_EQ(readAll(backup()), QByteArray("an older backup"));
        EXPECT_EQ(readAll(kept), old);
        // Compares the copy with the project as it stands after the load, so the kept file and the
        // new one must end up with equal permissions.
        EXPECT_EQ(QFile::permissions(kept), QFile::permissions(path()));
        EXPECT_EQ(readAll(path()), QByteArray(kSize, '\0'));
        EXPECT_EQ(imageBytes(), QByteArray(kSize, '\0'));
        // The log grows from round to round; cutting off the text noted before the load leaves
        // just what this load added, which must be this one line.
        EXPECT_EQ(
            m_log.text().mid(logBefore.size()),
            QStringLiteral(
                "parameter file had %1 bytes, not 366592: kept as %2 and started a new one\r\n")
                .arg(length)
                .arg(kept));
        EXPECT_TRUE(m_prompter.messages.isEmpty());
    }
}

TEST_F(ParameterFileTest, EmptyExistingFileGetsNoBackup)
{
    // Zero bytes is also a wrong length, but there is no content to lose, so the file is filled up
    // to full size without a copy or a log line.
    writeFile(path(), QByteArray());
    ASSERT_TRUE(m_file.LoadParameterFile(path(), *m_image));
    EXPECT_EQ(readAll(path()).size(), kSize);
    EXPECT_FALSE(QFileInfo::exists(backup()));
    EXPECT_TRUE(m_log.text().isEmpty());
}

// A file size limit stops the copy halfway, for root as well.
TEST_F(ParameterFileTest, BackupImpossibleLeavesFileUntouchedAndBlocksSaves)
{
    const QByteArray old = bytePattern(1000);
    writeFile(path(), old);
    fillImage(5);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error that the code under test can handle.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards without special rights.
    rlimit small = saved;
    // The copy needs 1000 bytes, so it breaks off after 512.
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is only stored here and checked after the limit and the signal handler are
    // restored; both hold for the whole process and would otherwise affect anything else that
    // writes files.
    const bool loaded = m_file.LoadParameterFile(path(), *m_image);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(loaded);
    // The half-written copy must be gone too, or it could be taken for a full backup.
    EXPECT_FALSE(QFileInfo::exists(backup()));
    EXPECT_EQ(readAll(path()), old);
    // Even a refused load clears the image, so the pattern from before does not remain as if it
    // were the project.
    EXPECT_EQ(imageBytes(), QByteArray(kSize, '\0'));
    ASSERT_EQ(m_prompter.messages.size(), 1);
    EXPECT_TRUE(m_prompter.messages.at(0).contains(QStringLiteral("1000 bytes")));
    EXPECT_FALSE(m_file.saveBlockedReason().isEmpty());

    fillImage(6);
    // The image now holds new content, and the save must still be refused, with the stored reason
    // shown as the second message.
    EXPECT_FALSE(m_file.SaveParameterFile(*m_image));
    EXPECT_EQ(readAll(path()), old);
    ASSERT_EQ(m_prompter.messages.size(), 2);
    EXPECT_EQ(m_prompter.messages.at(1), m_file.saveBlockedReason());
}

// A project received from elsewhere may come with anything at "<name>.bak": nothing is
// written through it or onto it; the copy goes to the next free name.
TEST_F(ParameterFileTest, HostileBackupPlaceLeavesEverythingAsItWas)
{
    const QString outside = m_dir.filePath(QStringLiteral("bashrc"));
    const struct
    {
        const char* name;
        std::function<void(const QString&)> plant;
    } rows[] = {
        {"link to a file of the user", [&](const QString& bak) { QFile::link(outside, bak); }},
        {"dangling link",
         [&](const QString& bak) { QFile::link(outside + QStringLiteral(".new"), bak); }},
        {"FIFO", [](const QString& bak) { ::mkfifo(QFile::encodeName(bak).constData(), 0600); }},
        {"link to a device",
         [](const QString& bak) { QFile::link(QStringLiteral("/dev/null"), bak); }},
        {"folder", [](const QString& bak) { QDir().mkpath(bak + QStringLiteral("/inside")); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Empties the folder between rows, since the planted object and the ".bak.1" of one row
        // would change which name is free in the next.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        writeFile(outside, "export PATH=...\n");
        const QByteArray old = bytePattern(1000);
        writeFile(path(), old);
        row.plant(backup());
        struct stat planted
        {
        };
        // lstat looks at the entry itself and does not follow links, so it works for the dangling
        // link as well. It also proves that the planting succeeded before anything is loaded.
        ASSERT_EQ(::lstat(QFile::encodeName(backup()).constData(), &planted), 0);
        RecordingPrompter prompter;
        // A new object and prompter for each row, so no message or blocked save carries over from
        // the row before.
        ParameterFile file(prompter);
        file.setLoadOptions(noWait());

        EXPECT_TRUE(file.LoadParameterFile(path(), *m_image));
        EXPECT_EQ(readAll(path()), QByteArray(kSize, '\0'));
        EXPECT_EQ(readAll(backup() + QStringLiteral(".1")), old);
        EXPECT_EQ(readAll(outside), QByteArray("export PATH=...\n"));
        // Opening the dangling link for writing would create the file it names; this catches that.
        EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral(".new")));
        struct stat after
        {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(backup()).constData(), &after), 0);
        // The mode includes the file type, and the inode number tells whether the entry was
        // replaced. Both must match, so the planted object is still the very same one.
        EXPECT_EQ(after.st_mode, planted.st_mode);
        EXPECT_EQ(after.st_ino, planted.st_ino);
        EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'\n').toStdString();
    }
    EXPECT_EQ(QFileInfo(QStringLiteral("/dev/null")).isFile(), false);
}

// A FIFO or device named as the project is neither read (that would hang) nor saved into.
TEST_F(ParameterFileTest, SpecialFileAsProjectIsLeftAlone)
{
    const QString fifo = m_dir.filePath(QStringLiteral("fifo.pa"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = m_dir.filePath(QStringLiteral("null.pa"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), link));
    // The machine's own device: if something has already put a file in its place, this test
    // must not be the one that loads (and so re-initialises) that file.
    struct stat zero
    {
    };
    ASSERT_EQ(::lstat("/dev/zero", &zero), 0);
    ASSERT_TRUE(S_ISCHR(zero.st_mode)) << "/dev/zero is no longer a character device";
    for (const QString& project : {fifo, link, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(project.toStdString());
        RecordingPrompter prompter;
        ParameterFile file(prompter);
        EXPECT_FALSE(file.LoadParameterFile(project, *m_image));
        ASSERT_EQ(prompter.messages.size(), 1);
        EXPECT_TRUE(prompter.messages.at(0).contains(QStringLiteral("not a regular file")))
            << prompter.messages.at(0).toStdString();
        // The refusal has to last beyond the load: a save into the FIFO could block, and one into
        // the link could replace it or write to the device.
        EXPECT_FALSE(file.SaveParameterFile(*m_image));
        EXPECT_FALSE(QFileInfo::exists(project + QStringLiteral(".bak")));
    }
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/zero")).isFile());
}

// Zeros written through a link would land in the file it names.
TEST_F(ParameterFileTest, WrongLengthProjectBehindALinkIsNotReinitialised)
{
    const QString target = m_dir.filePath(QStringLiteral("notes.txt"));
    writeFile(target, "my notes");
    ASSERT_TRUE(QFile::link(target, path()));
    // The 8 bytes behind the link are a wrong length, which for a plain file would mean a copy and
    // a new start. Here the load must refuse before either happens.
    EXPECT_FALSE(m_file.LoadParameterFile(path(), *m_image));
    EXPECT_EQ(readAll(target), QByteArray("my notes"));
    EXPECT_FALSE(QFileInfo::exists(backup()));
    ASSERT_EQ(m_prompter.messages.size(), 1);
    EXPECT_TRUE(m_prompter.messages.at(0).contains(QStringLiteral("is a symbolic link")));
    EXPECT_FALSE(m_file.SaveParameterFile(*m_image));
    EXPECT_EQ(readAll(target), QByteArray("my notes"));
}

// Re-initialising goes ahead only once the copy is complete on disk.
TEST_F(ParameterFileTest, FullDiskKeepsTheProjectAndLeavesNoEmptyCopy)
{
    test::SmallDisk disk(512);
    // Without the small file system there is no full disk to test on, so the test is skipped and
    // not counted as failed.
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason();
    const QString project = disk.path(QStringLiteral("varnholt.pa"));
    const QByteArray old = bytePattern(1000);
    writeFile(project, old);
    // Filled only after the project is written, so that the project is complete and the copy is
    // what runs out of space.
    ASSERT_TRUE(disk.fill());
    EXPECT_FALSE(m_file.LoadParameterFile(project, *m_image));
    EXPECT_EQ(readAll(project), old);
    EXPECT_FALSE(QFileInfo::exists(project + QStringLiteral(".bak")));
    ASSERT_EQ(m_prompter.messages.size(), 1);
    EXPECT_TRUE(m_prompter.messages.at(0).contains(QStringLiteral("No space left on device")))
        << m_prompter.messages.at(0).toStdString();
    EXPECT_FALSE(m_file.SaveParameterFile(*m_image));
    EXPECT_EQ(readAll(project), old);
    // Comparing the whole listing also catches a leftover under some other name. Hidden files are
    // included because ".filler" is one.
    EXPECT_EQ(QDir(disk.root()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral(".filler"), QStringLiteral("varnholt.pa"), lockFile()}));
}

// Nor is a project saved over that appears at that name later in the run: it was never read.
TEST_F(ParameterFileTest, UnopenablePathShowsNotFoundAndIsNeverSavedOver)
{
    const QString plain = m_dir.filePath(QStringLiteral("plain"));
    writeFile(plain, "x");
    // The path leads through "plain", which is a regular file, so opening it fails with "Not a
    // directory" whatever rights the user has.
    const QString inside = m_dir.filePath(QStringLiteral("plain/varnholt.pa"));
    fillImage(3);
    EXPECT_FALSE(m_file.LoadParameterFile(inside, *m_image));
    EXPECT_EQ(m_prompter.messages, QStringList{QStringLiteral("parameter file didn't found!")});
    EXPECT_EQ(imageBytes(), QByteArray(kSize, '\0'));
    EXPECT_FALSE(m_file.SaveParameterFile(*m_image));
    EXPECT_TRUE(m_prompter.messages.last().endsWith(
        QStringLiteral("Not a directory: it is left as it is and not saved in this run")))
        << m_prompter.messages.last().toStdString();

    // Turning "plain" into a folder makes the same path valid, and a full-length project now lies
    // there. The save must still refuse, because the image in memory did not come from that file.
    ASSERT_TRUE(QFile::remove(plain));
    ASSERT_TRUE(QDir().mkpath(plain));
    const QByteArray project = bytePattern(kSize, 5);
    writeFile(inside, project);
    fillImage(4);
    EXPECT_FALSE(m_file.SaveParameterFile(*m_image));
    EXPECT_EQ(readAll(inside), project);
}

TEST_F(ParameterFileTest, SaveWritesTheWholeImageAndKeepsPermissions)
{
    ASSERT_TRUE(m_file.LoadParameterFile(path(), *m_image));
    const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path(), perms));
    fillImage(9);
    ASSERT_TRUE(m_file.SaveParameterFile(*m_image));
    EXPECT_EQ(readAll(path()), imageBytes());
    // Qt also reports the current user's own rights in the bits 0x0700, which perms does not set;
    // the mask drops them. What remains is 0x4000 + 0x2000 + 0x0040 = 0x6040.
    EXPECT_EQ(QFile::permissions(path()) & 0x7077, perms); // owner, group, other bits
    EXPECT_TRUE(m_prompter.messages.isEmpty());
}

TEST_F(ParameterFileTest, DeletedFileIsNotCreatedAgainBySave)
{
    ASSERT_TRUE(m_file.LoadParameterFile(path(), *m_image));
    // A load creates a missing file, but a save after the file has vanished must report it and
    // leave the name unused.
    ASSERT_TRUE(QFile::remove(path()));
    EXPECT_FALSE(m_file.SaveParameterFile(*m_image));
    EXPECT_EQ(m_prompter.messages,
              QStringList{QStringLiteral("Message parameter file can't be find!")});
    EXPECT_FALSE(QFileInfo::exists(path()));
}

// A file size limit makes the write fail for root as well; the old file must survive.
TEST_F(ParameterFileTest, FailedWriteLeavesTheOldFileIntact)
{
    const QByteArray old = bytePattern(kSize, 11);
    writeFile(path(), old);
    ASSERT_TRUE(m_file.LoadParameterFile(path(), *m_image));
    fillImage(12);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Far less than the 366592 bytes of an image, so the save fails partway through its data.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved_ok = m_file.SaveParameterFile(*m_image);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(readAll(path()), old);
    ASSERT_EQ(m_prompter.messages.size(), 1);
    EXPECT_TRUE(m_prompter.messages.at(0).startsWith(path() + QStringLiteral(": ")))
        << m_prompter.messages.at(0).toStdString();
    // The listing must show the project and its lock file alone, so an abandoned partial file with
    // a visible name would fail the test.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("varnholt.pa"), lockFile()}));
}

// Save As onto a file that is no project (a picture, notes named by a slip of the hand)
// keeps that file's content beside it first; a project, an empty file or a new name is
// simply written.
TEST_F(ParameterFileTest, SaveAsKeepsAFileThatIsNoProject)
{
    struct Case
    {
        const char* name;
        QByteArray old; // empty: no file there
        bool kept;
    };
    // The "project" row is a mere byte pattern of the right size, so length alone decides what
    // counts as a project.
    const Case cases[] = {
        {"a picture", bytePattern(18486, 5), true},
        {"one byte", QByteArray("x"), true},
        {"a project", bytePattern(kSize, 6), false},
        {"empty", QByteArray(), false},
    };
    ASSERT_TRUE(m_file.LoadParameterFile(path(), *m_image));
    fillImage(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a target of its own, so a ".bak" found beside it can only belong to that
        // case.
        const QString target = m_dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".x"));
        writeFile(target, c.old);
        const QString logBefore = m_log.text();
        ASSERT_TRUE(m_file.saveParameterFileAs(target, *m_image));
        EXPECT_EQ(readAll(target), imageBytes());
        EXPECT_TRUE(m_prompter.messages.isEmpty());
        const QString bak = target + QStringLiteral(".bak");
        EXPECT_EQ(QFileInfo::exists(bak), c.kept);
        if (c.kept) {
            EXPECT_EQ(readAll(bak), c.old);
            EXPECT_EQ(
                m_log.text().mid(logBefore.size()),
                QStringLiteral("%1 had %2 bytes, not 366592, and is no project: kept as %3\r\n")
                    .arg(target)
                    .arg(c.old.size())
                    .arg(bak));
        } else {
            // When nothing is kept, nothing may be logged either.
            EXPECT_EQ(m_log.text(), logBefore);
        }
    }
}

TEST(ReadParameterImage, ReadsOnlyWholeFilesAndNeverChangesOne)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.pa"));
    const QString shorter = dir.filePath(QStringLiteral("short.pa"));
    const QString exact = dir.filePath(QStringLiteral("exact.pa"));
    writeFile(shorter, bytePattern(kSize - 1));
    writeFile(exact, bytePattern(kSize));
    auto image = std::make_unique<ParameterImage>();
    QString error;

    EXPECT_FALSE(readParameterImage(missing, *image, &error));
    // Unlike LoadParameterFile, this function must not create a file that is missing.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(error.contains(missing));

    EXPECT_FALSE(readParameterImage(shorter, *image, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("366591 bytes"))) << error.toStdString();
    EXPECT_EQ(readAll(shorter), bytePattern(kSize - 1));
    // The icon count of the new image is still 0 after both failed reads.
    EXPECT_EQ(image->IconCount(), 0);

    ASSERT_TRUE(readParameterImage(exact, *image, &error));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(image->bytes().data()), kSize),
              bytePattern(kSize));
}

TEST(WriteParameterImage, CreatesTheFileAndReplacesIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.pa"));
    auto image = std::make_unique<ParameterImage>();
    image->setIconCount(3);
    QString error;
    ASSERT_TRUE(writeParameterImage(path, *image, &error)) << error.toStdString();
    image->setIconCount(4);
    ASSERT_TRUE(writeParameterImage(path, *image, &error));
    const QByteArray bytes = readAll(path);
    // The second write must replace the first: appending would double the size. The first byte is
    // the low byte of the icon count, so it reads 4 and no longer 3.
    ASSERT_EQ(bytes.size(), kSize);
    EXPECT_EQ(bytes.at(0), 4);
}

} // namespace
