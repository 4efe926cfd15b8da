// SPDX-License-Identifier: MIT
// render --all: the gallery's pictures against render of each record, its page, its refusals.
#include "cli/screenrenderer.h"
#include "clirun.h"
#include "pngreadback.h"
#include "testproject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace tessarom;
using tessarom::test::CliRun;
using tessarom::test::readAll;
using tessarom::test::TestProject;

namespace {

// Runs the built command line program on a small project that each test builds for itself, then
// judges the result by exit status, error text and the files left behind. LeftoverProject supplies
// the records, the saved file and the options both kinds of run share, so one gallery run can be
// compared with single renders of the same records. The refusal cases first bend that project or
// its arguments, then check that no page appears and the project file keeps its bytes. The last
// test leaves the program out and calls the screen renderer directly, because it counts decodes.
CliRun runCliWith(const QStringList& args)
{
    return tessarom::test::runCli(QStringLiteral(TESSAROM_CLI), args);
}

// Screens that leave pixels beyond the screen area behind them, next to screens that show
// what lies there: a picture of a size but no pixels (an 8-bit BMP) shows the zeros a fresh
// window holds, never what the screen before it left. On screen type 0 (96 x 64).
struct LeftoverProject
{
    LeftoverProject()
    {
        project.icon(1, QStringLiteral("big.bmp"), picgen::bmp24(test::pattern(300, 200)), 3, 2);
        project.icon(2, QStringLiteral("sized.bmp"), picgen::bmpOfBitCount(200, 120, 8), 4, 1);
        project.icon(3, QStringLiteral("badge.png"),
                     picgen::pngFile(test::pattern(20, 10, 128), picgen::PngFormat{}), 30, 20);
        // The record names a picture but gets no bytes. It still has a screen, icon-0004.png,
        // unlike icon 5, whose path is empty.
        project.icon(4, QStringLiteral("gone.bmp"), {});
        project.icon(5, QString(), {}); // no picture: no screen of its own
        project.image().setIconDescription(3, QStringLiteral("<script>x()</script>"));
        ParameterImage& image = project.image();
        // Icon numbers by message, chosen for their edges: a mix of large and small, one picture
        // without pixels, a repeated icon beside icon 5 and the missing picture, no icons at all,
        // and icons in falling order. Message 2 shows only icon 2, so anything left over from
        // message 1 would be visible in it.
        const std::vector<std::vector<std::uint16_t>> messages = {
            {1, 3}, {2}, {3, 3, 5, 4}, {}, {2, 1}};
        image.setMessageCount(static_cast<std::uint16_t>(messages.size()));
        for (std::size_t i = 0; i < messages.size(); ++i) {
            // Messages count from 1 but their icon slots from 0. For i = 2 this fills message 3
            // with a timer of 300 and four slots, which the page test looks for.
            const int m = static_cast<int>(i) + 1;
            image.setMessageNumber(m, static_cast<std::uint16_t>(m));
            image.setMessageTimerDuration(m, static_cast<std::uint16_t>(100 * m));
            image.setMessageTotalIcons(m, static_cast<std::uint8_t>(messages[i].size()));
            for (std::size_t k = 0; k < messages[i].size(); ++k)
                image.setMessageIcon(m, static_cast<int>(k), messages[i][k]);
        }
        image.setMessageDescription(2, QStringLiteral("a & b \"quoted\""));
        // Saving comes last because the command reads the records from this file; a test that
        // changes the project afterwards has to save again.
        file = project.save();
    }

    QStringList args(const QString& type) const
    {
        return {QStringLiteral("--project"),  file, QStringLiteral("--root"), project.root(),
                QStringLiteral("--lcd-type"), type};
    }

