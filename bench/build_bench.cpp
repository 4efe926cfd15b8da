// SPDX-License-Identifier: MIT
// A whole flash build of a 1023-icon project against decoding the same files alone.
#include "bmpwriter.h"
#include "flash/flashbuild.h"
#include "flash/flashimage.h"
#include "flash/pictureworkspace.h"
#include "jpegwriter.h"
#include "lcd/screentable.h"
#include "picture.h"
#include "picturefile.h"
#include "pictures/picturebuffers.h"
#include "pictures/readers.h"
#include "pngwriter.h"
#include "project/parameterimage.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace tessarom;

namespace {

constexpr int kIcons = 1023;

struct Icon
{
    QString path;
    int kind = 0;
};

// The generated project, written once: pictures of every kind the readers take.
struct Project
{
    QTemporaryDir dir;
    std::unique_ptr<ParameterImage> image = std::make_unique<ParameterImage>();
    std::vector<Icon> icons;
    std::uint64_t pixels = 0;
    std::uint64_t dataBytes = 0;
};

picgen::Picture Drawing(int w, int h, int seed)
{
    picgen::Picture p(w, h);
    p.horizontalGradient({static_cast<std::uint8_t>(seed * 37), 40, 200, 255},
                         {10, static_cast<std::uint8_t>(seed * 11), 60, 90});
    p.fillCircle(w / 2, h / 2, std::min(w, h) / 3, {250, 220, 40, 180});
    return p;
}

QByteArray Encode(int kind, const picgen::Picture& p)
{
    switch (kind) {
    case 0:
        return picgen::Png(p, {picgen::PngColour::Rgba, 8, false, false});
    case 1:
        return picgen::Png(p, {picgen::PngColour::Rgb, 8, false, false});
    case 2:
        return picgen::Png(p, {picgen::PngColour::Palette, 8, true, false});
    case 3:
        return picgen::Jpeg(p, {});
    case 4:
        return picgen::Bmp24(p);
    default:
        return picgen::Bmp1(p, {0, 0, 0}, {255, 255, 255});
    }
}

const char* Ending(int kind)
{
    return kind <= 2 ? ".png" : kind == 3 ? ".jpg" : ".bmp";
}

Project& Generated()
{
    static Project project = [] {
        Project p;
        static const int kSizes[][2] = {{16, 16}, {24, 24}, {32, 32}, {48, 32},
                                        {64, 48}, {40, 40}, {56, 56}};
        p.image->setIconCount(kIcons);
        for (int n = 1; n <= kIcons; ++n) {
            const int kind = n % 6;
            int w = kSizes[n % 7][0];
            int h = kSizes[n % 7][1];
            if (n % 100 == 0) {
                w = 480;
                h = 272;
            }
            const QString rel =
                QStringLiteral("/pics/%1%2").arg(n).arg(QLatin1String(Ending(kind)));
            const QString full = p.dir.path() + rel;
            if (n == 1)
                QDir().mkpath(p.dir.path() + QStringLiteral("/pics"));
            picgen::WritePictureFile(full, Encode(kind, Drawing(w, h, n)));
            p.image->setIconNumber(n, static_cast<std::uint16_t>(n));
            p.image->setIconPicturePath(n, rel);
            p.image->setIconXS(n, static_cast<std::uint16_t>(n % 50));
            p.icons.push_back({full, kind});
            const auto area = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
            p.pixels += area;
            p.dataBytes += kind == 5 ? area / 8 : area * 2;
        }
        if (p.dataBytes >= flash::kDataSize)
            std::fprintf(stderr, "generated project does not fit: %llu bytes\n",
                         static_cast<unsigned long long>(p.dataBytes));
        return p;
    }();
    return project;
}

struct Rig : PictureWorkspace
{
    explicit Rig(int lcdType)
    {
        // With an LCD window ClearFrame works on its frame for every icon; tessarom-cli build
        // has none (frame 0 x 0), like every headless build.
        if (const ScreenResolution* screen = ScreenForType(lcdType)) {
            view.frameWidth = static_cast<std::uint32_t>(screen->width);
            view.frameHeight = static_cast<std::uint32_t>(screen->height);
        }
    }
};

Rig& HeadlessRig()
{
    static Rig rig(-1);
    return rig;
}

Rig& LcdRig()
{
    static Rig rig(kFallbackLcdType);
    return rig;
}

std::uint32_t BuildOnce(Rig& rig)
{
    const Project& p = Generated();
    return RunFlashBuild(rig.ctx, rig.descriptor, *p.image, p.dir.path()).finalAddr;
}

int DecodeOnce()
{
    Rig& rig = HeadlessRig();
    const DecodeTarget target{rig.buffers->FrameBuffer.get(), rig.buffers->PictureWords.get()};
    int decoded = 0;
    for (const Icon& icon : Generated().icons) {
        DecodeResult r;
        if (icon.kind <= 2)
            r = ReadPng(icon.path, target, nullptr);
        else if (icon.kind == 3)
            r = ReadJpeg(icon.path, target);
        else
            r = ReadBmp(icon.path, target, nullptr);
        decoded += r.status == DecodeStatus::Decoded;
    }
    return decoded;
}

void RunBuildBenchmark(benchmark::State& state, Rig& rig)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildOnce(rig));
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(Generated().pixels),
                                                    benchmark::Counter::kIsIterationInvariantRate);
    state.counters["dataBytes"] = static_cast<double>(Generated().dataBytes);
}

// The whole build as tessarom-cli build runs it.
void BM_FlashBuild(benchmark::State& state)
{
    RunBuildBenchmark(state, HeadlessRig());
}
// The same pass with a 480 x 272 LCD window behind it, as "GET BIN" runs it.
void BM_FlashBuildWithLcdFrame(benchmark::State& state)
{
    RunBuildBenchmark(state, LcdRig());
}

void BM_DecodeOnly(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeOnce());
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(Generated().pixels),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_FlashBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlashBuildWithLcdFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond);

template <typename F> double Seconds(F f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Generated();
    benchmark::RunSpecifiedBenchmarks();
    // Best of interleaved rounds, so that every side sees the same machine load.
    double build = 1e30;
    double lcdBuild = 1e30;
    double decode = 1e30;
    for (int round = 0; round < 10; ++round) {
        build = std::min(build, Seconds([] { BuildOnce(HeadlessRig()); }));
        lcdBuild = std::min(lcdBuild, Seconds([] { BuildOnce(LcdRig()); }));
        decode = std::min(decode, Seconds(DecodeOnce));
    }
    std::printf("build %.1f ms, decode alone %.1f ms, ratio %.2f (goal <= 1.30)\n", build * 1e3,
                decode * 1e3, build / decode);
    std::printf("build with a 480x272 LCD frame %.1f ms, ratio %.2f\n", lcdBuild * 1e3,
                lcdBuild / decode);
    benchmark::Shutdown();
    return 0;
}
