// SPDX-License-Identifier: MIT
// The protocol around the parameter file: the lock before anything is read or written, a
// wrong-length file replaced only once stable (and, when the user named it, only when the
// user agrees), saves that never write in place and never follow a link put there since.
#include "app/logmodel.h"
#include "app/prompter.h"
#include "filehelpers.h"
#include "project/parameterfile.h"
#include "project/projectlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/stat.h>

using namespace tessarom;
using namespace tessarom::test;

namespace {

const qsizetype kSize = static_cast<qsizetype>(layout::kFileSize);

class FileProtocolTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("default.pa")); }
    QString backup() const { return path() + QStringLiteral(".bak"); }
    ParameterFile::LoadOptions options(bool named = false)
    {
        ParameterFile::LoadOptions o;
        o.namedByUser = named;
        o.wait = [this](int ms) {
            m_waited.append(ms);
            if (m_onWait)
                m_onWait(static_cast<int>(m_waited.size()));
        };
        return o;
    }
    QStringList names() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    QTemporaryDir m_dir;
    RecordingPrompter m_prompter;
    LogModel m_log;
    QList<int> m_waited;
    std::function<void(int)> m_onWait; // called with the wait's number, from 1
    std::unique_ptr<ParameterImage> m_image = std::make_unique<ParameterImage>();
};

// Another window holds the project: nothing of a wrong-length file is touched, since the
// holder may be writing it right now.
TEST_F(FileProtocolTest, WrongLengthFileIsLeftToTheLockHolder)
{
    const QByteArray old = bytePattern(1000);
    writeFile(path(), old);
    const ProjectLock holder(path());
    ASSERT_TRUE(holder.held());
    ParameterFile file(m_prompter, &m_log);
    file.setLoadOptions(options());
    EXPECT_FALSE(file.LoadParameterFile(path(), *m_image));
    EXPECT_EQ(readAll(path()), old);
    EXPECT_FALSE(QFileInfo::exists(backup()));
    ASSERT_EQ(m_prompter.messages.size(), 1);
    EXPECT_TRUE(m_prompter.messages.at(0).contains(QStringLiteral("is open in process")))
        << m_prompter.messages.at(0).toStdString();
    EXPECT_FALSE(file.SaveParameterFile(*m_image));
    EXPECT_EQ(readAll(path()), old);
}

// A lock that cannot be made at all (a FIFO planted at its name) does not let the file be
// replaced either.
TEST_F(FileProtocolTest, WithoutALockNothingIsReplacedOrSaved)
{
    const QByteArray old = bytePattern(kSize - 1);
    writeFile(path(), old);
    ASSERT_EQ(::mkfifo(QFile::encodeName(ProjectLock::lockPathFor(path())).constData(), 0600), 0);
    ParameterFile file(m_prompter, &m_log);
    file.setLoadOptions(options());
    EXPECT_FALSE(file.LoadParameterFile(path(), *m_image));
    EXPECT_EQ(readAll(path()), old);
    EXPECT_FALSE(QFileInfo::exists(backup()));
    ASSERT_EQ(m_prompter.messages.size(), 1);
    EXPECT_TRUE(m_prompter.messages.at(0).contains(QStringLiteral("cannot be locked")));

    const QByteArray whole = bytePattern(kSize, 3);
    writeFile(path(), whole);
    ParameterFile again(m_prompter, &m_log);
    ASSERT_TRUE(again.LoadParameterFile(path(), *m_image));
    m_image->setIconCount(9);
    EXPECT_FALSE(again.SaveParameterFile(*m_image));
    EXPECT_EQ(readAll(path()), whole);
    EXPECT_TRUE(m_prompter.messages.last().contains(QStringLiteral("not saved")))
        << m_prompter.messages.last().toStdString();
}

// A file the user named (a PulseAudio "default.pa" opened from a file manager) is replaced
// only after Replace; the default answer keeps it and opens nothing.
TEST_F(FileProtocolTest, NamedFileIsReplacedOnlyWhenTheUserSaysSo)
{
    const QByteArray script("load-module module-native-protocol-unix\n");
    const struct
    {
        const char* name;
        bool named;
        QList<int> answers; // empty: the default
        bool replaced;
    } rows[] = {
        {"named, default answer", true, {}, false},
        {"named, Cancel", true, {1}, false},
        {"named, Replace", true, {0}, true},
        {"picked by the location rule", false, {}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        writeFile(path(), script);
        writeFile(backup(), "an earlier backup");
        RecordingPrompter prompter;
        prompter.choiceAnswers = row.answers;
        ParameterFile file(prompter, &m_log);
        file.setLoadOptions(options(row.named));

        EXPECT_EQ(file.LoadParameterFile(path(), *m_image), row.replaced);
        EXPECT_EQ(file.replaceRefused(), !row.replaced);
        EXPECT_EQ(readAll(path()), row.replaced ? QByteArray(kSize, '\0') : script);
        EXPECT_EQ(readAll(backup()), QByteArray("an earlier backup"));
        EXPECT_EQ(readAll(backup() + QStringLiteral(".1")), row.replaced ? script : QByteArray());
        if (row.named) {
            ASSERT_EQ(prompter.choices.size(), 1);
            EXPECT_EQ(prompter.choices.at(0),
                      QStringLiteral("TESSAROM|%1 is %2 bytes, not a TESSAROM project. Replace it "
                                     "with an empty project? The old content is kept as "
                                     "%1.bak.1.|Replace/Cancel|Cancel")
                          .arg(path())
                          .arg(script.size()));
        } else {
            EXPECT_TRUE(prompter.choices.isEmpty());
        }
        EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'\n').toStdString();
        if (!row.replaced) {
            EXPECT_FALSE(file.SaveParameterFile(*m_image));
            EXPECT_EQ(readAll(path()), script);
        }
    }
}

