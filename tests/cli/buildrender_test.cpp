// SPDX-License-Identifier: MIT
#include "clirun.h"
#include "testproject.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>

using namespace tessarom;
using tessarom::test::readAll;
using tessarom::test::TestProject;

namespace {

using tessarom::test::CliRun;

// Checks the build and render commands by running the tool on small projects and judging its exit
// status, stdout, stderr and the files it leaves. A test puts icons in a TestProject, saves it,
// and only then passes the returned path to a command. Many build tests share IncompleteProject
// and one argument list, whose positions the failure rows edit. Render tests load the PNG back and
// compare its pixels with colours worked out in the test. Status 1 stands for files that cannot be
// used, 2 for a refused command line and 3 for an incomplete build under --strict.
CliRun runCliWith(const QStringList& args)
{
    return tessarom::test::runCli(QStringLiteral(TESSAROM_CLI), args);
}

// The positions matter: the failure rows replace args[2], the project path, and args[6], the
// output path, and cut the list after args[4]. New options belong at the end, so that these
// indices keep their meaning.
QStringList buildArgs(const TestProject& project, const QString& projectFile, const QString& output)
{
    return {QStringLiteral("build"),
            QStringLiteral("--project"),
            projectFile,
            QStringLiteral("--root"),
            project.root(),
            QStringLiteral("--output"),
            project.folder().path(output)};
}

// Two pictures and a missing one: a project whose build is incomplete.
struct IncompleteProject
{
    IncompleteProject()
    {
        project.icon(1, QStringLiteral("a.bmp"), picgen::bmp24(test::pattern(100, 50)));
        // Empty bytes name a picture without writing one, so gone.bmp is absent when the build
        // opens it. Icon 3 has no name at all, which the build passes over without a message.
        project.icon(2, QStringLiteral("gone.bmp"), {});
        project.icon(3, QString(), {});
        file = project.save();
    }
    TestProject project;
    QString file;
};

} // namespace

TEST(CliBuild, ReportOnStdoutNotStoredIconsOnStderr)
{
    IncompleteProject p;
    const QByteArray before = readAll(p.file);
    const CliRun r = runCliWith(buildArgs(p.project, p.file, QStringLiteral("image")));
    EXPECT_EQ(r.status, 0);
    // 2710 is hexadecimal for 10000: icon 1 has 100 x 50 pixels at two bytes each. A change to
    // that picture changes this line and the file size below together.
    EXPECT_EQ(r.out, QByteArray("Final Addr:2710,Memory used 0.12%\n"));
    const QString missing = p.project.root() + QStringLiteral("/pics/gone.bmp");
    // The reader's own message box text is a trace: only with --verbose.
    EXPECT_FALSE(r.err.contains("Open file error bmp!")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("icon 2: %1: ").arg(missing).toUtf8()))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("icon 3")); // no picture is not a failure
    // The output was named without an ending, so .bin is added. The size is 65536 plus the 10000
    // bytes of icon 1.
    EXPECT_EQ(readAll(p.project.folder().path(QStringLiteral("image.bin"))).size(), 75536);
    EXPECT_EQ(readAll(p.file), before); // the project is read only
}

TEST(CliBuild, VerboseShowsTheReadersOwnTexts)
{
    IncompleteProject p;
    const CliRun r = runCliWith(QStringList{QStringLiteral("--verbose")} +
                                buildArgs(p.project, p.file, QStringLiteral("image")));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.contains("Open file error bmp!")) << r.err.toStdString();
}

TEST(CliBuild, StrictReportsIncomplete)
{
    IncompleteProject p;
    QStringList args = buildArgs(p.project, p.file, QStringLiteral("image.bin"));
    args << QStringLiteral("--strict");
    EXPECT_EQ(runCliWith(args).status, 3);
}

TEST(CliBuild, RootDefaultsToTheProjectFolder)
{
    IncompleteProject p;
    const CliRun r =
        runCliWith({QStringLiteral("build"), QStringLiteral("--project"), p.file,
                    QStringLiteral("--output"), p.project.folder().path(QStringLiteral("x.bin"))});
    // The same address as with --root shows that icon 1 was found; with a wrong root its 10000
    // bytes would be lacking from the report.
    EXPECT_EQ(r.out, QByteArray("Final Addr:2710,Memory used 0.12%\n"));
}

