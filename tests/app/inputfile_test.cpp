// SPDX-License-Identifier: MIT
#include "app/inputfile.h"
#include "app/printabletext.h"
#include "app/samefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tessarom;

namespace {

// A failed ASSERT returns from this helper only, not from the calling test. The QFile destructor
// closes the file, so the bytes are there for other readers once the helper returns.
void putFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Ends up inside the size messages: "... that a test input can need".
const QString kWhat = QStringLiteral("a test input");

// The cap is inclusive: the 12 bytes pass with a cap of 12 and fail with 11.
TEST(InputFile, ReadsARegularFileWithinItsCap)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in"));
    putFile(path, "twelve bytes");
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(readInputFile(path, 12, kWhat, bytes, &error)) << error.toStdString();
    EXPECT_EQ(bytes, QByteArray("twelve bytes"));
    EXPECT_FALSE(readInputFile(path, 11, kWhat, bytes, &error));
    EXPECT_EQ(error, path + QStringLiteral(": 12 bytes, more than the 11 bytes that a test "
                                           "input can need"));
}

// None of these may block or be read: each is refused by its kind, before any read.
TEST(InputFile, RefusesEverythingButRegularFiles)
{
    QTemporaryDir dir;
    // Nobody ever opens the writing end, so a plain blocking open for reading would hang the test
    // here.
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct
    {
        QString path;
        QString reason;
    } rows[] = {
        {fifo, QStringLiteral("is a FIFO, not a regular file")},
        {QStringLiteral("/dev/zero"), QStringLiteral("is a character device, not a regular file")},
        {QStringLiteral("/dev/urandom"),
         QStringLiteral("is a character device, not a regular file")},
        {dir.path(), QStringLiteral("is a folder, not a regular file")},
        {dir.filePath(QStringLiteral("missing")), QStringLiteral("No such file or directory")},
    };
    for (const auto& row : rows) {
        QByteArray bytes;
        QString error;
        // The cap of 1 << 20 (1048576) bytes keeps size out of the picture for the small entries,
        // and /dev/zero has no end, so a reader that skipped the kind check would report the cap
        // instead of the expected reason.
        EXPECT_FALSE(readInputFile(row.path, 1 << 20, kWhat, bytes, &error));
        EXPECT_EQ(error, row.path + QStringLiteral(": ") + row.reason);
        EXPECT_TRUE(bytes.isEmpty());
    }
}

TEST(InputFile, StandardInputIsReadUpToTheCap)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Standard input belongs to the whole test process, so the original descriptor is kept and put
    // back after the call.
    const int savedStdin = ::dup(STDIN_FILENO);
    ASSERT_EQ(::dup2(fds[0], STDIN_FILENO), STDIN_FILENO);
    ::close(fds[0]);
    // Ten bytes fit into the pipe's buffer, so this returns although nobody is reading yet.
    // Closing the write end afterwards lets the reader see the end of the data.
    ASSERT_EQ(::write(fds[1], "0123456789", 10), 10);
    ::close(fds[1]);
    QByteArray bytes;
    QString error;
    // Holds the return value, so false is the expected refusal: ten bytes against a cap of 9. It
    // is checked only after standard input is restored.
    const bool tooLong = readInputFile(QStringLiteral("-"), 9, kWhat, bytes, &error, true);
    ::dup2(savedStdin, STDIN_FILENO);
    ::close(savedStdin);
    EXPECT_FALSE(tooLong);
    // Unlike the message for a regular file, this one gives no total size, as a pipe does not tell
    // its length in advance.
    EXPECT_EQ(error,
              QStringLiteral("standard input: more than the 9 bytes that a test input can need"));
}

TEST(SameFile, MatchesLinksAndSpellingsNotNeighbours)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.pa"));
    putFile(a, "a");
    putFile(dir.filePath(QStringLiteral("b.pa")), "b");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(QFile::link(a, dir.filePath(QStringLiteral("link.pa"))));
    // A hard link has no target path to resolve; only the shared device and inode show that both
    // names are one file.
    ASSERT_EQ(::link(QFile::encodeName(a).constData(),
                     QFile::encodeName(dir.filePath(QStringLiteral("hard.pa"))).constData()),
              0);
    EXPECT_TRUE(isSameFile(a, dir.filePath(QStringLiteral("link.pa"))));
    EXPECT_TRUE(isSameFile(a, dir.filePath(QStringLiteral("hard.pa"))));
    EXPECT_TRUE(isSameFile(a, dir.path() + QStringLiteral("/./sub/../a.pa")));
    EXPECT_FALSE(isSameFile(a, dir.filePath(QStringLiteral("b.pa"))));
    // An existing file never matches a name that does not exist yet.
    EXPECT_FALSE(isSameFile(a, dir.filePath(QStringLiteral("new.pa"))));
    // Neither spelling exists, so there is no inode to compare and the match has to come from the
    // resolved folder and the name.
    EXPECT_TRUE(isSameFile(dir.filePath(QStringLiteral("new.pa")),
                           dir.path() + QStringLiteral("/sub/../new.pa")));
}

TEST(PrintableText, EscapesControlsKeepsTheRest)
{
    // Accented and Chinese letters, the slash and a single backslash pass unchanged.
    EXPECT_EQ(printableText(QStringLiteral("logo \u00e9\u4e2d /pics\\a.bmp")),
              QStringLiteral("logo \u00e9\u4e2d /pics\\a.bmp"));
    // On common terminals the first sequence sets the window title and the second clears the
    // screen. With ESC and BEL escaped, the rest is harmless plain text.
    EXPECT_EQ(printableText(QStringLiteral("\x1b]0;owned\x07\x1b[2J")),
              QStringLiteral("\\x1b]0;owned\\x07\\x1b[2J"));
    // A raw line break in a name could fake a further line of output. CR, LF and tab get their
    // short escapes, DEL a hexadecimal one.
    EXPECT_EQ(printableText(QStringLiteral("a.bmp\r\nicon 9: forged\t\x7f")),
              QStringLiteral("a.bmp\\r\\nicon 9: forged\\t\\x7f"));
    // U+009B is the one-character form of ESC [, and U+202E reverses the display order, so
    // "gpj.exe" would read as "exe.jpg". Two hex digits serve the first, the braced form the
    // second.
    EXPECT_EQ(printableText(QString(QChar(0x9b)) + QChar(0x202e) + QStringLiteral("gpj.exe")),
              QStringLiteral("\\x9b\\u{202e}gpj.exe"));
}

} // namespace
