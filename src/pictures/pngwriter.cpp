// SPDX-License-Identifier: MIT
#include "pictures/pngwriter.h"

#include "app/outputfile.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>
#include <zlib.h>

namespace tessarom {

namespace {

// A band of rows is made, filtered and deflated on a thread of its own when the picture has
// this many bytes for each; a full-screen 1920 x 1080 picture (6.2 MB filtered) goes out in
// eight bands.
constexpr std::size_t kBandBytes = 512 * 1024;
constexpr unsigned kMaxBands = 8;
// Rows go into deflate in blocks of about this size.
constexpr std::size_t kBlockBytes = 64 * 1024;
// IDAT chunks are cut at this size; any cut gives the same stream.
constexpr std::size_t kChunkBytes = 1024 * 1024;
// zlib counts in 32 bits; pictures of more filtered bytes than this are refused.
constexpr std::size_t kMaxFilteredBytes = std::size_t{1} << 30;

void PutBe32(std::vector<unsigned char>& out, std::uint32_t value)
{
    out.push_back(static_cast<unsigned char>(value >> 24));
    out.push_back(static_cast<unsigned char>(value >> 16));
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}

void PutChunk(std::vector<unsigned char>& out, const char (&type)[5], const unsigned char* data,
              std::size_t size)
{
    PutBe32(out, static_cast<std::uint32_t>(size));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    PutBe32(out, static_cast<std::uint32_t>(crc32_z(0, out.data() + typeAt, size + 4)));
}

// Row y as PNG bytes: a filter byte, then each pixel's R, G, B less those of the pixel above
// ("up"), which `above` holds and is given row y's in their place.
void FilterRow(const std::uint32_t* pixels, std::size_t width, unsigned char* above,
               unsigned char* filtered)
{
    filtered[0] = 2;
    unsigned char* out = filtered + 1;
    for (std::size_t x = 0; x < width; ++x) {
        const std::array<unsigned char, 3> rgb = {static_cast<unsigned char>(pixels[x] >> 16),
                                                  static_cast<unsigned char>(pixels[x] >> 8),
                                                  static_cast<unsigned char>(pixels[x])};
        for (std::size_t c = 0; c < 3; ++c) {
            out[3 * x + c] = static_cast<unsigned char>(rgb[c] - above[3 * x + c]);
            above[3 * x + c] = rgb[c];
        }
    }
}

// Rows [first, end) of the picture, filtered and deflated as a raw stream that a sync flush
// ends on a byte boundary (the last band ends the stream), so the bands joined in order are
// one zlib body.
struct Band
{
    std::size_t first = 0;
    std::size_t end = 0;
    bool last = false;
    // Deflate's room, grown without being cleared: deflate writes every byte that is kept.
    std::unique_ptr<unsigned char[]> out;
    std::size_t room = 0;
    std::size_t outSize = 0;
    uLong adler = 1; // of the filtered bytes
    bool ok = false;
    bool outOfMemory = false; // why it is not ok, when it is that

