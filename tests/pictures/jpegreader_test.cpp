// SPDX-License-Identifier: MIT
#include "picgen.h"
#include "pictures/readers.h"
#include "readerfixture.h"

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace tessarom {
namespace {

using picgen::JpegColour;
using picgen::Picture;
using picgen::Rgba;

// Checks the JPEG reader on generated files, with libjpeg itself as the reference where exact
// values matter. Flat colours are compared within the tolerance, while noise must match libjpeg's
// own output exactly. Both ways also check that the 16-bit words agree with the pixels and that
// nothing past the picture's area was written. The remaining tests cover channel and row order,
// headers that must be refused, scan data that ends early, and reading from disk.
constexpr int kTolerance = 4; // JPEG is lossy even on a flat colour

class JpegReaderTest : public ReaderFixture
{
protected:
    DecodeResult decode(const QByteArray& file)
    {
        // The vector ends at the file's last byte, so sanitizers can see a read past it. A
        // QByteArray keeps a terminating null there, which would hide a read one byte too far.
        std::vector<std::uint8_t> exact(file.begin(), file.end());
        return decodeJpeg(exact.data(), exact.size(), target());
    }

    // Every pixel of the picture's area near (red, green, blue), opaque, and its word packed from
    // it.
    void expectFlat(int count, int red, int green, int blue)
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        for (int i = 0; i < count; ++i) {
            const std::uint32_t p = pixel(static_cast<std::size_t>(i));
            ASSERT_LE(std::abs(pixelRed(p) - red), kTolerance) << i;
            ASSERT_LE(std::abs(pixelGreen(p) - green), kTolerance) << i;
            ASSERT_LE(std::abs(pixelBlue(p) - blue), kTolerance) << i;
            ASSERT_EQ(pixelAlpha(p), 255);
            // Packed from the decoded pixel and not from the expected colour, because a difference
            // within the tolerance can cross a 5-bit step: red 200 packs to 25, but 199 to 24.
            ASSERT_EQ(word(static_cast<std::size_t>(i)),
                      PackRgb565(pixelRed(p), pixelGreen(p), pixelBlue(p)));
        }
        EXPECT_TRUE(
            untouchedFrom(static_cast<std::size_t>(count), static_cast<std::size_t>(count)));
    }
};

struct FlatCase
{
    std::string name;
    JpegColour colour;
    bool progressive;
    Rgba sample;          // for CMYK: c0, c1, c2, c3
    int red, green, blue; // expected
};

void PrintTo(const FlatCase& c, std::ostream* os)
{
    *os << c.name;
}

class JpegFlatTest : public JpegReaderTest, public testing::WithParamInterface<FlatCase>
{
};

TEST_P(JpegFlatTest, DecodesTheColour)
{
    const FlatCase& c = GetParam();
    // Ten rows end inside an 8-row block, so the rows JPEG adds to fill the block must not reach
    // the buffers.
    const QByteArray file =
        picgen::jpegFile(Picture(24, 10, c.sample), {c.colour, 95, c.progressive});
    // Stops here if the encoder produced nothing, so that its failure is not taken for the
    // reader's.
    ASSERT_FALSE(file.isEmpty());
    const DecodeResult r = decode(file);
    ASSERT_EQ(r.status, DecodeStatus::Decoded) << r.reason.toStdString();
    EXPECT_EQ(r.width, 24u);
    EXPECT_EQ(r.height, 10u);
    EXPECT_EQ(r.type, 24);
    expectFlat(240, c.red, c.green, c.blue);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, JpegFlatTest,
    testing::Values(
        FlatCase{"Rgb", JpegColour::Rgb, false, {200, 100, 50}, 200, 100, 50},
        FlatCase{"RgbProgressive", JpegColour::Rgb, true, {30, 160, 220}, 30, 160, 220},
        // Grey 128 of (128, 128, 128); red = green = blue.
        FlatCase{"Grey", JpegColour::Grey, false, {128, 128, 128}, 128, 128, 128},
        FlatCase{"GreyProgressive", JpegColour::Grey, true, {60, 60, 60}, 60, 60, 60},
        // red = c0 * c3 / 255: 200 * 128 / 255 = 100, 100 * 128 / 255 = 50, 50 * 128 / 255 = 25
        FlatCase{"Cmyk", JpegColour::Cmyk, false, {200, 100, 50, 128}, 100, 50, 25},
        FlatCase{
            "CmykFullKeepsSamples", JpegColour::Cmyk, false, {200, 100, 50, 255}, 200, 100, 50},
        FlatCase{"CmykZeroIsBlack", JpegColour::Cmyk, false, {200, 100, 50, 0}, 0, 0, 0}),
    [](const testing::TestParamInfo<FlatCase>& p) { return p.param.name; });

TEST_F(JpegReaderTest, GreyPixelsHaveEqualChannels)
{
    Picture p(16, 16);
    p.horizontalGradient({0, 0, 0}, {255, 255, 255});
    ASSERT_EQ(decode(picgen::jpegFile(p, {JpegColour::Grey, 90, false})).status,
              DecodeStatus::Decoded);
    for (std::size_t i = 0; i < 256; ++i) {
        const std::uint32_t q = pixel(i);
        ASSERT_EQ(pixelRed(q), pixelGreen(q));
        ASSERT_EQ(pixelRed(q), pixelBlue(q));
    }
    // Pixels 0 and 15 are the two ends of the top row. Dark on the left and bright on the right
    // shows that the levels are neither inverted nor mirrored.
    EXPECT_LT(pixelRed(pixel(0)), 20);
    EXPECT_GT(pixelRed(pixel(15)), 235);
}

TEST_F(JpegReaderTest, RowsLandTopFirst)
{
    Picture p(16, 32, {255, 0, 0});
    // The colours meet at row 16, a block boundary, so no block mixes them and each half stays
    // nearly flat.
    p.fillRect(0, 16, 16, 16, {0, 0, 255});
    ASSERT_EQ(decode(picgen::jpegFile(p, {JpegColour::Rgb, 95, false})).status,
              DecodeStatus::Decoded);
    // Index 2 * 16 + 5 is column 5 of row 2, in the red half; 29 * 16 + 5 is the same column of
    // row 29, in the blue half.
    EXPECT_GT(pixelRed(pixel(2 * 16 + 5)), 200);
    EXPECT_GT(pixelBlue(pixel(29 * 16 + 5)), 200);
    EXPECT_LT(pixelRed(pixel(29 * 16 + 5)), 40);
}

// What plain libjpeg makes of a file, three bytes a pixel (grey replicated).
std::vector<std::uint8_t> libjpegRgb(const QByteArray& file)
{
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    // The error manager must be in place before the decompressor is created, since creating it can
    // already report an error. The standard one exits the process on a fatal error, so this helper
    // is only for files libjpeg can decode.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    // libjpeg reads straight from these bytes without copying them, so the file must outlive the
    // decompression.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(file.constData()),
                 static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // The output fields are settled by jpeg_start_decompress, so they are read only after it.
    const std::size_t width = cinfo.output_width;
    const auto components = static_cast<std::size_t>(cinfo.output_components);
    std::vector<std::uint8_t> row(width * components);
    std::vector<std::uint8_t> rgb;
    // jpeg_read_scanlines advances output_scanline itself, which is what ends this loop.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW into = row.data();
        jpeg_read_scanlines(&cinfo, &into, 1);
        // Three components are copied in order; with any other count the first sample is repeated
        // three times. That suits grey but would be wrong for CMYK, so the exact cases use only
        // Rgb and Grey.
        for (std::size_t x = 0; x < width; ++x)
            for (std::size_t c = 0; c < 3; ++c)
                rgb.push_back(row[x * components + (components == 3 ? c : 0)]);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return rgb;
}

struct ExactCase
{
    const char* name;
    int width;
    int height;
    JpegColour colour;
    bool progressive;
};

void PrintTo(const ExactCase& c, std::ostream* os)
{
    *os << c.name;
}

class JpegExactTest : public JpegReaderTest, public testing::WithParamInterface<ExactCase>
{
};

// Every pixel and word is exactly what libjpeg decodes, on noise that no rounding hides, at
// widths that end inside a block and inside a vector of pixels.
TEST_P(JpegExactTest, PixelsAreLibjpegsOwn)
{
    const ExactCase& c = GetParam();
    Picture p(c.width, c.height);
    // The fixed seed gives the same noise on every run.
    std::mt19937 random(11);
    // The elements of a braced list are evaluated left to right, so the order of the three draws
    // is fixed as well.
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            p.set(x, y,
                  {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                   static_cast<std::uint8_t>(random()), 255});
    const QByteArray file = picgen::jpegFile(p, {c.colour, 85, c.progressive});
    ASSERT_EQ(decode(file).status, DecodeStatus::Decoded);
    const std::vector<std::uint8_t> rgb = libjpegRgb(file);
    const auto count = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height);
    // Must hold before the loop, which reads up to rgb[3 * count - 1].
    ASSERT_EQ(rgb.size(), 3 * count);
    for (std::size_t i = 0; i < count; ++i) {
        // libjpeg's bytes run red, green, blue, while bgra takes blue first, so the indices go
        // backwards: pixel 2 takes blue from byte 8 and red from byte 6.
        const std::uint32_t expected = bgra(rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 255);
        ASSERT_EQ(pixel(i), expected) << "pixel " << i;
        ASSERT_EQ(word(i), PackRgb565(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2])) << "word " << i;
    }
    EXPECT_TRUE(untouchedFrom(count, count));
}

