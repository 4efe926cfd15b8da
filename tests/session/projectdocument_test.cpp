// SPDX-License-Identifier: MIT
// The open project on its own: reading only, steps of several commands, cancelled steps.
#include "filehelpers.h"
#include "session/projectdocument.h"
#include "testproject.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tessarom;
using namespace tessarom::test;

namespace {

// Each refusal is checked twice, by the result of openReadOnly() and by the state of the disk,
// since an open that fails could still have created a file or touched one.
TEST(ProjectDocument, ReadingOnlyNeverCreatesLocksOrWritesAFile)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.pa"));
    const QString shorter = dir.filePath(QStringLiteral("short.pa"));
    const QString fifo = dir.filePath(QStringLiteral("fifo.pa"));
    {
        QFile f(shorter);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    // Nothing writes to this FIFO, so an open for reading that blocks would hang the test here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct
    {
        QString path;
        const char* reason;
    } refused[] = {
        {missing, "missing.pa"},
        {shorter, "3 bytes, not 366592: not a parameter file"},
        {fifo, "fifo.pa"},
    };
    // Every row gets a new document and error text, so the reason checked belongs to that row's
    // refusal.
    for (const auto& row : refused) {
        SCOPED_TRACE(row.path.toStdString());
        ProjectDocument document;
        QString error;
        EXPECT_FALSE(document.openReadOnly(row.path, &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(row.reason))) << error.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(QFileInfo(shorter).size(), 3);

    TestProject project;
    project.icon(1, QStringLiteral("a.bmp"), QByteArray("x"), 5, 7);
    const QString path = project.save();
    // Taken before the document opens the file, so the comparison below covers the open and the
    // refused save together.
    const QDateTime written = QFileInfo(path).lastModified();
    ProjectDocument document;
    QString error;
    ASSERT_TRUE(document.openReadOnly(path, &error)) << error.toStdString();
    EXPECT_EQ(document.image().iconXS(1), 5);
    EXPECT_TRUE(document.readOnly());
    EXPECT_FALSE(document.modified());
    // The image is loaded and readable, yet save() reports Failed and leaves the file's time
    // alone.
    EXPECT_EQ(document.save(), ProjectDocument::SaveOutcome::Failed);
    EXPECT_EQ(QFileInfo(path).lastModified(), written);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".lock")));
}

TEST(ProjectDocument, AStepIsOneEntryAndACancelledOnePutsEverythingBack)
{
    TestProject project;
    project.icon(1, QStringLiteral("a.bmp"), QByteArray("x"), 5, 7);
    ProjectDocument document;
    ASSERT_TRUE(document.openReadOnly(project.save(), nullptr));
    document.setInitialRootDir(QStringLiteral("/old"));
    int number = 1;
    // The lambda captures number by reference, so the place can move while a step is open: it is 1
    // at beginStep() and 2 by endStep().
    document.setPlaceSource([&number] { return std::pair<int, int>{kIconMode, number}; });
    QSignalSpy restored(&document, &ProjectDocument::placeRestored);

    // A copy by value, because the document's own image changes below.
    const ParameterImage::Bytes before = document.image().bytes();
    document.beginStep(QStringLiteral("Several"));
    document.setRootDir(QStringLiteral("/new"));
    document.setIconPicturePath(1, QStringLiteral("/b.bmp"));
    document.setIconPlacement(1, 9, 8, 7, 6);
    number = 2;
    // False cancels the step: the root folder and both icon edits go back together, and no history
    // entry remains.
    document.endStep(false);
    EXPECT_TRUE(document.image().bytes() == before);
    EXPECT_EQ(document.rootDir(), QStringLiteral("/old"));
    EXPECT_EQ(document.history().count(), 0);
    ASSERT_EQ(restored.count(), 1);
    // The signal's second argument is 1, the number when the step began, and not the 2 the source
    // returns by now.
    EXPECT_EQ(restored.takeFirst().at(1).toInt(), 1);
    EXPECT_FALSE(document.modified());

    document.beginStep(QStringLiteral("Several"));
    document.setRootDir(QStringLiteral("/new"));
    document.setIconPlacement(1, 9, 8, 7, 6);
    document.endStep();
    // Two commands inside the step leave one entry, under the text given to beginStep().
    ASSERT_EQ(document.history().count(), 1);
    EXPECT_EQ(document.history().undoText(), QStringLiteral("Several"));
    EXPECT_TRUE(document.modified());
    document.undo();
    EXPECT_TRUE(document.image().bytes() == before);
    EXPECT_EQ(document.rootDir(), QStringLiteral("/old"));
    document.redo();
    EXPECT_EQ(document.image().iconXS(1), 9);
    EXPECT_EQ(document.rootDir(), QStringLiteral("/new"));

    // Outside a step each command is its own; one that changes nothing leaves none.
    document.setIconPlacement(1, 9, 8, 7, 6);
    // The redo left icon 1 at 9, 8, 7, 6, so setting the same values adds nothing. Changing x from
    // 9 to 1 is the second entry.
    EXPECT_EQ(document.history().count(), 1);
    document.setIconPlacement(1, 1, 8, 7, 6);
    EXPECT_EQ(document.history().count(), 2);
    EXPECT_EQ(document.history().undoText(), QStringLiteral("Edit icon 1"));
}

} // namespace
