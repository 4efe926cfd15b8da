// SPDX-License-Identifier: MIT
#include "canvasrig.h"
#include "filehelpers.h"
#include "lcd/lcdsurface.h"
#include "pictures/pngwriter.h"
#include "pngreadback.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace tessarom;
using tessarom::test::CanvasRig;
using tessarom::test::readAll;
using tessarom::test::ReadBackPng;
using tessarom::test::readPngBack;

namespace {

// Checks how the frame buffer becomes a screen surface, how that surface is written as PNG and how
// colours look on an RGB565 panel. compose() builds a surface from a CanvasRig, and
// expectSurfacePixelAgrees() holds surfacePixel() to the same result at each position. In these
// tests composite 0 shows a picture at posX, posY and composite 1 shows the frame from the origin,
// with opaque white around either. The PNG tests write pixels with writePngRgb and decode the file
// again; the colour tests compare with values worked out beforehand.
std::vector<std::uint32_t> compose(const CanvasRig& rig, int w, int h)
{
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    composeSurface(rig.view, *rig.buffers, w, h, out.data());
    return out;
}

// The two functions reach a pixel by separate calls, so a change to one has to be made to the
// other. ASSERT_EQ ends the helper at the first difference, which keeps a broken surface from
// printing thousands of messages.
void expectSurfacePixelAgrees(const CanvasRig& rig, const std::vector<std::uint32_t>& out, int w,
                              int h)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(surfacePixel(rig.view, *rig.buffers, x, y),
                      out[static_cast<std::size_t>(y * w + x)])
                << x << "," << y;
}

} // namespace

TEST(LcdSurface, SinglePictureAtItsPosition)
{
    CanvasRig rig;
    rig.view.pictureWidth = 10;
    rig.view.pictureHeight = 10;
    rig.view.posX = 5;
    rig.view.posY = 7;
    // Picture rows lie packed from the start of the buffer, 10 pixels each, and the blue channel
    // holds the pixel's index.
    for (std::uint32_t i = 0; i < 100; ++i)
        rig.buffers->FrameBuffer[i] =
            bgra(static_cast<std::uint8_t>(i), 2, 3, 0); // alpha 0 still painted
    const auto out = compose(rig, 32, 24);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The right and bottom edges are exclusive: 10 pixels from x = 5 end at 14, and 10
            // rows from y = 7 end at 16.
            const bool inside = x >= 5 && x < 15 && y >= 7 && y < 17;
            // Surface pixel (6, 8) is picture pixel (1, 1), index 11, and must be 0xFF03020B:
            // alpha is forced to 0xFF although the source has 0.
            const std::uint32_t expected =
                inside ? 0xFF030200u | static_cast<std::uint32_t>((y - 7) * 10 + (x - 5))
                       : 0xFFFFFFFFu;
            ASSERT_EQ(out[static_cast<std::size_t>(y * 32 + x)], expected) << x << "," << y;
        }
    }
    expectSurfacePixelAgrees(rig, out, 32, 24);
}

// Rows composed a few at a time, as the render writes them, are the rows of the whole
// surface, in both modes, for slices that start above, inside and below the picture.
TEST(LcdSurface, RowsComposeLikeTheWholeSurface)
{
    for (const int composite : {0, 1}) {
        CanvasRig rig;
        rig.view.composite = composite;
        rig.view.frameWidth = 20;
        rig.view.frameHeight = 9;
        rig.view.pictureWidth = 7;
        rig.view.pictureHeight = 5;
        rig.view.posX = 3;
        rig.view.posY = 4;
        // 400 pixels cover both the frame (20 x 9 = 180) and the picture (7 x 5 = 35), so each
        // mode reads distinct values.
        for (std::uint32_t i = 0; i < 400; ++i)
            rig.buffers->FrameBuffer[i] = bgra(static_cast<std::uint8_t>(i), 9, 1, 0);
        // The surface is narrower than the 20-pixel frame and taller than its 9 rows, so the frame
        // is cut off on the right and has background below it.
        const int w = 16, h = 12;
        const auto whole = compose(rig, w, h);
        // The picture covers rows 4 to 8, and the slices touch both of its edges. The slice 9+5
        // asks for rows up to 13 on a surface that ends at 11.
        for (const auto& [first, count] :
             {std::pair{0, 1}, {0, 12}, {3, 2}, {4, 1}, {8, 3}, {9, 5}, {11, 1}}) {
            SCOPED_TRACE(testing::Message()
                         << "mode " << composite << ", rows " << first << "+" << count);
            // The buffer holds only the rows that exist, 3 for the slice 9+5, so
            // composeSurfaceRows has to clip the count itself or it would write past the end.
            const int shown = std::min(count, h - first);
            std::vector<std::uint32_t> rows(static_cast<std::size_t>(w * shown), 0);
            composeSurfaceRows(rig.view, *rig.buffers, w, h, first, count, rows.data());
            EXPECT_TRUE(std::equal(rows.begin(), rows.end(),
                                   whole.begin() + static_cast<std::ptrdiff_t>(first * w)));
        }
    }
}

