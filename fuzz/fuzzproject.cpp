// SPDX-License-Identifier: MIT
// A project from the fuzzer's bytes: the icon and message selections, the "GET BIN" pass,
// the output file and the JSON export must stay inside the image, the tables and the buffers.
#include "app/prompter.h"
#include "flash/flashbuild.h"
#include "flash/flashimage.h"
#include "flash/flashoutput.h"
#include "flash/loadpicture.h"
#include "flash/selection.h"
#include "fuzzdecode.h"
#include "lcd/screentable.h"
#include "picgen.h"
#include "pictures/picturebuffers.h"
#include "project/parameterimage.h"
#include "project/projectjson.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

using namespace tessarom;

namespace {

// Names an icon's path may be given; the first five exist in the root folder.
const char* const kNames[] = {"/a.bmp", "/m.bmp",   "/c.png", "/p.png", "/j.jpg", "/missing.png",
                              "/a.BMP", "/c.png\r", "/..",    "/",      "0"};
constexpr int kNameCount = static_cast<int>(sizeof kNames / sizeof kNames[0]);

// The most records a run mostly looks at.
constexpr int kSmallIconCount = 32;
constexpr int kSmallMessageCount = 8;

class SilentPrompter : public Prompter
{
public:
    void message(const QString&) override {}
    bool question(const QString&, const QString&) override { return false; }
};

// The pictures and the outputs live in memory (tmpfs) where the system has it: a run writes
// images of up to 8 MiB, and the disk would set the pace.
QString workFolderTemplate()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString folder = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return folder + QStringLiteral("/fuzz_project-XXXXXX");
}

struct World
{
    QTemporaryDir dir{workFolderTemplate()};
    QString root;
    PictureBuffers buffers;
    LcdViewState view;
    FlashImage flash;
    BuildPassState pass;
    SilentPrompter prompter;
    PictureContext ctx{buffers, view, flash, pass, nullptr, &prompter, nullptr};

    World()
    {
        if (!dir.isValid())
            std::abort();
        root = dir.path();
        picgen::Picture p(3, 2, {200, 100, 50});
        p.set(0, 0, {1, 2, 3, 0});
        picgen::Picture mono(16, 2);
        mono.fillRect(0, 0, 5, 2, {255, 255, 255});
        const QByteArray files[] = {
            picgen::bmp24(p),
            picgen::bmp1(mono, {0, 0, 0}, {255, 0, 0}),
            picgen::pngFile(p, {picgen::PngColour::Rgba, 8, false, false}),
            picgen::pngFile(p, {picgen::PngColour::Palette, 4, true, false}),
            picgen::jpegFile(p, {picgen::JpegColour::Rgb, 80, false}),
        };
        for (int i = 0; i < 5; ++i)
            if (files[i].isEmpty() ||
                !picgen::writePictureFile(root + QLatin1String(kNames[i]), files[i]).isEmpty())
                std::abort();
    }
};

World& theWorld()
{
    static World* world = new World; // never destroyed: the fuzzer exits without unwinding
    return *world;
}

[[noreturn]] void abortWith(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// The bytes go to the start of both tables (half each) unless they fill a whole file.
void fillImage(ParameterImage& image, const std::vector<std::uint8_t>& bytes)
{
    auto& out = image.bytes();
    if (bytes.size() >= out.size()) {
        std::copy_n(bytes.begin(), out.size(), out.begin());
        return;
    }
    const std::size_t half = bytes.size() / 2;
    const std::size_t messageBytes =
        std::min(bytes.size() - half, layout::kMessageRecords * layout::kMessageRecordSize);
    std::copy_n(bytes.begin(), half, out.begin());
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(half), messageBytes,
                out.begin() + static_cast<std::ptrdiff_t>(layout::kMessageTableOffset));
}

