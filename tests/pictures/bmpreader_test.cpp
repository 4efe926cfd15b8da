// SPDX-License-Identifier: MIT
#include "app/prompter.h"
#include "picgen.h"
#include "pictures/readers.h"
#include "readerfixture.h"

#include <QStringList> // app/prompter.h uses QStringList without including it
#include <QTemporaryDir>

namespace tessarom {
namespace {

using picgen::Picture;
using picgen::Rgba;

// Every pixel distinct: red is the column, green the row.
Picture numbered(int width, int height)
{
    Picture p(width, height);
    // Pixel (2, 1) is red 28, green 44. The casts keep the low byte, so red wraps at column 25
    // (258 becomes 2) and green at row 7 (284 becomes 28). Colours start to repeat beyond 128
    // columns or 32 rows.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.set(x, y,
                  {static_cast<std::uint8_t>(10 * x + 8), static_cast<std::uint8_t>(40 * y + 4),
                   200});
    return p;
}

// Tests build a file, run it through decode and compare both buffers with the source picture
// through expectPictureOf.
class BmpReaderTest : public ReaderFixture
{
protected:
    DecodeResult decode(const QByteArray& file)
    {
        return decodeBmp(bytes(file), static_cast<std::size_t>(file.size()), target());
    }

    // Rows are expected back to back at the picture's own width, not the frame's: in a picture 5
    // wide, (1, 2) is index 11. Both buffers use that index, and everything after the last pixel
    // must still hold its sentinel.
    void expectPictureOf(const Picture& p)
    {
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) {
                const std::size_t i = static_cast<std::size_t>(y * p.width() + x);
                const Rgba c = p.at(x, y);
                EXPECT_EQ(pixel(i), bgra(c.b, c.g, c.r, 255)) << x << "," << y;
                EXPECT_EQ(word(i), PackRgb565(c.r, c.g, c.b)) << x << "," << y;
            }
        const std::size_t count = static_cast<std::size_t>(p.width() * p.height());
        EXPECT_TRUE(untouchedFrom(count, count));
    }
};

// Taking the padding byte for a sample would shift the later rows, and ignoring the bottom-up
// order would swap the first and last row. The numbered colours show either mistake.
TEST_F(BmpReaderTest, TwentyFourBitFiveWideSkipsPaddingAndStartsAtTheBottom)
{
    const Picture p = numbered(5, 3);
    const QByteArray file = picgen::bmp24(p);
    ASSERT_EQ(file.size(), 54 + 3 * 16); // 15 bytes a row and one padding byte
    const DecodeResult r = decode(file);
    EXPECT_EQ(r.status, DecodeStatus::Decoded);
    EXPECT_EQ(r.width, 5u);
    EXPECT_EQ(r.height, 3u);
    EXPECT_EQ(r.type, 24);
    EXPECT_TRUE(r.reason.isEmpty());
    expectPictureOf(p);
}

TEST_F(BmpReaderTest, TopDownRowsAreReadInFileOrder)
{
    const Picture p = numbered(3, 4);
    const DecodeResult r = decode(picgen::bmp24(p, true));
    EXPECT_EQ(r.status, DecodeStatus::Decoded);
    // A top-down BMP stores its height as a negative number; the result must give the magnitude.
    EXPECT_EQ(r.height, 4u);
    expectPictureOf(p);
}

TEST_F(BmpReaderTest, MonochromeWordsTakeTheLastFileRowFirst)
{
    // Picture rows top first; the file stores row 1 first (bottom up).
    const std::vector<std::uint8_t> rows = {0x81, 0x0F, 0xF0, 0x55};
    // Palette entry 0 is blue and entry 1 is red, given in red, green, blue order, so a set bit
    // must come out red.
    const DecodeResult r = decode(picgen::bmp1(16, 2, rows, {0, 0, 255}, {255, 0, 0}));
    ASSERT_EQ(r.status, DecodeStatus::Decoded);
    EXPECT_EQ(r.type, 1);
    EXPECT_EQ(r.width, 16u);
    EXPECT_EQ(r.height, 2u);
    // Each word holds one byte of 8 pixels, with its upper half zero.
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(word(k), rows[k]) << k;
    const std::uint32_t red = bgra(0, 0, 255, 255);
    const std::uint32_t blue = bgra(255, 0, 0, 255);
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 2; ++y) {
            // The leftmost pixel is the top bit of its byte. In row 0, x = 8 tests 0x80 of 0x0F
            // and is blue, while x = 15 tests 0x01 and is red.
            const bool set = rows[static_cast<std::size_t>(y * 2 + x / 8)] & (0x80 >> (x % 8));
            EXPECT_EQ(pixel(static_cast<std::size_t>(y * 16 + x)), set ? red : blue)
                << x << "," << y;
        }
    // 16x2 gives 32 pixels but only 4 words.
    EXPECT_TRUE(untouchedFrom(32, 4));
}

