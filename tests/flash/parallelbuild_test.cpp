// SPDX-License-Identifier: MIT
// The build pass with pictures decoded ahead on worker threads against the one-job pass:
// every observer call must see the same selection, view and buffers, and the image, the
// report, the icons not stored and the messages must come out the same.
#include "damage.h"
#include "flash/flashbuild.h"
#include "flash/picturedecodepool.h"
#include "flash/selection.h"
#include "flashfixture.h"
#include "testproject.h"

#include <QHash>
#include <chrono>
#include <cstring>
#include <functional>
#include <new>
#include <thread>
#include <vector>

using namespace tessarom;
using tessarom::test::pattern;
using tessarom::test::PictureRig;
using tessarom::test::TestProject;

namespace {

using picgen::JpegColour;
using picgen::PngColour;

// What one observer call saw.
struct Seen
{
    int n = 0;
    QString path;
    bool hasPicture = false;
    bool stored = false;
    DecodeStatus status = DecodeStatus::NotOpened;
    std::uint32_t width = 0, height = 0;
    std::uint16_t type = 0;
    QString reason;
    std::size_t frame = 0, staging = 0, words = 0; // hashes of the whole buffers
    std::size_t wordsInUse = 0;
    LcdViewState view;
    PictureDescriptor descriptor;
    int messages = 0;
    int repaints = 0;

