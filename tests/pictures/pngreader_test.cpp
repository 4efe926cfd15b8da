// SPDX-License-Identifier: MIT
#include "hostileinputs.h"
#include "picgen.h"
#include "pictures/readers.h"
#include "readerfixture.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <ostream>
#include <string>

namespace tessarom {
namespace {

using picgen::Picture;
using picgen::PngColour;
using picgen::PngFormat;
using picgen::Rgba;

// Feeds generated PNG files to decodePng and ReadPng and checks status, size, both pixel outputs
// and the trace text. Most tests build a small checkerboard with picgen, decode it into the
// fixture's target and compare each pixel with the picture it came from. Refused files must give a
// reason and leave the target untouched, which is checked for formats that are not accepted and
// for damaged or oversized files. The two colours here differ in alpha, half against full, so a
// lost alpha channel shows.
constexpr Rgba kA{200, 100, 48, 128};
constexpr Rgba kB{16, 224, 128, 255};

// Two colours in a checkerboard, so even a 1-bit palette holds them.
Picture checkerPicture(int width = 5, int height = 3)
{
    // Pixel 0,0 is kA because its coordinate sum is even; the file reading test relies on that.
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.set(x, y, (x + y) % 2 ? kB : kA);
    return p;
}

QString readAll(std::FILE* f)
{
    // The stream was just written, and C requires a repositioning call before reading from it. The
    // file stays open, so the caller closes it.
    std::rewind(f);
    std::string text;
    // c is an int so that a 0xFF byte is not mistaken for EOF.
    for (int c; (c = std::fgetc(f)) != EOF;)
        text.push_back(static_cast<char>(c));
    return QString::fromStdString(text);
}

class PngReaderTest : public ReaderFixture
{
protected:
    DecodeResult decode(const QByteArray& file)
    {
        return decodePng(bytes(file), static_cast<std::size_t>(file.size()), target());
    }
};

// One way of storing the checkerboard and what the decoder should make of it; alphaCarried matters
// only when status is Decoded.
struct FormatCase
{
    PngColour colour;
    int depth;
    bool transparency;
    bool interlaced;
    DecodeStatus status;
    bool alphaCarried; // else every pixel is opaque
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << "colour type " << static_cast<int>(c.colour) << ", " << c.depth << " bits";
}

std::string formatName(const testing::TestParamInfo<FormatCase>& p)
{
    // Indexed by the PNG colour type number. Types 1 and 5 do not exist in the format, so their
    // places are blank to keep the others aligned.
    static const char* const names[] = {"Grey", "", "Rgb", "Palette", "GreyAlpha", "", "Rgba"};
    const FormatCase& c = p.param;
    return std::string(names[static_cast<int>(c.colour)]) + std::to_string(c.depth) +
           (c.transparency ? "Trns" : "") + (c.interlaced ? "Interlaced" : "");
}

class PngFormatTest : public PngReaderTest, public testing::WithParamInterface<FormatCase>
{
};

TEST_P(PngFormatTest, DecodesColourAndRefusesGrey)
{
    const FormatCase& c = GetParam();
    const Picture p = checkerPicture();
    const QByteArray file = picgen::pngFile(p, {c.colour, c.depth, c.transparency, c.interlaced});
    ASSERT_FALSE(file.isEmpty());
    const DecodeResult r = decode(file);
    ASSERT_EQ(r.status, c.status) << r.reason.toStdString();
    // A refused format ends the test here: it must explain itself and must not have written a
    // single pixel or word.
    if (r.status != DecodeStatus::Decoded) {
        EXPECT_FALSE(r.reason.isEmpty());
        EXPECT_TRUE(untouchedFrom(0, 0));
        return;
    }
    EXPECT_EQ(r.width, 5u);
    EXPECT_EQ(r.height, 3u);
    // The type stays 24 for every decoded row, 1-bit palettes and 16-bit RGBA included, so it does
    // not tell the file's own depth.
    EXPECT_EQ(r.type, 24);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const std::size_t i = static_cast<std::size_t>(y * p.width() + x);
            const Rgba e = p.at(x, y);
            // For an opaque format the expected alpha is 255 even where the source colour kA has
            // 128, since the file had no place to store it.
            EXPECT_EQ(pixel(i), bgra(e.b, e.g, e.r, c.alphaCarried ? e.a : 255)) << x << "," << y;
            EXPECT_EQ(word(i), PackRgb565(e.r, e.g, e.b)) << x << "," << y;
        }
    // The picture has 5 * 3 = 15 pixels, so 15 is the first index past it. A result of
    // kFramePixels means the search ran to the end without finding a written pixel.
    EXPECT_EQ(firstPixelWrittenFrom(15), kFramePixels);
    EXPECT_EQ(word(15), 0); // PictureWords is cleared beyond the picture
    EXPECT_EQ(word(kPictureWordCount - 1), 0);
}

using S = DecodeStatus;
INSTANTIATE_TEST_SUITE_P(
    Formats, PngFormatTest,
    testing::Values(FormatCase{PngColour::Grey, 1, false, false, S::NotDecoded, false},
                    FormatCase{PngColour::Grey, 2, false, false, S::NotDecoded, false},
                    FormatCase{PngColour::Grey, 4, false, false, S::NotDecoded, false},
                    FormatCase{PngColour::Grey, 8, false, false, S::NotDecoded, false},
                    FormatCase{PngColour::Grey, 16, false, false, S::NotDecoded, false},
                    FormatCase{PngColour::GreyAlpha, 8, false, false, S::NotDecoded, false},
                    FormatCase{PngColour::GreyAlpha, 16, false, false, S::NotDecoded, false},
                    FormatCase{PngColour::Palette, 1, false, false, S::Decoded, false},
                    FormatCase{PngColour::Palette, 2, false, false, S::Decoded, false},
                    FormatCase{PngColour::Palette, 4, false, false, S::Decoded, false},
                    FormatCase{PngColour::Palette, 8, false, false, S::Decoded, false},
                    FormatCase{PngColour::Palette, 1, true, false, S::Decoded, true},
                    FormatCase{PngColour::Palette, 2, true, false, S::Decoded, true},
                    FormatCase{PngColour::Palette, 4, true, false, S::Decoded, true},
                    FormatCase{PngColour::Palette, 8, true, false, S::Decoded, true},
                    FormatCase{PngColour::Rgb, 8, false, false, S::Decoded, false},
                    FormatCase{PngColour::Rgb, 16, false, false, S::Decoded, false},
                    FormatCase{PngColour::Rgb, 8, false, true, S::Decoded, false},
                    FormatCase{PngColour::Rgba, 8, false, false, S::Decoded, true},
                    FormatCase{PngColour::Rgba, 16, false, false, S::Decoded, true},
                    FormatCase{PngColour::Rgba, 16, false, true, S::Decoded, true}),
    formatName);

TEST_F(PngReaderTest, MissingFileTracesTheOpenAndNothingElse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing.png"));
    std::FILE* trace = std::tmpfile();
    ASSERT_NE(trace, nullptr);
    const DecodeResult r = ReadPng(path, target(), trace);
    EXPECT_EQ(r.status, DecodeStatus::NotOpened);
    // The "open ok" line appears although the open fails, so it is no sign of success; the error
    // line after it is. The match is exact, line endings included.
    EXPECT_EQ(readAll(trace),
              QStringLiteral("enter here %1 \r\nopen ok\r\nfile open error\r\n").arg(path));
    std::fclose(trace);
    // A directory exists but cannot be read as a picture, and it must give the same status. This
    // call also shows that the trace may be null.
    EXPECT_EQ(ReadPng(dir.path(), target(), nullptr).status, DecodeStatus::NotOpened);
    EXPECT_TRUE(untouchedFrom(0, 0));
}

TEST_F(PngReaderTest, FileReadTracesEveryStep)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pic.png"));
    ASSERT_TRUE(
        picgen::writePictureFile(path, picgen::pngFile(checkerPicture(), {PngColour::Rgb, 8}))
            .isEmpty());
    std::FILE* trace = std::tmpfile();
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(ReadPng(path, target(), trace).status, DecodeStatus::Decoded);
    const QString text = readAll(trace);
    std::fclose(trace);
    // The anchors make the pattern cover the whole trace, so an extra line fails. The row_pointers
    // number varies from run to run and is matched by shape only, and the path is escaped because
    // it may hold characters with a meaning in a pattern.
    const QRegularExpression expected(
        QStringLiteral("\\Aenter here %1 \r\nopen ok\r\nstart to read file\r\nreading...\r\n"
                       "png data ready\r\nrow_pointers:-?\\d+,png_width:5,png_height:3,"
                       "channels:3,color depth:8,color type:2\r\nend 1\r\nend 2\r\n\\z")
            .arg(QRegularExpression::escape(path)));
    EXPECT_TRUE(expected.match(text).hasMatch()) << text.toStdString();
    EXPECT_EQ(pixel(0), bgra(kA.b, kA.g, kA.r, 255));
}

