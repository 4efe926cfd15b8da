// SPDX-License-Identifier: MIT
// Reader throughput on a 480x272 picture (a common small LCD), in pixels per second.
#include "picgen.h"
#include "pictures/picturebuffers.h"
#include "pictures/readers.h"

#include <benchmark/benchmark.h>
#include <vector>

using namespace tessarom;

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 272;

// Fixed coordinates for the 480x272 frame; every reader benchmark encodes this same scene, so
// their figures can be compared.
picgen::Picture testScene()
{
    picgen::Picture p(kWidth, kHeight);
    p.horizontalGradient({255, 0, 80}, {0, 120, 255});
    p.fillCircle(140, 136, 90, {250, 220, 40, 180});
    p.fillRect(300, 60, 140, 150, {20, 160, 90, 90});
    p.drawText(40, 230, "TESSAROM 480X272", 2, {255, 255, 255});
    return p;
}

// Allocated once, on the first call before a timed loop, and reused by every reader, so no
// iteration pays for the allocation.
PictureBuffers& buffers()
{
    static PictureBuffers buffers;
    return buffers;
}

// Times decode alone: the caller has already encoded the file. The temporary passed as file lives
// until this call returns, so data stays valid throughout the loop.
template <typename Decode>
void runReader(benchmark::State& state, const QByteArray& file, Decode decode)
{
    const DecodeTarget target{buffers().FrameBuffer.get(), buffers().PictureWords.get()};
    const auto* data = reinterpret_cast<const std::uint8_t*>(file.constData());
    for (auto _ : state) {
        const DecodeResult r = decode(data, static_cast<std::size_t>(file.size()), target);
        // A refused picture ends the run with an error; otherwise a quick refusal would pass for a
        // fast decode.
        if (r.status != DecodeStatus::Decoded) {
            state.SkipWithError("picture not decoded");
            break;
        }
        benchmark::DoNotOptimize(target.pixels[0]);
    }
    // Items are pixels, 130560 per iteration, while bytes count the encoded file and not the
    // decoded picture.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.SetBytesProcessed(state.iterations() * file.size());
}

void BM_PackRgb565Rows(benchmark::State& state)
{
    // One whole 1920-pixel row of 32-bit pixels packed into words, as a reader's inner loop does.
    std::vector<std::uint32_t> row(kMaxScreenWidth);
    // The odd multiplier, cut to 32 bits, gives each index its own value, so the row is not one
    // flat colour: pixel 0 is 0 and pixel 1 is 0x9E3779B1.
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = static_cast<std::uint32_t>(i * 2654435761u);
    std::vector<std::uint16_t> words(kMaxScreenWidth);
    for (auto _ : state) {
        for (std::size_t i = 0; i < row.size(); ++i)
            words[i] = PackRgb565(pixelRed(row[i]), pixelGreen(row[i]), pixelBlue(row[i]));
        // Nothing reads words afterwards, so without these two calls the compiler could drop the
        // packing.
        benchmark::ClobberMemory();
        benchmark::DoNotOptimize(words.data());
    }
    state.SetItemsProcessed(state.iterations() * kMaxScreenWidth);
}
BENCHMARK(BM_PackRgb565Rows);

void BM_DecodeBmp24(benchmark::State& state)
{
    runReader(state, picgen::bmp24(testScene()), decodeBmp);
}
BENCHMARK(BM_DecodeBmp24);

void BM_DecodeBmp1(benchmark::State& state)
{
    runReader(state, picgen::bmp1(testScene(), {0, 0, 0}, {255, 255, 255}), decodeBmp);
}
BENCHMARK(BM_DecodeBmp1);

void BM_DecodeJpeg(benchmark::State& state)
{
    runReader(state, picgen::jpegFile(testScene(), {picgen::JpegColour::Rgb, 90, false}),
              decodeJpeg);
}
BENCHMARK(BM_DecodeJpeg);

void BM_DecodeJpegProgressive(benchmark::State& state)
{
    // Differs from BM_DecodeJpeg only in the last flag, so the gap between the two is the cost of
    // progressive decoding.
    runReader(state, picgen::jpegFile(testScene(), {picgen::JpegColour::Rgb, 90, true}),
              decodeJpeg);
}
BENCHMARK(BM_DecodeJpegProgressive);

void BM_DecodePngRgb(benchmark::State& state)
{
    runReader(state, picgen::pngFile(testScene(), {picgen::PngColour::Rgb, 8}), decodePng);
}
BENCHMARK(BM_DecodePngRgb);

void BM_DecodePngRgba(benchmark::State& state)
{
    runReader(state, picgen::pngFile(testScene(), {picgen::PngColour::Rgba, 8}), decodePng);
}
BENCHMARK(BM_DecodePngRgba);

} // namespace

BENCHMARK_MAIN();
