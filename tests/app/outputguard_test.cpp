// SPDX-License-Identifier: MIT
#include "app/outputguard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tessarom;

namespace {

// A folder with pics/a.bmp, pics/b.bmp, a link "alias" to pics, a link "dangling.bin" to
// pics/new.bmp (not there), and a folder "other".
struct Folder
{
    Folder()
    {
        QDir(dir.path()).mkpath(QStringLiteral("pics"));
        QDir(dir.path()).mkpath(QStringLiteral("other"));
        // p.pa is a regular file in the folder itself, so a path such as p.pa/out.bin has a file
        // where a folder is needed.
        for (const char* name : {"pics/a.bmp", "pics/b.bmp", "p.pa"}) {
            QFile f(path(QLatin1String(name)));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        EXPECT_TRUE(QFile::link(path(QStringLiteral("pics")), path(QStringLiteral("alias"))));
        // A symbolic link may point at a name that does not exist; opening dangling.bin for
        // writing would create pics/new.bmp, so the two have to count as one file.
        EXPECT_TRUE(QFile::link(path(QStringLiteral("pics/new.bmp")),
                                path(QStringLiteral("dangling.bin"))));
    }
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    // Each Folder owns its tree: QTemporaryDir removes it on destruction, so the files of one
    // table row cannot leak into the next.
    QTemporaryDir dir;
};

// Device and inode numbers together identify a file whatever name leads to it, so pics/a.bmp and
// its hard link hard.bin give equal values. A name that cannot be looked up gives a default
// FileIdentity.
FileIdentity identityOf(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino};
}

// Each row builds a fresh folder and guard, adds one or two outputs and at most one input, and
// checks once. An expected clash is matched by a part of the message, which also tells apart the
// kinds of refusal.
TEST(OutputGuard, FindsEveryNameOfAnInputAndOfAnotherOutput)
{
    const struct
    {
        const char* name;
        const char* output;       // relative to the folder, or absolute
        const char* secondOutput; // nullptr: none
        const char* input;        // nullptr: none
        bool byIdentity;          // the input as a reader opened it
        const char* clash;        // part of the message; nullptr: no clash
    } rows[] = {
        {"the same name", "pics/a.bmp", nullptr, "pics/a.bmp", false,
         "(icon); refusing to write over it"},
        {"through dot dot", "pics/../pics/a.bmp", nullptr, "pics/a.bmp", false, "is the input"},
        {"through a linked folder", "alias/a.bmp", nullptr, "pics/a.bmp", false, "is the input"},
        {"a hard link", "hard.bin", nullptr, "pics/a.bmp", false, "is the input"},
        {"a hard link, opened", "hard.bin", nullptr, "pics/a.bmp", true, "is the input"},
        {"a picture that does not exist", "pics/new.bmp", nullptr, "pics/new.bmp", false,
         "is the input"},
        {"one not existing, through a linked folder", "alias/new.bmp", nullptr, "pics/new.bmp",
         false, "is the input"},
        {"a link to a picture not there yet", "dangling.bin", nullptr, "pics/new.bmp", false,
         "is the input"},
        {"a link to another file not there yet", "dangling.bin", nullptr, "pics/a.bmp", false,
         nullptr},
        {"another picture", "pics/b.bmp", nullptr, "pics/a.bmp", false, nullptr},
        {"the same name in another folder", "other/a.bmp", nullptr, "pics/a.bmp", false, nullptr},
        {"another picture, opened", "pics/b.bmp", nullptr, "pics/a.bmp", true, nullptr},
        {"two outputs, one file", "out.h", "./out.h", nullptr, false,
         "names the same file as --first"},
        {"two outputs, two files", "out.h", "out.svg", nullptr, false, nullptr},
        {"dev null twice and as input", "/dev/null", "/dev/null", "/dev/null", false, nullptr},
        {"a folder's dot", "pics/.", nullptr, nullptr, false, "names a folder, not a file"},
        {"dot dot", "..", nullptr, nullptr, false, "names a folder, not a file"},
        {"a slash at the end", "pics/", nullptr, nullptr, false, "names a folder, not a file"},
        {"an existing folder", "other", nullptr, nullptr, false, "is a folder, not a file"},
        {"a folder through a link", "alias", nullptr, nullptr, false, "is a folder, not a file"},
        {"a missing folder", "none/out.bin", nullptr, nullptr, false, "no such folder"},
        {"a file as its folder", "p.pa/out.bin", nullptr, nullptr, false, "p.pa is not a folder"},
        {"a clash before a missing folder", "none/out.bin", "pics/a.bmp", "pics/a.bmp", false,
         "is the input"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Folder folder;
        // The hard link is made per row, since it lives in the row's own folder. No resolving of
        // paths leads from hard.bin to pics/a.bmp; only what the file system says of the file
        // shows that they are one.
        ASSERT_EQ(::link(QFile::encodeName(folder.path(QStringLiteral("pics/a.bmp"))).constData(),
                         QFile::encodeName(folder.path(QStringLiteral("hard.bin"))).constData()),
                  0);
        // Relative texts are placed below the folder, so ".." becomes the folder's path followed
        // by /.., while /dev/null is passed as it stands.
        const auto at = [&folder](const char* name) {
            const QString text = QLatin1String(name);
            return text.startsWith(QLatin1Char('/')) ? text : folder.path(text);
        };
        OutputGuard guard;
        guard.addOutput(QStringLiteral("--first"), at(row.output));
        if (row.secondOutput)
            guard.addOutput(QStringLiteral("--second"), at(row.secondOutput));
        if (row.input)
            guard.addInput(QStringLiteral("icon"), at(row.input),
                           row.byIdentity ? identityOf(at(row.input)) : FileIdentity{});
        const auto clash = guard.check();
        if (!row.clash) {
            EXPECT_FALSE(clash) << clash->message.toStdString();
            continue;
        }
        // An ASSERT leaves the test, so later rows are not run; it is needed because the next line
        // reads the message out of the result.
        ASSERT_TRUE(clash);
        EXPECT_TRUE(clash->message.contains(QString::fromUtf8(row.clash)))
            << clash->message.toStdString();
    }
}

// While the output does not exist, pictures are compared by name: of a thousand that do not
// exist either, only the one that resolves to the output clashes.
TEST(OutputGuard, ComparesManyInputsByNameUntilAnOutputExists)
{
    Folder folder;
    OutputGuard guard;
    guard.addOutput(QStringLiteral("--map"), folder.path(QStringLiteral("pics/m.svg")));
    for (int n = 1; n <= 1000; ++n)
        guard.addInput(QStringLiteral("icon %1's picture").arg(n),
                       folder.path(QStringLiteral("pics/%1.bmp").arg(n)));
    // check() leaves the guard usable: what was added so far stays, and the input added next is
    // judged along with it.
    EXPECT_FALSE(guard.check());
    // There is no folder pics/x, so the system cannot look this name up; it matches pics/m.svg
    // only once x/.. is taken out of the path as text.
    guard.addInput(QStringLiteral("icon 1001's picture"),
                   folder.path(QStringLiteral("pics/x/../m.svg")));
    const auto clash = guard.check();
    ASSERT_TRUE(clash);
    EXPECT_TRUE(clash->message.contains(QStringLiteral("(icon 1001's picture)")));
}

// The clashes of names are bad usage; a folder that is missing or in the way is a failure of
// the file system, and only a caller that makes the folder itself is spared the second.
TEST(OutputGuard, TellsClashesFromFoldersAndSparesAFolderMadeLater)
{
    Folder folder;
    const QString missing = folder.path(QStringLiteral("none/out.bin"));
    {
        OutputGuard guard;
        guard.addOutput(QStringLiteral("--output"), missing);
        const auto clash = guard.check();
        ASSERT_TRUE(clash);
        EXPECT_EQ(clash->kind, OutputGuard::Clash::Kind::Unwritable);
    }
    {
        OutputGuard guard;
        // The same missing folder that gave Unwritable above is accepted with MadeLater, but the
        // flag must not switch off the comparison with inputs: adding the same path as an input
        // still has to give Named.
        guard.addOutput(QStringLiteral("--output-dir"), missing, OutputGuard::Folder::MadeLater);
        EXPECT_FALSE(guard.check());
        guard.addInput(QStringLiteral("icon"), missing);
        const auto clash = guard.check();
        ASSERT_TRUE(clash);
        EXPECT_EQ(clash->kind, OutputGuard::Clash::Kind::Named);
    }
}

TEST(OutputGuard, NamesAFolder)
{
    // No folder named dir is made here, so the answer has to come from the spelling: a last part
    // of . or .., or a slash at the end. Names that merely begin with dots are files, and so is
    // "-".
    for (const char* name : {".", "..", "dir/.", "dir/..", "dir/", "/"})
        EXPECT_TRUE(namesAFolder(QLatin1String(name))) << name;
    for (const char* name : {"a.bin", ".bin", "..bin", "dir/.hidden", "-"})
        EXPECT_FALSE(namesAFolder(QLatin1String(name))) << name;
}

} // namespace
