// SPDX-License-Identifier: MIT
#include "clirun.h"
#include "testproject.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace tessarom;
using tessarom::test::CliRun;
using tessarom::test::readAll;
using tessarom::test::TestProject;

namespace {

// Runs the check command on small projects and compares its findings with the faults put into them
// and with what the build command says. EveryFaultProject serves the test of the finding texts and
// codes and the test of a missing root; the other tests save projects of their own. Two tests run
// build on the same project, bring both outputs to a common form and compare them, so the messages
// of check and build must change together. Findings are read from stdout and usage errors from
// stderr, with status 1 when errors are found and 2 when arguments are refused.
CliRun runCheck(const QStringList& args)
{
    return test::runCli(QStringLiteral(TESSAROM_CLI), QStringList{QStringLiteral("check")} + args);
}

// One fault of every kind check knows but the missing root, each in a record of its own,
// on screen type 19 (1920x1080) so that the large pictures lie on it.
struct EveryFaultProject
{
    EveryFaultProject()
    {
        const QByteArray logo = picgen::bmp24(test::pattern(40, 30));
        // Stored at two bytes per pixel this takes 1920 x 1080 x 2 = 4147200 bytes. Two copies
        // already bring the memory used to nearly 99%, so the third, icon 8, cannot be placed.
        const QByteArray big = picgen::bmp24(picgen::Picture(1920, 1080, {1, 2, 3}));
        project.icon(1, QStringLiteral("logo.bmp"), logo);
        project.icon(2, QString(), {});                                               // no picture
        project.icon(3, QStringLiteral("gone.bmp"), {});                              // missing
        project.icon(4, QStringLiteral("bad.jpg"), QByteArray("not a jpeg"));         // not decoded
        project.icon(5, QStringLiteral("eight.bmp"), picgen::bmpOfBitCount(8, 4, 8)); // size only
        project.icon(6, QStringLiteral("big.bmp"), big);
        // Empty bytes leave the big.bmp written for icon 6 in place, so icons 7 and 8 name the
        // same file, yet each needs room of its own.
        project.icon(7, QStringLiteral("big.bmp"), {});
        project.icon(8, QStringLiteral("big.bmp"), {});                     // no room left
        project.icon(9, QStringLiteral("logo.bmp"), QByteArray(), 1900, 0); // partly off the screen
        project.icon(10, QStringLiteral("LOGO.PNG"),
                     picgen::pngFile(test::pattern(4, 4), picgen::PngFormat{}));
        const char* names[] = {"logo",  "none",  "gone",  "bad jpeg", "eight",
                               "big 1", "big 2", "big 3", "edge",     "logo"}; // 10 repeats 1
        for (int n = 1; n <= 10; ++n)
            project.image().setIconDescription(n, QString::fromLatin1(names[n - 1]));
        ParameterImage& image = project.image();
        image.setMessageCount(2);
        for (int m = 1; m <= 2; ++m) {
            image.setMessageNumber(m, static_cast<std::uint16_t>(m));
            image.setMessageTotalIcons(m, 2);
            image.setMessageDescription(m, QStringLiteral("message %1").arg(m));
            // The first slot of each message names a good icon, so only the second slot, index 1
            // here and slot 2 in the report, draws a finding.
            image.setMessageIcon(m, 0, 1);
        }
        image.setMessageIcon(1, 1, 11); // above the icon count
        image.setMessageIcon(2, 1, 2);  // an icon without a picture
        file = project.save();
    }

    // Type 19 makes the screen 1920x1080, and the limit of 50% lies well under the 98.93% the
    // pictures fill, so that the last warning appears. The options in more, such as --json, go at
    // the end.
    QStringList args(const QStringList& more = {}) const
    {
        return QStringList{QStringLiteral("--project"),  file,
                           QStringLiteral("--root"),     project.root(),
                           QStringLiteral("--lcd-type"), QStringLiteral("19"),
                           QStringLiteral("--max-fill"), QStringLiteral("50")} +
               more;
    }

    TestProject project;
    QString file;
};

} // namespace