TEST(LcdSurface, MessageModeShowsTheFrameFromTheOrigin)
{
    CanvasRig rig;
    rig.view.composite = 1;
    rig.view.frameWidth = 6;
    rig.view.frameHeight = 4;
    rig.view.posX = 3; // ignored in message mode
    // Red holds the index plus one, so frame pixel 0 gives 0xFF010000 and pixel 6, the first of
    // row 1, gives 0xFF070000.
    for (std::uint32_t i = 0; i < 24; ++i)
        rig.buffers->FrameBuffer[i] = bgra(0, 0, static_cast<std::uint8_t>(i + 1), 7);
    const auto out = compose(rig, 8, 5);
    EXPECT_EQ(out[0], 0xFF010000u);
    EXPECT_EQ(out[8 + 0], 0xFF070000u); // row 1 starts at frame pixel 6
    EXPECT_EQ(out[6], 0xFFFFFFFFu);     // right of the frame
    EXPECT_EQ(out[4 * 8], 0xFFFFFFFFu); // below the frame
    expectSurfacePixelAgrees(rig, out, 8, 5);
}

// A picture row length far past the buffer (a 65535-wide header) never reads past it.
TEST(LcdSurface, NeverReadsPastTheFrameBuffer)
{
    CanvasRig rig;
    rig.view.pictureWidth = 65535;
    rig.view.pictureHeight = 65535;
    const auto out = compose(rig, 1920, 1080);
    // Row 0 still lies inside the buffer, so it shows buffer content, opaque black, rather than
    // the white background.
    EXPECT_EQ(out[0], 0xFF000000u);
    EXPECT_EQ(out[40 * 1920], 0xFFFFFFFFu); // row 40 starts at pixel 2,621,400: nothing there
    EXPECT_EQ(surfacePixel(rig.view, *rig.buffers, 5, 1000), 0xFFFFFFFFu);
    // A position left of the surface gives the background too, instead of an index before the
    // buffer.
    EXPECT_EQ(surfacePixel(rig.view, *rig.buffers, -1, 0), 0xFFFFFFFFu);
    // A small surface keeps the check pixel by pixel quick; it still crosses row 40, where the
    // buffer runs out.
    expectSurfacePixelAgrees(rig, compose(rig, 64, 64), 64, 64);
}

TEST(PngWriter, FailureNamesThePath)
{
    const std::uint32_t pixel = 0xFF102030u;
    QString error;
    const QString path = QStringLiteral("/nonexistent-folder-for-tessarom/x.png");
    EXPECT_FALSE(writePngRgb(path, &pixel, 1, 1, &error));
    EXPECT_TRUE(error.contains(path));
    EXPECT_FALSE(writePngRgb(path, nullptr, 0, 0, &error));
    // Refused before any row is made.
    const QString huge = QStringLiteral("%1/huge.png").arg(QDir::tempPath());
    // This overload asks a callback for each row. The callback fails the test, so the size has to
    // be refused before it is called.
    EXPECT_FALSE(writePngRgb(
        huge, 20000, 20000, [](int, std::uint32_t*) { FAIL() << "a row was made"; }, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("too large")));
    // The refusal must not leave an empty or partial file behind.
    EXPECT_FALSE(QFileInfo::exists(huge));
}

struct PngSize
{
    const char* name;
    int w;
    int h;
};

// Without this GoogleTest would print the raw bytes of the struct, pointer included.
void PrintTo(const PngSize& size, std::ostream* os)
{
    *os << size.name << " " << size.w << " x " << size.h;
}

class PngRoundTrip : public ::testing::TestWithParam<PngSize>
{
};

// Written in bands deflated side by side and joined; libpng reads back every pixel, which
// also checks the chunk CRCs and the Adler-32 of the joined stream.
TEST_P(PngRoundTrip, ReadsBackEveryPixel)
{
    const auto [name, w, h] = GetParam();
    const auto width = static_cast<std::size_t>(w);
    std::vector<std::uint32_t> pixels(width * static_cast<std::size_t>(h));
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Noisy bands between smooth ones, so some rows deflate to matches and some do not.
        const std::size_t y = i / width;
        // Rows 0 to 15 are smooth, 16 to 31 noise, and so on. The alpha values vary and are mostly
        // not 0xFF, which tests that the writer ignores them.
        pixels[i] = (y / 16) % 2
                        ? static_cast<std::uint32_t>(random())
                        : static_cast<std::uint32_t>(0x40000000u + (i % width) * 0x010203u);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.png"));
    QString error;
    ASSERT_TRUE(writePngRgb(path, pixels.data(), w, h, &error)) << error.toStdString();

    const ReadBackPng png = readPngBack(readAll(path));
    ASSERT_TRUE(png.read);
    // The size is checked before the loop, which indexes the decoded pixels by the size that was
    // written.
    ASSERT_EQ(png.width, static_cast<std::uint32_t>(w));
    ASSERT_EQ(png.height, static_cast<std::uint32_t>(h));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint8_t* p = png.rgba.data() + 4 * i;
        // libpng's bytes come as R, G, B, A; they are put together as 0xAARRGGBB to match the
        // source pixels.
        const std::uint32_t read = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) |
                                   (std::uint32_t{p[1]} << 8) | p[2];
        // The file is expected to be opaque, so the source's alpha is replaced by 0xFF before
        // comparing.
        ASSERT_EQ(read, pixels[i] | 0xFF000000u) << "pixel " << i;
    }
}