struct NameRow
{
    const char* name;
    const char* output;
    const char* type; // nullptr: none given
    const char* written;
    bool hex;
};

class CliBuildNames : public ::testing::TestWithParam<NameRow>
{
};

TEST_P(CliBuildNames, OutputNameRule)
{
    const NameRow& row = GetParam();
    IncompleteProject p;
    QStringList args = buildArgs(p.project, p.file, QString::fromLatin1(row.output));
    if (row.type)
        args << QStringLiteral("--type") << QString::fromLatin1(row.type);
    const CliRun r = runCliWith(args);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const QByteArray written = readAll(p.project.folder().path(QString::fromLatin1(row.written)));
    // An empty array does not start with a colon, so without this stop an empty result would pass
    // the rows that expect hex to be false.
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(written.startsWith(':'), row.hex);
    EXPECT_EQ(r.out, QByteArray("Final Addr:2710,Memory used 0.12%\n"));
}

// An ending .hex in the output wins over --type bin, and image.BIN becomes image.BIN.bin because
// the upper case ending does not count as one. The names become part of the test names, where
// GoogleTest takes letters, digits and underscores and needs them unique.
INSTANTIATE_TEST_SUITE_P(
    Rows, CliBuildNames,
    ::testing::Values(NameRow{"plain", "image", nullptr, "image.bin", false},
                      NameRow{"typeHex", "image", "hex", "image.hex", true},
                      NameRow{"hexKept", "image.hex", "bin", "image.hex", true},
                      NameRow{"upperBin", "image.BIN", nullptr, "image.BIN.bin", false}),
    [](const ::testing::TestParamInfo<NameRow>& p) { return std::string(p.param.name); });

TEST(CliBuild, ExistingOutputIsOverwritten)
{
    IncompleteProject p;
    // The old file is longer than the 75536 byte image, so writing over it without truncating
    // would leave 100000 bytes and show up in the size.
    const QString out =
        p.project.folder().write(QStringLiteral("image.bin"), QByteArray(100000, 'x'));
    EXPECT_EQ(runCliWith(buildArgs(p.project, p.file, QStringLiteral("image.bin"))).status, 0);
    EXPECT_EQ(readAll(out).size(), 75536);
}

struct FailureRow
{
    // Also selects the change made in the test body: a row whose name matches none of the branches
    // there would run the plain build, which succeeds.
    const char* name;
    int status;
};

class CliBuildFailures : public ::testing::TestWithParam<FailureRow>
{
};

TEST_P(CliBuildFailures, Status)
{
    const std::string name = GetParam().name;
    IncompleteProject p;
    QStringList args = buildArgs(p.project, p.file, QStringLiteral("image"));
    QString project = p.file;
    if (name == "badType")
        args << QStringLiteral("--type") << QStringLiteral("elf");
    // Keeps args[0] to args[4], so both --output and its value go.
    if (name == "noOutput")
        args = args.mid(0, 5);
    if (name == "zeroJobs")
        args << QStringLiteral("--jobs") << QStringLiteral("0");
    if (name == "jobsNotANumber")
        args << QStringLiteral("--jobs") << QStringLiteral("many");
    if (name == "shortProject") {
        project = p.project.folder().write(QStringLiteral("short.pa"), QByteArray(1000, '\0'));
        args[2] = project;
    }
    if (name == "missingProject")
        args[2] = p.project.folder().path(QStringLiteral("none.pa"));
    if (name == "outputFolderMissing")
        args[6] = p.project.folder().path(QStringLiteral("no/where/image.bin"));
    // Must come after the branches, since shortProject points project at another file, and before
    // the run.
    const QByteArray before = readAll(project);
    const CliRun r = runCliWith(args);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_EQ(readAll(project), before);
    // Checked for each row, but it counts for missingProject: looking for the project must not
    // create it.
    EXPECT_FALSE(QFileInfo::exists(p.project.folder().path(QStringLiteral("none.pa"))));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CliBuildFailures,
    ::testing::Values(FailureRow{"badType", 2}, FailureRow{"noOutput", 2},
                      FailureRow{"zeroJobs", 2}, FailureRow{"jobsNotANumber", 2},
                      FailureRow{"shortProject", 1}, FailureRow{"missingProject", 1},
                      FailureRow{"outputFolderMissing", 1}),
    [](const ::testing::TestParamInfo<FailureRow>& p) { return std::string(p.param.name); });