// Every kind of fault is named once, on the record it is about, in the compiler's form.
TEST(Check, NamesEachFaultOnce)
{
    EveryFaultProject p;
    const QByteArray projectBytes = readAll(p.file);
    const QStringList before = QDir(p.project.root()).entryList(QDir::AllEntries, QDir::Name);
    const CliRun r = runCheck(p.args());
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const QString f = p.file;
    // In the order of the report: icons by number, then messages, then the project as a whole.
    // Icons 1, 6 and 7 draw nothing. Entries that end at a colon leave the reason open, because
    // lines are compared by their beginning. Icon 9 spans columns 1900 to 1939 on a screen 1920
    // wide, hence partly outside.
    const QStringList expected{
        f + QStringLiteral(": icon 2: warning: no picture"),
        f + QStringLiteral(": icon 3: error: picture /pics/gone.bmp: cannot open: No such file "
                           "or directory"),
        f + QStringLiteral(": icon 4: error: picture /pics/bad.jpg: "),
        f + QStringLiteral(": icon 5: error: picture /pics/eight.bmp: unsupported bit count 8"),
        f + QStringLiteral(": icon 8: error: picture /pics/big.bmp: "),
        f + QStringLiteral(": icon 9: warning: picture 40x30 at (1900, 0) lies partly outside "
                           "screen type 19 (1920x1080)"),
        f + QStringLiteral(": icon 10: warning: picture /pics/LOGO.PNG: the ending '.PNG' is "
                           "read only in lower case"),
        f + QStringLiteral(": icon 10: warning: description 'logo' is also icon 1's"),
        f + QStringLiteral(": message 1: error: slot 2 names icon 11, above the icon count 10"),
        f + QStringLiteral(": message 2: warning: slot 2 names icon 2, which has no picture"),
        f + QStringLiteral(": warning: memory used 98.93% exceeds --max-fill 50%"),
    };
    const QStringList lines = r.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Stops on a different count, since the loop indexes expected by line and would otherwise run
    // past its end.
    ASSERT_EQ(lines.size(), expected.size()) << r.out.toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(expected[i])) << lines[i].toStdString();

    const CliRun json = runCheck(p.args({QStringLiteral("--json")}));
    EXPECT_EQ(json.status, 1);
    const QJsonArray findings = QJsonDocument::fromJson(json.out).array();
    std::map<QString, int> codes;
    for (const QJsonValue& v : findings) {
        const QJsonObject o = v.toObject();
        ++codes[o.value(QLatin1String("code")).toString()];
        EXPECT_TRUE(o.value(QLatin1String("record")).toObject().contains(QLatin1String("kind")));
        EXPECT_FALSE(o.value(QLatin1String("message")).toString().isEmpty());
    }
    const std::map<QString, int> once{
        {QStringLiteral("icon-no-picture"), 1},
        {QStringLiteral("picture-missing"), 1},
        {QStringLiteral("picture-not-decoded"), 1},
        {QStringLiteral("picture-unsupported"), 1},
        {QStringLiteral("picture-too-large"), 1},
        {QStringLiteral("icon-off-screen"), 1},
        {QStringLiteral("upper-case-ending"), 1},
        {QStringLiteral("duplicate-description"), 1},
        {QStringLiteral("message-icon-out-of-range"), 1},
        {QStringLiteral("message-icon-no-picture"), 1},
        {QStringLiteral("fill-over-limit"), 1},
    };
    // Comparing whole maps catches a code that is missing, one that occurs twice and one that is
    // not expected.
    EXPECT_EQ(codes, once) << json.out.toStdString();
    // The second finding: the first is the warning for icon 2, so this is the missing picture of
    // icon 3.
    const QJsonObject first = findings.at(1).toObject();
    EXPECT_EQ(first.value(QLatin1String("severity")).toString(), QStringLiteral("error"));
    EXPECT_EQ(
        first.value(QLatin1String("record")).toObject().value(QLatin1String("kind")).toString(),
        QStringLiteral("icon"));
    EXPECT_EQ(
        first.value(QLatin1String("record")).toObject().value(QLatin1String("number")).toInt(), 3);

    // Nothing was written.
    EXPECT_TRUE(readAll(p.file) == projectBytes);
    EXPECT_EQ(QDir(p.project.root()).entryList(QDir::AllEntries, QDir::Name), before);
}

