// SPDX-License-Identifier: MIT
// Reads that fail midway with EIO, as from a failing disk or a network file system gone:
// the project, a picture and the JSON of an import under tessarom-cli, and the project and
// the settings file as the desktop reads them. Every failure names the file and the
// system's reason, prints no partial result and leaves every file as it was. The failing disk is
// the preloaded library of tests/support/readfault.cpp; where it is not built (the sanitizer
// builds) the tests skip.
#include "app/profilestore.h"
#include "app/prompter.h"
#include "clirun.h"
#include "eventloopapp.h"
#include "project/parameterfile.h"
#include "session/projectdocument.h"
#include "testproject.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

using namespace tessarom;
using tessarom::test::CliRun;
using tessarom::test::TestProject;

namespace {

constexpr const char* kReadFaultLib = TESSAROM_READ_FAULT_LIB;
constexpr const char* kSkipReason = "the read fault is preloaded, which a sanitizer build cannot "
                                    "do: its runtime must come first and wraps read() itself";
const QString kEio = QStringLiteral("Input/output error");

bool faultAvailable()
{
    return *kReadFaultLib != '\0';
}

// Name and content of every file below root, to see that nothing was added or changed.
std::map<std::string, std::string> snapshotOf(const QString& root)
{
    std::map<std::string, std::string> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(root).relativeFilePath(path).toStdString()] =
            QCryptographicHash::hash(test::readAll(path), QCryptographicHash::Sha1)
                .toHex()
                .toStdString();
    }
    return files;
}

// tessarom-cli with reads of `faulty` failing from byte `after` on.
CliRun runWithFault(const QStringList& args, const QString& faulty, qint64 after)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QString::fromUtf8(kReadFaultLib));
    env.insert(QStringLiteral("TESSAROM_READ_FAULT_FILE"), faulty);
    env.insert(QStringLiteral("TESSAROM_READ_FAULT_AFTER"), QString::number(after));
    return test::runCli(QStringLiteral(TESSAROM_CLI), args, env);
}

// A project of three icons, one of each picture format, and a message showing them. The
// pictures are large enough that a fault halfway through lies in their pixel data.
struct Scene
{
    Scene()
    {
        project.icon(1, QStringLiteral("a.bmp"), picgen::bmp24(test::pattern(40, 30)), 0, 0);
        project.icon(2, QStringLiteral("b.png"),
                     picgen::pngFile(test::pattern(40, 30), {picgen::PngColour::Rgb, 8}), 40, 0);
        project.icon(3, QStringLiteral("c.jpg"),
                     picgen::jpegFile(test::pattern(40, 30), picgen::JpegFormat{}), 80, 0);
        project.message(1, QStringLiteral("all"), {1, 2, 3});
        file = project.save();
    }
    QStringList common(const char* command) const
    {
        return {QLatin1String(command), QStringLiteral("--project"), file, QStringLiteral("--root"),
                project.root()};
    }

    TestProject project;
    QString file;
};

struct ProjectRow
{
    const char* name;
    QStringList args; // after the command, --project and --root; "@NAME": NAME in the folder
    const char* command;
};

class ProjectReadFault : public testing::TestWithParam<std::tuple<ProjectRow, qint64>>
{
};

TEST_P(ProjectReadFault, FailsWithTheReasonPrintsNothingAndChangesNothing)
{
    if (!faultAvailable())
        GTEST_SKIP() << kSkipReason;
    const auto& [row, after] = GetParam();
    Scene scene;
    QStringList args = scene.common(row.command);
    if (QLatin1String(row.command) == QLatin1String("info") ||
        QLatin1String(row.command) == QLatin1String("export"))
        args = args.mid(0, 3); // they take no root
    for (const QString& arg : row.args)
        args << (arg.startsWith(QLatin1Char('@')) ? scene.project.path(arg.mid(1)) : arg);
    const auto before = snapshotOf(scene.project.dir());

    const CliRun r = runWithFault(args, scene.file, after);

    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    EXPECT_TRUE(
        r.errText().contains(QDir::toNativeSeparators(scene.file) + QStringLiteral(": ") + kEio))
        << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_EQ(snapshotOf(scene.project.dir()), before);
}

const ProjectRow kProjectRows[] = {
    {"info", {}, "info"},
    {"infoJson", {QStringLiteral("--json")}, "info"},
    {"check", {}, "check"},
    {"checkJson", {QStringLiteral("--json")}, "check"},
    {"exportToStdout", {}, "export"},
    {"exportToFile", {QStringLiteral("-o"), QStringLiteral("@out.json")}, "export"},
    {"build",
     {QStringLiteral("-o"), QStringLiteral("@image.bin"), QStringLiteral("--report"),
      QStringLiteral("@report.json")},
     "build"},
};

INSTANTIATE_TEST_SUITE_P(Commands, ProjectReadFault,
                         testing::Combine(testing::ValuesIn(kProjectRows),
                                          testing::Values(qint64{0}, qint64{100000})),
                         [](const auto& row) {
                             return std::string(std::get<0>(row.param).name) + "From" +
                                    std::to_string(std::get<1>(row.param));
                         });

