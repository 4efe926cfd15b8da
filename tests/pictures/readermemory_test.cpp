// SPDX-License-Identifier: MIT
#include "picturefiles.h"
#include "pictures/pictureahead.h"
#include "pictures/readers.h"

#include <gtest/gtest.h>
#include <limits>
#include <new>
#include <vector>

namespace tessarom {
namespace {

// What a reader left: its result and every element of both buffers it may have touched.
struct Outcome
{
    DecodeResult result;
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint16_t> words;
};

constexpr std::size_t kLooked = 300 * 200; // more than any picture below

Outcome decodeWith(const QString& path, ReaderMemory* memory, bool scratch)
{
    PictureBuffers buffers;
    std::fill_n(buffers.FrameBuffer.get(), kLooked, 0xA5A5A5A5u);
    std::fill_n(buffers.PictureWords.get(), kLooked, std::uint16_t{0x5A5A});
    DecodeTarget target{buffers.FrameBuffer.get(), buffers.PictureWords.get(), kLooked, scratch};
    Outcome o;
    o.result = readPicture(readerForPath(path), path, target, nullptr, nullptr, memory);
    const std::size_t pixels = scratch ? o.result.pixelsWritten : kLooked;
    const std::size_t words = scratch ? o.result.wordsWritten : kLooked;
    o.pixels.assign(buffers.FrameBuffer.get(), buffers.FrameBuffer.get() + pixels);
    o.words.assign(buffers.PictureWords.get(), buffers.PictureWords.get() + words);
    return o;
}

// One reader memory serves a run of pictures of every kind and size, large after small and
// small after large, broken ones among them, and each is read exactly as a reader with
// memory of its own reads it. Into a scratch target (where a reader may decode in place),
// what it reports written is the same too.
TEST(ReaderMemory, ReusedAcrossPicturesReadsEachAsAlone)
{
    test::PictureFolder folder;
    using picgen::PngColour;
    const picgen::Picture big = test::pattern(300, 200, 90);
    const picgen::Picture small = test::pattern(7, 5);
    const QByteArray rgba = picgen::pngFile(big, {PngColour::Rgba, 8});
    const std::vector<QString> paths = {
        folder.write(QStringLiteral("big.png"), rgba),
        folder.write(QStringLiteral("small.png"), picgen::pngFile(small, {PngColour::Rgb, 8})),
        folder.write(QStringLiteral("deep.png"), picgen::pngFile(big, {PngColour::Rgb, 16})),
        folder.write(QStringLiteral("palette.png"),
                     picgen::pngFile(small, {PngColour::Palette, 8, true})),
        folder.write(QStringLiteral("laced.png"),
                     picgen::pngFile(big, {PngColour::Rgba, 8, false, true})),
        folder.write(QStringLiteral("grey.png"), picgen::pngFile(small, {PngColour::GreyAlpha, 8})),
        folder.write(QStringLiteral("cut.png"), rgba.left(rgba.size() / 2)),
        folder.write(QStringLiteral("photo.jpg"), picgen::jpegFile(big, {})),
        folder.write(QStringLiteral("cut.jpg"), picgen::jpegFile(big, {}).left(900)),
        folder.write(QStringLiteral("tiny.jpg"),
                     picgen::jpegFile(small, {picgen::JpegColour::Grey})),
        folder.write(QStringLiteral("big.bmp"), picgen::bmp24(big)),
        folder.write(QStringLiteral("small.bmp"), picgen::bmp24(small)),
        folder.write(QStringLiteral("empty.jpg"), QByteArray()),
        folder.write(QStringLiteral("again.png"), rgba),
    };
    ReaderMemory shared;
    for (const bool scratch : {false, true}) {
        for (const QString& path : paths) {
            SCOPED_TRACE(testing::Message() << path.toStdString() << (scratch ? ", scratch" : ""));
            const Outcome alone = decodeWith(path, nullptr, scratch);
            const Outcome reused = decodeWith(path, &shared, scratch);
            EXPECT_EQ(reused.result.status, alone.result.status);
            EXPECT_EQ(reused.result.reason, alone.result.reason);
            EXPECT_EQ(reused.result.pixelsWritten, alone.result.pixelsWritten);
            EXPECT_EQ(reused.pixels, alone.pixels);
            EXPECT_EQ(reused.words, alone.words);
            if (!scratch) {
                const Outcome inPlace = decodeWith(path, &shared, true);
                EXPECT_EQ(inPlace.result.status, alone.result.status);
                EXPECT_EQ(inPlace.result.pixelsWritten, alone.result.pixelsWritten);
                if (alone.result.status == DecodeStatus::Decoded) {
                    EXPECT_TRUE(std::equal(inPlace.pixels.begin(), inPlace.pixels.end(),
                                           alone.pixels.begin()));
                }
            }
        }
    }
}

// A request that cannot be had leaves the block empty, not sized for what it never got: the
// next request, however small, gets memory of its own, and the next picture read through
// the block is read as it is alone (libpng's rows went to a null block before).
TEST(ReaderMemory, AFailedAllocationLeavesTheBlockUsable)
{
    test::PictureFolder folder;
    const QString png =
        folder.write(QStringLiteral("small.png"),
                     picgen::pngFile(test::pattern(9, 4), {picgen::PngColour::Rgb, 8}));
    for (const std::size_t impossible :
         {std::size_t{1} << 60, std::numeric_limits<std::size_t>::max()}) {
        SCOPED_TRACE(impossible);
        ReaderMemory shared;
        shared.pixels.get(16);
        EXPECT_THROW(shared.pixels.get(impossible), std::bad_alloc);
        EXPECT_THROW(shared.rowStart.get(impossible), std::bad_alloc);
        EXPECT_THROW(shared.file.get(impossible), std::bad_alloc);
        std::uint32_t* const small = shared.pixels.get(64);
        ASSERT_NE(small, nullptr);
        small[63] = 1; // its own memory
        const Outcome alone = decodeWith(png, nullptr, false);
        const Outcome reused = decodeWith(png, &shared, false);
        ASSERT_EQ(alone.result.status, DecodeStatus::Decoded);
        EXPECT_EQ(reused.result.status, alone.result.status);
        EXPECT_EQ(reused.pixels, alone.pixels);
    }
}

} // namespace
} // namespace tessarom
