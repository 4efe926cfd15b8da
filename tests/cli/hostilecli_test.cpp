// SPDX-License-Identifier: MIT
// Hostile command lines, files and streams through the real tessarom-cli: each row checks
// the status, the message and that no file changed beyond what the row may create.
#include "app/profilestore.h"
#include "clirun.h"
#include "hostileinputs.h"
#include "smalldisk.h"
#include "testproject.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tessarom;
using tessarom::test::CliRun;
using tessarom::test::TestProject;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressLimitWorks = false; // the sanitizer reserves terabytes of shadow memory
#else
// When this is false, runBounded drops the address limit of the rows that ask for it but keeps
// their CPU and wall-clock bounds, so those rows still run. The memory and descriptor tests have
// nothing left to check then and skip themselves.
constexpr bool kAddressLimitWorks = true;
#endif

// Where the child's standard streams go.
enum class Stdout
{
    // QProcess's default and the one case in which CliRun::out is filled; with the others the
    // output goes elsewhere and r.out stays empty.
    Pipe,
    // Every write to /dev/full fails with ENOSPC, which gives a full disk without having to fill
    // one.
    DevFull,
    // Descriptor 1 is free when the program starts, and POSIX hands out the lowest free number, so
    // a file the program opens may become descriptor 1. One row exports to a file in this state to
    // see that the file holds the JSON and the command succeeds.
    Closed,
    ReaderGone,      // a pipe whose reading end is closed
    AppendToProject, // the scene's project, opened to append
    // RLIMIT_FSIZE acts on regular files and not on pipes, so the row about a size limit on
    // standard output needs a real file here.
    ToNewFile,       // the new file "stdout.txt" of the scene
};

// A project of five icons and three messages beside its pictures; files of each row are
// made inside its folder.
struct Scene
{
    Scene()
    {
        // Gives p1.bmp to p4.bmp, each from a pattern of another size: n = 3 takes pattern(13, 8)
        // and passes 12 and 6 as the last two numbers. Icon 5 is the one PNG, so a build goes
        // through both picture formats.
        for (int n = 1; n <= 4; ++n)
            project.icon(n, QStringLiteral("p%1.bmp").arg(n),
                         picgen::bmp24(test::pattern(10 + n, 8)), static_cast<std::uint16_t>(4 * n),
                         static_cast<std::uint16_t>(2 * n));
        project.icon(5, QStringLiteral("p5.png"),
                     picgen::pngFile(test::pattern(6, 6), {picgen::PngColour::Rgb, 8}));
        ParameterImage& image = project.image();
        image.setMessageCount(3);
        // Message m shows icon 1 and icon m + 1, so the three messages hold icons 1 and 2, 1 and
        // 3, 1 and 4. Icon 5 is in no message. The row that deletes p2.bmp relies on this: message
        // 1 then has one picture left to draw and one to report.
        for (int m = 1; m <= 3; ++m) {
            image.setMessageNumber(m, static_cast<std::uint16_t>(m));
            image.setMessageTotalIcons(m, 2);
            image.setMessageIcon(m, 0, 1);
            image.setMessageIcon(m, 1, static_cast<std::uint16_t>(m + 1));
        }
        // The command reads the project from disk, so nothing set above reaches it before this
        // save. The returned path is kept in a field that rows may change: those that rename the
        // project assign the new path here.
        file = project.save();
    }
    QString path(const QString& name) const { return project.folder().path(name); }
    // The settings file of the desktop tool, in a configuration folder of the scene's own.
    QString settingsFile() const
    {
        // Must agree with the folder that the parameterised test hands to runBounded as
        // XDG_CONFIG_HOME, which is path("config"). The child looks for its settings below that
        // variable, so a file written here is the one it regards as its own, and the real settings
        // of the user who runs the tests stay out of play.
        return path(QStringLiteral("config/") + QString::fromUtf8(ProfileStore::kOrganisation) +
                    QStringLiteral("/tessarom.conf"));
    }
    QString pic(const QString& name) const
    {
        // Joined as plain text, without cleaning the path. Rows depend on that:
        // pic("../pics/p2.bmp") keeps its "..", and pic(".") ends in "/.", so the command gets the
        // odd spelling itself.
        return project.root() + QStringLiteral("/pics/") + name;
    }
    // Sets icon n's picture path (relative to the root) and saves the project again.
    void setPicture(int n, const QString& relative)
    {
        // The relative path begins with a slash and is taken below the root: "/pics/gone.bmp"
        // means the same file as pic("gone.bmp"), and "/out.bin" the same as path("out.bin"). The
        // picture need not exist. Without the save that follows, the change would stay in this
        // process and the command would read the old path.
        project.image().setIconPicturePath(n, relative);
        project.save();
    }
    QStringList common(const char* command) const
    {
        // Shared by the build and render rows, which need the root to find the pictures; the info,
        // export and import rows name the project alone. The value of file is read at the time of
        // the call, so a row that renames the project has to update file first.
        return {QLatin1String(command), QStringLiteral("--project"), file, QStringLiteral("--root"),
                project.root()};
    }

    TestProject project;
    QString file;
};

// An aggregate filled by position: a row that sets a late field must spell out each field before
// it, which is why many rows carry {} and nullptr as fillers. A new field belongs at the end with
// a default value; put in the middle, it would shift the values of existing rows.
struct Row
{
    // Becomes the last part of the test's name through rowName, so it may hold only letters,
    // digits and underscores and must be unique within its suite, as GoogleTest requires.
    std::string name;
    // Runs in the test's own process before the first snapshot. What it plants therefore counts as
    // old content that has to survive, and needs no entry in created.
    std::function<QStringList(Scene&)> setup; // prepares files, returns the arguments
    // The exit code. The rows expect 2 where the command line is refused, which includes an output
    // that would land on an input, and 1 where a file, folder or stream fails or a name is not
    // UTF-8. runBounded reports -1 for a child ended by a signal, a value no row expects, so a
    // crash always fails its row.
    int status;
    // A row with status 0 may have a text here as well: a picture left out or a backup made is a
    // warning and not a failure.
    const char* err;          // part of stderr; nullptr: stderr must be empty
    // A permission and not a demand: the names are dropped from both snapshots whether or not the
    // file is there. A row that needs the file to exist, or to have a certain content, says so in
    // check.
    QStringList created = {}; // files the row may create or change, relative to the folder
    // Called last, while the scene and its folder still exist, so it can read what the command
    // wrote.
    std::function<void(Scene&, const CliRun&)> check = nullptr;
    Stdout out = Stdout::Pipe;
    // When empty, the child's input is closed at once and it reads end of file, so a command that
    // wrongly waits for input does not hang.
    QString stdinFile = {};
    bool boundMemory = false; // at most addressMiB of address space
    rlim_t fileSizeLimit = RLIM_INFINITY;
    // The arguments are passed through printf's %b first: "\\0376" is the byte 0xFE, for
    // names that are not UTF-8.
    bool octalEscapes = false;
    // Read only together with boundMemory. The default of 512 MiB leaves room for ordinary work
    // but not for a reader that collects an endless device.
    rlim_t addressMiB = 512; // the bound of boundMemory
};

// Kind and content of every file below the folder, to see that nothing changed.
std::map<QString, QByteArray> snapshotOf(const QString& root)
{
    // Ordered by path, so two snapshots compare equal whatever order the folder was walked in, and
    // a file added or lost shows up as a key on one side.
    std::map<QString, QByteArray> files;
    // Hidden brings in dot files, such as a temporary file left behind. System brings in FIFOs and
    // links that lead nowhere, which Qt leaves out by default. Without FollowSymlinks the walk
    // does not go into linked folders.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Zeroed first, so an entry that vanishes before lstat gets the state "0:0" and not
        // leftover bytes from the stack. lstat describes a link itself, so a picture that links to
        // /dev/zero is recorded as a link and its target is not touched.
        struct stat st
        {
        };
        ::lstat(QFile::encodeName(path).constData(), &st);
        QByteArray state = QByteArray::number(st.st_mode & S_IFMT) + ':';
        // Only regular files are opened; reading a FIFO would block the test. From 64 MiB on, the
        // size stands for the content: the sparse picture of 1800000054 bytes is not read through,
        // while the JSON of about 55 MB still is. A hashed file's state is its kind in decimal,
        // 32768, then a colon and the 20 raw bytes of the SHA-1.
        if (S_ISREG(st.st_mode) && st.st_size < (64 << 20))
            state += QCryptographicHash::hash(test::readAll(path), QCryptographicHash::Sha1);
        else
            state += QByteArray::number(static_cast<qint64>(st.st_size));
        // Relative to the root, in the same form as Row::created, so that the names there can be
        // used as keys directly.
        files[QDir(root).relativeFilePath(path)] = state;
    }
    return files;
}