// Any job count, from --jobs or TESSAROM_JOBS, gives the same image, report and diagnostics.
TEST(CliBuild, JobCountsGiveTheSameImage)
{
    TestProject project;
    for (int n = 1; n <= 40; ++n) {
        // n % 5 gives five file names, p0.png, p1.jpg, p2.bmp, p3.bmp and p4.bmp. Icons 1 to 5
        // write them and later icons reuse them, so many icons share a picture while jobs run side
        // by side.
        const QString name =
            QStringLiteral("p%1").arg(n % 5) + QLatin1String(n % 5 == 0   ? ".png"
                                                             : n % 5 == 1 ? ".jpg"
                                                                          : ".bmp");
        const QByteArray bytes = n > 5        ? QByteArray()
                                 : n % 5 == 0 ? picgen::pngFile(test::pattern(30, 20), {})
                                 : n % 5 == 1 ? picgen::jpegFile(test::pattern(40, 30), {})
                                 : n % 5 == 4 ? picgen::bmpOfBitCount(10, 10, 8)
                                              : picgen::bmp24(test::pattern(12 * n, 9));
        // Icons 7, 14, 21, 28 and 35 name a picture that is never written. Their diagnostics fall
        // between stored icons, so comparing stderr also checks the order of the messages.
        project.icon(n, n % 7 == 0 ? QStringLiteral("gone.png") : name, bytes);
    }
    const QString file = project.save();
    const auto build = [&](const QString& output, const QStringList& extra) {
        const CliRun r = runCliWith(buildArgs(project, file, output) + extra);
        // EXPECT, since ASSERT returns without a value and cannot be used in a lambda that returns
        // a CliRun.
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return r;
    };
    const CliRun one =
        build(QStringLiteral("one.bin"), {QStringLiteral("--jobs"), QStringLiteral("1")});
    const QByteArray image = readAll(project.folder().path(QStringLiteral("one.bin")));
    ASSERT_GT(image.size(), 65536);
    const CliRun five =
        build(QStringLiteral("five.bin"), {QStringLiteral("--jobs"), QStringLiteral("5")});
    qputenv("TESSAROM_JOBS", "3");
    const CliRun three = build(QStringLiteral("three.bin"), {});
    qputenv("TESSAROM_JOBS", "lots");
    const CliRun bad = runCliWith(buildArgs(project, file, QStringLiteral("bad.bin")));
    // Later tests in this same process would otherwise run with the bad value.
    qunsetenv("TESSAROM_JOBS");
    for (const CliRun* r : {&five, &three}) {
        EXPECT_EQ(r->out, one.out);
        EXPECT_EQ(r->err, one.err);
    }
    EXPECT_EQ(readAll(project.folder().path(QStringLiteral("five.bin"))), image);
    EXPECT_EQ(readAll(project.folder().path(QStringLiteral("three.bin"))), image);
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.err.contains("TESSAROM_JOBS")) << bad.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(project.folder().path(QStringLiteral("bad.bin"))));
}

TEST(CliBuild, VerboseSendsPngTraceToStderr)
{
    TestProject project;
    project.icon(1, QStringLiteral("a.png"), picgen::pngFile(test::pattern(3, 3), {}));
    const QString file = project.save();
    CliRun quiet = runCliWith(buildArgs(project, file, QStringLiteral("q")));
    EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.toStdString();
    QStringList args = buildArgs(project, file, QStringLiteral("v"));
    args.prepend(QStringLiteral("--verbose"));
    const CliRun loud = runCliWith(args);
    EXPECT_TRUE(loud.err.contains("png data ready"));
    EXPECT_EQ(loud.out, quiet.out);
}