// A writer halfway through its two steps (truncate, then write) is waited for: the copy and
// the replacement come only once the file has stood still, and the copy is its final state.
TEST_F(FileProtocolTest, WrongLengthFileIsReplacedOnlyOnceStable)
{
    const QByteArray half = bytePattern(100, 1);
    const QByteArray done = bytePattern(5000, 2);
    writeFile(path(), half);
    m_onWait = [&](int n) {
        if (n == 1)
            writeFile(path(), done);
    };
    {
        ParameterFile file(m_prompter, &m_log);
        file.setLoadOptions(options());
        ASSERT_TRUE(file.LoadParameterFile(path(), *m_image));
        EXPECT_EQ(m_waited, (QList<int>{1000, 1000}));
        EXPECT_EQ(readAll(backup()), done);
        EXPECT_EQ(readAll(path()), QByteArray(kSize, '\0'));
    }

    // One that never stands still is left alone.
    writeFile(path(), half);
    m_waited.clear();
    m_onWait = [&](int n) { writeFile(path(), bytePattern(100 + n, n)); };
    ParameterFile busy(m_prompter, &m_log);
    busy.setLoadOptions(options());
    EXPECT_FALSE(busy.LoadParameterFile(path(), *m_image));
    EXPECT_EQ(m_waited.size(), 10);
    EXPECT_EQ(readAll(path()).size(), 110);
    EXPECT_FALSE(QFileInfo::exists(backup() + QStringLiteral(".1")));
    EXPECT_TRUE(m_prompter.messages.last().contains(QStringLiteral("keeps changing")));
    EXPECT_FALSE(busy.SaveParameterFile(*m_image));
    EXPECT_EQ(readAll(path()).size(), 110);
}

// A save killed halfway leaves its temporary; the next holder of the lock removes it, and
// only it: the user's own files of similar names stay.
TEST_F(FileProtocolTest, LeftoverTemporariesGoUnderTheLock)
{
    writeFile(path(), bytePattern(kSize));
    const QString leftover = path() + QStringLiteral(".saving-Ab12Cd");
    const QStringList kept{path() + QStringLiteral(".backup"),
                           path() + QStringLiteral(".saving-Ab12Cd.txt"),
                           path() + QStringLiteral(".XYZ123")};
    writeFile(leftover, "half a save");
    for (const QString& name : kept)
        writeFile(name, "mine");
    {
        const ProjectLock holder(path());
        ParameterFile reader(m_prompter);
        ASSERT_TRUE(reader.LoadParameterFile(path(), *m_image));
        EXPECT_TRUE(QFileInfo::exists(leftover)); // not the reader's to clean
    }
    ParameterFile file(m_prompter);
    ASSERT_TRUE(file.LoadParameterFile(path(), *m_image));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    for (const QString& name : kept)
        EXPECT_EQ(readAll(name), QByteArray("mine")) << name.toStdString();
}

// Where the folder takes no new file, the save fails with the reason and the file is not
// written in place (a size limit or a crash would tear it).
TEST_F(FileProtocolTest, SaveNeverWritesInPlace)
{
    const QByteArray old = bytePattern(kSize, 4);
    writeFile(path(), old);
    ParameterFile file(m_prompter);
    ASSERT_TRUE(file.LoadParameterFile(path(), *m_image));
    // An immutable folder refuses new names even to root; its files stay writable.
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_dir.path()}) != 0)
        GTEST_SKIP() << "chattr +i is not available here";
    m_image->setIconCount(5);
    const bool saved = file.SaveParameterFile(*m_image);
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_dir.path()});
    EXPECT_FALSE(saved);
    EXPECT_EQ(readAll(path()), old);
    ASSERT_EQ(m_prompter.messages.size(), 1);
    EXPECT_TRUE(m_prompter.messages.at(0).contains(QStringLiteral("no temporary file can be made")))
        << m_prompter.messages.at(0).toStdString();
}

// A link put where the file was read is not written through unless the user agrees, and
// the question names the file that would be overwritten.
TEST_F(FileProtocolTest, LinkPutInThePlaceOfTheFileIsNotFollowedSilently)
{
    const struct
    {
        const char* name;
        QList<int> answers;
        bool written;
    } rows[] = {
        {"default answer", {}, false},
        {"Save", {0}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString other = m_dir.filePath(QStringLiteral("other.pa"));
        const QByteArray mine = bytePattern(kSize, 5);
        const QByteArray theirs = bytePattern(kSize, 6);
        writeFile(path(), mine);
        writeFile(other, theirs);
        RecordingPrompter prompter;
        prompter.choiceAnswers = row.answers;
        ParameterFile file(prompter);
        ASSERT_TRUE(file.LoadParameterFile(path(), *m_image));
        ASSERT_TRUE(QFile::remove(path()));
        ASSERT_TRUE(QFile::link(other, path()));
        m_image->setIconCount(7);

        EXPECT_EQ(file.SaveParameterFile(*m_image), row.written);
        EXPECT_EQ(file.lastSaveDeclined(), !row.written);
        ASSERT_EQ(prompter.choices.size(), 1);
        EXPECT_EQ(prompter.choices.at(0),
                  QStringLiteral("TESSAROM|%1 has become a symbolic link since it was read. "
                                 "Saving would overwrite %2. Save into %2?|Save/Cancel|Cancel")
                      .arg(path(), other));
        EXPECT_TRUE(QFileInfo(path()).isSymLink());
        EXPECT_EQ(readAll(other) == theirs, !row.written);
        QFile::remove(path());
    }
}

} // namespace
