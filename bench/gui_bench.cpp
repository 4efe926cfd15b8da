// SPDX-License-Identifier: MIT
// The GUI's costs: repainting a 1920 x 1080 LCD surface, GET BIN through the main window
// against the build as tessarom-cli runs it, on the mixed 1023-icon benchmark project, the
// window's start-up with and without the icon list's thumbnails, and the latency from a key
// in the record list until the preview and the LCD are painted, and from a picture saved
// again by another program until the LCD shows it.
#include "app/picturewatcher.h"
#include "corpus.h"
#include "flash/flashbuild.h"
#include "flash/flashoutput.h"
#include "flash/pictureworkspace.h"
#include "flash/selection.h"
#include "nohid.h"
#include "pictures/picturebuffers.h"
#include "project/parameterfile.h"
#include "session/editorsession.h"
#include "timing.h"
#include "ui/controlids.h"
#include "ui/ctessaromdlg.h"
#include "ui/lcd/cimagedialog.h"
#include "ui/lcd/cimageviewr.h"
#include "ui/recordthumbnails.h"
#include "ui/scriptedprompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tessarom;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The mixed benchmark project (1023 icons of every kind the readers take, 16 px up to
// 480 x 272, about 7.9 MB of flash data), written once.
struct BigProject
{
    QTemporaryDir dir;
    ParameterImage image;

    BigProject()
    {
        QString error;
        if (!bench::writeCorpus(QStringLiteral("mixed"), dir.path(), nullptr, &error) ||
            !readParameterImage(bench::corpusProject(dir.path()), image, &error) ||
            !addMessages(&error))
            std::fprintf(stderr, "bench_gui: %s\n", qPrintable(error));
    }
    QString root() const { return bench::corpusRoot(dir.path()); }

    // Two messages of 20 icons each: a full-screen 480 x 272 picture under 19 small ones
    // spread over the screen.
    bool addMessages(QString* error)
    {
        for (int m = 1; m <= 2; ++m) {
            image.setMessageNumber(m, static_cast<std::uint16_t>(m));
            image.setMessageDescription(m, QStringLiteral("full%1").arg(m));
            image.setMessageTotalIcons(m, static_cast<std::uint8_t>(layout::kMsgSlots));
            image.setMessageIcon(m, 0, static_cast<std::uint16_t>(50 * m));
            for (int k = 1; k < static_cast<int>(layout::kMsgSlots); ++k) {
                const int n = 20 * (m - 1) + k;
                image.setMessageIcon(m, k, static_cast<std::uint16_t>(n));
                image.setIconXS(n, static_cast<std::uint16_t>((k % 7) * 64));
                image.setIconYS(n, static_cast<std::uint16_t>((k / 7) * 80));
            }
        }
        image.setMessageCount(2);
        return writeParameterImage(bench::corpusProject(dir.path()), image, error);
    }
};

BigProject& bigProject()
{
    static BigProject project;
    return project;
}

// tessarom-cli build's work in this process: a headless workspace, the pass, the file.
struct CliLikeBuild
{
    PictureWorkspace w;
    void run()
    {
        BigProject& p = bigProject();
        const FlashBuildResult result = runFlashBuild(w.ctx, w.descriptor, p.image, p.root());
        QString error;
        writeFlashOutput(*w.flash, result.finalAddr, p.dir.path() + QStringLiteral("/cli.bin"),
                         &error);
    }
};

MainWindowOptions benchWindowOptions(ScriptedUiPrompter& prompter, bool thumbnails)
{
    BigProject& p = bigProject();
    MainWindowOptions options;
    options.projectPath = bench::corpusProject(p.dir.path());
    options.rootDir = p.root();
    options.applicationName = QStringLiteral("tessarom-bench");
    options.executableDir = p.dir.path();
    options.prompter = &prompter;
    options.hidBackend = std::make_unique<NoHid>();
    options.deviceEvents = false;
    options.nameLookup = false;
    options.thumbnails = thumbnails;
    return options;
}

// The main window's GET BIN, answers scripted.
struct GuiGetBin
{
    ScriptedUiPrompter prompter;
    std::unique_ptr<CTESSAROMDlg> window;
    QCheckBox* msgMode = nullptr;
    QPushButton* getBin = nullptr;

    GuiGetBin()
    {
        MainWindowOptions options = benchWindowOptions(prompter, true); // as a user has it
        window = std::make_unique<CTESSAROMDlg>(std::move(options));
        msgMode = window->findChild<QCheckBox*>(controlName(ids::kMsgMode));
        getBin = window->findChild<QPushButton*>(controlName(ids::kGetBin));
    }
    void run()
    {
        prompter.saveAnswers.push_back(
            {bigProject().dir.path() + QStringLiteral("/gui.bin"), kFileTypeBin});
        getBin->click();
    }
};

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

void BM_CliLikeBuild1023(benchmark::State& state)
{
    CliLikeBuild build;
    for (auto _ : state)
        build.run();
}
BENCHMARK(BM_CliLikeBuild1023)->Unit(benchmark::kMillisecond);