mode_t fileKind(const QString& path)
{
    // Returns 0 when nothing has this name, a value that matches none of the S_IF kinds. Like the
    // snapshot it looks at the name itself and does not follow a link.
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

void makeFifo(const QString& path)
{
    // ASSERT macros need a function returning void and leave just that function. After a failure
    // the calling row still runs to its end, but the test is already marked as failed.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

void makeLink(const QString& target, const QString& link)
{
    // The file comes first and the new name second. On Unix QFile::link makes a symbolic link; the
    // rows about hard links call ::link themselves.
    ASSERT_TRUE(QFile::link(target, link)) << link.toStdString();
}

// A bound on time (CPU seconds, and a wall clock for anything that blocks) and, where asked,
// on memory: a reader that loops, blocks or reads a device without end fails the row.
CliRun runBounded(const QStringList& args, const Row& row, const QString& configFolder = {},
                  const QString& projectFile = {})
{
    QProcess p;
    // The configuration folder need not exist: the variable alone keeps the child away from the
    // user's own settings. The full-disk test passes no folder and lets the child inherit the
    // environment as it is.
    if (!configFolder.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
        p.setProcessEnvironment(env);
    }
    if (row.out == Stdout::DevFull)
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
    if (!row.stdinFile.isEmpty())
        p.setStandardInputFile(row.stdinFile);
    const Stdout out = row.out;
    // The values the child needs are copied into plain locals here, before the fork, so the
    // modifier below does not reach into the row.
    const bool boundMemory = row.boundMemory && kAddressLimitWorks;
    const rlim_t fileSize = row.fileSizeLimit;
    // MiB to bytes: 512 << 20 is 536870912, and the 200 of the large JSON row gives 209715200.
    const rlim_t addressBytes = row.addressMiB << 20;
    // Append matters: the default mode truncates, and would empty the project before the command
    // had a chance to refuse it.
    if (row.out == Stdout::AppendToProject)
        p.setStandardOutputFile(projectFile, QIODevice::Append);
    // QProcess itself creates the file when the child starts, whatever the command does, so a row
    // using this must list "stdout.txt" in created.
    if (row.out == Stdout::ToNewFile)
        p.setStandardOutputFile(
            QFileInfo(projectFile).dir().filePath(QStringLiteral("stdout.txt")));
    // Runs in the child between fork and exec, so it should do no more than make system calls.
    // Limits and descriptors set here survive exec and bind the command without touching the test
    // process. The standard streams are already in place at this point, so closing or replacing
    // descriptor 1 here has the last word.
    p.setChildProcessModifier([out, boundMemory, fileSize, addressBytes] {
        // Soft and hard limit are equal, so the program cannot raise its own bound. A child that
        // uses up the 5 seconds is ended by a signal and comes back with status -1.
        const rlimit cpu{5, 5}; // the old PNG reader took 9.7 s for the 4 GiB stream
        setrlimit(RLIMIT_CPU, &cpu);
        if (boundMemory) {
            const rlimit address{addressBytes, addressBytes};
            setrlimit(RLIMIT_AS, &address);
        }
        // Set in each run; with the default RLIM_INFINITY it asks for no bound. Past the limit the
        // kernel raises SIGXFSZ, and when the signal is ignored the write fails with EFBIG, which
        // is the message the rows look for.
        const rlimit size{fileSize, fileSize};
        setrlimit(RLIMIT_FSIZE, &size);
        if (out == Stdout::Closed)
            ::close(STDOUT_FILENO);
        int ends[2];
        // The pipe is made inside the child, so nobody else holds its reading end, and once that
        // is closed each write gives SIGPIPE or EPIPE. Made in the parent, a copy of the end could
        // stay open there and the writes would succeed.
        if (out == Stdout::ReaderGone && ::pipe(ends) == 0) {
            ::close(ends[0]);
            ::dup2(ends[1], STDOUT_FILENO);
            ::close(ends[1]);
        }
    });
    // A QString argument is encoded on its way to the child and cannot carry a lone byte such as
    // 0xFE, so the shell makes the byte: printf turns the five characters \0376 into octal 376,
    // which is 254. All arguments of such a row pass through printf, so a backslash meant
    // literally would be lost.
    if (row.octalEscapes) {
        // exec "$0" "$(printf %b "$1")" ...; each argument is decoded on its own.
        QString script = QStringLiteral("exec \"$0\"");
        // For two arguments the script reads: exec "$0" "$(printf %b "${1}")" "$(printf %b
        // "${2}")". The braces are needed from the tenth on, since $10 means $1 followed by a 0.
        // The outer quotes keep an argument with spaces in one piece.
        for (qsizetype i = 1; i <= args.size(); ++i)
            script += QStringLiteral(" \"$(printf %b \"${%1}\")\"").arg(i);
        // With sh -c the first word after the script becomes $0, here the path of the program, and
        // the rest become $1 onwards. exec replaces the shell, so exit status, signals and limits
        // are those of the command and not of a shell around it.
        p.start(QStringLiteral("/bin/sh"),
                QStringList{QStringLiteral("-c"), script, QStringLiteral(TESSAROM_CLI_PATH)} +
                    args);
    } else {
        p.start(QStringLiteral(TESSAROM_CLI_PATH), args);
    }
    // Gives a child without a stdin file an immediate end of input.
    p.closeWriteChannel();
    CliRun r;
    // The CPU limit cannot catch a process asleep in open() on a FIFO, because it uses no CPU
    // time; this wall clock does. The second wait collects the killed child before the QProcess is
    // destroyed.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        r.err = "(hung: killed after 20 s)";
        return r;
    }
    // A child ended by a signal has no meaningful exit code, so -1 takes its place and cannot be
    // mistaken for 0, 1 or 2.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Holds no state: each test builds its own Scene in its body, so rows share no files and can run
// alone or in any order.
class HostileCli : public testing::TestWithParam<Row>
{
};

TEST_P(HostileCli, EndsWithItsStatusAndMessageAndChangesNothing)
{
    const Row& row = GetParam();
    Scene scene;
    // The order is fixed: setup plants files and may rename the project, then the first snapshot
    // is taken, then the command runs. A snapshot taken before setup would count the planted files
    // as changes made by the command.
    const QStringList args = row.setup(scene);
    auto before = snapshotOf(scene.project.root());
    // scene.file is read here, after setup, so the rows that append to the project or write beside
    // it get the path as it is after a renaming.
    const CliRun r = runBounded(args, row, scene.path(QStringLiteral("config")), scene.file);
    EXPECT_EQ(r.status, row.status) << r.err.toStdString();
    if (row.err)
        EXPECT_TRUE(r.errText().contains(QString::fromUtf8(row.err))) << r.err.toStdString();
    else
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    auto after = snapshotOf(scene.project.root());
    // Erased on both sides because a permitted file may be new, as out.bin is, or old with new
    // content, as notes.txt is in the import rows.
    for (const QString& name : row.created) {
        before.erase(name);
        after.erase(name);
    }
    // Catches more than lost inputs: a temporary file, a lock file or half an output left in the
    // folder is a key that only the second snapshot has.
    EXPECT_EQ(after, before);
    // Writing to a temporary file and renaming it over the target would replace the device with a
    // regular file when the tests run with enough rights. /dev/null lies outside the snapshot, so
    // it is checked by itself.
    EXPECT_EQ(fileKind(QStringLiteral("/dev/null")), static_cast<mode_t>(S_IFCHR));
    if (row.check)
        row.check(scene, r);
}

// For words known when the row is written. Paths that depend on the scene are joined to the result
// with +, which keeps the order of the command line.
QStringList argList(std::initializer_list<const char*> words)
{
    QStringList list;
    for (const char* w : words)
        list << QString::fromUtf8(w);
    return list;
}

std::vector<Row> makeOutputRows()
{
    // For outputs that do not depend on the scene. The text is captured by value, since the inner
    // function is called long after this one has returned.
    const auto exportTo = [](const QString& output) {
        return [output](Scene& s) {
            return QStringList{QStringLiteral("export"), QStringLiteral("--project"), s.file,
                               QStringLiteral("--output"), output};
        };
    };
    return {
        {"export_over_the_project",
         [](Scene& s) {
             return QStringList{QStringLiteral("export"), QStringLiteral("--project"), s.file,
                                QStringLiteral("-o"), s.file};
         },
         2, "is the input"},
        {"export_over_the_project_through_a_link",
         [](Scene& s) {
             // The two names share no text, so the refusal has to come from looking at the file
             // behind the link.
             makeLink(s.file, s.path(QStringLiteral("alias.json")));
             return QStringList{QStringLiteral("export"), QStringLiteral("--project"), s.file,
                                QStringLiteral("--output"), s.path(QStringLiteral("alias.json"))};
         },
         2, "is the input"},
        {"render_over_the_project",
         [](Scene& s) {
             // render accepts only names ending in .png, or "-", as the row render_jpg_output
             // shows. The project is renamed so that the refusal comes from the check of the
             // inputs and not from the ending; s.file must change before common() reads it.
             const QString png = s.path(QStringLiteral("p.png"));
             QFile::rename(s.file, png);
             s.file = png;
             return s.common("render") + argList({"--lcd-type", "0", "--icon", "1", "--output"}) +
                    QStringList{png};
         },
         2, "is the input"},
        {"render_over_a_picture",
         [](Scene& s) {
             return s.common("render") + argList({"--lcd-type", "0", "--icon", "1", "-o"}) +
                    QStringList{s.pic(QStringLiteral("p5.png"))};
         },
         2, "is the input"},
        {"build_over_the_project",
         [](Scene& s) {
             // The same arrangement as in the render row, with an ending that fits an image.
             const QString bin = s.path(QStringLiteral("p.bin"));
             QFile::rename(s.file, bin);
             s.file = bin;
             return s.common("build") + QStringList{QStringLiteral("--output"), bin};
         },
         2, "is the input"},
        {"build_over_a_picture_through_a_link",
         [](Scene& s) {
             makeLink(s.pic(QStringLiteral("p2.bmp")), s.path(QStringLiteral("p2.bin")));
             return s.common("build") +
                    QStringList{QStringLiteral("-o"), s.path(QStringLiteral("p2.bin"))};
         },
         2, "is the input"},
        // The pictures are compared by the file their readers opened: another name for the
        // same inode is the input too, as is a picture named like the output that does not
        // exist yet, or one no reader opens.
        {"build_over_a_picture_through_a_hard_link",
         [](Scene& s) {
             // EXPECT and not ASSERT, because this function returns a list and ASSERT can only
             // leave a void function.
             EXPECT_EQ(::link(QFile::encodeName(s.pic(QStringLiteral("p5.png"))).constData(),
                              QFile::encodeName(s.path(QStringLiteral("p5.bin"))).constData()),
                       0);
             return s.common("build") +
                    QStringList{QStringLiteral("-o"), s.path(QStringLiteral("p5.bin"))};
         },
         2, "is the input"},
        {"build_over_a_missing_picture",
         [](Scene& s) {
             // Icon 3 now names <root>/out.bin, which is also the output. There is no file and so
             // no inode to compare: the match has to be found by path.
             s.setPicture(3, QStringLiteral("/out.bin"));
             return s.common("build") +
                    QStringList{QStringLiteral("-o"), s.path(QStringLiteral("out.bin"))};
         },
         2, "is the input"},
        {"build_over_a_picture_without_a_reader",
         [](Scene& s) {
             test::writeFile(s.pic(QStringLiteral("old.bin")), "old");
             s.setPicture(4, QStringLiteral("/pics/old.bin"));
             return s.common("build") +
                    QStringList{QStringLiteral("-o"), s.pic(QStringLiteral("old.bin"))};
         },
         2, "is the input"},
        {"import_over_its_json",
         [](Scene& s) {
             // The JSON is both what import reads and the project it would write; the snapshot
             // shows that the two bytes "{}" are still there afterwards.
             const QString json = s.path(QStringLiteral("p.json"));
             test::writeFile(json, "{}");
             return QStringList{QStringLiteral("import"), json, QStringLiteral("--project"), json};
         },
         2, "is the input"},
        // The outputs besides the image are checked against the pictures too, whatever the
        // spelling, and against a picture that does not exist yet.
        {"build_report_over_a_picture",
         [](Scene& s) {
             // out.bin is a harmless output, yet the row does not list it in created: a refused
             // report must also keep the image from being written. The same holds for the header,
             // map and depfile rows that follow. The message names the icon, so the row also
             // proves which input was hit.
             return s.common("build") +
                    QStringList{QStringLiteral("-o"), s.path(QStringLiteral("out.bin")),
                                QStringLiteral("--report"), s.pic(QStringLiteral("p1.bmp"))};
         },
         2, "(icon 1's picture); refusing to write over it"},
        {"build_header_over_a_picture_through_dot_dot",
         [](Scene& s) {
             return s.common("build") + QStringList{QStringLiteral("-o"),
                                                    s.path(QStringLiteral("out.bin")),
                                                    QStringLiteral("--header"),
                                                    s.pic(QStringLiteral("../pics/p2.bmp"))};
         },
         2, "(icon 2's picture); refusing to write over it"},
        {"build_map_over_a_missing_picture",
         [](Scene& s) {
             s.setPicture(3, QStringLiteral("/pics/gone.bmp"));
             return s.common("build") +
                    QStringList{QStringLiteral("-o"), s.path(QStringLiteral("out.bin")),
                                QStringLiteral("--map"), s.pic(QStringLiteral("gone.bmp"))};
         },
         2, "(icon 3's picture); refusing to write over it"},
        {"build_report_over_a_picture_through_a_hard_link",
         [](Scene& s) {
             EXPECT_EQ(::link(QFile::encodeName(s.pic(QStringLiteral("p4.bmp"))).constData(),
                              QFile::encodeName(s.path(QStringLiteral("r.json"))).constData()),
                       0);
             return s.common("build") +
                    QStringList{QStringLiteral("-o"), s.path(QStringLiteral("out.bin")),
                                QStringLiteral("--report"), s.path(QStringLiteral("r.json"))};
         },
         2, "(icon 4's picture); refusing to write over it"},
        {"build_report_over_the_project",
         [](Scene& s) {
             return s.common("build") + QStringList{QStringLiteral("-o"),
                                                    s.path(QStringLiteral("out.bin")),
                                                    QStringLiteral("--report"), s.file};
         },
         2, "(the project); refusing to write over it"},
        // Renamed over the lock file, an output would leave a window holding the project
        // with a lock that the next writer no longer sees.
        {"build_depfile_over_the_projects_lock_file",
         [](Scene& s) {
             // The lock file's name is the project's path with ".lock" added. This row writes no
             // such file itself, and the next one plants one, so the name is refused in both
             // situations.
             return s.common("build") +
                    QStringList{QStringLiteral("-o"), s.path(QStringLiteral("out.bin")),
                                QStringLiteral("--depfile"), s.file + QStringLiteral(".lock")};
         },
         2, "(the project's lock file); refusing to write over it"},
        {"export_over_a_left_lock_file",
         [](Scene& s) {
             // Starts the way a QLockFile does: process id, application and host, each on a line.
             // It stands for a lock left by a process that did not remove it.
             test::writeFile(s.file + QStringLiteral(".lock"), "1\ntessarom\nhost\n");
             return QStringList{QStringLiteral("export"), QStringLiteral("--project"), s.file,
                                QStringLiteral("-o"), s.file + QStringLiteral(".lock")};
         },
         2, "(the project's lock file); refusing to write over it"},
        {"build_map_over_the_header",
         [](Scene& s) {
             // Here no input is in danger; two outputs name one file, and the one written last
             // would win. "./m.h" and "m.h" differ as text, so comparing the spelling would miss
             // it.
             return s.common("build") +
                    QStringList{QStringLiteral("-o"),       s.path(QStringLiteral("out.bin")),
                                QStringLiteral("--header"), s.path(QStringLiteral("m.h")),
                                QStringLiteral("--map"),    s.path(QStringLiteral("./m.h"))};
         },
         2, "--map " /* ... names the same file as --header */},
        {"build_report_and_header_to_dev_null",
         [](Scene& s) {
             // The same device three times is allowed, unlike a regular file named twice, since
             // nothing written to it can be overwritten. Standard error must stay empty too.
             return s.common("build") +
                    argList({"-o", "/dev/null", "--report", "/dev/null", "--header", "/dev/null"});
         },
         0, nullptr},
        {"build_over_the_settings_file",
         [](Scene& s) {
             // Planted by setup and thus part of the first snapshot, so any change to the settings
             // would show even if the message were right.
             test::writeFile(s.settingsFile(), "[TESSAROM]\nROOTDIR=/x\n");
             return s.common("build") + QStringList{QStringLiteral("-o"),
                                                    s.path(QStringLiteral("out.bin")),
                                                    QStringLiteral("--report"), s.settingsFile()};
         },
         2, "(the settings file); refusing to write over it"},
        {"export_over_a_picture",
         [](Scene& s) {
             return QStringList{QStringLiteral("export"), QStringLiteral("--project"), s.file,
                                QStringLiteral("-o"), s.pic(QStringLiteral("p5.png"))};
         },
         2, "(icon 5's picture); refusing to write over it"},
        {"export_over_the_settings_file",
         [](Scene& s) {
             test::writeFile(s.settingsFile(), "[TESSAROM]\nROOTDIR=/x\n");
             return QStringList{QStringLiteral("export"), QStringLiteral("--project"), s.file,
                                QStringLiteral("-o"), s.settingsFile()};
         },
         2, "(the settings file); refusing to write over it"},
        {"import_over_a_picture_it_names",
         [](Scene& s) {
             const QString json = s.path(QStringLiteral("p.json"));
             // This changes the project that is exported, so that the JSON carries "/p1.bmp" as
             // the path of icon 1. The same text then means <root>/p1.bmp for this project and
             // pics/p1.bmp for one written into the folder pics.
             s.setPicture(1, QStringLiteral("/p1.bmp"));
             // Without -o, export prints the JSON on standard output. Taking it from the command
             // itself gives import a complete document, so the refusal is not about its content.
             const CliRun exported =
                 test::runCli(QStringLiteral(TESSAROM_CLI_PATH),
                              {QStringLiteral("export"), QStringLiteral("--project"), s.file});
             test::writeFile(json, exported.out);
             // Its pictures lie under the folder of the project it writes: /p1.bmp is the
             // file pics/p1.bmp.
             return QStringList{QStringLiteral("import"), json, QStringLiteral("--project"),
                                s.pic(QStringLiteral("p1.bmp"))};
         },
         2, "(icon 1's picture); refusing to write over it"},
        {"info_appended_to_its_project",
         [](Scene& s) {
             // Standard output is the project file here, opened before the command starts, and no
             // argument says so. The command has to compare the open descriptor with its input;
             // otherwise its listing would be added to the project.
             return QStringList{QStringLiteral("info"), QStringLiteral("--project"), s.file};
         },
         2,
         "standard output: is the input",
         {},
         nullptr,
         Stdout::AppendToProject},
        // A folder's name never becomes a hidden file such as "..bin".
        {"build_to_dot",
         [](Scene& s) {
             return s.common("build") + argList({"-o", "."});
         },
         2, "--output . names a folder, not a file"},
        {"build_to_dot_dot",
         [](Scene& s) {
             // This is <root>/pics/.., which is the root itself written as a path below it.
             return s.common("build") +
                    QStringList{QStringLiteral("-o"), s.pic(QStringLiteral(".."))};
         },
         2, "names a folder, not a file"},
        {"build_to_a_folder_and_dot",
         [](Scene& s) {
             return s.common("build") +
                    QStringList{QStringLiteral("-o"), s.pic(QStringLiteral("."))};
         },
         2, "names a folder, not a file"},
        {"export_to_dot_dot", exportTo(QStringLiteral("..")), 2,
         "--output .. names a folder, not a file"},
        {"build_report_to_a_folder_and_dot",
         [](Scene& s) {
             return s.common("build") +
                    QStringList{QStringLiteral("-o"), s.path(QStringLiteral("out.bin")),
                                QStringLiteral("--report"), s.pic(QStringLiteral("."))};
         },
         2, "--report "},
        {"export_to_dev_null", exportTo(QStringLiteral("/dev/null")), 0, nullptr},
        {"build_to_dev_null",
         [](Scene& s) {
             return s.common("build") + argList({"--output", "/dev/null"});
         },
         0,
         nullptr,
         {},
         [](Scene&, const CliRun&) {
             // build must not add its usual ending to the name of a device.
             EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/dev/null.bin")));
         }},
        // Left out as the LCD leaves it out, and said.
        {"render_a_message_with_a_missing_picture",
         [](Scene& s) {
             // Message 1 holds icons 1 and 2, so one of its two pictures is gone. The command
             // still succeeds and writes the rest, and the warning is the only sign of the gap.
             QFile::remove(s.pic(QStringLiteral("p2.bmp")));
             return s.common("render") + argList({"--lcd-type", "3", "--message", "1", "-o"}) +
                    QStringList{s.path(QStringLiteral("m1.png"))};
         },
         0,
         "p2.bmp: cannot open: No such file or directory (left out of the screen)",
         {QStringLiteral("m1.png")}},
        {"render_to_dev_null",
         [](Scene& s) {
             return s.common("render") +
                    argList({"--lcd-type", "3", "--icon", "1", "-o", "/dev/null"});
         },
         0, nullptr},
        {"export_to_dev_stdout",
         exportTo(QStringLiteral("/dev/stdout")),
         0,
         nullptr,
         {},
         [](Scene&, const CliRun& r) { EXPECT_TRUE(r.out.startsWith("{")); }},
        {"export_to_a_fifo_without_reader",
         [](Scene& s) {
             // A plain open for writing would sleep until somebody reads, and the row would end as
             // hung after 20 seconds. The snapshot also proves that the FIFO is still one and was
             // not replaced by a regular file.
             makeFifo(s.path(QStringLiteral("fifo.json")));
             return QStringList{QStringLiteral("export"), QStringLiteral("--project"), s.file,
                                QStringLiteral("--output"), s.path(QStringLiteral("fifo.json"))};
         },
         1, "fifo.json: FIFO without a reader; not written"},
        {"build_to_a_folder_named_like_an_image",
         [](Scene& s) {
             // Status 1 and not 2 as for "." or "..": nothing in the name says folder, so the
             // fault lies with what is on the disk and not with the command line.
             QDir().mkpath(s.path(QStringLiteral("out.bin")));
             return s.common("build") +
                    QStringList{QStringLiteral("-o"), s.path(QStringLiteral("out.bin"))};
         },
         1, "out.bin: is a folder, not a file"},
        // Found before the image is written, not after: no image beside a missing report.
        {"build_with_a_report_in_a_missing_folder",
         [](Scene& s) {
             return s.common("build") +
                    QStringList{QStringLiteral("-o"), s.path(QStringLiteral("out.bin")),
                                QStringLiteral("--report"), s.path(QStringLiteral("none/r.json"))};
         },
         1, "r.json: no such folder"},
        {"build_with_a_header_under_a_file",
         [](Scene& s) {
             // The parent of the header is the project file, so the folder part of the path exists
             // but cannot hold files.
             return s.common("build") +
                    QStringList{QStringLiteral("-o"), s.path(QStringLiteral("out.bin")),
                                QStringLiteral("--header"), s.file + QStringLiteral("/map.h")};
         },
         1, "is not a folder"},
        {"build_with_a_map_that_is_a_folder",
         [](Scene& s) {
             QDir().mkpath(s.path(QStringLiteral("map.svg")));
             return s.common("build") +
                    QStringList{QStringLiteral("-o"), s.path(QStringLiteral("out.bin")),
                                QStringLiteral("--map"), s.path(QStringLiteral("map.svg"))};
         },
         1, "map.svg: is a folder, not a file"},
        {"build_to_a_folder_with_a_slash",
         [](Scene& s) {
             // The trailing slash alone says folder, so this is an error of the command line,
             // status 2, in contrast to the folder named out.bin.
             QDir().mkpath(s.path(QStringLiteral("out")));
             return s.common("build") +
                    QStringList{QStringLiteral("-o"), s.path(QStringLiteral("out/"))};
         },
         2, "names a folder, not a file"},
        {"export_dash_is_stdout",
         exportTo(QStringLiteral("-")),
         0,
         nullptr,
         {},
         [](Scene& s, const CliRun& r) {
             EXPECT_TRUE(r.out.startsWith("{\n")) << r.out.left(40).toStdString();
             EXPECT_FALSE(QFileInfo::exists(s.path(QStringLiteral("-"))));
         }},
        {"build_dash_is_the_image_on_stdout",
         [](Scene& s) {
             // With the image on standard output the report has to go elsewhere, and the text
             // expected on standard error is part of it. Mixed into the image it would spoil the
             // bytes checked below.
             return s.common("build") + argList({"--output", "-"});
         },
         0,
         "Final Addr:",
         {},
         [](Scene&, const CliRun& r) {
             EXPECT_GT(r.out.size(), 65536);
             // The length 4 is given because the literal contains zero bytes; without it the array
             // would end after \x85. The four bytes are those at offsets 2 to 5 of the image.
             EXPECT_EQ(r.out.mid(2, 4), QByteArray("\x85\x00\x83\x00", 4));
             EXPECT_FALSE(QFileInfo::exists(QStringLiteral("-.bin")));
         }},
        {"render_dash_is_a_png_on_stdout",
         [](Scene& s) {
             return s.common("render") + argList({"--lcd-type", "0", "--message", "1", "-o", "-"});
         },
         0,
         nullptr,
         {},
         [](Scene&, const CliRun& r) { EXPECT_TRUE(r.out.startsWith("\x89PNG")); }},
        {"import_dash_reads_stdin",
         [](Scene& s) {
             // The JSON arrives through the stdinFile field at the end of this row.
             return QStringList{QStringLiteral("import"), QStringLiteral("-"),
                                QStringLiteral("--project"), s.path(QStringLiteral("new.pa"))};
         },
         0,
         nullptr,
         {QStringLiteral("new.pa")},
         [](Scene& s, const CliRun&) {
             // 366592 bytes is the size of a whole project, the same number that the warning about
             // notes.txt names.
             EXPECT_EQ(test::readAll(s.path(QStringLiteral("new.pa"))).size(), 366592);
         },
         Stdout::Pipe,
         QStringLiteral(TESSAROM_SOURCE_DIR "/examples/demo/project.json")},
        // A slip of the hand: the file named is no project, and is kept, as is an earlier
        // copy of it.
        // Through a link, the file it leads to is written, so that is the one kept.
        {"import_through_a_link_to_a_file_that_is_no_project",
         [](Scene& s) {
             // The text has 15 bytes, newline included, and the warning must give that number.
             // link.pa is not in created, so it has to stay a link: the command writes through it
             // and puts the copy beside notes.txt, not beside the link.
             test::writeFile(s.path(QStringLiteral("notes.txt")), "precious notes\n");
             QFile::link(s.path(QStringLiteral("notes.txt")), s.path(QStringLiteral("link.pa")));
             return QStringList{QStringLiteral("import"),
                                QStringLiteral(TESSAROM_SOURCE_DIR "/examples/demo/project.json"),
                                QStringLiteral("--project"), s.path(QStringLiteral("link.pa"))};
         },
         0,
         "link.pa: it had 15 bytes, not 366592, and is no project",
         {QStringLiteral("notes.txt"), QStringLiteral("notes.txt.bak")},
         [](Scene& s, const CliRun&) {
             EXPECT_EQ(test::readAll(s.path(QStringLiteral("notes.txt.bak"))),
                       QByteArray("precious notes\n"));
         }},
        {"import_over_a_file_that_is_no_project",
         [](Scene& s) {
             test::writeFile(s.path(QStringLiteral("notes.txt")), "precious notes\n");
             // The name of the first backup is taken, so the copy must go to notes.txt.bak.1.
             // notes.txt.bak is missing from created on purpose: the snapshot proves that the
             // older copy was not overwritten.
             test::writeFile(s.path(QStringLiteral("notes.txt.bak")), "an older copy\n");
             return QStringList{QStringLiteral("import"),
                                QStringLiteral(TESSAROM_SOURCE_DIR "/examples/demo/project.json"),
                                QStringLiteral("--project"), s.path(QStringLiteral("notes.txt"))};
         },
         0,
         "warning: ",
         {QStringLiteral("notes.txt"), QStringLiteral("notes.txt.bak.1")},
         [](Scene& s, const CliRun& r) {
             EXPECT_TRUE(r.errText().contains(QStringLiteral(
                 "notes.txt: it had 15 bytes, not 366592, and is no project: the old content is "
                 "kept as ")))
                 << r.err.toStdString();
             EXPECT_EQ(test::readAll(s.path(QStringLiteral("notes.txt.bak.1"))),
                       QByteArray("precious notes\n"));
             EXPECT_EQ(test::readAll(s.path(QStringLiteral("notes.txt"))).size(), 366592);
         }},
    };
}

std::vector<Row> makeInputRows()
{
    // Plants a bad picture, points icon 3 at it and builds. The ending in the name matters,
    // because it selects the reader. The rows using this expect status 0: one bad picture costs at
    // most that picture and not the image, while the same FIFO named as the project fails the
    // command.
    const auto buildWithPicture = [](const char* name, std::function<void(Scene&)> plant) {
        return [name, plant](Scene& s) {
            plant(s);
            s.setPicture(3, QStringLiteral("/pics/") + QLatin1String(name));
            return s.common("build") +
                   QStringList{QStringLiteral("-o"), s.path(QStringLiteral("out.bin"))};
        };
    };
    const QStringList built{QStringLiteral("out.bin")};
    return {
        {"build_with_a_fifo_as_picture",
         buildWithPicture("fifo.bmp",
                          [](Scene& s) { makeFifo(s.pic(QStringLiteral("fifo.bmp"))); }),
         0, "fifo.bmp: cannot open: is a FIFO, not a regular file", built},
        {"build_with_dev_zero_as_picture",
         buildWithPicture("zero.bmp",
                          [](Scene& s) {
                              // Reading to the end of this file never finishes. The address limit
                              // is on, so a reader that gathers the bytes in memory runs out
                              // quickly and does not burden the machine.
                              makeLink(QStringLiteral("/dev/zero"),
                                       s.pic(QStringLiteral("zero.bmp")));
                          }),
         0,
         "zero.bmp: cannot open: is a character device, not a regular file",
         built,
         nullptr,
         Stdout::Pipe,
         {},
         true},
        {"build_with_dev_urandom_as_png",
         buildWithPicture("random.png",
                          [](Scene& s) {
                              // Endless like /dev/zero but with changing bytes, and reached
                              // through a name that selects the PNG reader, so the check of the
                              // file's kind is seen for both formats.
                              makeLink(QStringLiteral("/dev/urandom"),
                                       s.pic(QStringLiteral("random.png")));
                          }),
         0,
         "random.png: cannot open: is a character device",
         built,
         nullptr,
         Stdout::Pipe,
         {},
         true},
        {"build_with_a_sparse_bmp_claiming_30000x20000",
         buildWithPicture("huge.bmp",
                          [](Scene& s) {
                              // The first 54 bytes of a BMP are its two headers, with the width at
                              // offset 18 and the height at 22. A row of 30000 pixels takes 90000
                              // bytes, a multiple of four that needs no padding, so the file has
                              // 54 + 90000 * 20000 = 1800000054 bytes, which agrees with its
                              // header and is the number in the message.
                              QByteArray head = picgen::bmp24(picgen::Picture(1, 1)).left(54);
                              picgen::putU32(head, 18, 30000);
                              picgen::putU32(head, 22, 20000);
                              QFile f(s.pic(QStringLiteral("huge.bmp")));
                              ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                              f.write(head);
                              // resize extends the file without writing data, so on file systems
                              // with sparse files the claimed 1.8 GB take hardly any space.
                              f.resize(qint64{54} + qint64{30000} * 3 * 20000);
                          }),
         0,
         "huge.bmp: 1800000054 bytes, more than the",
         built,
         nullptr,
         Stdout::Pipe,
         {},
         true},
        {"build_with_a_png_inflating_to_4_gib",
         buildWithPicture("bomb.png",
                          [](Scene& s) {
                              // The stream expands to 4 << 30 = 4294967296 bytes. The row demands
                              // status 0 and an empty standard error within 5 CPU seconds and 512
                              // MiB, so the reader can neither hold the expanded data nor expand
                              // the stream to its end.
                              test::writeFile(s.pic(QStringLiteral("bomb.png")),
                                              hostile::inflatingPng(std::uint64_t{4} << 30));
                          }),
         0,
         nullptr,
         built,
         nullptr,
         Stdout::Pipe,
         {},
         true},
        {"build_with_a_png_named_bmp",
         buildWithPicture("p5.bmp",
                          [](Scene& s) {
                              // The name selects the BMP reader, which must then find from the
                              // content that this is a PNG.
                              QFile::copy(s.pic(QStringLiteral("p5.png")),
                                          s.pic(QStringLiteral("p5.bmp")));
                          }),
         0, "p5.bmp: does not look like a BMP file", built},
        {"info_with_a_fifo_as_project",
         [](Scene& s) {
             makeFifo(s.path(QStringLiteral("fifo.pa")));
             return QStringList{QStringLiteral("info"), QStringLiteral("--project"),
                                s.path(QStringLiteral("fifo.pa"))};
         },
         1, "fifo.pa: is a FIFO, not a regular file"},
        {"info_with_a_folder_as_project",
         [](Scene& s) {
             return QStringList{QStringLiteral("info"), QStringLiteral("--project"),
                                s.project.root()};
         },
         1, "is a folder, not a regular file"},
        {"import_with_a_fifo_as_its_lock_file",
         [](Scene& s) {
             // The lock file is opened before the project is written, and opening a FIFO could
             // block for good. new.pa must not appear either, since created is empty.
             makeFifo(s.path(QStringLiteral("new.pa.lock")));
             return QStringList{QStringLiteral("import"),
                                QStringLiteral(TESSAROM_SOURCE_DIR "/examples/demo/project.json"),
                                QStringLiteral("--project"), s.path(QStringLiteral("new.pa"))};
         },
         1, "new.pa.lock: is a FIFO, not a lock file"},
        {"import_from_dev_zero",
         [](Scene& s) {
             return QStringList{QStringLiteral("import"), QStringLiteral("/dev/zero"),
                                QStringLiteral("--project"), s.path(QStringLiteral("new.pa"))};
         },
         1,
         "/dev/zero: is a character device, not a regular file",
         {},
         nullptr,
         Stdout::Pipe,
         {},
         true},
        // A JSON of 55 MB, nearly all of it beside the records, within 200 MiB: it used to
        // take nine times its size and abort.
        {"import_a_55_mb_json_within_200_mib",
         [](Scene& s) {
             QByteArray json =
                 test::readAll(QStringLiteral(TESSAROM_SOURCE_DIR "/examples/demo/project.json"));
             // Cuts off the closing brace so that one more member can be added to the object. Each
             // note ends in a comma, so the empty object written after the loop is the last
             // element the array needs, followed by the two closing brackets.
             json.truncate(json.lastIndexOf('}'));
             json += ", \"notes\": [";
             const QByteArray note = "{\"icon\": 1, \"text\": \"a note beside the records\"},";
             // 55 << 20 is 57671680 bytes, below the 67108864 that the next row names as the bound
             // for standard input. The 200 MiB allowed are about 3.6 times the file, so a parser
             // that builds a tree of all the notes does not fit.
             while (json.size() < (55 << 20))
                 json += note;
             json += "{}]}";
             test::writeFile(s.path(QStringLiteral("big.json")), json);
             return QStringList{QStringLiteral("import"), s.path(QStringLiteral("big.json")),
                                QStringLiteral("--project"), s.path(QStringLiteral("new.pa"))};
         },
         0,
         nullptr,
         {QStringLiteral("new.pa")},
         [](Scene& s, const CliRun&) {
             EXPECT_EQ(test::readAll(s.path(QStringLiteral("new.pa"))).size(), 366592);
         },
         Stdout::Pipe,
         {},
         true,
         RLIM_INFINITY,
         false,
         200},
        {"import_dash_from_endless_stdin",
         [](Scene& s) {
             // Standard input may well be a pipe or a device, so it cannot be refused for its kind
             // as the file /dev/zero is two rows above. What ends the reading is a bound on the
             // amount, 64 MiB.
             return QStringList{QStringLiteral("import"), QStringLiteral("-"),
                                QStringLiteral("--project"), s.path(QStringLiteral("new.pa"))};
         },
         1,
         "standard input: more than the 67108864 bytes",
         {},
         nullptr,
         Stdout::Pipe,
         QStringLiteral("/dev/zero"),
         true},
    };
}

std::vector<Row> makeStdoutRows()
{
    // Without -o the JSON goes to standard output. The function has the signature of Row::setup
    // and is used as such by several rows below.
    const auto exportArgs = [](Scene& s) {
        return QStringList{QStringLiteral("export"), QStringLiteral("--project"), s.file};
    };
    return {
        {"export_to_full_stdout",
         exportArgs,
         1,
         "standard output: No space left on device",
         {},
         nullptr,
         Stdout::DevFull},
        {"info_json_to_full_stdout",
         [](Scene& s) {
             return QStringList{QStringLiteral("info"), QStringLiteral("--json"),
                                QStringLiteral("--project"), s.file};
         },
         1,
         "standard output: No space left on device",
         {},
         nullptr,
         Stdout::DevFull},
        {"build_report_to_full_stdout",
         [](Scene& s) {
             // The image is complete before the report is printed, so out.bin may stay. The status
             // must still be 1, or a script would take the lost report for a success.
             return s.common("build") +
                    QStringList{QStringLiteral("-o"), s.path(QStringLiteral("out.bin"))};
         },
         1,
         "standard output: No space left on device",
         {QStringLiteral("out.bin")},
         nullptr,
         Stdout::DevFull},
        {"help_to_full_stdout",
         [](Scene&) { return argList({"--help"}); },
         1,
         "standard output: No space left on device",
         {},
         nullptr,
         Stdout::DevFull},
        {"command_help_to_full_stdout",
         [](Scene&) {
             return argList({"build", "--help"});
         },
         1,
         "standard output: No space left on device",
         {},
         nullptr,
         Stdout::DevFull},
        // A reader that has gone is a failed write, never a silent end by SIGPIPE.
        {"export_to_a_pipe_without_reader",
         exportArgs,
         1,
         "standard output: Broken pipe",
         {},
         nullptr,
         Stdout::ReaderGone},
        {"info_to_a_pipe_without_reader",
         [](Scene& s) {
             // The whole beginning of the message is compared here, so the row also shows that a
             // failed write names its command.
             return QStringList{QStringLiteral("info"), QStringLiteral("--project"), s.file};
         },
         1,
         "tessarom-cli info: standard output: Broken pipe",
         {},
         nullptr,
         Stdout::ReaderGone},
        {"version_to_a_pipe_without_reader",
         [](Scene&) { return argList({"--version"}); },
         1,
         "standard output: Broken pipe",
         {},
         nullptr,
         Stdout::ReaderGone},
        {"build_image_to_a_pipe_without_reader",
         [](Scene& s) {
             return s.common("build") + argList({"-o", "-"});
         },
         1,
         "standard output: Broken pipe",
         {},
         nullptr,
         Stdout::ReaderGone},
        {"build_map_to_a_pipe_without_reader",
         [](Scene& s) {
             // The map goes to the broken pipe while the image goes to a file, so out.bin is
             // allowed although the command fails.
             return s.common("build") + QStringList{QStringLiteral("-o"),
                                                    s.path(QStringLiteral("out.bin")),
                                                    QStringLiteral("--map"), QStringLiteral("-")};
         },
         1,
         "standard output: Broken pipe",
         {QStringLiteral("out.bin")},
         nullptr,
         Stdout::ReaderGone},
        {"render_to_a_pipe_without_reader",
         [](Scene& s) {
             return s.common("render") + argList({"--lcd-type", "0", "--icon", "1", "-o", "-"});
         },
         1,
         "standard output: Broken pipe",
         {},
         nullptr,
         Stdout::ReaderGone},
        // A file size limit is a failed write (EFBIG), never a silent end by SIGXFSZ; the old
        // file is kept.
        {"build_beyond_the_file_size_limit",
         [](Scene& s) {
             // The image is far larger than the 4096 bytes allowed. created is empty, so neither a
             // cut-off out.bin nor a temporary file may remain.
             return s.common("build") +
                    QStringList{QStringLiteral("-o"), s.path(QStringLiteral("out.bin"))};
         },
         1,
         "out.bin: File too large",
         {},
         nullptr,
         Stdout::Pipe,
         {},
         false,
         4096},
        {"export_beyond_the_file_size_limit",
         [](Scene& s) {
             // A limit of 256 bytes, because the JSON is much smaller than an image and has to
             // exceed it as well.
             return QStringList{QStringLiteral("export"), QStringLiteral("--project"), s.file,
                                QStringLiteral("-o"), s.path(QStringLiteral("p.json"))};
         },
         1,
         "p.json: File too large",
         {},
         nullptr,
         Stdout::Pipe,
         {},
         false,
         256},
        {"export_to_stdout_beyond_the_file_size_limit",
         exportArgs,
         1,
         "standard output: File too large",
         {QStringLiteral("stdout.txt")},
         nullptr,
         Stdout::ToNewFile,
         {},
         false,
         256},
        {"export_to_closed_stdout",
         exportArgs,
         1,
         "standard output: Bad file descriptor",
         {},
         nullptr,
         Stdout::Closed},
        {"export_to_a_file_with_closed_stdout",
         [](Scene& s) {
             // Nothing has to be printed here, so the missing standard output is no error. The
             // check of p.json shows that the JSON reached the file although descriptor 1 was free
             // when it was opened.
             return QStringList{QStringLiteral("export"), QStringLiteral("--project"), s.file,
                                QStringLiteral("-o"), s.path(QStringLiteral("p.json"))};
         },
         0,
         nullptr,
         {QStringLiteral("p.json")},
         [](Scene& s, const CliRun&) {
             EXPECT_TRUE(test::readAll(s.path(QStringLiteral("p.json"))).startsWith("{"));
         },
         Stdout::Closed},
    };
}

std::vector<Row> makeArgumentRows()
{
    // r.png is in none of these rows' created lists, so a bad number must be found before any
    // output is made. Both words are string literals, so capturing the pointers is enough.
    const auto render = [](const char* option, const char* value) {
        return [option, value](Scene& s) {
            return s.common("render") + argList({"--lcd-type", "0", option, value, "-o"}) +
                   QStringList{s.path(QStringLiteral("r.png"))};
        };
    };
    // The numbers sit on the edges of integer types. 2147483648 is one more than a 32-bit int
    // holds and is refused while being read ("2147483648: out of range"); -2147483648 still fits
    // and is refused against the project ("is out of range"). 4294967297 is 2^32 + 1: cut to 32
    // bits it would become 1, an icon that exists, and the command would wrongly succeed.
    return {
        {"render_message_beyond_the_project", render("--message", "99"), 2,
         "--message 99 is out of range: the project has messages 1..3"},
        {"render_icon_zero", render("--icon", "0"), 2,
         "--icon 0 is out of range: the project has icons 1..5"},
        {"render_icon_minus_one", render("--icon", "-1"), 2, "--icon -1 is out of range"},
        {"render_icon_1024", render("--icon", "1024"), 2, "--icon 1024 is out of range"},
        {"render_message_512", render("--message", "512"), 2, "--message 512 is out of range"},
        {"render_icon_2_pow_31", render("--icon", "2147483648"), 2,
         "--icon 2147483648: out of range"},
        {"render_icon_minus_2_pow_31", render("--icon", "-2147483648"), 2,
         "--icon -2147483648 is out of range"},
        {"render_icon_2_pow_32_plus_1", render("--icon", "4294967297"), 2,
         "--icon 4294967297: out of range"},
        {"render_icon_not_a_number", render("--icon", "one"), 2, "--icon one: not a number"},
        {"render_jpg_output",
         [](Scene& s) {
             return s.common("render") + argList({"--lcd-type", "0", "--icon", "1", "--output"}) +
                    QStringList{s.path(QStringLiteral("r.jpg"))};
         },
         2, "must end in .png or be -"},
        {"build_option_as_the_projects_value",
         [](Scene& s) {
             // The value of --project is left out, so the next word is an option. Taken as a
             // value, it would turn into a project named "--root" and the folder after it into a
             // stray argument.
             return argList({"build", "--project", "--root"}) +
                    QStringList{s.project.root(), QStringLiteral("-o"),
                                s.path(QStringLiteral("o.bin"))};
         },
         2, "--project needs a value, not the option '--root'"},
        {"info_extra_argument",
         [](Scene& s) {
             return QStringList{QStringLiteral("info"), QStringLiteral("--project"), s.file,
                                QStringLiteral("extra")};
         },
         2, "unexpected argument 'extra'"},
        {"import_two_files",
         [](Scene& s) {
             // Neither JSON exists, and still the complaint is about the second argument: the
             // command line is judged before files are opened.
             return QStringList{QStringLiteral("import"), QStringLiteral("a.json"),
                                QStringLiteral("b.json"), QStringLiteral("--project"),
                                s.path(QStringLiteral("n.pa"))};
         },
         2, "unexpected argument 'b.json'"},
        {"export_project_twice",
         [](Scene& s) {
             return QStringList{QStringLiteral("export"), QStringLiteral("--project"), s.file,
                                QStringLiteral("--project"), s.file};
         },
         2, "--project is given more than once"},
        {"build_output_and_o",
         [](Scene& s) {
             // -o and --output are one option with two spellings, so giving both counts as a
             // repetition even though the two values differ.
             return s.common("build") +
                    QStringList{QStringLiteral("-o"), s.path(QStringLiteral("a.bin")),
                                QStringLiteral("--output"), s.path(QStringLiteral("b.bin"))};
         },
         2, "given more than once"},
        // Every diagnostic names its command; the parser's own texts are given in that form.
        {"build_without_project",
         [](Scene& s) {
             // The line break is part of the expected text, so nothing may follow the option's
             // name on that line.
             return QStringList{QStringLiteral("build"), QStringLiteral("-o"),
                                s.path(QStringLiteral("o.bin"))};
         },
         2, "tessarom-cli build: missing required option --project\n"},
        {"info_unknown_option",
         [](Scene& s) {
             return QStringList{QStringLiteral("info"), QStringLiteral("--bogus"),
                                QStringLiteral("--project"), s.file};
         },
         2, "tessarom-cli info: unknown option --bogus\nTry 'tessarom-cli info --help'.\n"},
        {"info_project_without_value",
         [](Scene&) {
             return argList({"info", "--project"});
         },
         2, "tessarom-cli info: --project needs a value\n"},
        {"info_flag_with_a_value",
         [](Scene& s) {
             return QStringList{QStringLiteral("info"), QStringLiteral("--json=yes"),
                                QStringLiteral("--project"), s.file};
         },
         2, "tessarom-cli info: --json takes no value\n"},
        {"info_project_is_stdin",
         [](Scene&) {
             // import takes "-" as its source, but a project cannot come from a stream, so the
             // word is refused instead of being looked up as a file of that name.
             return argList({"info", "--project", "-"});
         },
         2, "tessarom-cli info: --project -: standard input is not a project"},
        {"build_project_is_stdin",
         [](Scene& s) {
             return argList({"build", "--project", "-", "-o"}) +
                    QStringList{s.path(QStringLiteral("o.bin"))};
         },
         2, "tessarom-cli build: --project -: standard input is not a project"},
        {"global_unknown_option",
         [](Scene&) {
             // The unknown option stands before the command, so the message bears the program's
             // name alone.
             return argList({"--bogus", "info"});
         },
         2, "tessarom-cli: unknown option --bogus\n"},
        {"global_version_with_one_dash",
         [](Scene&) { return argList({"-version"}); },
         0,
         nullptr,
         {},
         [](Scene&, const CliRun& r) { EXPECT_TRUE(r.out.startsWith("tessarom-cli 1.")); }},
        {"global_verbose_with_one_dash",
         [](Scene& s) {
             return QStringList{QStringLiteral("-verbose"), QStringLiteral("info"),
                                QStringLiteral("--project"), s.file};
         },
         0,
         nullptr,
         {},
         [](Scene&, const CliRun& r) { EXPECT_TRUE(r.out.startsWith("icons: 5")); }},
        {"global_help_with_one_dash",
         [](Scene&) { return argList({"-help"}); },
         0,
         nullptr,
         {},
         [](Scene&, const CliRun& r) { EXPECT_TRUE(r.out.startsWith("Usage: tessarom-cli")); }},
        {"build_icon_not_stored_names_the_command",
         [](Scene& s) {
             // A missing picture is a warning: the image is built without it, and the line must
             // name both the command and the icon.
             s.setPicture(2, QStringLiteral("/pics/none.bmp"));
             return s.common("build") +
                    QStringList{QStringLiteral("-o"), s.path(QStringLiteral("out.bin"))};
         },
         0,
         "tessarom-cli build: icon 2: ",
         {QStringLiteral("out.bin")}},
        // A root that is not a folder would build an image without a single picture.
        {"build_root_missing",
         [](Scene& s) {
             return QStringList{QStringLiteral("build"),
                                QStringLiteral("--project"),
                                s.file,
                                QStringLiteral("--root"),
                                s.path(QStringLiteral("nowhere")),
                                QStringLiteral("-o"),
                                s.path(QStringLiteral("out.bin"))};
         },
         1, "nowhere: no such folder"},
        {"build_root_is_a_file",
         [](Scene& s) {
             // The root is the project file itself, so the path exists and a mere test for
             // existence would accept it.
             return QStringList{QStringLiteral("build"),
                                QStringLiteral("--project"),
                                s.file,
                                QStringLiteral("--root"),
                                s.file,
                                QStringLiteral("-o"),
                                s.path(QStringLiteral("out.bin"))};
         },
         1, "varnholt.pa: no such folder"},
        {"build_root_empty",
         [](Scene& s) {
             return QStringList{QStringLiteral("build"),
                                QStringLiteral("--project"),
                                s.file,
                                QStringLiteral("--root="),
                                QStringLiteral("-o"),
                                s.path(QStringLiteral("out.bin"))};
         },
         1, ": no such folder"},
        {"render_root_missing",
         [](Scene& s) {
             return QStringList{QStringLiteral("render"),
                                QStringLiteral("--project"),
                                s.file,
                                QStringLiteral("--root"),
                                s.path(QStringLiteral("nowhere")),
                                QStringLiteral("--lcd-type"),
                                QStringLiteral("0"),
                                QStringLiteral("--icon"),
                                QStringLiteral("1"),
                                QStringLiteral("-o"),
                                s.path(QStringLiteral("r.png"))};
         },
         1, "tessarom-cli render: " /* the folder */},
        // A name that is not UTF-8 would reach the file system as another name.
        {"export_to_a_name_not_utf8",
         [](Scene& s) {
             // The doubled backslashes leave \0376\0377 for the shell's printf, which makes the
             // bytes FE and FF of them; neither can occur in UTF-8. In the message they come back
             // as visible escapes and not as raw bytes.
             return QStringList{QStringLiteral("export"), QStringLiteral("--project"), s.file,
                                QStringLiteral("-o"), s.path(QStringLiteral("\\0376\\0377.json"))};
         },
         1,
         "\\xfe\\xff.json: the file name is not valid UTF-8",
         {},
         nullptr,
         Stdout::Pipe,
         {},
         false,
         RLIM_INFINITY,
         true},
        {"info_of_a_project_named_not_utf8",
         [](Scene& s) {
             // The file exists under its byte name.
             const QByteArray name = QFile::encodeName(s.project.root()) + "/\xfe.pa";
             // The system call takes the byte name that a QString cannot carry. Because the file
             // really exists, the failure must be about its name and not about a missing file.
             EXPECT_EQ(::link(QFile::encodeName(s.file).constData(), name.constData()), 0);
             return QStringList{QStringLiteral("info"), QStringLiteral("--project"),
                                s.path(QStringLiteral("\\0376.pa"))};
         },
         1,
         "tessarom-cli info: ",
         {},
         [](Scene&, const CliRun& r) {
             EXPECT_TRUE(r.err.endsWith("\\xfe.pa: the file name is not valid UTF-8\n"))
                 << r.err.toStdString();
         },
         Stdout::Pipe,
         {},
         false,
         RLIM_INFINITY,
         true},
        {"build_output_option_with_a_name_not_utf8",
         [](Scene& s) {
             // Option and value in one word: the escape inside it is decoded just the same, and
             // the check of the name has to cover this form too.
             return s.common("build") +
                    QStringList{QStringLiteral("--output=") + s.path(QStringLiteral("\\0376.bin"))};
         },
         1,
         "/\\xfe.bin: the file name is not valid UTF-8",
         {},
         nullptr,
         Stdout::Pipe,
         {},
         false,
         RLIM_INFINITY,
         true},
        {"o_is_output",
         [](Scene& s) {
             return QStringList{QStringLiteral("export"), QStringLiteral("--project"), s.file,
                                QStringLiteral("-o"), s.path(QStringLiteral("p.json"))};
         },
         0,
         nullptr,
         {QStringLiteral("p.json")}},
    };
}

std::vector<Row> makeTextRows()
{
    return {
        {"info_escapes_terminal_controls",
         [](Scene& s) {
             // Holds the sequence that sets a terminal's title, ended by BEL, and the one that
             // clears the screen. Printed raw, the description of an icon could act on the
             // terminal of whoever lists the project.
             s.project.image().setIconDescription(1, QStringLiteral("\x1b]0;x\x07\x1b[2J"));
             s.project.save();
             return QStringList{QStringLiteral("info"), QStringLiteral("--project"), s.file};
         },
         0,
         nullptr,
         {},
         [](Scene&, const CliRun& r) {
             // The raw control bytes must be gone, and the text must still be there with each of
             // them written out as \x1b or \x07, so the listing loses no information.
             EXPECT_FALSE(r.out.contains('\x1b'));
             EXPECT_FALSE(r.out.contains('\x07'));
             EXPECT_TRUE(r.out.contains("icon 1: \"\\x1b]0;x\\x07\\x1b[2J\""))
                 << r.out.toStdString();
         }},
        {"info_json_stays_exact",
         [](Scene& s) {
             s.project.image().setIconDescription(1, QStringLiteral("\x1b[2J"));
             s.project.save();
             return QStringList{QStringLiteral("info"), QStringLiteral("--json"),
                                QStringLiteral("--project"), s.file};
         },
         0,
         nullptr,
         {},
         [](Scene&, const CliRun& r) {
             EXPECT_TRUE(r.out.contains("\"description\": \"\\u001b[2J\""))
                 << r.out.left(300).toStdString();
         }},
        {"build_picture_path_cannot_forge_a_line",
         [](Scene& s) {
             // The path contains a line break followed by what looks like a message about icon 9.
             // Printed raw, it would add a line the command never meant to say.
             s.setPicture(2, QStringLiteral("/pics/a.bmp\r\nicon 9: forged"));
             return s.common("build") +
                    QStringList{QStringLiteral("-o"), s.path(QStringLiteral("out.bin"))};
         },
         0,
         "\\nicon 9: forged: unsupported file ending",
         {QStringLiteral("out.bin")},
         [](Scene&, const CliRun& r) {
             EXPECT_FALSE(r.err.contains("\nicon 9")) << r.err.toStdString();
             // One message ends in one newline, so a count of 1 shows that the break inside the
             // path was escaped and that no other message was printed.
             EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
         }},
    };
}

std::string rowName(const testing::TestParamInfo<Row>& info)
{
    // Gives tests names such as
    // Outputs/HostileCli.EndsWithItsStatusAndMessageAndChangesNothing/build_to_dot, so that a
    // single row can be picked with a filter; without it the rows would be numbered.
    return info.param.name;
}

// The row makers are called while GoogleTest registers the tests, before any test runs, so they
// may only describe rows. Work on files belongs into setup and check, which run inside the test.
INSTANTIATE_TEST_SUITE_P(Outputs, HostileCli, testing::ValuesIn(makeOutputRows()), rowName);
INSTANTIATE_TEST_SUITE_P(Inputs, HostileCli, testing::ValuesIn(makeInputRows()), rowName);
INSTANTIATE_TEST_SUITE_P(StandardOutput, HostileCli, testing::ValuesIn(makeStdoutRows()), rowName);
INSTANTIATE_TEST_SUITE_P(Arguments, HostileCli, testing::ValuesIn(makeArgumentRows()), rowName);
INSTANTIATE_TEST_SUITE_P(Texts, HostileCli, testing::ValuesIn(makeTextRows()), rowName);

// Under any address-space limit a command either does its whole work or fails with a
// message: never a crash or an abort, and never a build that succeeds without a picture it
// had no memory to read (nor a picture read through a block that an earlier failure left
// without memory).
TEST(HostileCliMemory, UnderAnyAddressSpaceLimitTheWorkIsWholeOrAMessage)
{
    if (!kAddressLimitWorks)
        GTEST_SKIP() << "the sanitizer needs the address space";
    Scene scene;
    // A full-screen picture needs memory enough for a limit to fall between it and the rest.
    picgen::Picture big(1920, 1080, {30, 60, 90, 255});
    scene.project.icon(3, QStringLiteral("big.bmp"), picgen::bmp24(big));
    scene.project.save();
    const QString out = scene.path(QStringLiteral("out.bin"));
    const struct
    {
        const char* name;
        QStringList args;
        // Its presence has to agree with the exit status in each run, so it names something that
        // exists only after the whole work is done.
        QString output; // written when the command succeeds
    } commands[] = {
        {"build",
         scene.common("build") +
             QStringList{QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("-o"), out},
         out},
        {"build on 4 threads",
         scene.common("build") +
             QStringList{QStringLiteral("--jobs"), QStringLiteral("4"), QStringLiteral("-o"), out},
         out},
        {"render",
         scene.common("render") + argList({"--lcd-type", "19", "--icon", "3", "-o"}) +
             QStringList{scene.path(QStringLiteral("r.png"))},
         scene.path(QStringLiteral("r.png"))},
        {"import",
         argList({"import", TESSAROM_SOURCE_DIR "/examples/demo/project.json", "--project"}) +
             QStringList{scene.path(QStringLiteral("n.pa"))},
         scene.path(QStringLiteral("n.pa"))},
        // The page comes last: it is there only when every picture is.
        {"gallery on 4 threads",
         scene.common("render") +
             argList({"--all", "--lcd-type", "19", "--jobs", "4", "--output-dir"}) +
             QStringList{scene.path(QStringLiteral("gallery"))},
         scene.path(QStringLiteral("gallery/index.html"))},
    };
    int failures = 0;
    // 29 limits from 32 to 256 MiB for each of the five commands. The low end may be too small to
    // load the program at all; stepping upwards makes the failure fall on different allocations
    // along the way.
    for (rlim_t mib = 32; mib <= 256; mib += 8) {
        for (const auto& command : commands) {
            SCOPED_TRACE(testing::Message() << command.name << " within " << mib << " MiB");
            // The scene is shared by all runs, so the output of an earlier success has to go
            // first, or it would pass for the output of a failed run. On the first round there is
            // nothing to remove.
            QFile::remove(command.output);
            QProcess p;
            p.setChildProcessModifier([mib] {
                const rlimit address{mib << 20, mib << 20};
                setrlimit(RLIMIT_AS, &address);
            });
            p.start(QStringLiteral(TESSAROM_CLI_PATH), command.args);
            ASSERT_TRUE(p.waitForFinished(20000));
            const QByteArray err = p.readAllStandardError();
            // An exception for lack of memory that nobody catches ends in abort(), which arrives
            // here as a crash and not as an exit code.
            ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << err.toStdString();
            // 127 with this text comes from the dynamic loader, before the program's own code
            // runs. Such a run says nothing about the command and is not counted as a failure
            // either.
            if (p.exitCode() == 127 && err.contains("error while loading shared libraries"))
                continue; // the program could not even be started
            if (p.exitCode() == 0) {
                // Status 0 with a word about memory would mean that a picture was left out for
                // want of it and the rest passed off as whole.
                EXPECT_FALSE(err.contains("memory")) << err.toStdString();
                EXPECT_TRUE(QFileInfo::exists(command.output));
            } else {
                EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
                EXPECT_TRUE(err.contains("not enough memory")) << err.toStdString();
                // A failed command must not leave an output, not even a partial one, since a later
                // step could take it for a good file.
                EXPECT_FALSE(QFileInfo::exists(command.output));
                ++failures;
            }
        }
    }
    EXPECT_GT(failures, 0); // the limits reached the commands' own allocations
}

// Under any limit of open files a build is whole or fails with the reason: a picture that
// could not be opened for want of a descriptor is no missing picture (the build used to
// succeed without it).
TEST(HostileCliDescriptors, UnderAnyLimitOfOpenFilesTheBuildIsWholeOrAMessage)
{
    if (!kAddressLimitWorks) // the same builds: their checks open files of their own
        GTEST_SKIP() << "the sanitizer needs file descriptors";
    Scene scene;
    const QString out = scene.path(QStringLiteral("out.bin"));
    int failures = 0;
    // The limit is one more than the highest descriptor allowed: with 3 only the standard streams
    // 0 to 2 fit and not even a library can be opened. Going up to 24 moves the first failing open
    // from the loader through the project and the pictures to the output.
    for (rlim_t files = 3; files <= 24; ++files) {
        // With four jobs several pictures can be open at once, so the same limit may strike at
        // another place than with one.
        for (const char* jobs : {"1", "4"}) {
            SCOPED_TRACE(testing::Message() << files << " files, " << jobs << " jobs");
            QFile::remove(out);
            QProcess p;
            p.setChildProcessModifier([files] {
                const rlimit limit{files, files};
                setrlimit(RLIMIT_NOFILE, &limit);
            });
            p.start(QStringLiteral(TESSAROM_CLI_PATH),
                    scene.common("build") + QStringList{QStringLiteral("--jobs"),
                                                        QLatin1String(jobs), QStringLiteral("-o"),
                                                        out});
            ASSERT_TRUE(p.waitForFinished(20000));
            const QByteArray err = p.readAllStandardError();
            ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << err.toStdString();
            if (p.exitCode() == 127 && err.contains("error while loading shared libraries"))
                continue; // the program could not even be started
            if (p.exitCode() == 0) {
                // Stricter than in the memory test: the pictures of this scene are all readable,
                // so any message beside status 0 would mean that one was left out.
                EXPECT_TRUE(err.isEmpty()) << err.toStdString();
                EXPECT_TRUE(QFileInfo::exists(out));
            } else {
                EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
                // The system's text for EMFILE. Reported as a missing picture, the same failure
                // would send the user looking for a file that is there.
                EXPECT_TRUE(err.contains("Too many open files")) << err.toStdString();
                EXPECT_FALSE(QFileInfo::exists(out));
                ++failures;
            }
        }
    }
    // Guards the loop against proving nothing: at least one limit must have let the program start
    // and then stopped the build itself.
    EXPECT_GT(failures, 0);
}

// Outputs onto a full disk: nothing is committed, the old file stays, the reason is given.
TEST(HostileCliFullDisk, EveryOutputFailsWithTheReasonAndKeepsTheOldFile)
{
    test::SmallDisk disk;
    // A file system of its own may not be available on the machine; the helper then gives the
    // reason for the skip.
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason();
    Scene scene;
    // Data enough that the image is being written while its pass still runs.
    TestProject large;
    large.icon(1, QStringLiteral("large.bmp"), picgen::bmp24(test::pattern(800, 600)));
    large.icon(2, QStringLiteral("after.bmp"), picgen::bmp24(test::pattern(640, 480)));
    const QString largeFile = large.save();
    const QString old = QStringLiteral("the old file");
    const struct
    {
        const char* name;
        // Each list ends with the option that takes the output's path, -o or, for import,
        // --project. The loop below adds the path as the last word.
        QStringList args;
        const char* output; // on the full disk
    } rows[] = {
        {"export", argList({"export", "--project"}) + QStringList{scene.file, QStringLiteral("-o")},
         "p.json"},
        {"render", scene.common("render") + argList({"--lcd-type", "0", "--icon", "1", "-o"}),
         "r.png"},
        {"build", scene.common("build") + argList({"-o"}), "f.bin"},
        {"build of a large image",
         QStringList{QStringLiteral("build"), QStringLiteral("--project"), largeFile,
                     QStringLiteral("--root"), large.root(), QStringLiteral("-o")},
         "large.bin"},
        {"import",
         argList({"import", TESSAROM_SOURCE_DIR "/examples/demo/project.json", "--project"}),
         "v.pa"},
    };
    // The old files are written before the disk is filled, since afterwards there would be no room
    // for them.
    for (const auto& row : rows)
        test::writeFile(disk.path(QLatin1String(row.output)), old.toUtf8());
    ASSERT_TRUE(disk.fill());
    // Taken after the filling, so that whatever occupies the disk is part of the picture and only
    // the commands can cause a difference.
    const auto before = snapshotOf(disk.root());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString output = disk.path(QLatin1String(row.output));
        // A default Row brings the CPU limit and the wall clock but no bound on memory or file
        // size, so a failure can come only from the full disk. Its status and err are not read by
        // runBounded.
        const CliRun r = runBounded(row.args + QStringList{output}, Row{});
        EXPECT_EQ(r.status, 1) << r.err.toStdString();
        // The path must appear as it was given on the command line, and not as the name of some
        // temporary file beside it.
        EXPECT_TRUE(r.errText().contains(output + QStringLiteral(": No space left on device")))
            << r.err.toStdString();
        EXPECT_EQ(test::readAll(output), old.toUtf8());
    }
    // Compares the whole disk once after all five commands: the old files are intact and no
    // temporary or lock file was left to use up space.
    EXPECT_EQ(snapshotOf(disk.root()), before);

    // Standard output redirected to a file on the full disk: a truncated JSON is an error.
    QProcess p;
    // A new file: the last page of an existing one may still have room for a small JSON.
    p.setStandardOutputFile(disk.path(QStringLiteral("stdout.json")));
    // Comes after the comparison above, because stdout.json is a new file on the disk and would
    // count as a difference. Small output can sit in a buffer until the program ends, so the
    // command must notice a write that fails as late as the final flush.
    p.start(QStringLiteral(TESSAROM_CLI_PATH),
            argList({"export", "--project"}) + QStringList{scene.file});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("standard output: No space left on device"));
}

} // namespace