void chooseScreen(LcdViewState& view, int lcdType)
{
    const ScreenResolution* s = screenForType(lcdType);
    view.frameWidth = static_cast<std::uint32_t>(s->width);
    view.frameHeight = static_cast<std::uint32_t>(s->height);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& w = theWorld();
    FuzzedDataProvider in(data, size);

    // Controls come from the end of the input, the image from its start.
    const int lcdType = in.ConsumeIntegralInRange(0, kLcdTypeCount - 1);
    struct PathEdit
    {
        int icon;
        int name;
    };
    std::vector<PathEdit> edits(in.ConsumeIntegralInRange(0, 6));
    for (auto& e : edits)
        e = {in.ConsumeIntegralInRange(-1, 1100), in.ConsumeIntegralInRange(0, kNameCount - 1)};
    std::vector<int> icons(in.ConsumeIntegralInRange(0, 4));
    for (int& n : icons)
        n = in.ConsumeIntegralInRange(-2, 1100);
    std::vector<int> messages(in.ConsumeIntegralInRange(0, 3));
    for (int& m : messages)
        m = in.ConsumeIntegralInRange(-2, 600);
    const bool build = in.ConsumeBool();
    // One job, or the pass and one decode worker: threads beyond show nothing new.
    const int jobs = in.ConsumeIntegralInRange(1, 2);
    const int output = in.ConsumeIntegralInRange(0, 3); // none, .bin, .hex, other
    const bool json =
        in.ConsumeIntegralInRange(0, 3) == 0; // the export is slow under the sanitizers
    // The fuzzer's bytes fill the first few records of each table, and the records beyond
    // are zero: a count of thousands would mostly walk through empty records, and took 50
    // times as long. So the counts are mostly kept small, and now and then taken as the
    // bytes claim them, beyond the tables too.
    const bool claimedCounts = in.ConsumeIntegralInRange(0, 63) == 0;

    static ParameterImage image;
    image.clear();
    fillImage(image, in.ConsumeRemainingBytes<std::uint8_t>());
    if (!claimedCounts) {
        image.setIconCount(static_cast<std::uint16_t>(image.IconCount() % (kSmallIconCount + 1)));
        image.setMessageCount(
            static_cast<std::uint16_t>(image.MessageCount() % (kSmallMessageCount + 1)));
    }
    for (const auto& e : edits)
        image.setIconPicturePath(e.icon, QString::fromLatin1(kNames[e.name]));

    // Every run starts from the same state, so that a crash reproduces from its input alone.
    w.view = LcdViewState{};
    w.pass = BuildPassState{};
    w.flash.clearTable();
    PictureDescriptor descriptor;

    // Icon mode stores the picture whatever the screen; a screen of no pixels keeps the
    // frame clearing of every selection out of the fuzzer's time.
    w.view.composite = 0;
    for (int n : icons)
        selectIconPicture(w.ctx, descriptor, image, w.root, n);
    chooseScreen(w.view, lcdType);
    w.view.composite = 1;
    // The frame past the screen's pixels is never painted in message mode.
    const std::size_t screen = std::size_t{w.view.frameWidth} * w.view.frameHeight;
    const auto& trip = fuzz::tripwireIndexes(kFramePixels);
    for (std::size_t i : trip)
        if (i >= screen)
            w.buffers.FrameBuffer[i] = fuzz::kPixelSentinel;
    for (int m : messages)
        composeMessage(w.ctx, descriptor, image, w.root, m);
    for (std::size_t i : trip)
        if (i >= screen && w.buffers.FrameBuffer[i] != fuzz::kPixelSentinel)
            abortWith("message composition painted past the screen");

    if (build) {
        w.view.frameWidth = 0;
        w.view.frameHeight = 0;
        const FlashBuildResult r = runFlashBuild(w.ctx, descriptor, image, w.root, {}, jobs);
        if (r.finalAddr > flash::kDataSize)
            abortWith("finalAddr beyond the data area");
        if (output != 0) {
            static const char* const kEndings[] = {"", ".bin", ".hex", ".txt"};
            const QString path = w.root + QStringLiteral("/out") + QLatin1String(kEndings[output]);
            QString error;
            if (!writeFlashOutput(w.flash, r.finalAddr, path, &error))
                abortWith("WriteFlashOutput failed in a writable folder");
            if (output == 1 &&
                QFileInfo(path).size() != qint64{r.finalAddr} + qint64{flash::kTableSize})
                abortWith(".bin length is not finalAddr + 65536");
            if (output != 3 && w.flash.finalAddr() != r.finalAddr)
                abortWith("header finalAddr differs from the pass");
        }
    }

    // The export reads records 1..count of each table, however large the counts claim to be;
    // what it writes must read back as the same project. The one refusal allowed is a text
    // that fills its whole field: the import keeps room for the terminator.
    if (!json)
        return 0;
    const QByteArray exported = exportProjectJson(image);
    static ParameterImage back;
    QString error;
    if (!importProjectJson(exported, back, &error)) {
        if (error.contains(QLatin1String("characters, the field holds at most")))
            return 0;
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        abortWith("the export of an image does not import");
    }
    if (exportProjectJson(back) != exported)
        abortWith("export, import, export changes the project");
    return 0;
}