TEST_F(BmpReaderTest, OtherBitCountsGiveSizeOnlyAndWriteNothing)
{
    for (int bits : {4, 8, 16, 32}) {
        const DecodeResult r = decode(picgen::bmpOfBitCount(7, 5, bits));
        EXPECT_EQ(r.status, DecodeStatus::SizeOnly) << bits;
        EXPECT_EQ(r.width, 7u);
        EXPECT_EQ(r.height, 5u);
        // The type stays 0 because no pixels were decoded, although the size is known.
        EXPECT_EQ(r.type, 0);
        EXPECT_EQ(r.reason, QStringLiteral("unsupported bit count %1").arg(bits));
        EXPECT_TRUE(untouchedFrom(0, 0));
    }
}

TEST_F(BmpReaderTest, MissingFileShowsTheMessageAndIsNotOpened)
{
    QTemporaryDir dir;
    RecordingPrompter prompter;
    const DecodeResult r = ReadBmp(dir.filePath(QStringLiteral("none.bmp")), target(), &prompter);
    EXPECT_EQ(r.status, DecodeStatus::NotOpened);
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("Open file error bmp!")});
    EXPECT_TRUE(untouchedFrom(0, 0));
    // The prompter is optional: with null the status is the same and no message is shown.
    EXPECT_EQ(ReadBmp(dir.filePath(QStringLiteral("none.bmp")), target(), nullptr).status,
              DecodeStatus::NotOpened);
    // A directory exists but cannot be read as a file, so it must count as not opened too.
    EXPECT_EQ(ReadBmp(dir.path(), target(), nullptr).status, DecodeStatus::NotOpened);
    EXPECT_TRUE(untouchedFrom(0, 0));
}

// The header-only read agrees with the whole read on the files the table of damaged ones
// leaves out: other bit counts, a file of another format, one that is not there.
TEST_F(BmpReaderTest, TheHeaderAloneAgreesWithTheWholeRead)
{
    QTemporaryDir dir;
    // The expected status is pinned for each file, since two reads that were wrong in the same way
    // would still agree with each other. The last file holds PNG data under a .bmp name, so the
    // content must decide and not the ending.
    struct Case
    {
        const char* name;
        QByteArray file;
        DecodeStatus status;
    } const cases[] = {
        {"eight.bmp", picgen::bmpOfBitCount(7, 5, 8), DecodeStatus::SizeOnly},
        {"mono.bmp", picgen::bmp1(16, 3, {}, {0, 0, 0}, {255, 255, 255}), DecodeStatus::Decoded},
        {"colour.bmp", picgen::bmp24(numbered(300, 300)), DecodeStatus::Decoded},
        {"png.bmp", picgen::pngFile(numbered(4, 4), picgen::PngFormat{}), DecodeStatus::NotDecoded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp(); // the sentinels again, after the last whole read
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(picgen::writePictureFile(path, c.file).isEmpty());
        const DecodeResult head = readBmpHeader(path, nullptr);
        // Checked between the two reads, as the whole read fills the buffers for the files it
        // decodes.
        EXPECT_TRUE(untouchedFrom(0, 0));
        const DecodeResult whole = ReadBmp(path, target(), nullptr);
        EXPECT_EQ(head.status, c.status);
        EXPECT_EQ(head.status, whole.status);
        EXPECT_EQ(head.reason, whole.reason);
        EXPECT_EQ(std::pair(head.width, head.height), std::pair(whole.width, whole.height));
        EXPECT_EQ(head.type, whole.type);
    }
    RecordingPrompter prompter;
    const DecodeResult missing = readBmpHeader(dir.filePath(QStringLiteral("none.bmp")), &prompter);
    EXPECT_EQ(missing.status, DecodeStatus::NotOpened);
    EXPECT_EQ(missing.reason,
              ReadBmp(dir.filePath(QStringLiteral("none.bmp")), target(), nullptr).reason);
    // Exactly one message: the header read was given the prompter, while the whole read compared
    // with it was given null.
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("Open file error bmp!")});
}

TEST_F(BmpReaderTest, ReadsAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pic.bmp"));
    const Picture p = numbered(6, 2);
    ASSERT_TRUE(picgen::writePictureFile(path, picgen::bmp24(p)).isEmpty());
    RecordingPrompter prompter;
    EXPECT_EQ(ReadBmp(path, target(), &prompter).status, DecodeStatus::Decoded);
    // A successful read must stay silent even when it has a prompter.
    EXPECT_TRUE(prompter.messages.isEmpty());
    expectPictureOf(p);
}

} // namespace
} // namespace tessarom
