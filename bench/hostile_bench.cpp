// SPDX-License-Identifier: MIT
// Hostile pictures that must stay cheap: a 1x1 PNG whose image data inflates to 1 GiB is
// decoded (or refused) in well under 0.1 s, since nothing beyond its one row is inflated.
#include "hostileinputs.h"
#include "pictures/picturebuffers.h"
#include "pictures/readers.h"

#include <benchmark/benchmark.h>

using namespace tessarom;

namespace {

PictureBuffers& buffers()
{
    static PictureBuffers buffers;
    return buffers;
}

void BM_DecodePngInflatingTo1GiB(benchmark::State& state)
{
    const QByteArray file = hostile::inflatingPng(std::uint64_t{1} << 30);
    const DecodeTarget target{buffers().FrameBuffer.get(), buffers().PictureWords.get()};
    const auto* data = reinterpret_cast<const std::uint8_t*>(file.constData());
    for (auto _ : state) {
        const DecodeResult r = decodePng(data, static_cast<std::size_t>(file.size()), target);
        if (r.status != DecodeStatus::Decoded) {
            state.SkipWithError("picture not decoded");
            break;
        }
        benchmark::DoNotOptimize(target.pixels[0]);
    }
    state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(BM_DecodePngInflatingTo1GiB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
