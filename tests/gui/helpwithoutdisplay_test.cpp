// SPDX-License-Identifier: MIT
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the window program and the picture generator as child processes without a display and
// checks what they answer on the command line alone. withoutDisplay() prepares the environment,
// starts the program in a given folder and returns its exit status and both output streams as a
// ProgramRun. The tests pass a new temporary folder as the working directory, so a file or folder
// created under a relative name shows up in it. The statuses expected are 0 for an answer, 1 for
// output that cannot be written and 2 for a usage error.
struct ProgramRun
{
    // Stays -1 when the program does not start, runs too long or crashes, so it matches none of
    // the statuses the tests expect.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Without any display: no X server, no Wayland, and a platform that needs one.
ProgramRun withoutDisplay(const QString& program, const QStringList& args, const QString& folder,
                          const QString& stdoutFile = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    // With the output sent to a file, nothing reaches the pipe and out stays empty.
    if (!stdoutFile.isEmpty())
        p.setStandardOutputFile(stdoutFile);
    p.start(program, args);
    ProgramRun r;
    // False after 20 seconds, and also when the program could not be started.
    if (!p.waitForFinished(20000)) {
        p.kill();
        // Waits for the killed child to end, so that no running process is left when p is
        // destroyed.
        p.waitForFinished();
        return r;
    }
    // The exit code means something only after a normal exit; an abort by signal counts as a crash
    // and gives -1.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

TEST(HelpWithoutDisplay, AnsweredWithoutSideEffects)
{
    const struct
    {
        const char* name;
        QString program;
        QStringList args;
        // A piece of the expected output, not the whole text.
        const char* out;
    } rows[] = {
        {"tessarom --help",
         QStringLiteral(TESSAROM_GUI_PATH),
         {QStringLiteral("--help")},
         "--select-icon <N>"},
        {"tessarom -h", QStringLiteral(TESSAROM_GUI_PATH), {QStringLiteral("-h")}, "--show-lcd"},
        {"tessarom --version",
         QStringLiteral(TESSAROM_GUI_PATH),
         {QStringLiteral("--version")},
         "tessarom 1."},
        {"tessarom-picgen --help",
         QStringLiteral(TESSAROM_PICGEN_PATH),
         {QStringLiteral("--help")},
         "[FOLDER]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        const ProgramRun r = withoutDisplay(row.program, row.args, folder.path());
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(row.out)) << r.out.toStdString();
        EXPECT_TRUE(QDir(folder.path()).isEmpty()); // no folder named "--help"
        // Writes to /dev/full fail with "no space left", so this run checks that a lost answer is
        // reported as status 1 and not as success.
        const ProgramRun full =
            withoutDisplay(row.program, row.args, folder.path(), QStringLiteral("/dev/full"));
        EXPECT_EQ(full.status, 1);
        EXPECT_TRUE(full.err.contains("No space left on device")) << full.err.toStdString();
    }
}

TEST(HelpWithoutDisplay, PicgenRefusesAnOptionAsItsFolder)
{
    QTemporaryDir folder;
    // The option stands where the folder name is expected; taken as a name, it would leave a
    // folder called -x.
    const ProgramRun r =
        withoutDisplay(QStringLiteral(TESSAROM_PICGEN_PATH), {QStringLiteral("-x")}, folder.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

// A command line the window would refuse is refused before any display is looked for: a
// usage error with its reason, not Qt's abort for the missing display. Qt's own options
// are left to Qt.
TEST(HelpWithoutDisplay, RefusesABadCommandLineAsAUsageError)
{
    // The last two rows put Qt's options in front of the bad one: a separate value (-platform
    // offscreen), a joined value (--style=fusion) and no value (-reverse). The value offscreen
    // must not be taken for a parameter file.
    const struct
    {
        QStringList args;
        const char* err;
    } rows[] = {
        {{QStringLiteral("--bogus")}, "tessarom: unknown option --bogus\n"},
        {{QStringLiteral("-x")}, "tessarom: unknown option -x\n"},
        {{QStringLiteral("--project")}, "tessarom: --project needs a value\n"},
        {{QStringLiteral("--show-lcd=yes")}, "tessarom: --show-lcd takes no value\n"},
        {{QStringLiteral("a.pa"), QStringLiteral("b.pa")}, "give one parameter file"},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--bogus")},
         "unknown option --bogus"},
        {{QStringLiteral("--style=fusion"), QStringLiteral("-reverse"), QStringLiteral("--bogus")},
         "unknown option --bogus"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args.join(QLatin1Char(' ')).toStdString());
        QTemporaryDir folder;
        const ProgramRun r =
            withoutDisplay(QStringLiteral(TESSAROM_GUI_PATH), row.args, folder.path());
        // Qt's abort for a missing display would give -1 here, so 2 shows that the refusal came
        // first.
        EXPECT_EQ(r.status, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(row.err)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("Try 'tessarom --help'.")) << r.err.toStdString();
        // The reason and the hint belong on the error stream alone.
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(QDir(folder.path()).isEmpty());
    }
    // A name that is not UTF-8 would open (or create) another file: passed as its bytes
    // through the shell.
    {
        QTemporaryDir folder;
        // The shell takes the argument after the script as $0, here the program's path. printf
        // turns octal 376 into the byte 0xFE, which no UTF-8 text contains, and exec replaces the
        // shell, so the status is the program's own.
        const ProgramRun r = withoutDisplay(QStringLiteral("/bin/sh"),
                                            {QStringLiteral("-c"),
                                             QStringLiteral("exec \"$0\" \"$(printf '\\376.pa')\""),
                                             QStringLiteral(TESSAROM_GUI_PATH)},
                                            folder.path());
        EXPECT_EQ(r.status, 2) << r.err.toStdString();
        // The bad byte is shown as an escape, so the message stays readable.
        EXPECT_TRUE(r.err.contains("tessarom: \\xfe.pa: the file name is not valid UTF-8"))
            << r.err.toStdString();
        EXPECT_TRUE(QDir(folder.path()).isEmpty());
    }
    // Qt's options before the tool's own do not make --version unknown.
    QTemporaryDir folder;
    const ProgramRun r = withoutDisplay(
        QStringLiteral(TESSAROM_GUI_PATH),
        {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--version")},
        folder.path());
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // startsWith also rules out any output ahead of the version.
    EXPECT_TRUE(r.out.startsWith("tessarom 1.")) << r.out.toStdString();
}

} // namespace