    TestProject project;
    QString file;
};

struct GalleryRow
{
    // Becomes the end of the test's name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* name;
    const char* lcdType;
    const char* jobs;
    bool deviceColours;
};

// The fixture holds no state: each case builds its own LeftoverProject in the test body, so cases
// share no folder.
class GalleryPictures : public ::testing::TestWithParam<GalleryRow>
{
};

// Every picture of the gallery has the pixels render gives the same record.
TEST_P(GalleryPictures, EqualRenderOfTheSameRecord)
{
    const GalleryRow& row = GetParam();
    LeftoverProject p;
    const QString dir = p.project.folder().path(QStringLiteral("gallery"));
    QStringList args = QStringList{QStringLiteral("render"),       QStringLiteral("--all"),
                                   QStringLiteral("--output-dir"), dir,
                                   QStringLiteral("--jobs"),       QString::fromLatin1(row.jobs)} +
                       p.args(QString::fromLatin1(row.lcdType));
    // Goes to the gallery run and to each single render alike, so both use the same colours.
    QStringList extra;
    if (row.deviceColours)
        extra << QStringLiteral("--device-colours");
    const CliRun gallery = runCliWith(args + extra);
    // Stops the test here, since the comparisons below need the files of a successful run.
    ASSERT_EQ(gallery.status, 0) << gallery.err.toStdString();
    EXPECT_TRUE(gallery.out.isEmpty());

    // In name order, as the listing below is sorted. The lists must match exactly, so a stray file
    // fails the test as much as a missing one. Icon 5 has no entry.
    const QStringList expected = {
        QStringLiteral("icon-0001.png"),   QStringLiteral("icon-0002.png"),
        QStringLiteral("icon-0003.png"),   QStringLiteral("icon-0004.png"),
        QStringLiteral("index.html"),      QStringLiteral("message-001.png"),
        QStringLiteral("message-002.png"), QStringLiteral("message-003.png"),
        QStringLiteral("message-004.png"), QStringLiteral("message-005.png")};
    EXPECT_EQ(QDir(dir).entryList(QDir::Files, QDir::Name), expected);
    for (const QString& name : expected) {
        if (!name.endsWith(QLatin1String(".png")))
            continue;
        const bool icon = name.startsWith(QLatin1String("icon"));
        // Turns the padded file number into the plain one for the command: "icon-0003.png" gives
        // "0003.png", then "0003", then 3.
        const QString number = QString::number(
            name.section(QLatin1Char('-'), 1).section(QLatin1Char('.'), 0, 0).toInt());
        // Lies outside the gallery folder, and each round writes it again. The status is asserted
        // before reading, so a failed render ends the test instead of comparing the previous
        // round's picture.
        const QString single = p.project.folder().path(QStringLiteral("single.png"));
        const CliRun render =
            runCliWith(QStringList{QStringLiteral("render"),
                                   icon ? QStringLiteral("--icon") : QStringLiteral("--message"),
                                   number, QStringLiteral("-o"), single} +
                       p.args(QString::fromLatin1(row.lcdType)) + extra);
        ASSERT_EQ(render.status, 0) << render.err.toStdString();
        // Compares decoded pixels, not file bytes, so a difference in PNG encoding alone does not
        // fail.
        const test::ReadBackPng want = test::readPngBack(readAll(single));
        const test::ReadBackPng got = test::readPngBack(readAll(QDir(dir).filePath(name)));
        ASSERT_TRUE(want.read && got.read) << name.toStdString();
        EXPECT_EQ(got.width, want.width) << name.toStdString();
        EXPECT_EQ(got.height, want.height) << name.toStdString();
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both pixel buffers.
        EXPECT_TRUE(got.rgba == want.rgba) << name.toStdString() << " differs from render";
    }
}

// The single renders get no --jobs option, so the rows with 1, 3 and 4 jobs are all held to the
// same standard: the number of jobs must not change a pixel.
INSTANTIATE_TEST_SUITE_P(Screens, GalleryPictures,
                         ::testing::Values(GalleryRow{"OneThreadSmallScreen", "0", "1", false},
                                           GalleryRow{"FourThreads", "0", "4", false},
                                           GalleryRow{"DeviceColours", "2", "1", true},
                                           GalleryRow{"LargerScreen", "11", "3", false}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(Gallery, PageEscapesTextsAndLinksWhatItShows)
{
    LeftoverProject p;
    const QString dir = p.project.folder().path(QStringLiteral("out"));
    const CliRun r = runCliWith(QStringList{QStringLiteral("render"), QStringLiteral("--all"),
                                            QStringLiteral("--output-dir"), dir} +
                                p.args(QStringLiteral("0")));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString page =
        QString::fromUtf8(readAll(QDir(dir).filePath(QStringLiteral("index.html"))));
    // Texts from the project are text; the page has no script and fetches nothing.
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;script&gt;x()&lt;/script&gt;")));
    EXPECT_TRUE(page.contains(QStringLiteral("a &amp; b &quot;quoted&quot;")));
    EXPECT_FALSE(page.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
    // Forbids the letters anywhere in the page, so a text added to LeftoverProject must not
    // contain them either.
    EXPECT_FALSE(page.contains(QStringLiteral("http")));
    EXPECT_TRUE(page.contains(QStringLiteral("image-rendering:pixelated")));
    // Every picture it shows is in the folder, at the screen's size.
    static const QRegularExpression img(
        QStringLiteral("<img src=\"([^\"]+)\" width=\"(\\d+)\" height=\"(\\d+)\""));
    // Guards the loop below: the pattern wants src, width and height in that order, and a page
    // written otherwise would match nothing and pass unchecked. The count must be 4 icons plus 5
    // messages.
    int pictures = 0;
    for (auto it = img.globalMatch(page); it.hasNext(); ++pictures) {
        const auto m = it.next();
        EXPECT_TRUE(QFileInfo::exists(QDir(dir).filePath(m.captured(1))))
            << m.captured(1).toStdString();
        EXPECT_EQ(m.captured(2), QStringLiteral("96"));
        EXPECT_EQ(m.captured(3), QStringLiteral("64"));
    }
    EXPECT_EQ(pictures, 9);
    // Message 3 shows icons 3, 3, 5, 4: icon 5 has no picture, so no screen to link to.
    EXPECT_TRUE(
        page.contains(QStringLiteral("<dd><a href=\"#icon-3\">3</a> <a href=\"#icon-3\">3</a> 5 <a "
                                     "href=\"#icon-4\">4</a></dd>")))
        << page.toStdString();
    // Message 3's timer, 100 * 3.
    EXPECT_TRUE(page.contains(QStringLiteral("<dt>Timer</dt><dd>300</dd>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<dt>Position</dt><dd>30, 20</dd>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<code>/pics/badge.png</code>")));
}

struct RefusalRow
{
    const char* name;
    // The exact exit status: 1 where the output folder cannot be used because a file has its name,
    // 2 for the other cases.
    int status;
    // Makes the situation in the project's folder and gives the command's extra arguments.
    QStringList (*arrange)(LeftoverProject& p);
};

class GalleryRefusals : public ::testing::TestWithParam<RefusalRow>
{
};

// Nothing is written when the gallery cannot be written whole.
TEST_P(GalleryRefusals, WriteNothing)
{
    const RefusalRow& row = GetParam();
    LeftoverProject p;
    // Must run before the file is read and before args() is called, because a case may save the
    // project again and replace p.file.
    const QStringList extra = row.arrange(p);
    const QByteArray before = readAll(p.file);
    const CliRun r =
        runCliWith(QStringList{QStringLiteral("render")} + p.args(QStringLiteral("0")) + extra);
    EXPECT_EQ(r.status, row.status) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith("tessarom-cli render: ")) << r.err.toStdString();
    // The two places where a page could land: the project's own picture folder, used by the first
    // case, and "out", named by most of the others.
    EXPECT_FALSE(QFileInfo::exists(p.project.root() + QStringLiteral("/pics/index.html")));
    EXPECT_FALSE(QFileInfo::exists(p.project.folder().path(QStringLiteral("out/index.html"))));
    EXPECT_EQ(readAll(p.file), before);
}

// Builds only the arguments for a gallery in the named folder; it neither creates nor reads that
// folder.
QStringList entriesOf(const LeftoverProject& p, const QString& name)
{
    return {QStringLiteral("--all"), QStringLiteral("--output-dir"), p.project.folder().path(name)};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GalleryRefusals,
    ::testing::Values(
        // A picture of the project named like a gallery output.
        RefusalRow{"PictureNamedLikeAnOutput", 2,
                   [](LeftoverProject& p) {
                       // Icon 4's picture now has the name the gallery gives icon 2's output, and
                       // the output folder is the one holding the project's pictures, so writing
                       // would replace a picture of the project.
                       p.project.icon(4, QStringLiteral("icon-0002.png"), "x");
                       p.file = p.project.save();
                       return QStringList{QStringLiteral("--all"), QStringLiteral("--output-dir"),
                                          p.project.root() + QStringLiteral("/pics")};
                   }},
        RefusalRow{"FolderIsAFile", 1,
                   [](LeftoverProject& p) {
                       p.project.folder().write(QStringLiteral("out"), "x");
                       return entriesOf(p, QStringLiteral("out"));
                   }},
        RefusalRow{"SingleOptionsWithAll", 2,
                   [](LeftoverProject& p) {
                       return entriesOf(p, QStringLiteral("out")) +
                              QStringList{QStringLiteral("--icon"), QStringLiteral("1")};
                   }},
        RefusalRow{"OutputDirWithoutAll", 2,
                   [](LeftoverProject& p) {
                       // A complete single render apart from --output-dir, so that option alone
                       // has to cause the refusal.
                       return QStringList{QStringLiteral("--icon"),
                                          QStringLiteral("1"),
                                          QStringLiteral("-o"),
                                          p.project.folder().path(QStringLiteral("a.png")),
                                          QStringLiteral("--output-dir"),
                                          p.project.folder().path(QStringLiteral("out"))};
                   }},
        RefusalRow{"DashIsNoFolder", 2,
                   [](LeftoverProject&) {
                       return QStringList{QStringLiteral("--all"), QStringLiteral("--output-dir"),
                                          QStringLiteral("-")};
                   }},
        RefusalRow{"BadJobs", 2,
                   [](LeftoverProject& p) {
                       return entriesOf(p, QStringLiteral("out")) +
                              QStringList{QStringLiteral("--jobs"), QStringLiteral("0")};
                   }}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Pictures shared by screens are decoded once each, however many threads ask for them.
TEST(SharedPictures, DecodeEachPictureOnce)
{
    LeftoverProject p;
    auto owned = std::make_unique<ParameterImage>();
    ParameterImage& image = *owned;
    const QByteArray bytes = readAll(p.file);
    // std::copy checks no bounds, so the sizes must agree before the file's bytes go into the
    // image.
    ASSERT_EQ(static_cast<std::size_t>(bytes.size()), image.bytes().size());
    std::copy(bytes.begin(), bytes.end(), image.bytes().begin());
    const std::vector<cli::Screen> screens = cli::projectScreens(image);
    ASSERT_EQ(screens.size(), 9u);
    // One list for each screen, in the order of screens. Icon 1's picture, for example, is needed
    // by its own screen and by messages 1 and 5.
    std::vector<QStringList> paths;
    for (const cli::Screen& s : screens)
        paths.push_back(cli::screenPicturePaths(image, p.project.root(), s));
    for (const int threads : {1, 4}) {
        // Made anew for each thread count, so the decode count starts again and the second round
        // cannot profit from the first.
        cli::SharedPictures pictures(paths);
        // One slot for each thread, indexed by the thread number, so threads do not share a
        // worker. A thread count above 4 in the loop needs more slots here.
        std::vector<std::unique_ptr<cli::ScreenWorker>> workers(4);
        EXPECT_TRUE(cli::runSideBySide(screens.size(), threads, [&](int t, std::size_t i) {
            auto& w = workers[static_cast<std::size_t>(t)];
            // Made on the thread's first screen and kept for its later ones, so one worker draws
            // several screens in turn. 96 x 64 is screen type 0.
            if (!w)
                w = std::make_unique<cli::ScreenWorker>(96, 64, false);
            cli::renderScreen(*w, pictures, image, p.project.root(), screens[i]);
            return true;
        }));
        // big, sized, badge and gone; icon 5 has no picture to read.
        EXPECT_EQ(pictures.decodes(), 4) << threads;
    }
}

} // namespace