// A root that is not there is one error, not one per picture.
TEST(Check, AMissingRootIsNamedOnce)
{
    EveryFaultProject p;
    const CliRun r =
        runCheck({QStringLiteral("--project"), p.file, QStringLiteral("--root"),
                  p.project.root() + QStringLiteral("/nowhere"), QStringLiteral("--json")});
    EXPECT_EQ(r.status, 1);
    int roots = 0;
    for (const QJsonValue& v : QJsonDocument::fromJson(r.out).array()) {
        const QString code = v.toObject().value(QLatin1String("code")).toString();
        roots += code == QLatin1String("root-missing");
        // The codes for pictures that cannot be used start with picture-, while icon-no-picture
        // does not and may still appear for icon 2.
        EXPECT_FALSE(code.startsWith(QLatin1String("picture-"))) << code.toStdString();
    }
    EXPECT_EQ(roots, 1) << r.out.toStdString();
}

// Warnings alone leave status 0, and --strict turns them into errors; the demo is clean.
TEST(Check, StatusAndStrict)
{
    TestProject project;
    project.icon(1, QStringLiteral("a.bmp"), picgen::bmp24(test::pattern(8, 8)));
    project.icon(2, QString(), {});
    const QString file = project.save();
    const QStringList args{QStringLiteral("--project"), file};
    const CliRun plain = runCheck(args);
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.outText(), file + QStringLiteral(": icon 2: warning: no picture\n"));
    const CliRun strict = runCheck(args + QStringList{QStringLiteral("--strict")});
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(strict.outText(), file + QStringLiteral(": icon 2: error: no picture\n"));

    // Lies in the build tree, so the demo has to be there before this test runs.
    const QString demo = QStringLiteral(TESSAROM_BINARY_DIR "/examples/demo");
    const CliRun clean = runCheck({QStringLiteral("--project"),
                                   demo + QStringLiteral("/varnholt.pa"), QStringLiteral("--root"),
                                   demo + QStringLiteral("/Tessarom"), QStringLiteral("--strict")});
    // With --strict a single warning would give status 1, so 0 here means no finding at all.
    EXPECT_EQ(clean.status, 0) << clean.out.toStdString() << clean.err.toStdString();
    EXPECT_TRUE(clean.out.isEmpty());
    const CliRun json = runCheck({QStringLiteral("--project"),
                                  demo + QStringLiteral("/varnholt.pa"), QStringLiteral("--root"),
                                  demo + QStringLiteral("/Tessarom"), QStringLiteral("--json")});
    // With nothing to report the JSON form is still a valid array, where the text form prints
    // nothing.
    EXPECT_EQ(json.out, QByteArray("[]\n"));

    // Type 20 is one above the type 19 used earlier, 101 is one above a full 100 percent, and 0
    // jobs could do no work. Each pair is tried alone, so each has to be refused by itself.
    for (const QStringList& bad : {QStringList{QStringLiteral("--lcd-type"), QStringLiteral("20")},
                                   QStringList{QStringLiteral("--max-fill"), QStringLiteral("101")},
                                   QStringList{QStringLiteral("-j"), QStringLiteral("0")}}) {
        const CliRun r = runCheck(args + bad);
        EXPECT_EQ(r.status, 2) << bad.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.startsWith("tessarom-cli check: ")) << r.err.toStdString();
    }
}

