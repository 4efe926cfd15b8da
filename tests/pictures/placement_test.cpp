// SPDX-License-Identifier: MIT
#include "canvasrig.h"
#include "picturefiles.h"

using namespace tessarom;
using tessarom::test::CanvasRig;

namespace {

// Drives ClearFrame, PlacePicture and BlendPicture on a CanvasRig and compares the pixels left in
// its buffers with values worked out here. The placement tests go through stage, which clears the
// screen and then fills StagingBuffer; the call under test carries that picture into FrameBuffer,
// where frame reads it back. The clearing tests call ClearFrame again after different writers have
// changed the buffers, and they depend on markWritten being told about direct writes. Pixels past
// the screen's area are checked too, since they must keep their value.
constexpr std::uint32_t kBackground = bgra(0, 41, 70, 0);

// A message-mode rig on a w x h screen with a w0 x h0 picture in StagingBuffer whose pixel
// (x, y) is bgra(x, y, 1, alpha).
void stage(CanvasRig& rig, std::uint32_t screenW, std::uint32_t screenH, std::uint16_t w,
           std::uint16_t h, std::uint8_t alpha = 255)
{
    rig.view.composite = 1;
    rig.view.frameWidth = screenW;
    rig.view.frameHeight = screenH;
    // The screen size has to be set before this call, and the picture has to be stored after it,
    // because ClearFrame fills StagingBuffer with the background as well.
    ClearFrame(rig.ctx);
    rig.view.pictureWidth = w;
    rig.view.pictureHeight = h;
    // Picture rows lie w pixels apart in StagingBuffer, whatever the screen width. The casts keep
    // coordinates exact up to 255, enough for the 200 x 80 picture.
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            rig.buffers->StagingBuffer[y * w + x] =
                bgra(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 1, alpha);
}

std::uint32_t frame(const CanvasRig& rig, std::uint32_t x, std::uint32_t y)
{
    // FrameBuffer rows are frameWidth apart, so the result is only meaningful while the view keeps
    // the width the frame was drawn with.
    return rig.buffers->FrameBuffer[y * rig.view.frameWidth + x];
}

struct EdgeRow
{
    const char* name;
    bool blend;
    std::uint16_t posX;
    std::uint16_t posY;
};

class PlacementEdges : public ::testing::TestWithParam<EdgeRow>
{
};

} // namespace

// A 200 x 80 picture on a 96 x 64 screen is cut at the right and bottom edges: nothing of
// it spills into the following rows, and rows below the screen stay untouched.
TEST_P(PlacementEdges, CutAtTheScreenEdge)
{
    const EdgeRow& row = GetParam();
    CanvasRig rig;
    stage(rig, 96, 64, 200, 80);
    rig.view.posX = row.posX;
    rig.view.posY = row.posY;
    if (row.blend)
        BlendPicture(rig.ctx);
    else
        PlacePicture(rig.ctx);
    for (std::uint32_t y = 0; y < 64; ++y) {
        for (std::uint32_t x = 0; x < 96; ++x) {
            // No right or bottom limit is needed: even at 50,30 the picture would reach 250,110,
            // beyond the 96 x 64 screen. At 96,64 or 200,10 no pixel is covered and the whole
            // screen must stay background. The staged alpha is 255, so blending and placing share
            // one expectation.
            const bool covered = x >= row.posX && y >= row.posY;
            const std::uint32_t expected =
                covered ? bgra(static_cast<std::uint8_t>(x - row.posX),
                               static_cast<std::uint8_t>(y - row.posY), 1, 255)
                        : kBackground;
            ASSERT_EQ(frame(rig, x, y), expected) << "at " << x << "," << y;
        }
    }
    // Index 6144 is the first pixel that ClearFrame left alone, so a nonzero value means a row was
    // drawn past the bottom edge.
    EXPECT_EQ(rig.buffers->FrameBuffer[96 * 64], 0u); // the row after the screen
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PlacementEdges,
    ::testing::Values(EdgeRow{"placeOrigin", false, 0, 0}, EdgeRow{"placeInset", false, 50, 30},
                      EdgeRow{"blendOrigin", true, 0, 0}, EdgeRow{"blendInset", true, 50, 30},
                      EdgeRow{"placeOffScreen", false, 96, 64},
                      EdgeRow{"blendOffScreen", true, 200, 10}),
    [](const ::testing::TestParamInfo<EdgeRow>& p) { return std::string(p.param.name); });

