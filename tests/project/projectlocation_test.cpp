// SPDX-License-Identifier: MIT
#include "filehelpers.h"
#include "project/parameterfile.h"
#include "project/projectlocation.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessarom;

namespace {

// Checks which of two folders, the executable's or a data folder, is given the parameter file,
// using real temporary folders so that resolveProjectLocation meets an actual file system.
TEST(ProjectLocation, DefaultPathIsBesideTheGivenFolder)
{
    EXPECT_EQ(defaultParameterPath(QStringLiteral("/opt/tessarom/bin")),
              QStringLiteral("/opt/tessarom/bin/varnholt.pa"));
}

// The working directory plays no part: only the executable's folder counts.
TEST(ProjectLocation, WritableExecutableFolderKeepsTheFileBesideIt)
{
    QTemporaryDir exe, data, elsewhere;
    const QString cwd = QDir::currentPath();
    // The working directory is moved to a third folder, so a path built from it would match
    // neither expected value. It belongs to the whole process and is put back before the checks.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const ProjectLocation loc =
        resolveProjectLocation(exe.path() + QStringLiteral("/"), data.path());
    QDir::setCurrent(cwd);
    // The folder went in with a trailing slash; the path has a single separator and the root has
    // none at its end.
    EXPECT_EQ(loc.paramPath, exe.path() + QStringLiteral("/varnholt.pa"));
    EXPECT_EQ(loc.defaultRootDir, exe.path());
    EXPECT_FALSE(loc.fallback);
    EXPECT_TRUE(loc.logNote.isEmpty());
}

// A folder below a regular file cannot hold anything, not even for root.
TEST(ProjectLocation, FolderThatCannotHoldTheFileFallsBackToTheDataFolder)
{
    QTemporaryDir base;
    tessarom::test::writeFile(base.filePath(QStringLiteral("plain")), "x");
    const QString exeDir = base.filePath(QStringLiteral("plain/bin"));
    const QString dataDir = base.filePath(QStringLiteral("share/tessarom"));
    const ProjectLocation loc = resolveProjectLocation(exeDir, dataDir);
    EXPECT_TRUE(loc.fallback);
    EXPECT_EQ(loc.paramPath, dataDir + QStringLiteral("/varnholt.pa"));
    EXPECT_EQ(loc.defaultRootDir, dataDir);
    // The data folder did not exist before the call, so choosing it includes creating it.
    EXPECT_TRUE(QFileInfo(dataDir).isDir());
    EXPECT_EQ(loc.logNote, QStringLiteral("parameter file: %1\r\n").arg(loc.paramPath));
}

} // namespace
