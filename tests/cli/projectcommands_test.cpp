// SPDX-License-Identifier: MIT
#include "clirun.h"
#include "filehelpers.h"
#include "project/parameterfile.h"
#include "project/projectjson.h"
#include "project/projectlock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

using namespace tessarom;

namespace {

using tessarom::test::CliRun;
using tessarom::test::readAll;

// Starts the command-line tool on project files in a temporary folder and checks its exit status,
// both output streams and the files it leaves behind. The fixture writes a valid project before a
// test body runs, and the tests hand its path to the tool through this helper. Where a command
// must fail, the test compares the file's bytes from before and after, or checks that no file has
// appeared. Status 0 stands for success, 1 for a command that was understood but failed, and 2 for
// wrong usage. The file size test starts the process itself, because it has to change the child
// before the tool runs.
CliRun runCliWith(const QStringList& args)
{
    return tessarom::test::runCli(QStringLiteral(TESSAROM_CLI_PATH), args);
}

// Returns void because ASSERT_TRUE needs that. A failed open leaves only this helper, so the
// calling test carries on. The file is closed on return, which puts the bytes on disk before the
// tool reads them.
void putFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// GoogleTest builds a new fixture object for each test, so each has its own folder and project,
// and the folder is deleted with the object.
class ProjectCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto image = std::make_unique<ParameterImage>();
        // The count is deliberately larger than the 1023 icons filled in below; the info test
        // relies on the mismatch.
        image->setIconCount(3000);
        image->setMessageCount(1);
        // Icon numbers start at 1, and each entry's number equals its index, so entry 1023 holds
        // number 1023 and description "i1023".
        for (int n = 1; n <= 1023; ++n) {
            image->setIconNumber(n, static_cast<std::uint16_t>(n));
            image->setIconDescription(n, QStringLiteral("i%1").arg(n));
        }
        image->setMessageNumber(1, 1);
        image->setMessageDescription(1, QStringLiteral("home"));
        // The total must match the slots filled next. Messages and icons count from 1, but the
        // slots within a message count from 0: slots 0 and 1 hold icons 5 and 6, which info prints
        // as "2 icons: 5 6".
        image->setMessageTotalIcons(1, 2);
        image->setMessageIcon(1, 0, 5);
        image->setMessageIcon(1, 1, 6);
        QString error;
        // A fatal failure in SetUp keeps the test body from running, so no test works on a project
        // that was not written.
        ASSERT_TRUE(writeParameterImage(project(), *image, &error)) << error.toStdString();
    }
    QString project() const { return m_dir.filePath(QStringLiteral("varnholt.pa")); }
    QString file(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    QTemporaryDir m_dir;
};

TEST_F(ProjectCommands, InfoReportsCountsBeyondTheTablesOnStderr)
{
    const CliRun r = runCliWith({QStringLiteral("info"), QStringLiteral("--project"), project()});
    EXPECT_EQ(r.status, 0) << r.errText().toStdString();
    // The count is printed as stored, 3000, although the listing ends at icon 1023.
    EXPECT_TRUE(r.outText().startsWith(QStringLiteral("icons: 3000\nmessages: 1\n")));
    EXPECT_TRUE(r.outText().contains(QStringLiteral("icon 1023: \"i1023\"")));
    EXPECT_FALSE(r.outText().contains(QStringLiteral("icon 1024")));
    EXPECT_TRUE(r.outText().contains(
        QStringLiteral("message 1: \"home\" timer 0 checksum 0, 2 icons: 5 6\n")));
    // The warning belongs on stderr, so that stdout carries only the report.
    EXPECT_TRUE(r.errText().contains(QStringLiteral("IconCount 3000 is beyond the icon table")));
    EXPECT_FALSE(r.outText().contains(QStringLiteral("note:")));
}

TEST_F(ProjectCommands, ExportImportRoundTripAndInfoJson)
{
    const CliRun json = runCliWith(
        {QStringLiteral("info"), QStringLiteral("--json"), QStringLiteral("--project"), project()});
    ASSERT_EQ(json.status, 0);
    const CliRun exported =
        runCliWith({QStringLiteral("export"), QStringLiteral("--project"), project()});
    ASSERT_EQ(exported.status, 0);
    EXPECT_EQ(json.outText(), exported.outText());

    const CliRun toFile = runCliWith({QStringLiteral("export"), QStringLiteral("--project"),
                                      project(), QStringLiteral("--output"), file("p.json")});
    ASSERT_EQ(toFile.status, 0);
    EXPECT_TRUE(toFile.outText().isEmpty());
    EXPECT_EQ(QString::fromUtf8(readAll(file("p.json"))), exported.outText());

    const CliRun imported = runCliWith(
        {QStringLiteral("import"), file("p.json"), QStringLiteral("--project"), file("copy.pa")});
    ASSERT_EQ(imported.status, 0) << imported.errText().toStdString();
    // Byte equality also covers the count of 3000: export and import must carry it through rather
    // than cut it to the table.
    EXPECT_EQ(readAll(file("copy.pa")), readAll(project()));
}