// A picture that cannot be read is never a picture: the build fails with the reason and
// writes no image, and check reports it as an error of its icon.
TEST(PictureReadFault, BuildFailsAndCheckReportsTheIcon)
{
    if (!faultAvailable())
        GTEST_SKIP() << kSkipReason;
    const struct
    {
        int icon;
        const char* picture;
    } pictures[] = {{1, "a.bmp"}, {2, "b.png"}, {3, "c.jpg"}};
    for (const auto& picture : pictures) {
        Scene scene;
        const QString rel = QStringLiteral("/pics/") + QLatin1String(picture.picture);
        const QString path = scene.project.root() + rel;
        const qint64 size = QFileInfo(path).size();
        for (const qint64 after : {qint64{0}, size / 2}) {
            SCOPED_TRACE(std::string(picture.picture) + " from byte " + std::to_string(after));
            const auto before = snapshotOf(scene.project.dir());
            const CliRun build = runWithFault(
                scene.common("build")
                    << QStringLiteral("-o") << scene.project.path(QStringLiteral("image.bin")),
                path, after);
            EXPECT_EQ(build.status, 1) << build.err.toStdString();
            EXPECT_TRUE(build.errText().contains(QStringLiteral("icon %1: %2: cannot read: %3")
                                                     .arg(picture.icon)
                                                     .arg(QDir::toNativeSeparators(path), kEio)))
                << build.err.toStdString();
            EXPECT_EQ(snapshotOf(scene.project.dir()), before);

            const CliRun check = runWithFault(scene.common("check"), path, after);
            EXPECT_EQ(check.status, 1) << check.err.toStdString();
            EXPECT_TRUE(check.outText().contains(
                QStringLiteral("icon %1: error: picture %2: cannot read: %3")
                    .arg(picture.icon)
                    .arg(rel, kEio)))
                << check.out.toStdString();
        }
    }
}

// The JSON of an import cannot be read: the project it would replace stays, and none is
// made where there was none.
TEST(ImportReadFault, FailsWithTheReasonAndLeavesTheTarget)
{
    if (!faultAvailable())
        GTEST_SKIP() << kSkipReason;
    Scene scene;
    const QString json = scene.project.path(QStringLiteral("project.json"));
    const CliRun exported = test::runCli(QStringLiteral(TESSAROM_CLI),
                                         {QStringLiteral("export"), QStringLiteral("--project"),
                                          scene.file, QStringLiteral("-o"), json});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    for (const QString& target : {scene.file, scene.project.path(QStringLiteral("new.pa"))}) {
        for (const qint64 after : {qint64{0}, QFileInfo(json).size() / 2}) {
            SCOPED_TRACE(target.toStdString() + " from byte " + std::to_string(after));
            const auto before = snapshotOf(scene.project.dir());
            const CliRun r = runWithFault(
                {QStringLiteral("import"), json, QStringLiteral("--project"), target}, json, after);
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(
                r.errText().contains(QDir::toNativeSeparators(json) + QStringLiteral(": ") + kEio))
                << r.err.toStdString();
            EXPECT_EQ(snapshotOf(scene.project.dir()), before);
        }
    }
}

// One variable of this process's environment set for the object's life.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// The desktop opens a project it cannot read (or even open), in a window that had another
// project open: the user is told, nothing of either project is shown as this one, the
// file is neither re-initialised nor kept aside and replaced, and nothing is saved over it
// afterwards, not even after an edit or when the process must end; a save says why.
TEST(DocumentReadFault, IsToldAndNeverReplacedOrSavedOver)
{
    if (!faultAvailable())
        GTEST_SKIP() << kSkipReason;
    ASSERT_NE(::dlsym(RTLD_DEFAULT, "tessaromReadFaultLoaded"), nullptr)
        << "the test program runs itself again with the fault preloaded";
    const test::EventLoopApp app; // the document's file watch and recovery timer
    QTemporaryDir state;          // where the recovery copy of the unsaved edit goes
    const ScopedVariable stateHome("XDG_STATE_HOME", QFile::encodeName(state.path()));
    const struct
    {
        qint64 after;
        bool openFails;
        const char* told; // the first message; empty: the file and the system's reason
    } rows[] = {
        {0, false, ""},
        {100000, false, ""},
        {0, true, ParameterFile::kNotFoundMessage},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("from byte " + std::to_string(row.after) +
                     (row.openFails ? ", not even opened" : ""));
        Scene earlier;
        Scene scene;
        const auto before = snapshotOf(scene.project.dir());
        const QString reason = QDir::toNativeSeparators(scene.file) + QStringLiteral(": ") + kEio;
        RecordingPrompter prompter;
        {
            ProjectDocument document;
            document.setPrompter(&prompter);
            ASSERT_TRUE(document.open(earlier.file, true));
            ASSERT_EQ(document.image().IconCount(), 3);
            {
                const ScopedVariable from("TESSAROM_READ_FAULT_AFTER",
                                          QByteArray::number(row.after));
                const ScopedVariable open("TESSAROM_READ_FAULT_OPEN", row.openFails ? "1" : "0");
                const ScopedVariable fault("TESSAROM_READ_FAULT_FILE",
                                           QFile::encodeName(scene.file));
                EXPECT_FALSE(document.switchTo(scene.file));
            }
            EXPECT_EQ(document.path(), scene.file);
            EXPECT_EQ(document.image().IconCount(), 0);
            ASSERT_FALSE(prompter.messages.isEmpty());
            if (*row.told != '\0')
                EXPECT_EQ(prompter.messages.first(), QString::fromUtf8(row.told));
            else
                EXPECT_TRUE(prompter.messages.first().contains(reason))
                    << prompter.messages.first().toStdString();
            EXPECT_TRUE(prompter.choices.isEmpty()) << prompter.choices.join(u'\n').toStdString();

            prompter.messages.clear();
            EXPECT_EQ(document.save(), ProjectDocument::SaveOutcome::Failed);
            ASSERT_FALSE(prompter.messages.isEmpty());
            EXPECT_TRUE(prompter.messages.first().contains(reason))
                << prompter.messages.first().toStdString();
            document.setIconPlacement(1, 7, 7, 0, 0);
            EXPECT_EQ(document.saveWithoutAsking(), ProjectDocument::SaveOutcome::Failed);
            EXPECT_EQ(document.saveBeforeClose(), ProjectDocument::SaveOutcome::Failed);
        }
        // Once closed, its lock is gone too.
        EXPECT_EQ(snapshotOf(scene.project.dir()), before);
    }
}

