// SPDX-License-Identifier: MIT
// The demo project's flash image and rendered screens against the files kept in
// tests/golden. With TESSAROM_REGEN_GOLDEN=1 the outputs replace those files instead
// (scripts/regen-golden.sh).
#include "clirun.h"
#include "filehelpers.h"
#include "pngreadback.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

using tessarom::test::CliRun;
using tessarom::test::readAll;
using tessarom::test::ReadBackPng;
using tessarom::test::readPngBack;

namespace {

// Runs the command line tool on the demo project and compares the file it writes with the one kept
// under the same name. Each GoldenRow gives the command, its extra arguments and a Compare mode.
// The test builds the full command line, writes into a temporary folder, then either replaces the
// kept file or compares with it. The tool's exit status and a non-empty output are checked before
// that choice, so a failed run cannot replace a kept file.
enum class Compare
{
    Bytes,  // the file byte for byte
    Pixels, // a PNG's size and RGBA pixels; the compression may differ
};

struct GoldenRow
{
    const char* name;
    const char* file; // in tests/golden
    Compare compare;
    QStringList args; // after the command's --project and --root
    const char* command;
};

// GoogleTest finds this by argument-dependent lookup and names the file in its messages instead of
// dumping the bytes of the row.
void PrintTo(const GoldenRow& row, std::ostream* os)
{
    *os << row.file;
}

std::vector<GoldenRow> goldenRows()
{
    const auto s = [](const char* text) { return QString::fromLatin1(text); };
    return {
        {"DemoBin", "demo.bin", Compare::Bytes, {}, "build"},
        {"DemoHex", "demo.hex", Compare::Bytes, {s("--type"), s("hex")}, "build"},
        {"Icon1On96x64",
         "icon1-lcd0.png",
         Compare::Pixels,
         {s("--lcd-type"), s("0"), s("--icon"), s("1")},
         "render"},
        {"Message2On320x240",
         "message2-lcd9.png",
         Compare::Pixels,
         {s("--lcd-type"), s("9"), s("--message"), s("2")},
         "render"},
        {"Message1On480x272",
         "message1-lcd11.png",
         Compare::Pixels,
         {s("--lcd-type"), s("11"), s("--message"), s("1")},
         "render"},
    };
}

// The path lies in the source tree, so regeneration changes the kept files themselves.
QString goldenPath(const char* file)
{
    return QStringLiteral(TESSAROM_SOURCE_DIR "/tests/golden/") + QString::fromLatin1(file);
}

class Golden : public ::testing::TestWithParam<GoldenRow>
{
protected:
    // GoogleTest makes a new fixture for each row, so each output has its own folder, removed when
    // the row is done.
    QTemporaryDir m_out;
};

TEST_P(Golden, MatchesTheKeptFile)
{
    const GoldenRow& row = GetParam();
    const QString demo = QStringLiteral(TESSAROM_BINARY_DIR "/examples/demo");
    const QString output = m_out.filePath(QString::fromLatin1(row.file));
    QStringList args{QString::fromLatin1(row.command),
                     QStringLiteral("--project"),
                     demo + QStringLiteral("/varnholt.pa"),
                     QStringLiteral("--root"),
                     demo + QStringLiteral("/Tessarom"),
                     QStringLiteral("--output"),
                     output};
    args += row.args;
    const CliRun run = tessarom::test::runCli(QStringLiteral(TESSAROM_CLI), args);
    ASSERT_EQ(run.status, 0) << run.errText().toStdString();
    const QByteArray made = readAll(output);
    ASSERT_FALSE(made.isEmpty());

    const QString golden = goldenPath(row.file);
    // The value is 0 when the variable is unset or not a number, so that nothing but 1 replaces
    // files.
    if (qEnvironmentVariableIntValue("TESSAROM_REGEN_GOLDEN") == 1) {
        // QFile::copy does not overwrite, so the kept file has to go first.
        QFile::remove(golden);
        ASSERT_TRUE(QFile::copy(output, golden)) << golden.toStdString();
        return;
    }
    const QByteArray kept = readAll(golden);
    // Stops here when there is nothing to compare with, and tells how to make the file.
    ASSERT_FALSE(kept.isEmpty()) << "missing " << golden.toStdString()
                                 << "; scripts/regen-golden.sh writes it";
    if (row.compare == Compare::Bytes) {
        // The sizes are compared apart from the content because a failure then prints both
        // numbers, while the check of the content prints only the path.
        EXPECT_EQ(made.size(), kept.size());
        EXPECT_TRUE(made == kept) << "differs from " << golden.toStdString();
        return;
    }
    const ReadBackPng a = readPngBack(made);
    const ReadBackPng b = readPngBack(kept);
    // Both must decode first: two failed reads could otherwise agree on size and pixels.
    ASSERT_TRUE(a.read && b.read);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_TRUE(a.rgba == b.rgba) << "pixels differ from " << golden.toStdString();
}

// The row's name becomes the test name, which may hold only letters, digits and underscores; the
// file names have dots and dashes.
INSTANTIATE_TEST_SUITE_P(Demo, Golden, ::testing::ValuesIn(goldenRows()),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
