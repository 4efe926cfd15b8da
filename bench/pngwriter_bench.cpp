// SPDX-License-Identifier: MIT
// The PNG writer on the same picture as the tool writes it (writePngRgb: level 1, the "up"
// filter on every row) and as tools/picgen writes test pictures (libpng's defaults), each
// an 8-bit RGB file on memory-backed storage. Counters give the file size.
#include "picgen.h"
#include "pictures/pngwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vector>

using namespace tessarom;

namespace {

// Positions and sizes are fractions of the picture, so both benchmarked sizes show the same
// layout: the circle has radius 90 at 480x272 and 360 at 1920x1080.
picgen::Picture testScene(int width, int height)
{
    picgen::Picture p(width, height);
    p.horizontalGradient({255, 0, 80}, {0, 120, 255});
    p.fillCircle(width / 3, height / 2, height / 3, {250, 220, 40, 180});
    // Multiplying before dividing keeps the integer fraction: 480 * 5 / 8 is 300, while 5 / 8 on
    // its own would be 0.
    p.fillRect(width * 5 / 8, height / 5, width / 4, height / 2, {20, 160, 90, 90});
    p.drawText(width / 12, height * 5 / 6, "TESSAROM", 2, {255, 255, 255});
    return p;
}

// Packs the scene row by row, without padding, into the 32-bit pixels writePngRgb takes. Alpha is
// forced to 0xFF and the scene's own is dropped: 255, 0, 80 becomes 0xFFFF0050.
std::vector<std::uint32_t> Pixels(const picgen::Picture& p)
{
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(p.width()) * static_cast<std::size_t>(p.height()));
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const picgen::Rgba c = p.at(x, y);
            pixels.push_back(0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) |
                             c.b);
        }
    return pixels;
}

// The folder is made on the first call, shared by both benchmarks and removed with its files at
// exit. Without a writable /dev/shm it falls back to the temporary folder, and disk speed may then
// show in the times.
QString benchFolder()
{
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/pngwriter_bench-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/pngwriter_bench-XXXXXX"));
    return dir.path();
}

void BM_ToolWriter(benchmark::State& state)
{
    const picgen::Picture picture(
        testScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    // Converted before the loop, so the timing covers only encoding and writing the file.
    const std::vector<std::uint32_t> pixels = Pixels(picture);
    const QString path = benchFolder() + QStringLiteral("/tool.png");
    for (auto _ : state) {
        QString error;
        if (!writePngRgb(path, pixels.data(), picture.width(), picture.height(), &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    }
    // Every iteration writes the same picture to the same path, so the last file stands for all of
    // them.
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
    state.SetItemsProcessed(state.iterations() * picture.width() * picture.height());
}
BENCHMARK(BM_ToolWriter)->Args({480, 272})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_PicgenWriter(benchmark::State& state)
{
    const picgen::Picture picture(
        testScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    const QString path = benchFolder() + QStringLiteral("/picgen.png");
    for (auto _ : state) {
        const QByteArray png = picgen::pngFile(picture, {picgen::PngColour::Rgb, 8});
        // writePictureFile returns its error text, so an empty string means success; an empty png
        // means the encoding failed.
        if (png.isEmpty() || !picgen::writePictureFile(path, png).isEmpty()) {
            state.SkipWithError("not written");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
    state.SetItemsProcessed(state.iterations() * picture.width() * picture.height());
}
BENCHMARK(BM_PicgenWriter)->Args({480, 272})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
