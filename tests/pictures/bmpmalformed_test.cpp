// SPDX-License-Identifier: MIT
#include "picgen.h"
#include "pictures/readers.h"
#include "readerfixture.h"

#include <QTemporaryDir>
#include <climits>
#include <functional>
#include <ostream>
#include <string>

namespace tessarom {
namespace {

using picgen::Picture;

// Feeds the BMP reader damaged and borderline files and checks the outcome, the reason text and
// how far the buffers were written. Small helpers build a file and then overwrite header fields or
// cut bytes off its end, and malformedCases pairs each result with what the reader must say. Every
// row runs twice: through decodeBmp on bytes in memory, and from disk, where readBmpHeader must
// agree with ReadBmp. The disk test has to read the header first, because the whole read may write
// the buffers.
QByteArray colour(int width, int height)
{
    return picgen::bmp24(Picture(width, height, {30, 60, 90}));
}

// Takes the file by value, so the caller's bytes stay as they were. In a BMP, offset 10 holds the
// start of the pixel data, 18 the width and 22 the height.
QByteArray patched(QByteArray file, int offset, std::uint32_t value)
{
    picgen::putU32(file, offset, value);
    return file;
}

// A header claiming width x height with no pixel data behind it.
QByteArray claiming(std::int32_t width, std::int32_t height, int bits = 24)
{
    // Starting from a generated 1x1 file leaves the other header fields intact, so the claimed
    // size is what gets tested.
    QByteArray file = picgen::bmpOfBitCount(1, 1, bits);
    // The cast keeps the two's complement bits: -4 is stored as 0xFFFFFFFC.
    picgen::putU32(file, 18, static_cast<std::uint32_t>(width));
    picgen::putU32(file, 22, static_cast<std::uint32_t>(height));
    return file;
}

// Rows are padded to 4 bytes, so 16 pixels take 2 bytes and 2 of padding. Cutting 3 bytes off the
// end therefore reaches the last row's data.
QByteArray mono(int width, int height)
{
    return picgen::bmp1(width, height, {}, {0, 0, 0}, {255, 255, 255});
}

struct MalformedCase
{
    std::string name;
    // A function, so the bytes are built when a test runs and not while the table is registered.
    std::function<QByteArray()> file;
    DecodeStatus status;
    std::size_t pixelsTouched; // how far the picture itself may write
    // Colour pictures take a word per pixel, monochrome ones a word per 8 pixels: 16x1 in
    // monochrome may touch 16 pixels but 2 words.
    std::size_t wordsTouched;
    const char* reason = ""; // expected in the reason text
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MalformedCase.
void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<MalformedCase> malformedCases()
{
    // The sizes sit right at the limits. colour(2, 2) is 54 header bytes and two rows of 8, 70 in
    // all, so offset 71 is past the end. colour(5, 3) has 15 data bytes and 1 padding byte a row:
    // losing one byte costs only padding, losing two costs a sample. A two-colour palette takes
    // the 8 bytes before the pixel data, so offset 8 puts it at the file's start and offset 4
    // before it.
    return {
        {"Empty", [] { return QByteArray(); }, DecodeStatus::NotDecoded, 0, 0,
         "shorter than its header"},
        {"ShorterThanTheFields", [] { return colour(2, 2).left(29); }, DecodeStatus::NotDecoded, 0,
         0, "shorter than its header"},
        {"PixelOffsetPastTheEnd", [] { return patched(colour(2, 2), 10, 71); },
         DecodeStatus::NotDecoded, 0, 0, "offset past"},
        {"PixelOffsetAtTopOfRange", [] { return patched(colour(2, 2), 10, 0xFFFFFFFF); },
         DecodeStatus::NotDecoded, 0, 0, "offset past"},
        // The pixel data may overlap the headers: bytes 0..2 ("BM" and a size byte) are the pixel.
        {"PixelOffsetInsideTheHeaders", [] { return patched(colour(1, 1), 10, 0); },
         DecodeStatus::Decoded, 1, 1},
        {"WidthZero", [] { return claiming(0, 4); }, DecodeStatus::NotDecoded, 0, 0, "width"},
        {"WidthNegative", [] { return claiming(-4, 4); }, DecodeStatus::NotDecoded, 0, 0, "width"},
        {"WidthZeroWithOtherBitCount", [] { return claiming(0, 4, 8); }, DecodeStatus::NotDecoded,
         0, 0, "width"},
        {"HeightIntMin", [] { return claiming(4, INT_MIN); }, DecodeStatus::NotDecoded, 0, 0,
         "larger than 1920x1080"},
        {"HeightIntMax", [] { return claiming(1, INT_MAX); }, DecodeStatus::NotDecoded, 0, 0,
         "larger than 1920x1080"},
        // 65536 x 65536 wraps to 0 in 32 bits.
        {"AreaWrapsThirtyTwoBits", [] { return claiming(65536, 65536); }, DecodeStatus::NotDecoded,
         0, 0, "larger than 1920x1080"},
        {"OnePixelMoreThanTheFrame", [] { return claiming(2073601, 1); }, DecodeStatus::NotDecoded,
         0, 0, "larger than 1920x1080"},
        {"TallerThanTheFrameOtherBitCount", [] { return claiming(1920, 1081, 32); },
         DecodeStatus::NotDecoded, 0, 0, "larger than 1920x1080"},
        {"WideButWithinTheFrame", [] { return colour(4000, 1); }, DecodeStatus::Decoded, 4000,
         4000},
        {"HeightZeroWritesNothing", [] { return claiming(5, 0); }, DecodeStatus::Decoded, 0, 0},
        {"PixelDataShortByOneByte", [] { return colour(5, 3).chopped(2); },
         DecodeStatus::NotDecoded, 0, 0, "shorter than its pixel data"},
        {"OnlyTheLastPaddingMissing", [] { return colour(5, 3).chopped(1); }, DecodeStatus::Decoded,
         15, 15},
        {"TopDownPixelDataShort", [] { return picgen::bmp24(Picture(3, 3), true).chopped(4); },
         DecodeStatus::NotDecoded, 0, 0, "shorter than its pixel data"},
        {"HeaderClaimsMoreRows", [] { return patched(colour(4, 2), 22, 3); },
         DecodeStatus::NotDecoded, 0, 0, "shorter than its pixel data"},
        {"MonochromePaletteBeforeTheFile", [] { return patched(mono(16, 2), 10, 4); },
         DecodeStatus::NotDecoded, 0, 0, "palette before"},
        {"MonochromePaletteAtTheFileStart", [] { return patched(mono(16, 1), 10, 8); },
         DecodeStatus::Decoded, 16, 2},
        {"MonochromeWidthNotAMultipleOf8", [] { return mono(12, 2); }, DecodeStatus::NotDecoded, 0,
         0, "multiple of 8"},
        {"MonochromePixelDataShort", [] { return mono(16, 2).chopped(3); },
         DecodeStatus::NotDecoded, 0, 0, "shorter than its pixel data"},
        {"MonochromeOffsetPastTheEnd", [] { return patched(mono(8, 1), 10, 1000); },
         DecodeStatus::NotDecoded, 0, 0, "offset past"},
    };
}

// WithParamInterface adds the parameter without a second testing::Test base, which TestWithParam
// would bring in beside the fixture's.
class BmpMalformedTest : public ReaderFixture, public testing::WithParamInterface<MalformedCase>
{
};

TEST_P(BmpMalformedTest, RefusesOrStaysWithinThePicture)
{
    const MalformedCase& c = GetParam();
    const QByteArray file = c.file();
    // A copy on the heap of exactly the file's length, so a read past it is seen by sanitizers.
    std::vector<std::uint8_t> exact(file.begin(), file.end());
    const DecodeResult r = decodeBmp(exact.data(), exact.size(), target());
    EXPECT_EQ(r.status, c.status) << r.reason.toStdString();
    EXPECT_TRUE(r.reason.contains(QString::fromUtf8(c.reason))) << r.reason.toStdString();
    // A reason must accompany every outcome but Decoded, and a decoded file must carry none.
    EXPECT_EQ(r.reason.isEmpty(), r.status == DecodeStatus::Decoded);
    // The result is kFramePixels when nothing from the given index on has changed. Writing less
    // than the limit passes; one pixel beyond it fails.
    EXPECT_EQ(firstPixelWrittenFrom(c.pixelsTouched), kFramePixels);
    EXPECT_EQ(firstWordWrittenFrom(c.wordsTouched), kPictureWordCount);
}

// From the header and the file's size alone, the file's outcome is the one reading it whole
// gives, with the same size, type and reason, and not a pixel is written.
TEST_P(BmpMalformedTest, TheHeaderAloneTellsWhatReadingItWholeGives)
{
    const MalformedCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pic.bmp"));
    ASSERT_TRUE(picgen::writePictureFile(path, c.file()).isEmpty());
    const DecodeResult head = readBmpHeader(path, nullptr);
    // Has to come before ReadBmp, whose own writes would hide any made by the header read.
    EXPECT_TRUE(untouchedFrom(0, 0));
    const DecodeResult whole = ReadBmp(path, target(), nullptr);
    EXPECT_EQ(head.status, whole.status);
    EXPECT_EQ(head.reason, whole.reason);
    EXPECT_EQ(head.width, whole.width);
    EXPECT_EQ(head.height, whole.height);
    EXPECT_EQ(head.type, whole.type);
    EXPECT_EQ(head.pixelsWritten, 0u);
    EXPECT_EQ(head.wordsWritten, 0u);
    EXPECT_TRUE(head.source == whole.source);
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, BmpMalformedTest, testing::ValuesIn(malformedCases()),
                         [](const testing::TestParamInfo<MalformedCase>& p) {
                             return p.param.name;
                         });

} // namespace
} // namespace tessarom