// The widths 37, 101 and 641 leave 5, 5 and 1 columns in the last 8-wide block.
INSTANTIATE_TEST_SUITE_P(Files, JpegExactTest,
                         testing::Values(ExactCase{"onePixel", 1, 1, JpegColour::Rgb, false},
                                         ExactCase{"oddWidth", 37, 21, JpegColour::Rgb, false},
                                         ExactCase{"progressive", 101, 64, JpegColour::Rgb, true},
                                         ExactCase{"wide", 641, 9, JpegColour::Rgb, false},
                                         ExactCase{"grey", 37, 21, JpegColour::Grey, false}),
                         [](const testing::TestParamInfo<ExactCase>& exact) {
                             return std::string(exact.param.name);
                         });

QByteArray withFrameSize(QByteArray file, int width, int height)
{
    // Finds the baseline frame header, so it works for non-progressive files only; a progressive
    // one uses the marker FF C2.
    const qsizetype sof = file.indexOf("\xFF\xC0");
    // The marker, the segment length and the precision take 5 bytes, then come height and width,
    // high byte first. A width of 1921 is stored as 07 81.
    file[sof + 5] = static_cast<char>(height >> 8);
    file[sof + 6] = static_cast<char>(height);
    file[sof + 7] = static_cast<char>(width >> 8);
    file[sof + 8] = static_cast<char>(width);
    return file;
}

