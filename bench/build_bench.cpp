// SPDX-License-Identifier: MIT
// Whole flash builds of the benchmark projects against a raw yardstick: the same pictures
// decoded with plain libpng / libjpeg calls straight into a preallocated image, in this
// process. Prints build / yardstick for --jobs 1 and for the default job count.
#include "corpus.h"
#include "flash/flashbuild.h"
#include "flash/flashimage.h"
#include "flash/pictureworkspace.h"
#include "floorcore.h"
#include "lcd/screentable.h"
#include "project/parameterfile.h"
#include "project/parameterimage.h"
#include "timing.h"

#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tessarom;

namespace {

// One benchmark project, written once into a temporary folder.
struct Corpus
{
    QString folder;
    std::unique_ptr<ParameterImage> image = std::make_unique<ParameterImage>();
    bench::CorpusSummary summary;
    std::vector<std::string> pictures; // for the yardstick, icon order
    std::vector<const char*> pictureArgs;
};

QTemporaryDir& rootFolder()
{
    static QTemporaryDir dir;
    return dir;
}

Corpus& loadCorpus(const QString& name)
{
    static std::map<QString, std::unique_ptr<Corpus>> corpora;
    std::unique_ptr<Corpus>& c = corpora[name];
    if (c)
        return *c;
    c = std::make_unique<Corpus>();
    c->folder = rootFolder().path() + QLatin1Char('/') + name;
    QString error;
    if (!bench::writeCorpus(name, c->folder, &c->summary, &error) ||
        !readParameterImage(bench::corpusProject(c->folder), *c->image, &error))
        std::fprintf(stderr, "bench_build: %s\n", qPrintable(error));
    for (const QString& path : c->summary.iconPictures)
        c->pictures.push_back(path.toStdString());
    for (const std::string& path : c->pictures)
        c->pictureArgs.push_back(path.c_str());
    return *c;
}

// A front end's workspace, kept from build to build as the GUI keeps its own.
struct Rig : PictureWorkspace
{
    explicit Rig(int lcdType)
    {
        // With an LCD window ClearFrame works on its frame for every icon; tessarom-cli build
        // has none (frame 0 x 0).
        if (const ScreenResolution* screen = screenForType(lcdType)) {
            view.frameWidth = static_cast<std::uint32_t>(screen->width);
            view.frameHeight = static_cast<std::uint32_t>(screen->height);
        }
    }
};

std::uint32_t buildCorpus(Rig& rig, const Corpus& c, int jobs)
{
    return runFlashBuild(rig.ctx, rig.descriptor, *c.image, bench::corpusRoot(c.folder), {}, jobs)
        .finalAddr;
}

std::uint8_t* yardstickImage()
{
    static const auto image = std::make_unique<std::uint8_t[]>(kFloorImageSize);
    return image.get();
}

std::uint32_t yardstick(const Corpus& c)
{
    return FloorBuild(c.pictureArgs.data(), static_cast<int>(c.pictureArgs.size()),
                      yardstickImage());
}

void setCounters(benchmark::State& state, const Corpus& c)
{
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(c.summary.pixels),
                                                    benchmark::Counter::kIsIterationInvariantRate);
    state.counters["dataBytes"] = static_cast<double>(c.summary.dataBytes);
}

void BM_Build(benchmark::State& state, const char* corpus, int jobs, int lcdType)
{
    const Corpus& c = loadCorpus(QString::fromLatin1(corpus));
    Rig rig(lcdType);
    for (auto _ : state)
        benchmark::DoNotOptimize(buildCorpus(rig, c, jobs));
    setCounters(state, c);
}

void BM_Yardstick(benchmark::State& state, const char* corpus)
{
    const Corpus& c = loadCorpus(QString::fromLatin1(corpus));
    for (auto _ : state)
        benchmark::DoNotOptimize(yardstick(c));
    setCounters(state, c);
}

BENCHMARK_CAPTURE(BM_Build, mixed_jobs1, "mixed", 1, -1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, mixed_default, "mixed", 0, -1)->Unit(benchmark::kMillisecond);
// The same pass with a 480 x 272 LCD window behind it, as "GET BIN" runs it.
BENCHMARK_CAPTURE(BM_Build, mixed_lcd_default, "mixed", 0, kFallbackLcdType)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Yardstick, mixed, "mixed")->Unit(benchmark::kMillisecond);

using bench::median;
using bench::secondsFor;

// Medians of interleaved rounds, so that every side sees the same machine load.
void compareCorpus(const char* corpus, int rounds)
{
    const Corpus& c = loadCorpus(QString::fromLatin1(corpus));
    Rig one(-1);
    Rig many(-1);
    std::vector<double> yard, single, parallel;
    for (int round = 0; round < rounds; ++round) {
        yard.push_back(secondsFor([&] { yardstick(c); }));
        single.push_back(secondsFor([&] { buildCorpus(one, c, 1); }));
        parallel.push_back(secondsFor([&] { buildCorpus(many, c, 0); }));
    }
    const double y = median(yard);
    std::printf("%-6s %4d icons: yardstick %7.2f ms | --jobs 1 %7.2f ms = %.2fx | default "
                "(%d jobs) %7.2f ms = %.2fx\n",
                corpus, c.summary.icons, y * 1e3, median(single) * 1e3, median(single) / y,
                buildJobs(0), median(parallel) * 1e3, median(parallel) / y);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (const char* name : {"mixed", "large", "tiny"})
        loadCorpus(QString::fromLatin1(name)); // written before any timing
    benchmark::RunSpecifiedBenchmarks();
    std::printf("build / yardstick, medians of interleaved rounds (goals as whole processes, "
                "see vs_floor.sh: --jobs 1 <= 1.1x mixed, <= 1.2x large; default <= 0.6x mixed)\n");
    compareCorpus("mixed", 15);
    compareCorpus("large", 15);
    compareCorpus("tiny", 15);
    benchmark::Shutdown();
    return 0;
}