void BM_GuiGetBin1023(benchmark::State& state)
{
    GuiGetBin gui;
    for (auto _ : state) {
        // GET BIN starts from message mode, and its switch to icon mode is timed; the switch
        // to message mode before it is the user's, not GET BIN's.
        state.PauseTiming();
        gui.msgMode->click();
        state.ResumeTiming();
        gui.run();
    }
}
BENCHMARK(BM_GuiGetBin1023)->Unit(benchmark::kMillisecond);

using bench::median;
using bench::secondsFor;

// Start-up of the main window on the 1023-icon project until it has painted once, with and
// without thumbnails (argument 1 / 0); the rows in view get theirs later, one per event-loop
// turn. The second benchmark is that later work: the thumbnails of all rows in view.
void BM_StartUp1023(benchmark::State& state)
{
    for (auto _ : state) {
        ScriptedUiPrompter prompter;
        CTESSAROMDlg window(benchWindowOptions(prompter, state.range(0) != 0));
        window.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window.recordList()->count());
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUp1023)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ThumbnailsInView1023(benchmark::State& state)
{
    BigProject& p = bigProject();
    ScriptedUiPrompter prompter;
    CTESSAROMDlg window(benchWindowOptions(prompter, false));
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        // A fresh cache each time: the files are decoded again.
        RecordThumbnails fresh(window.recordList(),
                               [&](int n) { return iconPictureFullPath(p.image, p.root(), n); });
        fresh.setEnabled(true);
        fresh.finish();
        benchmark::DoNotOptimize(fresh.decodedFiles());
    }
}
BENCHMARK(BM_ThumbnailsInView1023)->Unit(benchmark::kMillisecond);

// Medians of interleaved rounds, so that both sides see the same machine load.
void compareGetBin(int rounds)
{
    CliLikeBuild cli;
    GuiGetBin gui;
    std::vector<double> core;
    std::vector<double> window;
    for (int round = 0; round < rounds; ++round) {
        core.push_back(secondsFor([&] { cli.run(); }));
        gui.msgMode->click(); // GET BIN from message mode, as above
        window.push_back(secondsFor([&] { gui.run(); }));
    }
    const bool same = readAll(bigProject().dir.path() + QStringLiteral("/cli.bin")) ==
                      readAll(bigProject().dir.path() + QStringLiteral("/gui.bin"));
    std::printf("mixed corpus, 1023 icons: build as tessarom-cli does it %.1f ms, GET BIN %.1f ms, "
                "ratio %.2f (goal <= 1.2); images %s\n",
                median(core) * 1e3, median(window) * 1e3, median(window) / median(core),
                same ? "identical" : "DIFFER");
}

// Counts the paints of the widgets it watches.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(std::vector<QWidget*> widgets) : m_widgets(std::move(widgets))
    {
        for (QWidget* w : m_widgets)
            w->installEventFilter(this);
        m_painted.assign(m_widgets.size(), false);
    }
    void reset() { std::fill(m_painted.begin(), m_painted.end(), false); }
    bool allPainted() const
    {
        return std::all_of(m_painted.begin(), m_painted.end(), [](bool p) { return p; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            for (std::size_t i = 0; i < m_widgets.size(); ++i)
                if (m_widgets[i] == watched)
                    m_painted[i] = true;
        return QObject::eventFilter(watched, e);
    }

private:
    std::vector<QWidget*> m_widgets;
    std::vector<bool> m_painted;
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(at, v.size() - 1)];
}

// The time from a key press in target until every watched widget has painted; negative
// when they had not after two seconds.
double keyToPaint(QWidget* target, Qt::Key key, PaintCounter& paints)
{
    paints.reset();
    const auto start = std::chrono::steady_clock::now();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
    double elapsed = 0;
    while (!paints.allPainted()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > 2.0)
            return -1;
    }
    return elapsed;
}

void reportLatency(const char* what, const std::vector<double>& samples, int missed, double goalMs,
                   const char* events = "keys")
{
    std::printf("%s: p50 %.1f ms, p99 %.1f ms, max %.1f ms over %zu %s (goal p99 <= %.0f ms)%s\n",
                what, percentile(samples, 0.5) * 1e3, percentile(samples, 0.99) * 1e3,
                percentile(samples, 1.0) * 1e3, samples.size(), events, goalMs,
                missed ? qPrintable(QStringLiteral("; %1 never painted").arg(missed)) : "");
}