namespace {

// The picture as the 24-bit BMP stores it: exact colours, for comparing the render.
QRgb patternColour(int x, int y)
{
    // Has to agree with test::pattern. Red grows by 8 per column and green by 4 per row, so pixel
    // (9, 9) is (72, 36, 100) and a picture moved by one pixel no longer matches.
    return qRgb(8 * x, 4 * y, 100);
}

// Renders on screen type 0, 96 x 64, with what choosing the icon or message. Each call for a
// project uses the same render.png, so a failed run can return an earlier picture or, with none
// there, a null image: check status before the image.
QImage renderPng(const TestProject& project, const QString& file, const QStringList& what,
                 int* status)
{
    const QString out = project.folder().path(QStringLiteral("render.png"));
    QStringList args = {
        QStringLiteral("render"), QStringLiteral("--project"), file, QStringLiteral("--lcd-type"),
        QStringLiteral("0"),      QStringLiteral("--output"),  out};
    args << what;
    const CliRun r = runCliWith(args);
    *status = r.status;
    EXPECT_TRUE(r.out.isEmpty());
    return QImage(out);
}

} // namespace

TEST(CliRender, IconOnAWhiteSurface)
{
    TestProject project;
    project.icon(4, QStringLiteral("a.bmp"), picgen::bmp24(test::pattern(10, 10)), 5, 7);
    const QString file = project.save();
    int status = -1;
    const QImage image =
        renderPng(project, file, {QStringLiteral("--icon"), QStringLiteral("4")}, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(image.size(), QSize(96, 64));
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 96; ++x) {
            // A 10 x 10 picture at (5, 7) covers columns 5 to 14 and rows 7 to 16, so (14, 16) is
            // compared with the picture's own pixel (9, 9).
            const bool inside = x >= 5 && x < 15 && y >= 7 && y < 17;
            const QRgb expected = inside ? patternColour(x - 5, y - 7) : qRgb(255, 255, 255);
            ASSERT_EQ(image.pixel(x, y), expected) << x << "," << y;
        }
    }
}

// Message 2 on the 96 x 64 screen: a BMP at (90, 1) cut at the right edge, then a PNG
// over it at (0, 0) with one transparent pixel; the rest is the cleared frame.
TEST(CliRender, MessageComposedAndCut)
{
    TestProject project;
    project.icon(1, QStringLiteral("a.bmp"), picgen::bmp24(test::pattern(10, 10)), 90, 1);
    picgen::Picture png(2, 2, {255, 255, 255, 255});
    // The transparent pixel must let the frame's colour through, which the expected value for (1,
    // 1) checks below.
    png.set(1, 1, {0, 0, 0, 0});
    project.icon(2, QStringLiteral("b.png"), picgen::pngFile(png, {}), 0, 0);
    project.icon(3, QString(), {}); // no picture: the bare root is no picture file
    auto& image = project.image();
    image.setMessageCount(2);
    image.setMessageTotalIcons(2, 25); // more than 20 slots: only 20 read
    image.setMessageIcon(2, 0, 1);
    image.setMessageIcon(2, 1, 2);
    image.setMessageIcon(2, 2, 3);
    image.setMessageIcon(2, 3, 5000); // no such icon: skipped
    const QString file = project.save();
    int status = -1;
    const QImage out =
        renderPng(project, file, {QStringLiteral("--message"), QStringLiteral("2")}, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(out.size(), QSize(96, 64));
    const QRgb brown = qRgb(70, 41, 0);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 96; ++x) {
            QRgb expected = brown;
            if (x >= 90 && y >= 1 && y < 11)
                expected = patternColour(x - 90, y - 1);
            if (x < 2 && y < 2)
                expected = (x == 1 && y == 1) ? brown : qRgb(255, 255, 255);
            ASSERT_EQ(out.pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST(CliRender, UsageErrors)
{
    TestProject project;
    const QString file = project.save();
    int status = -1;
    // Neither --icon nor --message is given here, and the next call gives both; exactly one of the
    // two has to be chosen.
    renderPng(project, file, {}, &status);
    EXPECT_EQ(status, 2);
    renderPng(project, file,
              {QStringLiteral("--icon"), QStringLiteral("1"), QStringLiteral("--message"),
               QStringLiteral("1")},
              &status);
    EXPECT_EQ(status, 2);
    // Runs the tool directly, since renderPng fixes the screen type at 0.
    const CliRun r = runCliWith(
        {QStringLiteral("render"), QStringLiteral("--project"), file, QStringLiteral("--lcd-type"),
         QStringLiteral("20"), QStringLiteral("--icon"), QStringLiteral("1"),
         QStringLiteral("--output"), project.folder().path(QStringLiteral("x.png"))});
    EXPECT_EQ(r.status, 2);
}