// A file of another length that cannot be read is neither kept aside nor replaced, and is
// not mistaken for one that keeps changing: no wait is made for it.
TEST(DocumentReadFault, AFileOfAnotherLengthIsLeftAloneAtOnce)
{
    if (!faultAvailable())
        GTEST_SKIP() << kSkipReason;
    ASSERT_NE(::dlsym(RTLD_DEFAULT, "tessaromReadFaultLoaded"), nullptr)
        << "the test program runs itself again with the fault preloaded";
    TestProject project;
    const QString file = project.paramPath();
    test::writeFile(file, test::bytePattern(5000));
    const auto before = snapshotOf(project.dir());
    RecordingPrompter prompter;
    int waits = 0;
    {
        ParameterFile parameterFile(prompter);
        ParameterFile::LoadOptions options;
        options.wait = [&waits](int) { ++waits; };
        parameterFile.setLoadOptions(options);
        ParameterImage image;
        {
            const ScopedVariable fault("TESSAROM_READ_FAULT_FILE", QFile::encodeName(file));
            EXPECT_FALSE(parameterFile.LoadParameterFile(file, image));
        }
        EXPECT_EQ(waits, 0);
        ASSERT_EQ(prompter.messages.size(), 1);
        EXPECT_TRUE(prompter.messages.first().contains(
            QStringLiteral("%1 has 5000 bytes, not 366592, and cannot be read (%2)")
                .arg(QDir::toNativeSeparators(file), kEio)))
            << prompter.messages.first().toStdString();
        EXPECT_FALSE(parameterFile.SaveParameterFile(image));
    }
    EXPECT_EQ(snapshotOf(project.dir()), before);
}

// The settings file cannot be read when the window starts, nor when a setting is written:
// the file keeps every setting it had, none written over it from what little was known.
TEST(SettingsReadFault, TheFileKeepsItsSettings)
{
    if (!faultAvailable())
        GTEST_SKIP() << kSkipReason;
    ASSERT_NE(::dlsym(RTLD_DEFAULT, "tessaromReadFaultLoaded"), nullptr)
        << "the test program runs itself again with the fault preloaded";
    for (const qint64 after : {qint64{0}, qint64{20}}) {
        SCOPED_TRACE("from byte " + std::to_string(after));
        QTemporaryDir config;
        const ScopedVariable configHome("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        const QString file = ProfileStore::settingsFile(QStringLiteral("tessarom"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        test::writeFile(file, QByteArray("[TESSAROM]\nROOTDIR=/home/user/pictures/of/the/"
                                         "device\n[Varnholt%20Graphic]\nLCDType=7\n"));
        const std::string before = test::readAll(file).toStdString();
        {
            const ScopedVariable from("TESSAROM_READ_FAULT_AFTER", QByteArray::number(after));
            const ScopedVariable fault("TESSAROM_READ_FAULT_FILE", QFile::encodeName(file));
            ProfileStore store(QStringLiteral("tessarom"));
            store.addRecentProject(QStringLiteral("/tmp/a.pa"));
            store.writeLcdType(3);
            store.sync();
        }
        EXPECT_EQ(test::readAll(file).toStdString(), before);
    }
}

} // namespace

// The document's test needs the fault in this very process: the program runs itself again
// with the library preloaded.
int main(int argc, char** argv)
{
    if (faultAvailable() && ::dlsym(RTLD_DEFAULT, "tessaromReadFaultLoaded") == nullptr &&
        std::getenv("TESSAROM_READ_FAULT_REEXEC") == nullptr) {
        ::setenv("TESSAROM_READ_FAULT_REEXEC", "1", 1);
        ::setenv("LD_PRELOAD", kReadFaultLib, 1);
        ::execv("/proc/self/exe", argv);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
