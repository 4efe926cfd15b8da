// SPDX-License-Identifier: MIT
#include "project/parameterimage.h"
#include "project/picturechoice.h"
#include "project/recordediting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessarom;

namespace {

// Checks how choosePicturePath turns a chosen file and a root into a stored path, and how
// fullPicturePath leads back to the file. The first test makes empty files in a temporary tree
// through touch, then runs a table of roots and files over it; the files have to exist because the
// way back is checked on disk. The second needs no files and works at the length limit with plain
// strings.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

TEST(PictureChoice, StoredPathsResolveUnderTheRoot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = dir.path();
    touch(base + QStringLiteral("/proj/Tessarom/pics/a.bmp"));
    touch(base + QStringLiteral("/proj/plain/b.png"));
    touch(base + QStringLiteral("/other/Tessarom/c.jpg"));
    touch(base + QStringLiteral("/outside/d.bmp"));
    struct Row
    {
        const char* name;
        QString root;
        QString chosen;
        bool accepted;
        QString rel;
        // Empty when the given root stays in use; otherwise rel counts from this folder and not
        // from root.
        QString suggestedRoot;
    } rows[] = {
        {"under a Tessarom root", base + QStringLiteral("/proj/Tessarom"),
         base + QStringLiteral("/proj/Tessarom/pics/a.bmp"), true, QStringLiteral("/pics/a.bmp"),
         QString()},
        {"under the root without Tessarom", base + QStringLiteral("/proj"),
         base + QStringLiteral("/proj/plain/b.png"), true, QStringLiteral("/plain/b.png"),
         QString()},
        {"root with a trailing slash", base + QStringLiteral("/proj/"),
         base + QStringLiteral("/proj/plain/b.png"), true, QStringLiteral("/plain/b.png"),
         QString()},
        {"another Tessarom folder", base + QStringLiteral("/proj/Tessarom"),
         base + QStringLiteral("/other/Tessarom/c.jpg"), true, QStringLiteral("/c.jpg"),
         base + QStringLiteral("/other/Tessarom")},
        {"outside the root", base + QStringLiteral("/proj"),
         base + QStringLiteral("/outside/d.bmp"), false, QString(), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PictureChoice choice = choosePicturePath(row.chosen, row.root);
        EXPECT_EQ(choice.accepted, row.accepted);
        EXPECT_EQ(choice.rel, row.rel);
        EXPECT_EQ(choice.suggestedRoot, row.suggestedRoot);
        if (!row.accepted) {
            EXPECT_EQ(choice.error, QString::fromUtf8(editing::kPathNotUnderRootMessage));
            continue;
        }
        // root + stored path names the chosen file again, with the suggested root if any.
        const QString root = row.suggestedRoot.isEmpty() ? row.root : row.suggestedRoot;
        // For c.jpg, /other/Tessarom and /c.jpg join to the file; with the row's own root the path
        // would name nothing.
        EXPECT_TRUE(QFileInfo(fullPicturePath(root, choice.rel)).exists());
    }
}

TEST(PictureChoice, PathTooLongIsRefused)
{
    const QString root = QStringLiteral("/r");
    // The stored path keeps its leading slash, so the slash and kMaxPicturePathLength letters make
    // one character too many. Chopping one letter below lands exactly on the limit, which is still
    // accepted.
    const QString chosen = root + QLatin1Char('/') + QString(editing::kMaxPicturePathLength, u'x');
    const PictureChoice choice = choosePicturePath(chosen, root);
    EXPECT_FALSE(choice.accepted);
    EXPECT_EQ(choice.error, QString::fromUtf8(editing::kPathTooLongMessage));
    EXPECT_TRUE(choosePicturePath(chosen.chopped(1), root).accepted);
}