    // Room for n bytes, the first `keep` of the old room kept.
    void makeRoom(std::size_t n, std::size_t keep)
    {
        auto bigger = std::make_unique_for_overwrite<unsigned char[]>(n);
        if (keep > 0)
            std::memcpy(bigger.get(), out.get(), keep);
        out = std::move(bigger);
        room = n;
    }
};

// Deflates `size` bytes into band.out, which grows as needed.
bool Deflate(z_stream& zs, Band& band, const unsigned char* data, std::size_t size, int flush)
{
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size);
    for (;;) {
        const std::size_t written = band.room - zs.avail_out;
        if (zs.avail_out == 0) {
            band.makeRoom(std::max<std::size_t>(2 * band.room, 64 * 1024), written);
            zs.avail_out = static_cast<uInt>(band.room - written);
        }
        zs.next_out = band.out.get() + written;
        const int status = deflate(&zs, flush);
        if (status == Z_STREAM_END)
            return true;
        // Z_BUF_ERROR: no progress was possible with input and room both given.
        if (status != Z_OK)
            return false;
        // Done once all input is in and, for a flush, room is left over.
        if (zs.avail_in == 0 && (flush == Z_NO_FLUSH || zs.avail_out > 0))
            return flush != Z_FINISH;
    }
}

// Any thread may run a band: the row source only reads. Fails on zlib or memory faults.
void EncodeBand(const PngRowSource& rows, std::size_t width, Band& band) noexcept
{
    z_stream zs{};
    // Speed over size: the fastest level; with the "up" filter on every row this deflates
    // screen content about five times faster than libpng's defaults for a file 1.4 times as
    // large.
    if (const int status = deflateInit2(&zs, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        status != Z_OK) {
        band.outOfMemory = status == Z_MEM_ERROR;
        return;
    }
    try {
        const std::size_t stride = 3 * width + 1;
        const std::size_t blockRows = std::max<std::size_t>(1, kBlockBytes / stride);
        std::vector<std::uint32_t> pixels(width);
        std::vector<unsigned char> above(3 * width, 0);
        std::vector<unsigned char> block(blockRows * stride);
        band.makeRoom(deflateBound(&zs, (band.end - band.first) * stride) + 64, 0);
        zs.avail_out = static_cast<uInt>(band.room);
        // The row above the band, which its first row is filtered against.
        if (band.first > 0) {
            rows(static_cast<int>(band.first - 1), pixels.data());
            FilterRow(pixels.data(), width, above.data(), block.data());
        }
        bool ok = true;
        for (std::size_t y = band.first; ok && y < band.end;) {
            const std::size_t n = std::min(blockRows, band.end - y);
            for (std::size_t r = 0; r < n; ++r, ++y) {
                rows(static_cast<int>(y), pixels.data());
                FilterRow(pixels.data(), width, above.data(), block.data() + r * stride);
            }
            band.adler = adler32_z(band.adler, block.data(), n * stride);
            const int flush = y < band.end ? Z_NO_FLUSH : band.last ? Z_FINISH : Z_SYNC_FLUSH;
            ok = Deflate(zs, band, block.data(), n * stride, flush);
        }
        band.outSize = band.room - zs.avail_out;
        band.ok = ok;
    } catch (const std::bad_alloc&) {
        band.ok = false;
        band.outOfMemory = true;
    } catch (...) {
        band.ok = false;
    }
    deflateEnd(&zs);
}

// The whole PNG in memory, or empty when zlib or memory fails (outOfMemory says which).
std::vector<unsigned char> EncodePng(const PngRowSource& rows, std::size_t width,
                                     std::size_t height, bool& outOfMemory)
{
    const std::size_t stride = 3 * width + 1;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t bandCount =
        std::clamp<std::size_t>(stride * height / kBandBytes, 1, std::min(cores, kMaxBands));
    const std::size_t rowsPerBand = (height + bandCount - 1) / bandCount;
    std::vector<Band> bands((height + rowsPerBand - 1) / rowsPerBand);
    for (std::size_t b = 0; b < bands.size(); ++b) {
        bands[b].first = b * rowsPerBand;
        bands[b].end = std::min(height, bands[b].first + rowsPerBand);
        bands[b].last = b + 1 == bands.size();
    }
    {
        std::vector<std::jthread> threads;
        threads.reserve(bands.size());
        for (std::size_t b = 1; b < bands.size(); ++b) {
            try {
                threads.emplace_back(EncodeBand, std::cref(rows), width, std::ref(bands[b]));
            } catch (const std::system_error&) {
                EncodeBand(rows, width, bands[b]);
            }
        }
        EncodeBand(rows, width, bands.front());
    }
    if (!std::all_of(bands.begin(), bands.end(), [](const Band& b) { return b.ok; })) {
        outOfMemory =
            std::any_of(bands.begin(), bands.end(), [](const Band& b) { return b.outOfMemory; });
        return {};
    }

    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    PutBe32(header, static_cast<std::uint32_t>(width));
    PutBe32(header, static_cast<std::uint32_t>(height));
    // 8 bits a sample, RGB, deflate, adaptive filtering, not interlaced.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    PutChunk(png, "IHDR", header.data(), header.size());

    // The zlib body: its header (deflate, 32 KiB window, fastest level), the bands, and the
    // Adler-32 of all the filtered bytes.
    std::vector<unsigned char> body = {0x78, 0x01};
    uLong adler = bands.front().adler;
    for (std::size_t b = 0; b < bands.size(); ++b) {
        body.insert(body.end(), bands[b].out.get(), bands[b].out.get() + bands[b].outSize);
        bands[b].out.reset();
        if (b > 0)
            adler = adler32_combine(adler, bands[b].adler,
                                    static_cast<z_off_t>((bands[b].end - bands[b].first) * stride));
    }
    PutBe32(body, static_cast<std::uint32_t>(adler));
    png.reserve(png.size() + body.size() + 12 * (body.size() / kChunkBytes + 2));
    for (std::size_t at = 0; at < body.size(); at += kChunkBytes)
        PutChunk(png, "IDAT", body.data() + at, std::min(kChunkBytes, body.size() - at));
    PutChunk(png, "IEND", nullptr, 0);
    return png;
}

bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool WritePngRgb(const QString& path, const std::uint32_t* pixels, int w, int h, QString* error)
{
    if (!pixels)
        return Fail(error,
                    QStringLiteral("%1: no picture to write (%2 x %3)").arg(path).arg(w).arg(h));
    const auto width = static_cast<std::size_t>(std::max(w, 0));
    return WritePngRgb(
        path, w, h,
        [&](int y, std::uint32_t* row) {
            std::copy_n(pixels + static_cast<std::size_t>(y) * width, width, row);
        },
        error);
}

bool WritePngRgb(const QString& path, int w, int h, const PngRowSource& rows, QString* error)
{
    return WritePngRgb(path, w, h, rows, error, OutputFile::Options{});
}

bool WritePngRgb(const QString& path, int w, int h, const PngRowSource& rows, QString* error,
                 const OutputFile::Options& options)
{
    if (!rows || w <= 0 || h <= 0)
        return Fail(error,
                    QStringLiteral("%1: no picture to write (%2 x %3)").arg(path).arg(w).arg(h));
    const auto width = static_cast<std::size_t>(w);
    const auto height = static_cast<std::size_t>(h);
    if ((3 * width + 1) * height > kMaxFilteredBytes)
        return Fail(
            error,
            QStringLiteral("%1: picture too large to write (%2 x %3)").arg(path).arg(w).arg(h));
    std::vector<unsigned char> png;
    bool outOfMemory = false;
    try {
        png = EncodePng(rows, width, height, outOfMemory);
    } catch (const std::bad_alloc&) {
        png.clear();
        outOfMemory = true;
    }
    if (png.empty())
        return Fail(error, outOfMemory
                               ? QStringLiteral("%1: not enough memory to encode the PNG").arg(path)
                               : QStringLiteral("%1: PNG encoding failed").arg(path));
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(png.data()),
                                                     static_cast<qsizetype>(png.size()));
    return WriteOutputFile(path, bytes, error, options);
}

} // namespace tessarom