TEST(PlacePicture, CopiesAlphaToo)
{
    CanvasRig rig;
    stage(rig, 16, 16, 2, 2, 7);
    PlacePicture(rig.ctx);
    // An alpha of 7 would nearly vanish in a blend; here it must arrive unchanged, which shows
    // that placing copies whole pixels.
    EXPECT_EQ(pixelAlpha(frame(rig, 1, 1)), 7);
}

// One source and one destination value serve blue, green and red alike, so a row describes a
// single channel sum and the resulting alpha.
struct BlendRow
{
    std::uint8_t alpha;
    std::uint8_t source;
    std::uint8_t destination;
    std::uint8_t expected;
    std::uint8_t expectedAlpha;
};

class BlendTable : public ::testing::TestWithParam<BlendRow>
{
};

TEST_P(BlendTable, IntegerBlend)
{
    const BlendRow& row = GetParam();
    CanvasRig rig;
    stage(rig, 4, 4, 1, 1);
    // Written after stage, whose clear would overwrite it. The alpha of 9 matches no source alpha
    // in the table, so the row with source alpha 0 can show that the destination pixel is kept
    // whole, while the other rows end with the source's alpha.
    rig.buffers->FrameBuffer[0] = bgra(row.destination, row.destination, row.destination, 9);
    rig.buffers->StagingBuffer[0] = bgra(row.source, row.source, row.source, row.alpha);
    BlendPicture(rig.ctx);
    const std::uint32_t p = rig.buffers->FrameBuffer[0];
    EXPECT_EQ(pixelBlue(p), row.expected);
    EXPECT_EQ(pixelGreen(p), row.expected);
    EXPECT_EQ(pixelRed(p), row.expected);
    EXPECT_EQ(pixelAlpha(p), row.expectedAlpha);
}

// 128 * 200 / 255 = 100.39 -> 100; (200*128 + 100*127) / 255 = 150.19 -> 150.
INSTANTIATE_TEST_SUITE_P(
    Rows, BlendTable,
    ::testing::Values(BlendRow{128, 200, 0, 100, 128}, BlendRow{128, 255, 0, 128, 128},
                      BlendRow{255, 77, 200, 77, 255}, BlendRow{0, 77, 200, 200, 9},
                      BlendRow{128, 200, 100, 150, 128}, BlendRow{1, 255, 0, 1, 1}),
    [](const auto& p) {
        // alpha 128, source 200 over 0 -> Alpha128_200over0
        const BlendRow& r = p.param;
        // Test names must be unique within the suite, so a new row needs a different mix of alpha,
        // source and destination.
        return "Alpha" + std::to_string(r.alpha) + "_" + std::to_string(r.source) + "over" +
               std::to_string(r.destination);
    });

struct ClearRow
{
    std::uint32_t width;
    std::uint32_t height;
    // Width times height, capped at kFramePixels. For 65536 x 65536 the product is 2^32, which is
    // 0 in 32 bits, so that row fails if the area is computed too narrowly.
    std::size_t filled; // pixels from the start
};

class ClearFrameSizes : public ::testing::TestWithParam<ClearRow>
{
};