    bool operator==(const Seen& o) const
    {
        return n == o.n && path == o.path && hasPicture == o.hasPicture && stored == o.stored &&
               status == o.status && width == o.width && height == o.height && type == o.type &&
               reason == o.reason && frame == o.frame && staging == o.staging && words == o.words &&
               wordsInUse == o.wordsInUse && view.posX == o.view.posX && view.posY == o.view.posY &&
               view.pictureWidth == o.view.pictureWidth &&
               view.pictureHeight == o.view.pictureHeight &&
               descriptor.width == o.descriptor.width && descriptor.height == o.descriptor.height &&
               descriptor.type == o.descriptor.type && descriptor.number == o.descriptor.number &&
               messages == o.messages && repaints == o.repaints;
    }
};

template <typename T> std::size_t hashOf(const T* data, std::size_t count)
{
    return qHashBits(data, count * sizeof(T));
}

struct BuildRun
{
    std::vector<Seen> seen;
    std::vector<FlashBuildResult> results;
    QByteArray image;
    QStringList messages;
};

// Runs the builds of `projects` one after the other in one workspace, as a GUI session does.
// `headless`: as the command line builds, with no observer and no repaint sink; the state is
// then seen once after each build.
// `headersOnly`: reading no more of a picture than tells whether it is stored.
BuildRun buildAll(const std::vector<const TestProject*>& projects, int jobs,
                  std::uint32_t frameWidth, std::uint32_t frameHeight, bool headless = false,
                  bool headersOnly = false)
{
    PictureRig rig;
    rig.ctx.headersOnly = headersOnly;
    rig.view.frameWidth = frameWidth;
    rig.view.frameHeight = frameHeight;
    if (headless)
        rig.ctx.repaint = nullptr;
    BuildRun run;
    const BuildIconObserver observer = [&](int n, const IconSelection& s) {
        Seen seen;
        seen.n = n;
        seen.path = s.fullPath;
        seen.hasPicture = s.hasPicture;
        seen.stored = s.stored;
        seen.status = s.result.status;
        seen.width = s.result.width;
        seen.height = s.result.height;
        seen.type = s.result.type;
        seen.reason = s.result.reason;
        seen.frame = hashOf(rig.buffers->FrameBuffer.get(), kFramePixels);
        seen.staging = hashOf(rig.buffers->StagingBuffer.get(), kFramePixels);
        seen.words = hashOf(rig.buffers->PictureWords.get(), kPictureWordCount);
        seen.wordsInUse = rig.buffers->wordsInUse;
        seen.view = rig.view;
        seen.descriptor = rig.descriptor;
        seen.messages = static_cast<int>(rig.prompter.messages.size());
        seen.repaints = rig.repaint.count;
        run.seen.push_back(seen);
    };
    for (const TestProject* project : projects) {
        run.results.push_back(runFlashBuild(rig.ctx, rig.descriptor,
                                            const_cast<TestProject*>(project)->image(),
                                            project->root(), headless ? nullptr : observer, jobs));
        if (headless)
            observer(-1, {});
    }
    run.image = QByteArray(reinterpret_cast<const char*>(rig.flash->data()),
                           static_cast<qsizetype>(flash::kImageSize));
    run.messages = rig.prompter.messages;
    return run;
}

void expectSameRun(const BuildRun& sequential, const BuildRun& parallel)
{
    ASSERT_EQ(sequential.seen.size(), parallel.seen.size());
    for (std::size_t i = 0; i < sequential.seen.size(); ++i)
        EXPECT_TRUE(sequential.seen[i] == parallel.seen[i])
            << "observer call " << i << " (icon " << sequential.seen[i].n << ", "
            << sequential.seen[i].path.toStdString() << ") saw another state";
    ASSERT_EQ(sequential.results.size(), parallel.results.size());
    for (std::size_t b = 0; b < sequential.results.size(); ++b) {
        const FlashBuildResult& s = sequential.results[b];
        const FlashBuildResult& p = parallel.results[b];
        EXPECT_EQ(s.finalAddr, p.finalAddr);
        EXPECT_EQ(s.report, p.report);
        ASSERT_EQ(s.notStored.size(), p.notStored.size());
        for (std::size_t k = 0; k < s.notStored.size(); ++k) {
            EXPECT_EQ(s.notStored[k].number, p.notStored[k].number);
            EXPECT_EQ(s.notStored[k].path, p.notStored[k].path);
            EXPECT_EQ(s.notStored[k].reason, p.notStored[k].reason);
        }
    }
    EXPECT_TRUE(sequential.image == parallel.image) << "flash images differ";
    EXPECT_EQ(sequential.messages, parallel.messages);
}

// A pass that reads headers only stores, refuses and places every picture as the whole
// pass does: the same picture table, end, report and reasons; only the data is left out.
void expectSamePlaces(const BuildRun& whole, const BuildRun& headers)
{
    ASSERT_EQ(whole.results.size(), headers.results.size());
    for (std::size_t b = 0; b < whole.results.size(); ++b) {
        const FlashBuildResult& w = whole.results[b];
        const FlashBuildResult& h = headers.results[b];
        EXPECT_EQ(w.finalAddr, h.finalAddr);
        EXPECT_EQ(w.report, h.report);
        ASSERT_EQ(w.notStored.size(), h.notStored.size());
        for (std::size_t k = 0; k < w.notStored.size(); ++k) {
            EXPECT_EQ(w.notStored[k].number, h.notStored[k].number);
            EXPECT_EQ(w.notStored[k].reason, h.notStored[k].reason);
            EXPECT_EQ(w.notStored[k].outcome, h.notStored[k].outcome);
            EXPECT_EQ(w.notStored[k].status, h.notStored[k].status);
        }
        ASSERT_EQ(w.inputs.size(), h.inputs.size());
        for (std::size_t k = 0; k < w.inputs.size(); ++k)
            EXPECT_TRUE(w.inputs[k].file == h.inputs[k].file) << w.inputs[k].number;
    }
    EXPECT_TRUE(whole.image.left(static_cast<qsizetype>(flash::kTableSize)) ==
                headers.image.left(static_cast<qsizetype>(flash::kTableSize)))
        << "picture tables differ";
}

// Every way a load can end, between pictures that are stored: what one picture leaves in the
// buffers (a large picture under a SizeOnly one, rows of a JPEG cut short, words that a PNG
// clears) is there for the next one to show through.
void addEveryOutcome(TestProject& p)
{
    int n = 0;
    p.icon(++n, QStringLiteral("first.png"),
           picgen::pngFile(pattern(64, 48), {PngColour::Rgba, 8}));
    p.icon(++n, QString(), {});
    p.icon(++n, QStringLiteral("missing.png"), {});
    p.icon(++n, QStringLiteral("missing.bmp"), {});
    p.icon(++n, QStringLiteral("big.jpg"), picgen::jpegFile(pattern(300, 200), {}), 5, 7);
    p.icon(++n, QStringLiteral("eight.bmp"), picgen::bmpOfBitCount(320, 240, 8), 9, 9);
    p.icon(++n, QStringLiteral("grey.png"), picgen::pngFile(pattern(40, 40), {PngColour::Grey, 8}));
    p.icon(++n, QStringLiteral("cut.jpg"),
           picgen::truncated(picgen::jpegFile(pattern(160, 120), {}), 0.5));
    p.icon(++n, QStringLiteral("odd.bmp"), picgen::bmp1(pattern(20, 10), {0, 0, 0}, {255, 0, 0}));
    p.icon(++n, QStringLiteral("mono.bmp"),
           picgen::bmp1(pattern(32, 16), {0, 0, 0}, {255, 255, 255}));
    p.icon(++n, QStringLiteral("spoilt.png"),
           picgen::scrambled(picgen::pngFile(pattern(96, 64), {PngColour::Rgb, 8}), 60, 48));
    p.icon(++n, QStringLiteral("0"), {});
    p.icon(++n, QStringLiteral("upper.JPG"), picgen::jpegFile(pattern(8, 8), {}));
    p.icon(
        ++n, QStringLiteral("cutmid.jpg"),
        picgen::truncated(picgen::jpegFile(pattern(200, 100), {JpegColour::Rgb, 90, true}), 0.6));
    p.icon(++n, QStringLiteral("spoilt.jpg"),
           picgen::scrambled(picgen::jpegFile(pattern(120, 80), {}), 700, 48));
    p.icon(++n, QStringLiteral("first.png"), QByteArray(), 3, 4);
    p.icon(++n, QStringLiteral("size32.bmp"), picgen::bmpOfBitCount(1920, 1080, 32));
    p.icon(++n, QStringLiteral("grey.jpg"),
           picgen::jpegFile(pattern(64, 48), {JpegColour::Grey, 80}));
    p.icon(++n, QStringLiteral("cmyk.jpg"),
           picgen::jpegFile(pattern(64, 48), {JpegColour::Cmyk, 80}));
    p.icon(++n, QStringLiteral("deep.png"), picgen::pngFile(pattern(30, 20), {PngColour::Rgb, 16}));
    p.icon(++n, QStringLiteral("laced.png"),
           picgen::pngFile(pattern(33, 17), {PngColour::Palette, 8, true, true}));
    p.icon(++n, QStringLiteral("topdown.bmp"), picgen::bmp24(pattern(30, 20), true));
    p.icon(++n, QStringLiteral("short.bmp"),
           picgen::truncated(picgen::bmp24(pattern(30, 20)), 0.7));
    p.icon(++n, QStringLiteral("short.png"),
           picgen::truncated(picgen::pngFile(pattern(64, 48), {}), 0.8));
    p.icon(++n, QStringLiteral("small.png"),
           picgen::pngFile(pattern(16, 16), {PngColour::Rgba, 8}));
    p.icon(++n, QStringLiteral("last.bmp"), picgen::bmp24(pattern(24, 24)));
}

// Pictures that no longer fit the data area between ones that still do.
void overflowingData(TestProject& p)
{
    const QByteArray hd = picgen::bmp24(pattern(1920, 1080));
    p.icon(1, QStringLiteral("a.bmp"), hd);
    p.icon(2, QStringLiteral("small.png"), picgen::pngFile(pattern(40, 30), {}));
    p.icon(3, QStringLiteral("b.bmp"), hd);
    p.icon(4, QStringLiteral("c.bmp"), hd); // past the end: refused, passEnd stays
    p.icon(5, QStringLiteral("tail.jpg"), picgen::jpegFile(pattern(50, 40), {}));
}

// More icons than the window holds, many of them repeating, with gaps.
void longProject(TestProject& p)
{
    const QByteArray files[] = {
        picgen::pngFile(pattern(48, 32), {PngColour::Rgba, 8}),
        picgen::jpegFile(pattern(64, 48), {}),
        picgen::bmp24(pattern(24, 24)),
        picgen::bmp1(pattern(40, 8), {0, 0, 0}, {255, 255, 255}),
        picgen::pngFile(pattern(16, 16), {PngColour::Palette, 8, true}),
    };
    const char* names[] = {"f0.png", "f1.jpg", "f2.bmp", "f3.bmp", "f4.png"};
    for (int k = 0; k < 5; ++k)
        p.write(QStringLiteral("pics/") + QLatin1String(names[k]), files[k]);
    for (int n = 1; n <= 90; ++n) {
        if (n % 11 == 0)
            p.icon(n, QString(), {});
        else if (n % 17 == 0)
            p.icon(n, QStringLiteral("gone.jpg"), {});
        else
            p.icon(n, QString::fromLatin1(names[n % 5]), QByteArray(),
                   static_cast<std::uint16_t>(n), static_cast<std::uint16_t>(n / 2));
    }
}

struct ParallelCase
{
    const char* name;
    std::vector<std::function<void(TestProject&)>> builds; // one project per build, in turn
    std::uint32_t frameWidth = 0;
    std::uint32_t frameHeight = 0;
};

void PrintTo(const ParallelCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParallelBuild : public testing::TestWithParam<ParallelCase>
{
protected:
    // The case's builds against the one-job pass, as the GUI (`headless` false: observer and
    // repaint sink) or the command line runs them.
    void expectSameAsOneJob(bool headless)
    {
        const ParallelCase& c = GetParam();
        std::vector<std::unique_ptr<TestProject>> projects;
        std::vector<const TestProject*> order;
        for (const auto& make : c.builds) {
            projects.push_back(std::make_unique<TestProject>());
            make(*projects.back());
            order.push_back(projects.back().get());
        }
        const BuildRun sequential = buildAll(order, 1, c.frameWidth, c.frameHeight, headless);
        for (const int jobs : {2, 8}) {
            SCOPED_TRACE(testing::Message() << jobs << " jobs");
            expectSameRun(sequential, buildAll(order, jobs, c.frameWidth, c.frameHeight, headless));
        }
    }
};

TEST_P(ParallelBuild, HeadersOnlyPlacesAsTheWholePass)
{
    const ParallelCase& c = GetParam();
    std::vector<std::unique_ptr<TestProject>> projects;
    std::vector<const TestProject*> order;
    for (const auto& make : c.builds) {
        projects.push_back(std::make_unique<TestProject>());
        make(*projects.back());
        order.push_back(projects.back().get());
    }
    const BuildRun whole = buildAll(order, 1, c.frameWidth, c.frameHeight, true);
    for (const int jobs : {1, 2, 8}) {
        SCOPED_TRACE(testing::Message() << jobs << " jobs");
        expectSamePlaces(whole, buildAll(order, jobs, c.frameWidth, c.frameHeight, true, true));
    }
}

TEST_P(ParallelBuild, MatchesTheOneJobPass)
{
    expectSameAsOneJob(false);
}

// Without an observer the pictures decoded ahead are copied into the buffers only as far as
// they stay visible; the buffers after each build are still the one-job pass's.
TEST_P(ParallelBuild, HeadlessEndsAsTheOneJobPass)
{
    expectSameAsOneJob(true);
}

std::string nameOfCase(const testing::TestParamInfo<ParallelCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Projects, ParallelBuild,
    testing::Values(ParallelCase{"EveryOutcomeHeadless", {addEveryOutcome}},
                    ParallelCase{"EveryOutcomeWithLcdFrame", {addEveryOutcome}, 480, 272},
                    ParallelCase{"OverflowingData", {overflowingData}},
                    ParallelCase{"LongProjectWithLcdFrame", {longProject}, 320, 240},
                    ParallelCase{"BuildsOneAfterAnother",
                                 {longProject, addEveryOutcome, overflowingData, addEveryOutcome},
                                 96,
                                 64}),
    nameOfCase);

TEST(BuildJobs, CountsAreBoundedAndParsed)
{
    EXPECT_EQ(buildJobs(1), 1);
    EXPECT_EQ(buildJobs(5), 5);
    EXPECT_EQ(buildJobs(64), kMaxBuildJobs);
    EXPECT_GE(buildJobs(0), 1);
    EXPECT_LE(buildJobs(0), kMaxBuildJobs);
    int jobs = 0;
    EXPECT_TRUE(parseBuildJobs(QStringLiteral("4"), &jobs));
    EXPECT_EQ(jobs, 4);
    for (const char* bad : {"", "0", "-2", "two", "3x", "1.5"})
        EXPECT_FALSE(parseBuildJobs(QString::fromLatin1(bad), &jobs)) << bad;
}

} // namespace

namespace {

// The pool hands over each picture in order, decoded exactly as decodeAhead decodes it, or
// nothing (the pass then reads it itself), also when the pass gives up waiting at once.
TEST(PictureDecodePool, HandsOverWhatDecodeAheadGives)
{
    TestProject project;
    longProject(project);
    std::vector<QString> paths;
    for (int n = 1; n <= project.image().IconCount(); ++n)
        paths.push_back(iconPictureFullPath(project.image(), project.root(), n));
    DecodeScratch reference;
    ReaderMemory memory;
    for (const auto patience : {std::chrono::milliseconds(0), std::chrono::milliseconds(1000)}) {
        SCOPED_TRACE(testing::Message() << "patience " << patience.count() << " ms");
        int handed = 0;
        PictureDecodePool pool(paths, 4, true, patience);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            // Decoding the reference first gives the workers time to get ahead.
            const PictureAhead direct = decodeAhead(paths[i], reference, memory, true);
            const PictureAhead* ahead = pool.take(i);
            if (!ahead)
                continue;
            ++handed;
            ASSERT_EQ(ahead->path, paths[i]);
            EXPECT_EQ(ahead->read, direct.read);
            EXPECT_EQ(ahead->result.status, direct.result.status);
            EXPECT_EQ(ahead->result.reason, direct.result.reason);
            EXPECT_EQ(ahead->result.pixelsWritten, direct.result.pixelsWritten);
            EXPECT_EQ(ahead->messages, direct.messages);
            EXPECT_EQ(ahead->trace.isEmpty(), direct.trace.isEmpty());
            if (ahead->read && direct.read && direct.result.pixelsWritten > 0) {
                EXPECT_EQ(std::memcmp(ahead->pixels, direct.pixels,
                                      direct.result.pixelsWritten * sizeof(std::uint32_t)),
                          0);
                EXPECT_EQ(std::memcmp(ahead->words, direct.words,
                                      direct.result.wordsWritten * sizeof(std::uint16_t)),
                          0);
            }
        }
        // How many came from the workers depends on the machine's load; each one that did
        // was checked above.
        RecordProperty("handedOver" + std::to_string(patience.count()), handed);
    }
}

// Waits, with a generous limit, until the pool has taken up more than `count` pictures.
bool claimedBeyond(const PictureDecodePool& pool, std::size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pool.claimed() <= count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

std::vector<QString> longProjectPaths(TestProject& project)
{
    longProject(project);
    std::vector<QString> paths;
    for (int n = 1; n <= project.image().IconCount(); ++n)
        paths.push_back(iconPictureFullPath(project.image(), project.root(), n));
    return paths;
}

// A picture a worker has taken up is handed over, once the worker is done with it: the pass
// reads none of them again.
TEST(PictureDecodePool, HandsOverEveryPictureAWorkerTookUp)
{
    TestProject project;
    const std::vector<QString> paths = longProjectPaths(project);
    PictureDecodePool pool(paths, 2, false);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        ASSERT_TRUE(claimedBeyond(pool, i)) << "picture " << i << " never taken up";
        const PictureAhead* ahead = pool.take(i);
        ASSERT_NE(ahead, nullptr) << "picture " << i;
        EXPECT_EQ(ahead->path, paths[i]);
    }
}

// A picture whose decode ahead failed (memory ran out on the worker) is not handed over as
// an empty one: the pass must read it itself.
TEST(PictureDecodePool, AFailedDecodeIsNotHandedOver)
{
    TestProject project;
    const std::vector<QString> paths = longProjectPaths(project);
    ASSERT_GE(paths.size(), 3u);
    const QString failing = paths[1];
    PictureDecodePool pool(
        paths, 2, false, PictureDecodePool::kPatience,
        [&](const QString& path, DecodeScratch& scratch, ReaderMemory& memory, bool traced) {
            if (path == failing)
                throw std::bad_alloc();
            return decodeAhead(path, scratch, memory, traced);
        });
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(claimedBeyond(pool, i));
        const PictureAhead* ahead = pool.take(i);
        if (paths[i] == failing) {
            EXPECT_EQ(ahead, nullptr) << "picture " << i;
        } else {
            ASSERT_NE(ahead, nullptr) << "picture " << i;
            EXPECT_EQ(ahead->path, paths[i]);
        }
    }
}

} // namespace