TEST_F(ProjectCommands, ReadingCommandsRefuseAWrongLengthFileAndLeaveIt)
{
    const QByteArray shortFile(1000, 'x');
    putFile(file("short.pa"), shortFile);
    for (const char* command : {"info", "export"}) {
        const CliRun r =
            runCliWith({QLatin1String(command), QStringLiteral("--project"), file("short.pa")});
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_TRUE(r.outText().isEmpty()) << command;
        EXPECT_TRUE(r.errText().contains(QStringLiteral("1000 bytes")))
            << r.errText().toStdString();
        // Checked inside the loop, so a change is pinned on the command that made it.
        EXPECT_EQ(readAll(file("short.pa")), shortFile);
    }
    const CliRun missing =
        runCliWith({QStringLiteral("info"), QStringLiteral("--project"), file("none.pa")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(QFileInfo::exists(file("none.pa")));
}

TEST_F(ProjectCommands, ImportRefusalWritesNothing)
{
    // The 27-character description is the value the import must refuse; the expected message names
    // both the icon and the field.
    putFile(file("bad.json"), R"({"iconCount": 1, "messageCount": 0, "messages": [],
        "icons": [{"number": 1, "description": "much too long for it, sorry", "picturePath": "",
                   "xs": 0, "ys": 0, "pictureWidth": 0, "pictureHeight": 0, "type": 0}]})");
    const QByteArray before = readAll(project());
    const CliRun r = runCliWith(
        {QStringLiteral("import"), file("bad.json"), QStringLiteral("--project"), project()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.errText().contains(QStringLiteral("icon 1, \"description\"")))
        << r.errText().toStdString();
    EXPECT_EQ(readAll(project()), before);
    // The same refusal with a target that does not exist yet: no empty or partial project may be
    // left.
    const CliRun fresh = runCliWith(
        {QStringLiteral("import"), file("bad.json"), QStringLiteral("--project"), file("new.pa")});
    EXPECT_EQ(fresh.status, 1);
    EXPECT_FALSE(QFileInfo::exists(file("new.pa")));
}

TEST_F(ProjectCommands, ImportRefusesAProjectOpenInAWindow)
{
    const CliRun exported = runCliWith({QStringLiteral("export"), QStringLiteral("--project"),
                                        project(), QStringLiteral("--output"), file("p.json")});
    ASSERT_EQ(exported.status, 0) << exported.errText().toStdString();
    const QByteArray before = readAll(project());
    {
        // The lock is held by the test process while the tool runs in another, so the refusal must
        // name this process's id.
        const ProjectLock window(project()); // as an open window holds it
        ASSERT_TRUE(window.held());
        const CliRun r = runCliWith(
            {QStringLiteral("import"), file("p.json"), QStringLiteral("--project"), project()});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.errText().contains(QStringLiteral("the project is open in process %1")
                                             .arg(QCoreApplication::applicationPid())))
            << r.errText().toStdString();
        EXPECT_EQ(readAll(project()), before);
    }
    // The lock went with the scope above. The same command now succeeds, so the lock alone caused
    // the refusal.
    const CliRun r = runCliWith(
        {QStringLiteral("import"), file("p.json"), QStringLiteral("--project"), project()});
    EXPECT_EQ(r.status, 0) << r.errText().toStdString();
}

// A file size limit (ulimit -f) fails the write with a message and status 1; it does not end
// the tool with SIGXFSZ, and the old file stays whole.
TEST_F(ProjectCommands, FileSizeLimitIsAFailureWithAReason)
{
    // Exported without a limit, since the import row needs a complete JSON file as input.
    const CliRun exported = runCliWith({QStringLiteral("export"), QStringLiteral("--project"),
                                        project(), QStringLiteral("--output"), file("p.json")});
    ASSERT_EQ(exported.status, 0) << exported.errText().toStdString();
    const QByteArray before = readAll(project());
    const struct
    {
        const char* name;
        QStringList args;
        // Name of the file whose write must fail, expected in the error message: import writes the
        // project, build the image.
        const char* written;
    } rows[] = {
        {"import",
         {QStringLiteral("import"), file("p.json"), QStringLiteral("--project"), project()},
         "varnholt.pa"},
        {"build",
         {QStringLiteral("build"), QStringLiteral("--project"), project(), QStringLiteral("-o"),
          file("out.bin")},
         "out.bin"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QProcess p;
        // Runs in the child between fork and exec, so the limit binds the tool and not the test
        // process.
        p.setChildProcessModifier([] {
            // Soft and hard limit are both 4096 bytes. A project file has 366592, so writing one
            // fails partway with EFBIG, whose system text is "File too large".
            const rlimit size{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &size);
            // As a shell starts it; a parent that ignores the signal would hand that on.
            std::signal(SIGXFSZ, SIG_DFL);
        });
        p.start(QStringLiteral(TESSAROM_CLI_PATH), row.args);
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // With the default action restored, SIGXFSZ would kill the process and show up as
        // CrashExit. A normal exit means the tool itself deals with the signal.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("File too large"))) << err.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String(row.written))) << err.toStdString();
        // For import this is the target of the failed write, for build only its input; neither may
        // change it.
        EXPECT_EQ(readAll(project()), before);
    }
}

TEST_F(ProjectCommands, UsageAndHelpStatus)
{
    // Missing arguments and unknown options give 2. The last row is well formed but names a JSON
    // file that does not exist, so it gives 1.
    const struct
    {
        QStringList args;
        int status;
    } rows[] = {
        {{QStringLiteral("info"), QStringLiteral("--help")}, 0},
        {{QStringLiteral("export"), QStringLiteral("--help")}, 0},
        {{QStringLiteral("import"), QStringLiteral("--help")}, 0},
        {{QStringLiteral("info")}, 2},
        {{QStringLiteral("export")}, 2},
        {{QStringLiteral("import"), QStringLiteral("--project"), QStringLiteral("x.pa")}, 2},
        {{QStringLiteral("info"), QStringLiteral("--bogus")}, 2},
        {{QStringLiteral("import"), QStringLiteral("no-such.json"), QStringLiteral("--project"),
          QStringLiteral("x.pa")},
         1},
    };
    for (const auto& row : rows) {
        const CliRun r = runCliWith(row.args);
        EXPECT_EQ(r.status, row.status) << row.args.join(QLatin1Char(' ')).toStdString() << "\n"
                                        << r.errText().toStdString();
    }
}

} // namespace
