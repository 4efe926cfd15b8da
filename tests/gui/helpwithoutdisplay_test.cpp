// SPDX-License-Identifier: MIT
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs two programs as child processes that cannot reach a display and checks how they answer
// their help and version options. WithoutDisplay() does one run and hands back a ProgramRun with
// the exit code and both output streams. Each test uses a new temporary folder as the working
// directory, so anything a program creates under a relative path shows up as a folder that is no
// longer empty.
struct ProgramRun
{
    // Stays -1 when there is no exit code to report: the program did not start, ran out of time or
    // crashed.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Without any display: no X server, no Wayland, and a platform that needs one.
ProgramRun WithoutDisplay(const QString& program, const QStringList& args, const QString& folder,
                          const QString& stdoutFile = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The xcb platform plugin needs an X server, so a program that sets up its GUI before it looks
    // at its options fails here instead of answering.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    // With a file given, standard output goes there and ProgramRun::out stays empty.
    if (!stdoutFile.isEmpty())
        p.setStandardOutputFile(stdoutFile);
    p.start(program, args);
    ProgramRun r;
    // Also false when the program could not be started. After the kill, the second wait lets the
    // process end before its QProcess is destroyed.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // exitCode() means something only after a normal exit, so a crash is reported as -1.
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
        // Text the standard output must contain. The version row stops after "1.", so later minor
        // versions still match.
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
        const ProgramRun r = WithoutDisplay(row.program, row.args, folder.path());
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(row.out)) << r.out.toStdString();
        EXPECT_TRUE(QDir(folder.path()).isEmpty()); // no folder named "--help"
        // On Linux, /dev/full opens normally but fails each write with ENOSPC. Output that is
        // still buffered fails only when it is flushed, so the program has to check that too in
        // order to exit with 1.
        const ProgramRun full =
            WithoutDisplay(row.program, row.args, folder.path(), QStringLiteral("/dev/full"));
        EXPECT_EQ(full.status, 1);
        EXPECT_TRUE(full.err.contains("No space left on device")) << full.err.toStdString();
    }
}

TEST(HelpWithoutDisplay, PicgenRefusesAnOptionAsItsFolder)
{
    QTemporaryDir folder;
    const ProgramRun r =
        WithoutDisplay(QStringLiteral(TESSAROM_PICGEN_PATH), {QStringLiteral("-x")}, folder.path());
    // Status 2 marks a wrong argument, apart from the 1 expected above for output that could not
    // be written.
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

} // namespace
