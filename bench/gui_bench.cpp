// SPDX-License-Identifier: MIT
// The GUI's costs: repainting a 1920 x 1080 LCD surface, and GET BIN through the main window
// against the core's RunFlashBuild on the same 1023-icon project.
#include "flash/flashbuild.h"
#include "flash/flashoutput.h"
#include "flash/pictureworkspace.h"
#include "picgen.h"
#include "pictures/picturebuffers.h"
#include "project/parameterfile.h"
#include "ui/controlids.h"
#include "ui/ctessaromdlg.h"
#include "ui/lcd/cimagedialog.h"
#include "ui/lcd/cimageviewr.h"
#include "ui/scriptedprompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tessarom;

namespace {

class NoHid : public HidBackend
{
public:
    std::vector<HidInterfaceInfo> enumerate() override { return {}; }
    HidHandle open(const std::string&) override { return nullptr; }
    int readTimeout(HidHandle, std::uint8_t*, std::size_t, int) override { return -1; }
    int write(HidHandle, const std::uint8_t*, std::size_t, int*) override { return -1; }
    void close(HidHandle) override {}
};

// 1023 icons over eight 48 x 32 pictures of different colours.
struct BigProject
{
    QTemporaryDir dir;
    ParameterImage image;

    BigProject()
    {
        QDir(dir.path()).mkpath(QStringLiteral("Tessarom/pics"));
        for (int k = 0; k < 8; ++k) {
            const picgen::Picture picture(
                48, 32, {std::uint8_t(30 * k), 80, std::uint8_t(255 - 30 * k), 255});
            picgen::WritePictureFile(root() + QStringLiteral("/pics/p%1.bmp").arg(k),
                                     picgen::Bmp24(picture));
        }
        for (int n = 1; n <= 1023; ++n) {
            image.setIconNumber(n, std::uint16_t(n));
            image.setIconPicturePath(n, QStringLiteral("/pics/p%1.bmp").arg(n % 8));
            image.setIconXS(n, std::uint16_t(n % 400));
            image.setIconYS(n, std::uint16_t(n % 200));
        }
        image.setIconCount(1023);
        QString error;
        WriteParameterImage(dir.path() + QStringLiteral("/varnholt.pa"), image, &error);
    }
    QString root() const { return dir.path() + QStringLiteral("/Tessarom"); }
};

BigProject& Project()
{
    static BigProject project;
    return project;
}

void BM_RepaintFullHdSurface(benchmark::State& state)
{
    QObject main;
    PictureWorkspace workspace;
    CIMageDialog lcd(19, *workspace.buffers, workspace.view, &main);
    CImageViewr* surface = lcd.viewer();
    surface->view().pictureWidth = 1920;
    surface->view().pictureHeight = 1080;
    for (auto _ : state)
        benchmark::DoNotOptimize(surface->grab());
}
BENCHMARK(BM_RepaintFullHdSurface)->Unit(benchmark::kMillisecond);

void BM_RunFlashBuild1023(benchmark::State& state)
{
    BigProject& p = Project();
    PictureWorkspace w;
    w.view.frameWidth = 480;
    w.view.frameHeight = 272;
    RecordingPrompter prompter;
    w.ctx.prompter = &prompter;
    const QString out = p.dir.path() + QStringLiteral("/core.bin");
    for (auto _ : state) {
        const FlashBuildResult result = RunFlashBuild(w.ctx, w.descriptor, p.image, p.root());
        QString error;
        WriteFlashOutput(*w.flash, result.finalAddr, out, &error);
    }
}
BENCHMARK(BM_RunFlashBuild1023)->Unit(benchmark::kMillisecond);

void BM_GuiGetBin1023(benchmark::State& state)
{
    BigProject& p = Project();
    ScriptedUiPrompter prompter;
    MainWindowOptions options;
    options.projectPath = p.dir.path() + QStringLiteral("/varnholt.pa");
    options.rootDir = p.root();
    options.applicationName = QStringLiteral("tessarom-bench");
    options.executableDir = p.dir.path();
    options.prompter = &prompter;
    options.hidBackend = std::make_unique<NoHid>();
    options.deviceEvents = false;
    options.nameLookup = false;
    CTESSAROMDlg window(std::move(options));
    auto* msgMode = window.findChild<QCheckBox*>(ControlName(ids::kMsgMode));
    auto* getBin = window.findChild<QPushButton*>(ControlName(ids::kGetBin));
    const QString out = p.dir.path() + QStringLiteral("/gui.bin");
    for (auto _ : state) {
        msgMode->click();
        prompter.saveAnswers.push_back({out, kFileTypeBin});
        getBin->click();
    }
}
BENCHMARK(BM_GuiGetBin1023)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
