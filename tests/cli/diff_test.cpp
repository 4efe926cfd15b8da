// SPDX-License-Identifier: MIT
// diff: the changes it names, its JSON, its page and its statuses.
#include "clirun.h"
#include "pngreadback.h"
#include "testproject.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <sys/resource.h>

using namespace tessarom;
using tessarom::test::CliRun;
using tessarom::test::readAll;
using tessarom::test::TestProject;

namespace {

// Runs the diff command of the built program on pairs of small generated projects and checks what
// it reports as text, as JSON and as a page of pictures. A test builds two Side objects, changes
// one, saves both and passes them to diffArgs(), whose arguments go to the program through
// runCliWith(). Saving has to come before diffArgs(), because save() fills in the file name that
// diffArgs() reads. The status carries the verdict: 0 for the same, 1 for different, 2 for
// trouble. Two tables of cases cover the named changes and the kinds of trouble; separate tests
// cover the JSON, the page, a full output device and a lack of memory.
CliRun runCliWith(const QStringList& args)
{
    return tessarom::test::runCli(QStringLiteral(TESSAROM_CLI), args);
}

// Sets each pixel to the one colour, so a test can work out by hand how many pixels must differ: a
// 10 x 10 square that vanishes from a white screen gives 100.
picgen::Picture solid(int w, int h, picgen::Rgba colour)
{
    picgen::Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.set(x, y, colour);
    return p;
}

// Icon 1: a 10 x 10 red square at (0, 0); icon 2: a 4 x 4 blue one at (40, 20); icon 3 far
// off the 96 x 64 screen. Message 1 shows icons 1 and 2, message 2 icon 2 only.
struct Side
{
    // The colour is used for icon 2 and for icon 3. Two sides built with different colours
    // therefore differ in the bytes of two pictures, but on the screen in icon 2 alone, as icon 3
    // lies outside it.
    explicit Side(picgen::Rgba blue = {0, 0, 255, 255})
    {
        project.icon(1, QStringLiteral("red.bmp"), picgen::bmp24(solid(10, 10, {255, 0, 0, 255})));
        project.icon(2, QStringLiteral("blue.bmp"), picgen::bmp24(solid(4, 4, blue)), 40, 20);
        project.icon(3, QStringLiteral("far.bmp"), picgen::bmp24(solid(4, 4, blue)), 500, 500);
        ParameterImage& image = project.image();
        image.setIconDescription(1, QStringLiteral("red"));
        image.setMessageCount(2);
        image.setMessageNumber(1, 1);
        image.setMessageTotalIcons(1, 2);
        // Messages and icons are numbered from 1, the slots of a message from 0: this puts icon 1
        // in the first slot of message 1, the next line icon 2 in its second.
        image.setMessageIcon(1, 0, 1);
        image.setMessageIcon(1, 1, 2);
        image.setMessageNumber(2, 2);
        image.setMessageTotalIcons(2, 1);
        image.setMessageIcon(2, 0, 2);
        image.setMessageTimerDuration(2, 500);
    }
    // Call it after the last change to the project, and again after a later one: the program
    // compares the saved files, not the image held in memory. Until the first call the file name
    // is empty.
    QString save() { return file = project.save(); }
    TestProject project;
    QString file;
};

// The old project comes first, the new one second, each with its own root. The command, the two
// files and the two root options make seven entries, with the screen type after them. A test that
// needs another type takes mid(0, 7) and appends its own pair. Type 0 is the 96 x 64 screen the
// pixel counts rest on.
QStringList diffArgs(const Side& a, const Side& b, const QStringList& extra = {})
{
    return QStringList{QStringLiteral("diff"),
                       a.file,
                       b.file,
                       QStringLiteral("--root-old"),
                       a.project.root(),
                       QStringLiteral("--root-new"),
                       b.project.root(),
                       QStringLiteral("--lcd-type"),
                       QStringLiteral("0")} +
           extra;
}

// One change made to the new side and the report it must lead to. An empty list of lines means
// that the projects count as the same.
struct ChangeRow
{
    // Also becomes part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    // A plain function pointer, which a lambda converts to as long as it captures nothing.
    void (*change)(Side& side);
    std::vector<const char*> lines; // after "NEW: "
};

// Adds nothing to the base; it gives the table and the test a common name and fixes the type of a
// row.
class DiffChanges : public ::testing::TestWithParam<ChangeRow>
{
};

TEST_P(DiffChanges, NameEveryChangeAndTheScreensThatShowIt)
{
    const ChangeRow& row = GetParam();
    Side a;
    Side b;
    a.save();
    // The change comes before b.save(), so it reaches the file; the old side keeps the content
    // both were built with.
    row.change(b);
    b.save();
    const CliRun r = runCliWith(diffArgs(a, b));
    EXPECT_EQ(r.status, row.lines.empty() ? 0 : 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    QString expected;
    // The rows cannot know the folder a project is created in, so the word PICS in a row is
    // replaced by the pictures folder of the new side. Each line starts with the new project's
    // file name.
    for (const char* line : row.lines)
        expected += b.file + QStringLiteral(": ") +
                    QString::fromUtf8(line).replace(QStringLiteral("PICS"),
                                                    b.project.root() + QStringLiteral("/pics")) +
                    QLatin1Char('\n');
    // The whole output is compared, so a surplus line or another order fails as well: the icon
    // count comes first, then the icons, then the messages.
    EXPECT_EQ(r.outText(), expected);
}

// The counts follow from the shapes. In IconMoved the square covers columns 0 to 9 before and 5 to
// 14 after. Columns 5 to 9 are red on both sides, so columns 0 to 4 and 10 to 14 differ: 10
// columns of 10 rows are 100 pixels, in a box 15 wide and 10 high. Message 2 does not show icon 1
// and so gets no line.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiffChanges,
    ::testing::Values(
        ChangeRow{"SameContentInOtherFolders", [](Side&) {}, {}},
        ChangeRow{"IconMoved",
                  [](Side& s) { s.project.image().setIconXS(1, 5); },
                  {"icon 1: xs: 0 -> 5", "icon 1: screen: 100 pixels differ in 15x10 at (0,0)",
                   "message 1: screen: 100 pixels differ in 15x10 at (0,0)"}},
        ChangeRow{"PictureRecolouredUnderTheSamePath",
                  [](Side& s) {
                      // Writes other bytes under the same name and position, so no field differs
                      // and the picture's content alone gives the change away. The 4 x 4 square
                      // makes 16 pixels, and both messages show icon 2.
                      s.project.icon(2, QStringLiteral("blue.bmp"),
                                     picgen::bmp24(solid(4, 4, {0, 255, 0, 255})), 40, 20);
                  },
                  {"icon 2: picture PICS/blue.bmp: the file's bytes differ",
                   "icon 2: screen: 16 pixels differ in 4x4 at (40,20)",
                   "message 1: screen: 16 pixels differ in 4x4 at (40,20)",
                   "message 2: screen: 16 pixels differ in 4x4 at (40,20)"}},
        ChangeRow{"TextOnly",
                  [](Side& s) {
                      // The quotes in the new text must appear escaped in the report. Neither a
                      // description nor a duration is drawn, so no screen line is expected.
                      s.project.image().setIconDescription(1, QStringLiteral("rot \"1\""));
                      s.project.image().setMessageTimerDuration(2, 750);
                  },
                  {"icon 1: description: \"red\" -> \"rot \\\"1\\\"\"",
                   "message 2: timerDuration: 500 -> 750"}},
        // Off the screen on both sides: the fields differ, no pixel does.
        ChangeRow{"MovedOffScreen",
                  [](Side& s) { s.project.image().setIconXS(3, 600); },
                  {"icon 3: xs: 500 -> 600"}},
        ChangeRow{
            "IconAddedAndSlotChanged",
            [](Side& s) {
                // Icon 4 shares red.bmp with icon 1 and is given no bytes of its own. No line for
                // icon 1 is expected, so the shared picture has to stay as it was. The fields of
                // the added icon are reported against zero and empty text.
                s.project.icon(4, QStringLiteral("red.bmp"), QByteArray(), 50, 50);
                // Message 2 now shows the red square in place of the blue one: 100 pixels turn red
                // and 16 lose their blue, 116 together. The box runs from (0,0) to the far corner
                // of the blue square, 40 + 4 wide and 20 + 4 high.
                s.project.image().setMessageIcon(2, 0, 1);
            },
            {"iconCount: 3 -> 4", "icon 4: added", "icon 4: number: 0 -> 4",
             "icon 4: picturePath: \"\" -> \"/pics/red.bmp\"", "icon 4: xs: 0 -> 50",
             "icon 4: ys: 0 -> 50", "icon 4: screen: new",
             "message 2: icons: [2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0] -> "
             "[1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]",
             "message 2: screen: 116 pixels differ in 44x24 at (0,0)"}}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(Diff, AgainstItselfIsTheSameAndReadsNoPicture)
{
    Side a;
    a.save();
    // The pictures are gone: had they been read, they would be unreadable alike anyway, but
    // one file named twice is one file, compared without reading.
    const CliRun r = runCliWith({QStringLiteral("diff"), a.file, a.file, QStringLiteral("--json")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    EXPECT_TRUE(json.value(QStringLiteral("changes")).toArray().isEmpty());
    EXPECT_TRUE(json.value(QStringLiteral("counts")).toArray().isEmpty());
    // This run passes no --lcd-type, and 11 is the type the report then has to give.
    EXPECT_EQ(json.value(QStringLiteral("lcdType")).toInt(), 11);
}

TEST(Diff, JsonNamesFieldsPicturesAndScreens)
{
    Side a;
    // Green in place of blue changes the pictures of icons 2 and 3, while their fields stay the
    // same.
    Side b({0, 255, 0, 255});
    a.save();
    b.project.image().setIconYS(1, 3);
    b.save();
    const CliRun r = runCliWith(diffArgs(a, b, {QStringLiteral("--json")}));
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(r.out, &error).object();
    // Stops here if the output does not parse, since the checks below would then look into an
    // empty object and blame the wrong thing.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    EXPECT_EQ(json.value(QStringLiteral("width")).toInt(), 96);
    EXPECT_EQ(json.value(QStringLiteral("height")).toInt(), 64);
    const QJsonArray changes = json.value(QStringLiteral("changes")).toArray();
    ASSERT_EQ(changes.size(), 5); // icons 1, 2, 3 (bytes only), messages 1, 2
    const QJsonObject icon1 = changes.at(0).toObject();
    EXPECT_EQ(icon1.value(QStringLiteral("record")).toString(), QStringLiteral("icon"));
    EXPECT_EQ(icon1.value(QStringLiteral("number")).toInt(), 1);
    EXPECT_EQ(icon1.value(QStringLiteral("status")).toString(), QStringLiteral("changed"));
    const QJsonObject field = icon1.value(QStringLiteral("fields")).toArray().at(0).toObject();
    EXPECT_EQ(field.value(QStringLiteral("name")).toString(), QStringLiteral("ys"));
    EXPECT_EQ(field.value(QStringLiteral("old")).toInt(), 0);
    EXPECT_EQ(field.value(QStringLiteral("new")).toInt(), 3);
    const QJsonObject screen = icon1.value(QStringLiteral("screen")).toObject();
    // Moved down by 3, the square leaves rows 0 to 2 and gains rows 10 to 12. These 6 rows of 10
    // pixels make 60, and the box spans rows 0 to 12, hence its height of 13.
    EXPECT_EQ(screen.value(QStringLiteral("pixels")).toInt(), 60);
    const QJsonObject box = screen.value(QStringLiteral("box")).toObject();
    EXPECT_EQ(box.value(QStringLiteral("x")).toInt(), 0);
    EXPECT_EQ(box.value(QStringLiteral("y")).toInt(), 0);
    EXPECT_EQ(box.value(QStringLiteral("width")).toInt(), 10);
    EXPECT_EQ(box.value(QStringLiteral("height")).toInt(), 13);
    // Entry 1 is icon 2, as the icons come in the order of their numbers. No field of it was
    // changed, so the picture is what must be named.
    const QJsonObject picture =
        changes.at(1).toObject().value(QStringLiteral("picture")).toObject();
    EXPECT_TRUE(picture.value(QStringLiteral("bytesDiffer")).toBool());
    // Only the end of the path is fixed; what stands before it is the project's own folder.
    EXPECT_TRUE(
        picture.value(QStringLiteral("path")).toString().endsWith(QLatin1String("/pics/blue.bmp")));
}

TEST(Diff, PageShowsOldNewAndTheDifference)
{
    Side a;
    Side b;
    a.save();
    b.project.image().setIconXS(1, 5);
    b.project.image().setIconDescription(1, QStringLiteral("<script>x</script>"));
    b.save();
    const QString dir = b.project.folder().path(QStringLiteral("review"));
    const CliRun r = runCliWith(diffArgs(a, b, {QStringLiteral("--html"), dir}));
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    // Three pictures for each record whose screen differs, here icon 1 and message 1; message 2
    // shows icon 2 alone and gets none. Icon numbers are padded to four digits and message numbers
    // to three. The list is sorted by name, which puts difference before new and new before old.
    const QStringList expected = {
        QStringLiteral("icon-0001-difference.png"),   QStringLiteral("icon-0001-new.png"),
        QStringLiteral("icon-0001-old.png"),          QStringLiteral("index.html"),
        QStringLiteral("message-001-difference.png"), QStringLiteral("message-001-new.png"),
        QStringLiteral("message-001-old.png")};
    EXPECT_EQ(QDir(dir).entryList(QDir::Files, QDir::Name), expected);
    const QString page =
        QString::fromUtf8(readAll(QDir(dir).filePath(QStringLiteral("index.html"))));
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;script&gt;x&lt;/script&gt;")));
    // Holds for the whole page: the description must not get through as markup, and the page may
    // not carry a script of its own either.
    EXPECT_FALSE(page.contains(QStringLiteral("<script")));
    EXPECT_TRUE(page.contains(QStringLiteral("src=\"icon-0001-difference.png\"")));
    // The difference: magenta where the square left or arrived, the rest dimmed.
    const test::ReadBackPng diff =
        test::readPngBack(readAll(QDir(dir).filePath(QStringLiteral("icon-0001-difference.png"))));
    ASSERT_TRUE(diff.read);
    ASSERT_EQ(diff.width, 96u);
    // The pixels lie row by row with four bytes each, and the fourth is left out. In a picture 96
    // wide, (14, 9) is pixel 9 * 96 + 14 = 878 and starts at byte 3512.
    const auto pixel = [&](int x, int y) {
        const std::size_t i =
            4 * (static_cast<std::size_t>(y) * diff.width + static_cast<std::size_t>(x));
        return std::array<int, 3>{diff.rgba[i], diff.rgba[i + 1], diff.rgba[i + 2]};
    };
    EXPECT_EQ(pixel(0, 0), (std::array<int, 3>{255, 0, 255}));           // only old has red here
    EXPECT_EQ(pixel(14, 9), (std::array<int, 3>{255, 0, 255}));          // only new has red here
    // Column 7 is covered by the square before and after the move. The expected values fit 0x90
    // plus a quarter of the channel: red 255 gives 144 + 63 = 207, while green and blue at 0 stay
    // at 144.
    EXPECT_EQ(pixel(7, 5), (std::array<int, 3>{0x90 + 63, 0x90, 0x90})); // red on both, dimmed
    EXPECT_EQ(pixel(50, 50), (std::array<int, 3>{0x90 + 63, 0x90 + 63, 0x90 + 63})); // white
}

// One way to make the command give up.
struct TroubleRow
{
    const char* name;
    // Gets both sides already saved and returns the complete argument list. A row that changes a
    // side further has to save it again itself.
    QStringList (*arrange)(Side& a, Side& b);
};

class DiffTrouble : public ::testing::TestWithParam<TroubleRow>
{
};

// Trouble is status 2 with a reason, never taken for "the same" or "different".
TEST_P(DiffTrouble, IsStatusTwo)
{
    Side a;
    Side b;
    a.save();
    // Makes the projects differ, so a run that ignored the trouble would end with status 1 and be
    // noticed.
    b.project.image().setIconXS(1, 5);
    b.save();
    const QStringList args = GetParam().arrange(a, b);
    const CliRun r = runCliWith(args);
    EXPECT_EQ(r.status, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith("tessarom-cli diff: ")) << r.err.toStdString();
    // Matters for PageOverAPicture, which asks for its page in this folder: the refusal has to
    // come before the page is written.
    EXPECT_FALSE(QFileInfo::exists(b.project.root() + QStringLiteral("/pics/index.html")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiffTrouble,
    ::testing::Values(
        TroubleRow{"MissingProject",
                   [](Side& a, Side& b) {
                       return QStringList{QStringLiteral("diff"), a.file,
                                          b.project.folder().path(QStringLiteral("none.pa"))};
                   }},
        TroubleRow{"OneProjectOnly",
                   [](Side& a, Side&) {
                       return QStringList{QStringLiteral("diff"), a.file};
                   }},
        TroubleRow{"BadScreenType",
                   [](Side& a, Side& b) {
                       // Keeps the first seven arguments, which drops the type that diffArgs()
                       // adds, and asks for type 20 instead.
                       return diffArgs(a, b, {}).mid(0, 7) +
                              QStringList{QStringLiteral("--lcd-type"), QStringLiteral("20")};
                   }},
        TroubleRow{"PageOnStandardOutput",
                   [](Side& a, Side& b) {
                       return diffArgs(a, b, {QStringLiteral("--html"), QStringLiteral("-")});
                   }},
        // The page's folder holds a picture that a difference picture would replace.
        TroubleRow{"PageOverAPicture",
                   [](Side& a, Side& b) {
                       // Icon 1 has moved, so the page would write a picture of this very name
                       // into the folder. The file there belongs to icon 3 of the new project and
                       // would be lost.
                       b.project.icon(3, QStringLiteral("icon-0001-new.png"), "x");
                       // The test saved this side before calling the row, so the new picture path
                       // needs a second save.
                       b.save();
                       return diffArgs(
                           a, b,
                           {QStringLiteral("--html"), b.project.root() + QStringLiteral("/pics")});
                   }}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(Diff, ReportThatCannotBeWrittenIsTrouble)
{
    Side a;
    Side b;
    a.save();
    b.project.image().setIconXS(1, 5);
    b.save();
    QProcess p;
    // Writing to /dev/full fails with "no space left". With buffered output that can surface as
    // late as the flush, so the result of the flush counts too.
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(QStringLiteral(TESSAROM_CLI), diffArgs(a, b));
    ASSERT_TRUE(p.waitForFinished(60000));
    // The projects do differ, but a report that did not arrive must not end in status 1.
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("standard output"));
}

// Under any address-space limit the comparison is whole (status 1, the page there) or
// trouble with the reason (status 2, no page): out of memory never reads as "different".
TEST(Diff, UnderAnyAddressSpaceLimitWholeOrTrouble)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer needs the address space";
#endif
    Side a;
    Side b;
    // The two large pictures differ in each of their 1920 * 1080 = 2,073,600 pixels. At three
    // bytes a pixel one picture takes about 6 MB, which makes the comparison itself run into the
    // lower limits.
    a.project.icon(4, QStringLiteral("big.bmp"),
                   picgen::bmp24(solid(1920, 1080, {30, 60, 90, 255})));
    a.save();
    b.project.icon(4, QStringLiteral("big.bmp"),
                   picgen::bmp24(solid(1920, 1080, {90, 60, 30, 255})));
    b.save();
    const QString page = b.project.folder().path(QStringLiteral("review/index.html"));
    int troubles = 0;
    // From 32 to 320 MiB in steps of 16, which makes 19 runs. The range has to begin low enough
    // for some runs to fail.
    for (rlim_t mib = 32; mib <= 320; mib += 16) {
        SCOPED_TRACE(testing::Message() << "within " << mib << " MiB");
        // A page left by the run before would be taken for this run's.
        QFile::remove(page);
        QProcess p;
        // Runs in the child before the program is started, so the limit binds the child and not
        // the test. The shift turns MiB into bytes: 32 << 20 is 33,554,432.
        p.setChildProcessModifier([mib] {
            const rlimit address{mib << 20, mib << 20};
            setrlimit(RLIMIT_AS, &address);
        });
        p.start(QStringLiteral(TESSAROM_CLI),
                diffArgs(a, b).mid(0, 7) +
                    QStringList{QStringLiteral("--lcd-type"), QStringLiteral("19"),
                                QStringLiteral("--html"),
                                b.project.folder().path(QStringLiteral("review"))});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QByteArray err = p.readAllStandardError();
        // A crash ends the process by a signal and fails here; running out of memory has to be an
        // ordinary exit.
        ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << err.toStdString();
        // The loader could not even map the program's libraries, so the command never ran and this
        // limit says nothing about it.
        if (p.exitCode() == 127 && err.contains("error while loading shared libraries"))
            continue;
        if (p.exitCode() == 1) {
            EXPECT_TRUE(QFileInfo::exists(page));
            // A whole comparison names all pixels of the large picture; a smaller count would mean
            // that part of it was skipped.
            EXPECT_TRUE(p.readAllStandardOutput().contains("icon 4: screen: 2073600 pixels"));
        } else {
            EXPECT_EQ(p.exitCode(), 2) << err.toStdString();
            EXPECT_TRUE(err.contains("not enough memory")) << err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(page));
            ++troubles;
        }
    }
    EXPECT_GT(troubles, 0); // the limits reached the comparison's own allocations
}

} // namespace