// check reads only what it must, yet names as not stored exactly the icons the build leaves
// out, with the build's reasons: damage a header cannot show is found too, in every format,
// on one thread or several.
TEST(Check, NamesWhatTheBuildLeavesOut)
{
    // 21 pixels take 63 bytes and a row is padded to a multiple of four, so to 64. Cutting 4 bytes
    // removes the padding and the last pixel stored, while cutting 1 removes padding only, which
    // is why padding.bmp still decodes.
    const QByteArray bmp = picgen::bmp24(test::pattern(21, 10)); // rows padded by a byte
    // A row of 16 one-bit pixels takes 2 bytes and is padded to 4. Cutting 3 bytes therefore takes
    // the 2 padding bytes and 8 pixels of the last stored row.
    const QByteArray mono = picgen::bmp1(test::pattern(16, 4), {0, 0, 0}, {255, 255, 255});
    const QByteArray png = picgen::pngFile(test::pattern(20, 10), picgen::PngFormat{});
    const QByteArray jpeg = picgen::jpegFile(test::pattern(32, 32), {});
    QByteArray pngBadCrc = png;
    // A PNG ends with the 12 bytes of IEND, preceded by the 4 byte CRC of the chunk before it.
    // Byte 20 from the end lies in that chunk's data, so changing it breaks the checksum while the
    // size and the header stay intact.
    pngBadCrc[pngBadCrc.size() - 20] = static_cast<char>(pngBadCrc[pngBadCrc.size() - 20] ^ 0x55);
    QByteArray bmpMoreRows = bmp;
    picgen::putU32(bmpMoreRows, 22, 11);
    TestProject project;
    int n = 0;
    const auto icon = [&](const char* name, const QByteArray& bytes) {
        project.icon(++n, QString::fromLatin1(name), bytes);
    };
    icon("a.bmp", bmp);
    icon("short.bmp", bmp.chopped(4));   // pixel data cut
    icon("padding.bmp", bmp.chopped(1)); // only the last padding cut: decodes
    icon("rows.bmp", bmpMoreRows);       // claims a row more than it holds
    icon("mono.bmp", mono);
    icon("mono-short.bmp", mono.chopped(3));
    icon("mono12.bmp", picgen::bmp1(test::pattern(12, 2), {0, 0, 0}, {255, 255, 255}));
    icon("jpeg.bmp", jpeg); // another format under the ending
    icon("a.png", png);
    icon("cut.png", png.left(png.size() / 2));
    icon("crc.png", pngBadCrc);
    icon("a.jpg", jpeg);
    icon("cut.jpg", jpeg.left(jpeg.size() / 3)); // libjpeg fills in the rest
    icon("header.jpg", jpeg.left(20));
    icon("eight.bmp", picgen::bmpOfBitCount(8, 4, 8));
    const QString file = project.save();
    const QStringList args{QStringLiteral("--project"), file, QStringLiteral("--root"),
                           project.root()};
    const QString image = project.root() + QStringLiteral("/image.bin");
    const CliRun build =
        test::runCli(QStringLiteral(TESSAROM_CLI),
                     QStringList{QStringLiteral("build"), QStringLiteral("-o"), image} + args);
    ASSERT_EQ(build.status, 0) << build.err.toStdString();
    // "tessarom-cli build: icon N: FULL PATH: REASON" against "FILE: icon N: error: picture
    // PATH: REASON", as "icon N: REASON".
    QStringList leftOut;
    // Splitting at a colon and blank gives the command, the icon, the path and, from field 3 on,
    // the reason. Taking everything from field 3 keeps a reason that holds a colon itself. The
    // path is dropped, since build prints it in full and check prints it from the root.
    for (const QString& line :
         QString::fromUtf8(build.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        leftOut << line.section(QStringLiteral("build: "), 1).section(QStringLiteral(": "), 0, 0) +
                       QStringLiteral(": ") + line.section(QStringLiteral(": "), 3);
    // Two empty lists would be equal below, so a build that reports nothing must fail here.
    EXPECT_GE(leftOut.size(), 8) << build.err.toStdString();
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        const CliRun check =
            runCheck(args + QStringList{QStringLiteral("-j"), QString::fromLatin1(jobs)});
        EXPECT_EQ(check.status, 1);
        QStringList named;
        for (const QString& line : check.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Steps over the file name, the colon and the blank. What is left is the icon, the
            // severity, the picture's path and the reason, so the reason is again field 3. Every
            // line goes in, so a mere warning in this project would break the comparison.
            const QString rest = line.mid(file.size() + 2);
            named << rest.section(QStringLiteral(": "), 0, 0) + QStringLiteral(": ") +
                         rest.section(QStringLiteral(": "), 3);
        }
        // Order counts too, so several threads must still report by icon number.
        EXPECT_EQ(named, leftOut) << check.out.toStdString();
    }
}

// A job count check cannot use is refused as build refuses it, from --jobs or TESSAROM_JOBS;
// a valid one changes nothing but the threads.
TEST(Check, TakesTheJobCountAsBuildDoes)
{
    TestProject project;
    project.icon(1, QStringLiteral("a.bmp"), picgen::bmp24(test::pattern(8, 8)));
    project.icon(2, QString(), {});
    const QString file = project.save();
    const QString output = QFileInfo(file).absolutePath() + QStringLiteral("/image.bin");
    // Runs both commands with the same project and extra arguments; build alone is also given an
    // output, which it requires. First in the pair is check.
    const auto both = [&](const QStringList& more) {
        const QStringList args = QStringList{QStringLiteral("--project"), file} + more;
        return std::pair(runCheck(args), test::runCli(QStringLiteral(TESSAROM_CLI),
                                                      QStringList{QStringLiteral("build"),
                                                                  QStringLiteral("-o"), output} +
                                                          args));
    };
    struct Case
    {
        const char* env; // nullptr: unset
        QStringList args;
    } const cases[] = {
        {"lots", {}},
        {"0", {}},
        {"", {}},
        {nullptr, {QStringLiteral("-j"), QStringLiteral("0")}},
        {nullptr, {QStringLiteral("--jobs"), QStringLiteral("x")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env ? c.env : c.args.join(QLatin1Char(' ')).toStdString().c_str());
        if (c.env)
            qputenv("TESSAROM_JOBS", c.env);
        const auto [check, build] = both(c.args);
        // Unset before anything is judged, so that the next case with a null env really runs
        // without the variable.
        qunsetenv("TESSAROM_JOBS");
        EXPECT_EQ(check.status, 2);
        EXPECT_EQ(check.status, build.status);
        EXPECT_TRUE(check.out.isEmpty());
        // With the command name replaced, both texts must be the same to the byte, so a message
        // reworded in one command alone fails here.
        QByteArray said = build.err;
        said.replace("tessarom-cli build: ", "tessarom-cli check: ");
        EXPECT_EQ(check.err, said);
        EXPECT_TRUE(check.err.contains(c.env ? "TESSAROM_JOBS" : "--jobs"))
            << check.err.toStdString();
    }
    qputenv("TESSAROM_JOBS", "3");
    const CliRun three = runCheck({QStringLiteral("--project"), file});
    qunsetenv("TESSAROM_JOBS");
    EXPECT_EQ(three.status, 0) << three.err.toStdString();
    EXPECT_EQ(three.outText(), file + QStringLiteral(": icon 2: warning: no picture\n"));
}

// Without --lcd-type the screen is the desktop tool's setting, else 11.
TEST(Check, TheScreenTypeComesFromTheSettings)
{
    TestProject project;
    // At x = 100 the picture starts beyond a screen 96 wide but fits one 480 wide, so the finding
    // tells which screen type was used.
    project.icon(1, QStringLiteral("a.bmp"), picgen::bmp24(test::pattern(40, 30)), 100, 0);
    const QString file = project.save();
    QTemporaryDir config;
    // Starts the tool itself instead of through runCli, because the settings folder is set in the
    // child's environment only. The settings file stays in place between calls, so the call
    // without settings has to come first.
    const auto checkWith = [&](const QByteArray& settings) {
        // Must match the folder name the tool looks in, or the settings would go unread and type
        // 11 would apply.
        const QString folder = config.path() + QStringLiteral("/") +
                               QString::fromUtf8("应用程序向导生成的本地应用程序");
        QDir().mkpath(folder);
        if (!settings.isEmpty())
            test::writeFile(folder + QStringLiteral("/tessarom.conf"), settings);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TESSAROM_CLI),
                {QStringLiteral("check"), QStringLiteral("--project"), file});
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    EXPECT_EQ(checkWith({}), QString()); // type 11, 480x272: on the screen
    EXPECT_TRUE(checkWith("[Varnholt%20Graphic]\nLCDType=0\n")
                    .contains(QStringLiteral("lies wholly outside screen type 0 (96x64)")));
    // A setting out of range falls back to 11.
    EXPECT_EQ(checkWith("[Varnholt%20Graphic]\nLCDType=42\n"), QString());
}
