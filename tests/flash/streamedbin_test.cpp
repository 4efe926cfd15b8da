// SPDX-License-Identifier: MIT
// The .bin image written while its pass runs against the one written whole afterwards.
#include "flash/flashbuild.h"
#include "flash/flashoutput.h"
#include "flash/streamedbin.h"
#include "flashfixture.h"
#include "testproject.h"

#include <QDir>
#include <sys/stat.h>

using namespace tessarom;
using tessarom::test::pattern;
using tessarom::test::PictureRig;
using tessarom::test::readAll;
using tessarom::test::TestProject;

namespace {

// Pictures whose data spans several of the writer's steps, with one that is not stored.
void largeProject(TestProject& p)
{
    p.icon(1, QStringLiteral("a.bmp"), picgen::bmp24(pattern(800, 600)));
    p.icon(2, QStringLiteral("b.png"), picgen::pngFile(pattern(640, 480), {}));
    p.icon(3, QStringLiteral("gone.jpg"), {});
    p.icon(4, QStringLiteral("c.jpg"), picgen::jpegFile(pattern(480, 272), {}));
    p.icon(5, QStringLiteral("d.bmp"), picgen::bmp24(pattern(40, 30)));
}

TEST(StreamedBinOutput, WritesWhatTheWholeWriteWrites)
{
    TestProject project;
    largeProject(project);
    const QString whole = project.folder().path(QStringLiteral("whole.bin"));
    const QString streamedPath = project.folder().path(QStringLiteral("streamed.bin"));
    test::writeFile(streamedPath, "an older image");
    for (const int jobs : {1, 4}) {
        SCOPED_TRACE(testing::Message() << jobs << " jobs");
        PictureRig rig;
        rig.ctx.repaint = nullptr;
        StreamedBinOutput streamed(streamedPath);
        ASSERT_TRUE(streamed.start(*rig.flash));
        const FlashBuildResult result =
            runFlashBuild(rig.ctx, rig.descriptor, project.image(), project.root(), {}, jobs,
                          [&](std::uint32_t end) { streamed.reached(end); });
        ASSERT_GT(result.finalAddr, 1u << 20);
        QString error;
        ASSERT_TRUE(streamed.finish(*rig.flash, result.finalAddr, &error)) << error.toStdString();
        ASSERT_TRUE(writeFlashOutput(*rig.flash, result.finalAddr, whole, &error));
        EXPECT_EQ(readAll(streamedPath), readAll(whole));
    }
}

// Given up before it is finished (a refusal after the pass), it leaves the folder as it was.
TEST(StreamedBinOutput, UnfinishedChangesNothing)
{
    TestProject project;
    largeProject(project);
    const QString path = project.folder().path(QStringLiteral("out.bin"));
    test::writeFile(path, "the old image");
    const QStringList before = QDir(project.folder().path(QString())).entryList(QDir::Files);
    {
        PictureRig rig;
        StreamedBinOutput streamed(path);
        ASSERT_TRUE(streamed.start(*rig.flash));
        runFlashBuild(rig.ctx, rig.descriptor, project.image(), project.root(), {}, 2,
                      [&](std::uint32_t end) { streamed.reached(end); });
    }
    EXPECT_EQ(readAll(path), QByteArray("the old image"));
    EXPECT_EQ(QDir(project.folder().path(QString())).entryList(QDir::Files), before);
}

// Anything but a regular file or a new name is left to the write at the end.
TEST(StreamedBinOutput, StartsOnlyForAFile)
{
    TestProject project;
    const QString fifo = project.folder().path(QStringLiteral("pipe.bin"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    PictureRig rig;
    for (const QString& path : {fifo, QStringLiteral("/dev/null"), project.folder().path(QString()),
                                QStringLiteral("-")}) {
        StreamedBinOutput streamed(path);
        EXPECT_FALSE(streamed.start(*rig.flash)) << path.toStdString();
        EXPECT_FALSE(streamed.started());
    }
}

} // namespace