TEST_F(PngReaderTest, SixteenBitSamplesAreReducedToTheirHighByte)
{
    Picture p(2, 1);
    // Every channel has its own value, so a swapped pair or a byte taken from the wrong sample
    // shows: red 0x12 and blue 0x56 must change places in the bgra order.
    p.set(0, 0, {0x12, 0x34, 0x56, 0x78});
    p.set(1, 0, {0xFF, 0x00, 0x80, 0xFF});
    ASSERT_EQ(decode(picgen::pngFile(p, {PngColour::Rgba, 16})).status, DecodeStatus::Decoded);
    EXPECT_EQ(pixel(0), bgra(0x56, 0x34, 0x12, 0x78));
    EXPECT_EQ(pixel(1), bgra(0x80, 0x00, 0xFF, 0xFF));
}

// Inflating ends with the last row: a missing end chunk is only a file cut short, and
// compressed data far beyond the rows (256 MiB of it for a 1x1 picture) is not inflated.
TEST_F(PngReaderTest, NothingAfterTheLastRowIsInflated)
{
    const QByteArray good = picgen::pngFile(checkerPicture(40, 30), {PngColour::Rgb, 8});
    // The end chunk is exactly 12 bytes: length, type and checksum of 4 each, with no data.
    // Chopping it leaves all pixel data whole.
    EXPECT_EQ(decode(good.chopped(12)).status, DecodeStatus::Decoded);
    const DecodeResult r = decode(hostile::inflatingPng(std::uint64_t{256} << 20));
    EXPECT_EQ(r.status, DecodeStatus::Decoded) << r.reason.toStdString();
    EXPECT_EQ(r.width, 1u);
    EXPECT_EQ(pixel(0), bgra(0, 0, 0, 255));
}