class JpegBrokenTest : public JpegReaderTest, public testing::WithParamInterface<BrokenCase>
{
};

TEST_P(JpegBrokenTest, IsNotDecodedAndTouchesNothing)
{
    const BrokenCase& c = GetParam();
    const DecodeResult r = decode(c.file);
    EXPECT_EQ(r.status, DecodeStatus::NotDecoded);
    EXPECT_TRUE(r.reason.contains(QString::fromUtf8(c.reason))) << r.reason.toStdString();
    // These files must be refused before the first row is written, so both buffers are checked
    // from index 0.
    EXPECT_TRUE(untouchedFrom(0, 0));
}

std::vector<BrokenCase> brokenCases()
{
    const QByteArray good = picgen::jpegFile(Picture(32, 32, {10, 200, 30}), {});
    QByteArray badMarker = good;
    // Seven components would need a segment length of 8 + 3 * 7 = 29. The stored length is left as
    // it was, so libjpeg finds the header inconsistent.
    badMarker[good.indexOf("\xFF\xC0") + 9] = 7; // seven components in the frame header
    // FF DA starts the scan, so cutting there leaves the headers with no picture data. 1921 x 1080
    // is 2074680 pixels, 1080 more than the frame holds.
    return {
        {"Empty", QByteArray(), "empty"},
        {"NotAJpeg", QByteArray("\x89PNG\r\n\x1a\n------------------------"), "libjpeg"},
        {"CutInsideTheHeaders", good.left(good.indexOf("\xFF\xDA")), "libjpeg"},
        {"FrameHeaderCorrupt", badMarker, "libjpeg"},
        {"MorePixelsThanTheFrame", withFrameSize(good, 1921, 1080), "larger than 1920x1080"},
        {"LargestFrameHeader", withFrameSize(good, 4000, 4000), "larger than 1920x1080"},
    };
}

INSTANTIATE_TEST_SUITE_P(Files, JpegBrokenTest, testing::ValuesIn(brokenCases()),
                         [](const testing::TestParamInfo<BrokenCase>& p) { return p.param.name; });

// libjpeg fills a picture whose scan data ends early and warns; the reader keeps that
// picture (its rows are already written by then).
TEST_F(JpegReaderTest, CutInsideTheScanStillDecodes)
{
    const QByteArray good = picgen::jpegFile(Picture(64, 64, {10, 200, 30}), {});
    // With three components the scan header takes 14 bytes from its marker, so a cut at 40 leaves
    // a little coded data, far short of the whole picture.
    const DecodeResult r = decode(good.left(good.indexOf("\xFF\xDA") + 40));
    EXPECT_EQ(r.status, DecodeStatus::Decoded);
    EXPECT_EQ(r.width, 64u);
    EXPECT_TRUE(untouchedFrom(64 * 64, 64 * 64));
}

TEST_F(JpegReaderTest, FilesAreReadAndMissingOnesAreNotOpened)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pic.jpg"));
    EXPECT_EQ(ReadJpeg(path, target()).status, DecodeStatus::NotOpened);
    // A directory gives the same status as a missing file.
    EXPECT_EQ(ReadJpeg(dir.path(), target()).status, DecodeStatus::NotOpened);
    EXPECT_TRUE(untouchedFrom(0, 0));
    ASSERT_TRUE(picgen::writePictureFile(
                    path, picgen::jpegFile(Picture(8, 8, {40, 80, 160}), {JpegColour::Rgb, 95}))
                    .isEmpty());
    EXPECT_EQ(ReadJpeg(path, target()).status, DecodeStatus::Decoded);
    expectFlat(64, 40, 80, 160);
    // The same path now holds text. The buffers still contain the picture decoded above, so only
    // the status is checked.
    ASSERT_TRUE(picgen::writePictureFile(path, QByteArray("not a picture")).isEmpty());
    EXPECT_EQ(ReadJpeg(path, target()).status, DecodeStatus::NotDecoded);
}

} // namespace
} // namespace tessarom
