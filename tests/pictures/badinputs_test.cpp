// SPDX-License-Identifier: MIT
// Every hostile picture file against its reader: the status it must give, and nothing
// written outside the picture (nothing beyond what it reports written when it is refused).
#include "app/prompter.h"
#include "hostileinputs.h"
#include "pictures/picturebuffers.h"
#include "pictures/readers.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace tessarom {
namespace {

using hostile::PictureCase;
using hostile::PictureFormat;

// Finds out where a picture reader writes by filling both output buffers with sentinel values,
// decoding one case and scanning for values that changed. Decode() picks the reader by format, and
// FirstOther() does the scanning. All tests share the buffers behind Buffers(), so FillSentinels()
// has to run before each check or the remains of an earlier picture would count as writes.
constexpr std::uint32_t kPixelSentinel = 0xA5A5A5A5;
constexpr std::uint16_t kWordSentinel = 0x5A5A;

PictureBuffers& buffers()
{
    static PictureBuffers buffers;
    return buffers;
}

void fillSentinels()
{
    std::fill_n(buffers().FrameBuffer.get(), kFramePixels, kPixelSentinel);
    std::fill_n(buffers().PictureWords.get(), kPictureWordCount, kWordSentinel);
}

// First index in [from, count) whose value is not `value`, or count.
template <typename T>
std::size_t firstOther(const T* p, std::size_t from, std::size_t count, T value)
{
    return static_cast<std::size_t>(
        std::find_if(p + from, p + count, [value](T v) { return v != value; }) - p);
}

DecodeResult decodeCase(const PictureCase& c)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.constData());
    const auto size = static_cast<std::size_t>(c.bytes.size());
    const DecodeTarget target{buffers().FrameBuffer.get(), buffers().PictureWords.get()};
    switch (c.format) {
    case PictureFormat::Bmp:
        return decodeBmp(data, size, target);
    case PictureFormat::Png:
        return decodePng(data, size, target);
    case PictureFormat::Jpeg:
        return decodeJpeg(data, size, target);
    }
    return {};
}

class BadInput : public testing::TestWithParam<PictureCase>
{
};

} // namespace

namespace hostile {
// Rows print as their name, not as raw bytes.
void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.name << " (" << c.bytes.size() << " bytes)";
}
} // namespace hostile

namespace {

TEST_P(BadInput, GivesItsStatusAndWritesOnlyThePicture)
{
    const PictureCase& c = GetParam();
    fillSentinels();
    const DecodeResult r = decodeCase(c);
    ASSERT_EQ(r.status, c.status) << r.reason.toStdString();

    std::size_t pixels = 0;
    std::size_t words = 0;
    if (r.status == DecodeStatus::SizeOnly || r.status == DecodeStatus::Decoded) {
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
    }
    if (r.status == DecodeStatus::Decoded) {
        EXPECT_EQ(r.type, c.type);
        EXPECT_TRUE(r.reason.isEmpty()) << r.reason.toStdString();
        pixels = std::size_t{r.width} * r.height;
        words = r.type == 1 ? std::size_t{r.height} * (r.width / 8) : pixels;
        EXPECT_EQ(firstOther(buffers().FrameBuffer.get(), 0, pixels, kPixelSentinel), 0u)
            << "a pixel left unwritten";
        if (c.checkFirstPixel) {
            EXPECT_EQ(buffers().FrameBuffer[0], c.firstPixel)
                << std::hex << buffers().FrameBuffer[0];
        }
    } else {
        // A refusal found after some rows may leave them written; the reader says how many.
        pixels = r.pixelsWritten;
        words = r.wordsWritten;
        EXPECT_FALSE(r.reason.isEmpty());
        if (c.reason) {
            EXPECT_TRUE(r.reason.contains(QLatin1String(c.reason))) << r.reason.toStdString();
        }
    }
    EXPECT_EQ(firstOther(buffers().FrameBuffer.get(), pixels, kFramePixels, kPixelSentinel),
              kFramePixels)
        << "pixel written outside the picture";
    if (c.format == PictureFormat::Png && r.status == DecodeStatus::Decoded) {
        // The PNG reader clears the whole of PictureWords before it writes.
        EXPECT_EQ(
            firstOther<std::uint16_t>(buffers().PictureWords.get(), words, kPictureWordCount, 0),
            kPictureWordCount);
    } else {
        EXPECT_EQ(firstOther(buffers().PictureWords.get(), words, kPictureWordCount, kWordSentinel),
                  kPictureWordCount)
            << "word written outside the picture";
    }
}

std::string nameOfCase(const testing::TestParamInfo<PictureCase>& info)
{
    const char* prefix = info.param.format == PictureFormat::Bmp   ? "bmp_"
                         : info.param.format == PictureFormat::Png ? "png_"
                                                                   : "jpeg_";
    return prefix + info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Pictures, BadInput, testing::ValuesIn(hostile::everyPictureCase()),
                         nameOfCase);

// A file that cannot be opened touches no buffer; only the BMP reader says so to the user.
TEST(BadInputFiles, MissingFileTouchesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("missing"));
    const DecodeTarget target{buffers().FrameBuffer.get(), buffers().PictureWords.get()};
    RecordingPrompter prompter;
    fillSentinels();
    EXPECT_EQ(ReadBmp(missing + QStringLiteral(".bmp"), target, &prompter).status,
              DecodeStatus::NotOpened);
    EXPECT_EQ(ReadPng(missing + QStringLiteral(".png"), target, nullptr).status,
              DecodeStatus::NotOpened);
    EXPECT_EQ(ReadJpeg(missing + QStringLiteral(".jpg"), target).status, DecodeStatus::NotOpened);
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("Open file error bmp!")});
    EXPECT_EQ(firstOther(buffers().FrameBuffer.get(), 0, kFramePixels, kPixelSentinel),
              kFramePixels);
    EXPECT_EQ(firstOther(buffers().PictureWords.get(), 0, kPictureWordCount, kWordSentinel),
              kPictureWordCount);
}

} // namespace
} // namespace tessarom