TEST_P(ClearFrameSizes, FillsBothBuffersClampedToTheBuffer)
{
    const ClearRow& row = GetParam();
    CanvasRig rig;
    rig.view.frameWidth = row.width;
    rig.view.frameHeight = row.height;
    ClearFrame(rig.ctx);
    EXPECT_EQ(rig.repaint.count, 1);
    for (std::size_t i : {std::size_t{0}, row.filled / 2, row.filled - 1}) {
        EXPECT_EQ(rig.buffers->FrameBuffer[i], kBackground);
        EXPECT_EQ(rig.buffers->StagingBuffer[i], kBackground);
    }
    // Checks the channels one by one against literal numbers, since the comparisons above use a
    // constant that itself comes from bgra.
    const std::uint32_t b = rig.buffers->FrameBuffer[0];
    EXPECT_EQ(pixelBlue(b), 0);
    EXPECT_EQ(pixelGreen(b), 41);
    EXPECT_EQ(pixelRed(b), 70);
    EXPECT_EQ(pixelAlpha(b), 0);
    // A size that fills the buffer has no following pixel to look at.
    if (row.filled < kFramePixels) {
        EXPECT_EQ(rig.buffers->FrameBuffer[row.filled], 0u);
        EXPECT_EQ(rig.buffers->StagingBuffer[row.filled], 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ClearFrameSizes,
    ::testing::Values(ClearRow{96, 64, 96 * 64}, ClearRow{1920, 1080, kFramePixels},
                      ClearRow{5000, 5000, kFramePixels}, ClearRow{65536, 65536, kFramePixels}),
    [](const auto& p) {
        return "Screen" + std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
    });

// A second clear restores every pixel written since the last one, whoever wrote it: a
// decode, a placement, or code that says so with markWritten.
TEST(ClearFrame, RestoresPixelsChangedSinceTheLastClear)
{
    test::PictureFolder folder;
    const QString bmp = folder.write(QStringLiteral("a.bmp"), picgen::bmp24(test::pattern(30, 20)));
    enum Writer
    {
        Decode,
        Place,
        Marked
    };
    for (const Writer writer : {Decode, Place, Marked}) {
        CanvasRig rig;
        rig.view.frameWidth = 100;
        rig.view.frameHeight = 7; // 700 pixels
        ClearFrame(rig.ctx);
        if (writer == Decode) {
            decodePicture(rig.ctx, bmp, rig.descriptor); // 600 pixels of FrameBuffer
        } else if (writer == Place) {
            // stage clears once more and writes the picture to StagingBuffer directly;
            // PlacePicture is then the writer of FrameBuffer whose change the last clear has to
            // notice.
            stage(rig, 100, 7, 30, 7);
            PlacePicture(rig.ctx);
        } else {
            // These pixels differ from the background in alpha alone, and they sit at both ends of
            // the range as well as inside it.
            for (std::size_t i :
                 {std::size_t{0}, std::size_t{255}, std::size_t{600}, std::size_t{699}})
                rig.buffers->FrameBuffer[i] = bgra(0, 41, 70, 1);
            rig.buffers->markWritten(rig.buffers->FrameBuffer.get(), 700);
        }
        for (std::size_t i : {std::size_t{0}, std::size_t{300}, std::size_t{699}})
            rig.buffers->StagingBuffer[i] = 0xFFFFFFFFu;
        // The second argument is the end of the written range, one past the last pixel. Direct
        // writes have to be announced like this before the next clear.
        rig.buffers->markWritten(rig.buffers->StagingBuffer.get(), 700);
        rig.buffers->FrameBuffer[700] = 5; // beyond the screen: kept
        ClearFrame(rig.ctx);
        for (std::size_t i = 0; i < 700; ++i) {
            ASSERT_EQ(rig.buffers->FrameBuffer[i], kBackground) << writer << " " << i;
            ASSERT_EQ(rig.buffers->StagingBuffer[i], kBackground) << writer << " " << i;
        }
        EXPECT_EQ(rig.buffers->FrameBuffer[700], 5u);
    }
}

// A larger screen after a clear gets its new pixels cleared as well.
TEST(ClearFrame, ClearsTheWholeOfALargerScreen)
{
    CanvasRig rig;
    rig.view.frameWidth = 10;
    rig.view.frameHeight = 10;
    ClearFrame(rig.ctx);
    // Pixel 150 lies outside the first screen of 100 pixels but inside the second of 200. The
    // second clear must therefore restore it and also fill its neighbours, which no clear has
    // reached yet.
    rig.buffers->FrameBuffer[150] = 7;
    rig.buffers->markWritten(rig.buffers->FrameBuffer.get(), 151);
    rig.view.frameHeight = 20;
    ClearFrame(rig.ctx);
    for (std::size_t i = 0; i < 200; ++i)
        ASSERT_EQ(rig.buffers->FrameBuffer[i], kBackground) << i;
}
