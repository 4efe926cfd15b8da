// SPDX-License-Identifier: MIT
#include "pictures/placement.h"

#include "pictures/pictureahead.h"
#include "pictures/picturebuffers.h"

#include <algorithm>
#include <cstring>

namespace tessarom {

namespace {

DecodeResult runReader(PictureCanvas& ctx, PictureReader reader, const QString& path,
                       const PictureAhead* ahead)
{
    PictureBuffers& buffers = ctx.buffers;
    DecodeTarget target;
    target.pixels =
        ctx.view.composite != 0 ? buffers.StagingBuffer.get() : buffers.FrameBuffer.get();
    target.words = buffers.PictureWords.get();
    target.wordsInUse = buffers.wordsInUse;
    DecodeResult result =
        ahead ? replayAhead(*ahead, target, ctx.prompter, ctx.pngTrace)
        : ctx.headersOnly
            ? probePicture(reader, path, target, ctx.prompter, ctx.pngTrace, ctx.readerMemory)
            : readPicture(reader, path, target, ctx.prompter, ctx.pngTrace, ctx.readerMemory);
    if (result.wordsCleared)
        buffers.wordsInUse = std::min(result.wordsWritten, kPictureWordCount);
    else
        buffers.markWordsWritten(result.wordsWritten);
    // A decoded picture fills its width x height pixels from the start; a JPEG that fails
    // mid-scan may have written rows of a size it did not report, so assume anything.
    if (result.status == DecodeStatus::Decoded)
        ctx.buffers.markWritten(target.pixels, std::size_t{result.width} * result.height);
    else if (result.status == DecodeStatus::NotDecoded)
        ctx.buffers.markWritten(target.pixels, kFramePixels);
    return result;
}

// The part of the picture that lies on the screen: rows and columns from 0 up to these.
struct Clip
{
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
};

Clip screenClip(const LcdViewState& v)
{
    Clip c;
    if (v.posX < v.frameWidth)
        c.cols = std::min<std::uint32_t>(v.pictureWidth, v.frameWidth - v.posX);
    if (v.posY < v.frameHeight)
        c.rows = std::min<std::uint32_t>(v.pictureHeight, v.frameHeight - v.posY);
    return c;
}

// Columns of row y whose source and destination both lie inside the 32-bit buffers.
std::uint32_t rowSpan(const LcdViewState& v, std::uint32_t cols, std::uint32_t y, std::size_t& d,
                      std::size_t& s)
{
    d = (std::size_t{v.posY} + y) * v.frameWidth + v.posX;
    s = std::size_t{y} * v.pictureWidth;
    if (d >= kFramePixels || s >= kFramePixels)
        return 0;
    return static_cast<std::uint32_t>(
        std::min<std::size_t>({cols, kFramePixels - d, kFramePixels - s}));
}

std::uint8_t mix(std::uint32_t src, std::uint32_t dst, std::uint32_t a)
{
    return static_cast<std::uint8_t>((src * a + dst * (255 - a)) / 255);
}

// Rewrites only the blocks that differ: after the previous clear most of the screen already
// holds the background, so a clear per selection (1024 of them in a build) stays cheap.
// Makes pixels [0, n) the background, rewriting only those that may have changed.
void fillBackground(std::uint32_t* pixels, PictureBuffers::Extent& extent, std::size_t n,
                    std::uint32_t value)
{
    std::fill(pixels, pixels + std::min(extent.dirty, n), value);
    const std::size_t known = std::max(extent.dirty, extent.clean);
    if (known < n)
        std::fill(pixels + known, pixels + n, value);
    extent.dirty = 0;
    extent.clean = n;
}

} // namespace

DecodeResult decodePicture(PictureCanvas& canvas, const QString& path,
                           PictureDescriptor& descriptor, const PictureAhead* ahead)
{
    if (path == QLatin1String("0")) {
        DecodeResult none;
        none.reason = QStringLiteral("no picture");
        return none;
    }
    QString file = path;
    file.remove(QChar(0x000D));
    const PictureReader reader = readerForPath(file);
    if (reader == PictureReader::None) {
        DecodeResult none;
        none.reason = QStringLiteral("unsupported file ending");
        return none;
    }
    const bool useAhead = ahead && ahead->read && ahead->path == path;
    DecodeResult result = runReader(canvas, reader, file, useAhead ? ahead : nullptr);
    const bool sized =
        result.status == DecodeStatus::SizeOnly || result.status == DecodeStatus::Decoded;
    if (!sized)
        return result;
    canvas.view.pictureWidth = static_cast<std::uint16_t>(result.width);
    canvas.view.pictureHeight = static_cast<std::uint16_t>(result.height);
    descriptor.width = result.width;
    descriptor.height = result.height;
    if (result.type != 0)
        descriptor.type = result.type;
    canvas.view.posX = descriptor.x;
    canvas.view.posY = descriptor.y;
    if (canvas.view.composite != 0) {
        if (reader == PictureReader::Png)
            BlendPicture(canvas);
        else
            PlacePicture(canvas);
    }
    return result;
}

bool hasPictureReader(const QString& path)
{
    QString file = path;
    file.remove(QChar(0x000D));
    return readerForPath(file) != PictureReader::None;
}

void requestRepaint(PictureCanvas& canvas)
{
    if (canvas.repaint)
        canvas.repaint->requestRepaint();
}

namespace {

// Calls rowOp(frameRow, stagingRow, n) for every row of the picture that lies on the screen.
template <typename RowOp> void forEachScreenRow(PictureCanvas& ctx, RowOp rowOp)
{
    const LcdViewState& v = ctx.view;
    std::uint32_t* frame = ctx.buffers.FrameBuffer.get();
    // Both placements stay inside the screen area.
    ctx.buffers.markWritten(frame, std::size_t{v.frameWidth} * v.frameHeight);
    const std::uint32_t* staging = ctx.buffers.StagingBuffer.get();
    const Clip clip = screenClip(v);
    for (std::uint32_t y = 0; y < clip.rows; ++y) {
        std::size_t d = 0;
        std::size_t s = 0;
        const std::uint32_t n = rowSpan(v, clip.cols, y, d, s);
        rowOp(frame + d, staging + s, n);
    }
}

} // namespace

void PlacePicture(PictureCanvas& ctx)
{
    forEachScreenRow(ctx, [](std::uint32_t* dst, const std::uint32_t* src, std::uint32_t n) {
        std::memcpy(dst, src, std::size_t{n} * sizeof(std::uint32_t));
    });
}

void BlendPicture(PictureCanvas& ctx)
{
    forEachScreenRow(ctx, [](std::uint32_t* dst, const std::uint32_t* src, std::uint32_t n) {
        // Every pixel is stored, a transparent one unchanged: no branch, so the loop
        // vectorises.
        for (std::uint32_t x = 0; x < n; ++x) {
            const std::uint32_t a = pixelAlpha(src[x]);
            const std::uint32_t d = dst[x];
            const std::uint32_t mixed = bgra(
                mix(pixelBlue(src[x]), pixelBlue(d), a), mix(pixelGreen(src[x]), pixelGreen(d), a),
                mix(pixelRed(src[x]), pixelRed(d), a), static_cast<std::uint8_t>(a));
            dst[x] = a == 0 ? d : mixed;
        }
    });
}

void ClearFrame(PictureCanvas& ctx)
{
    const std::size_t n = std::min<std::size_t>(
        std::size_t{ctx.view.frameWidth} * ctx.view.frameHeight, kFramePixels);
    // Dark brown: red 70, green 41, blue 0, alpha 0.
    const std::uint32_t background = bgra(0, 41, 70, 0);
    fillBackground(ctx.buffers.FrameBuffer.get(), ctx.buffers.frameExtent, n, background);
    fillBackground(ctx.buffers.StagingBuffer.get(), ctx.buffers.stagingExtent, n, background);
    requestRepaint(ctx);
}

} // namespace tessarom