// Sizes at the extremes: a single pixel, rows of one pixel, fewer rows than one 16-row band, and
// an odd width and height that do not divide evenly.
INSTANTIATE_TEST_SUITE_P(Sizes, PngRoundTrip,
                         ::testing::Values(PngSize{"onePixel", 1, 1}, PngSize{"oneColumn", 1, 3000},
                                           PngSize{"threeRows", 700, 3},
                                           PngSize{"fullScreen", 1920, 1080},
                                           PngSize{"unevenBands", 4001, 977}),
                         [](const testing::TestParamInfo<PngSize>& size) {
                             return std::string(size.param.name);
                         });

struct DeviceColourRow
{
    const char* name;
    std::uint32_t source; // 0x00RRGGBB
    // Also 0x00RRGGBB; the test adds the opaque alpha that deviceColour returns.
    std::uint32_t shown;
};

class DeviceColours : public ::testing::TestWithParam<DeviceColourRow>
{
};

// Worked out by hand: r5 = r >> 3 shown as r5 << 3 | r5 >> 2, g6 = g >> 2 as g6 << 2 | g6 >> 4.
TEST_P(DeviceColours, AsTheRgb565PanelShowsThem)
{
    EXPECT_EQ(deviceColour(GetParam().source), 0xFF000000u | GetParam().shown);
    // The same colour with alpha 0xFF must give the same result, so the source's alpha has no
    // influence.
    EXPECT_EQ(deviceColour(0xFF000000u | GetParam().source), 0xFF000000u | GetParam().shown);
}

// For 0x123456, red 0x12 >> 3 = 2 shows as 0x10, green 0x34 >> 2 = 13 as 0x34 and blue 0x56 >> 3 =
// 10 as 0x50 | 2 = 0x52. The pairs around 0x08 and 0x80 sit on both sides of a step, and 0xF8FCF8
// shows that the top step reaches full white.
INSTANTIATE_TEST_SUITE_P(
    Rows, DeviceColours,
    ::testing::Values(DeviceColourRow{"black", 0x000000, 0x000000},
                      DeviceColourRow{"white", 0xFFFFFF, 0xFFFFFF},
                      DeviceColourRow{"top565Values", 0xF8FCF8, 0xFFFFFF},
                      DeviceColourRow{"justBelowTheFirstStep", 0x070307, 0x000000},
                      DeviceColourRow{"firstStep", 0x080408, 0x080408},
                      DeviceColourRow{"halfway", 0x808080, 0x848284},
                      DeviceColourRow{"justBelowHalf", 0x7F7F7F, 0x7B7D7B},
                      DeviceColourRow{"pureRed", 0xFF0000, 0xFF0000},
                      DeviceColourRow{"pureGreen", 0x00FF00, 0x00FF00},
                      DeviceColourRow{"pureBlue", 0x0000FF, 0x0000FF},
                      DeviceColourRow{"oddChannels", 0x123456, 0x103452}),
    [](const ::testing::TestParamInfo<DeviceColourRow>& p) { return std::string(p.param.name); });

// A grey ramp 0..15 comes back from the panel in four green steps and two red and blue ones.
TEST(DeviceColours, GreyRampOfSixteen)
{
    std::vector<std::uint32_t> ramp(16);
    for (std::uint32_t v = 0; v < 16; ++v)
        ramp[v] = 0xFF000000u | (v << 16) | (v << 8) | v;
    // Converts the array in place, so the expected values below are worked out from v and not from
    // the ramp.
    applyDeviceColours(ramp.data(), ramp.size());
    for (std::uint32_t v = 0; v < 16; ++v) {
        // Five bits drop the low three, so 0 to 7 become 0 and 8 to 15 become 8; the repeated high
        // bits are still zero this low.
        const std::uint32_t rb = v < 8 ? 0 : 8;
        // Six bits drop only the low two. Grey 13 gives green 12 with red and blue 8, so
        // 0xFF080C08: the greys take on a slight green tint.
        const std::uint32_t g = v / 4 * 4;
        EXPECT_EQ(ramp[v], 0xFF000000u | (rb << 16) | (g << 8) | rb) << "grey " << v;
    }
}