TEST_F(PngReaderTest, WideButWithinTheFrameDecodes)
{
    // The limit is on area, not width: 4000 x 1 is wider than 1920 but far below the 2,073,600
    // pixels of the frame.
    const DecodeResult r = decode(picgen::pngFile(checkerPicture(4000, 1), {PngColour::Rgb, 8}));
    EXPECT_EQ(r.status, DecodeStatus::Decoded);
    EXPECT_EQ(r.width, 4000u);
}

QByteArray withHeaderSize(std::uint32_t width, std::uint32_t height)
{
    QByteArray file = picgen::pngFile(checkerPicture(), {PngColour::Rgb, 8});
    // Width starts at byte 16, after the 8-byte signature and the header chunk's length and type,
    // and height follows at 20. Both are stored high byte first, so 1921 becomes 00 00 07 81. The
    // header checksum is left as it was, so the size has to be refused before a checksum error is
    // reported.
    for (int i = 0; i < 4; ++i) {
        file[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        file[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    return file;
}

class PngBrokenTest : public PngReaderTest, public testing::WithParamInterface<BrokenCase>
{
};

TEST_P(PngBrokenTest, IsNotDecodedAndTouchesNothing)
{
    const BrokenCase& c = GetParam();
    // The copy ends exactly at the file's last byte, without the terminator that a QByteArray
    // keeps, so a memory checker can catch a read past the end. For the empty file, data() may be
    // null with a size of 0.
    std::vector<std::uint8_t> exact(c.file.begin(), c.file.end());
    const DecodeResult r = decodePng(exact.data(), exact.size(), target());
    EXPECT_EQ(r.status, DecodeStatus::NotDecoded);
    // Only part of the reason is compared, which leaves room for libpng's own wording after the
    // prefix.
    EXPECT_TRUE(r.reason.contains(QString::fromUtf8(c.reason))) << r.reason.toStdString();
    EXPECT_TRUE(untouchedFrom(0, 0));
}

std::vector<BrokenCase> brokenCases()
{
    const QByteArray good = picgen::pngFile(checkerPicture(40, 30), {PngColour::Rgb, 8});
    QByteArray badCrc = good;
    // The chunk data begins 4 bytes after the position of "IDAT", so +6 skips the two zlib header
    // bytes and flips one bit in the compressed stream. The stored checksum is not updated.
    badCrc[good.indexOf("IDAT") + 6] = static_cast<char>(badCrc[good.indexOf("IDAT") + 6] ^ 0x40);
    // Each cut stops the decoder at a different stage. The signature is 8 bytes and the header
    // chunk 25, so 30 bytes end inside the header's checksum. 1921 x 1080 exceeds the frame by
    // only 1080 pixels, and 65536 x 65536 would pass as 0 if multiplied in 32 bits.
    return {
        {"Empty", QByteArray(), "not a PNG"},
        {"NotAPng", QByteArray("GIF89a-------------------------------"), "not a PNG"},
        {"SignatureOnly", good.left(8), "header chunk missing"},
        {"CutInsideTheHeader", good.left(30), "libpng"},
        {"CutInsideThePixelData", good.left(good.size() / 2), "libpng"},
        {"PixelDataCorrupt", badCrc, "libpng"},
        {"MorePixelsThanTheFrame", withHeaderSize(1921, 1080), "larger than 1920x1080"},
        {"AreaWrapsThirtyTwoBits", withHeaderSize(65536, 65536), "larger than 1920x1080"},
    };
}

INSTANTIATE_TEST_SUITE_P(Files, PngBrokenTest, testing::ValuesIn(brokenCases()),
                         [](const testing::TestParamInfo<BrokenCase>& p) { return p.param.name; });

} // namespace
} // namespace tessarom