// Down through the icon list with the LCD shown, as a user browses the icons; then Down and
// Up between the two 20-icon messages on the 480 x 272 screen.
void measureSelectionLatency(int keys)
{
    ScriptedUiPrompter prompter;
    CTESSAROMDlg window(benchWindowOptions(prompter, true));
    window.show();
    QListWidget* list = window.recordList();
    list->setFocus();
    list->setCurrentRow(0);
    window.OnShowLcd();
    QCoreApplication::processEvents();
    QWidget* preview = window.findChild<QWidget*>(QStringLiteral("preview"));
    QWidget* lcd = window.lcdSurface();
    if (!preview || !lcd || window.lcdType() != 11) {
        std::fprintf(stderr, "bench_gui: no preview or no 480 x 272 LCD\n");
        return;
    }
    std::vector<double> icons;
    int missed = 0;
    {
        PaintCounter paints({preview, lcd});
        for (int i = 0; i < keys && list->currentRow() + 1 < list->count(); ++i) {
            const double t = keyToPaint(list, Qt::Key_Down, paints);
            if (t < 0)
                ++missed;
            else
                icons.push_back(t);
        }
    }
    reportLatency("mixed corpus, Key Down in the icon list to preview and LCD painted", icons,
                  missed, 16);
    std::printf("  (icon %d selected last)\n", window.session().cursor().number());

    window.findChild<QCheckBox*>(controlName(ids::kMsgMode))->click();
    list->setFocus();
    list->setCurrentRow(0);
    QCoreApplication::processEvents();
    std::vector<double> messages;
    missed = 0;
    {
        PaintCounter paints({lcd});
        for (int i = 0; i < keys; ++i) {
            const double t = keyToPaint(list, i % 2 == 0 ? Qt::Key_Down : Qt::Key_Up, paints);
            if (t < 0)
                ++missed;
            else
                messages.push_back(t);
        }
    }
    reportLatency("selecting a 20-icon message on the 480 x 272 LCD until painted", messages,
                  missed, 33);
    std::printf(
        "  (message %d selected last, %d icons)\n", window.session().cursor().number(),
        window.session().document().image().messageTotalIcons(window.session().cursor().number()));
}

// An image editor's save of the picture shown on the LCD (a new file renamed over it) until
// the LCD has painted it: the watcher's wait for the file to settle is part of the figure.
void measurePictureSaveLatency(int saves)
{
    ScriptedUiPrompter prompter;
    CTESSAROMDlg window(benchWindowOptions(prompter, true));
    window.show();
    const ParameterImage& image = window.session().document().image();
    const QString root = window.session().document().rootDir();
    // Two icons whose pictures are of one format: the first one's file takes turns with the
    // second one's content.
    int shown = 0;
    QByteArray other;
    for (int a = 1; a <= image.IconCount() && !shown; ++a)
        for (int b = a + 1; b <= image.IconCount() && !shown; ++b)
            if (QFileInfo(image.iconPicturePath(a)).suffix() ==
                    QFileInfo(image.iconPicturePath(b)).suffix() &&
                image.iconPicturePath(a) != image.iconPicturePath(b) &&
                !image.iconPicturePath(a).isEmpty()) {
                shown = a;
                other = readAll(iconPictureFullPath(image, root, b));
            }
    const QString path = iconPictureFullPath(image, root, shown);
    const QByteArray original = readAll(path);
    QListWidget* list = window.recordList();
    {
        // Selected as a click selects it, also when it is the entry highlighted at start-up.
        const QSignalBlocker quiet(list);
        list->clearSelection();
    }
    list->setCurrentRow(shown - 1);
    window.OnShowLcd();
    QWidget* lcd = window.lcdSurface();
    PictureWatcher* watcher = window.pictureWatcher();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!watcher->paths().contains(path) && std::chrono::steady_clock::now() < until)
        QCoreApplication::processEvents();
    if (!watcher->paths().contains(path))
        std::fprintf(stderr, "bench_gui: %s is not watched (%s)\n", qPrintable(path),
                     qPrintable(watcher->paths().join(QLatin1Char(' '))));
    std::vector<double> samples;
    int missed = 0;
    PaintCounter paints({lcd});
    bool changed = false;
    QObject::connect(watcher, &PictureWatcher::fileChanged, lcd, [&] {
        changed = true;
        paints.reset(); // the paint that counts is the one after the change was seen
    });
    for (int i = 0; i < saves; ++i) {
        const QString temp = path + QStringLiteral(".saving");
        {
            QFile file(temp);
            if (!file.open(QIODevice::WriteOnly) || file.write(i % 2 ? original : other) < 0)
                break;
        }
        changed = false;
        const auto start = std::chrono::steady_clock::now();
        QFile::remove(path);
        QFile::rename(temp, path);
        double elapsed = 0;
        while (!(changed && paints.allPainted())) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (elapsed > 3.0)
                break;
        }
        if (elapsed > 3.0)
            ++missed;
        else
            samples.push_back(elapsed);
    }
    reportLatency("a picture in view saved again elsewhere until the LCD has painted it", samples,
                  missed, 500, "saves");
    QFile::remove(path);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(original);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bigProject(); // written before any timing
    benchmark::RunSpecifiedBenchmarks();
    compareGetBin(11);
    measureSelectionLatency(400);
    measurePictureSaveLatency(20);
    benchmark::Shutdown();
    return 0;
}
