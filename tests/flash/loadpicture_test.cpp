// SPDX-License-Identifier: MIT
#include "flashfixture.h"
#include "picturefiles.h"

#include <vector>

using namespace tessarom;
using tessarom::test::PictureFolder;
using tessarom::test::PictureRig;

namespace {

// Loads small picture files through LoadPicture and checks what each load leaves behind: the
// status, the view, the frame and staging buffers, the flash entry and the number of repaints.
// EndingRow drives the first test, which pairs a file on disk with the path handed over and tells
// whether a reader should take it. The remaining tests cover storing pictures one after another,
// failures, drawing into the frame in message mode, and the clearing of PictureWords between
// loads.
struct EndingRow
{
    const char* name;
    const char* file;   // written to disk
    const char* loaded; // handed to LoadPicture
    bool read;
};

class LoadPictureEndings : public ::testing::TestWithParam<EndingRow>
{
};

// Picks the content by ending without regard to case, so a.JPG holds a real JPEG and a.Bmp a real
// BMP. When LoadPicture refuses them, the name is the reason, not the data.
QByteArray fileFor(const QString& name)
{
    const picgen::Picture p = test::pattern(4, 3);
    if (name.contains(QLatin1String(".jp"), Qt::CaseInsensitive))
        return picgen::jpegFile(p, {});
    if (name.contains(QLatin1String(".png"), Qt::CaseInsensitive))
        return picgen::pngFile(p, {});
    return picgen::bmp24(p);
}

} // namespace

TEST_P(LoadPictureEndings, ReaderChosenByExactEnding)
{
    const EndingRow& row = GetParam();
    PictureFolder folder;
    const QString file = QString::fromLatin1(row.file);
    folder.write(file, fileFor(file));
    PictureRig rig;
    rig.descriptor.number = 1;
    // A bare "0" is a path value of its own and must arrive as it is; joined to the folder it
    // would be an ordinary file path.
    const QString path = QString::fromLatin1(row.loaded) == QLatin1String("0")
                             ? QStringLiteral("0")
                             : folder.path(QString::fromLatin1(row.loaded));
    const DecodeResult r = LoadPicture(rig.ctx, path, rig.descriptor);
    // In these rows a picture that decodes is also stored, so both results follow the same flag.
    // Message mode and size-only files, tested below, separate the two.
    EXPECT_EQ(r.status == DecodeStatus::Decoded, row.read);
    EXPECT_EQ(r.stored, row.read);
    EXPECT_EQ(rig.repaint.count, row.read ? 1 : 0);
    if (row.read) {
        EXPECT_EQ(rig.view.pictureWidth, 4);
        EXPECT_EQ(rig.flash->entry(1).width, 4);
    } else {
        EXPECT_FALSE(r.reason.isEmpty());
        EXPECT_EQ(rig.view.pictureWidth, 1920); // view untouched
        EXPECT_EQ(rig.buffers->FrameBuffer[0], 0u);
        EXPECT_EQ(rig.flash->entry(1).width, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LoadPictureEndings,
                         ::testing::Values(EndingRow{"jpg", "a.jpg", "a.jpg", true},
                                           EndingRow{"jpeg", "a.jpeg", "a.jpeg", true},
                                           EndingRow{"upperJpg", "a.JPG", "a.JPG", false},
                                           EndingRow{"png", "a.png", "a.png", true},
                                           EndingRow{"bmp", "a.bmp", "a.bmp", true},
                                           EndingRow{"mixedBmp", "a.Bmp", "a.Bmp", false},
                                           EndingRow{"carriageReturn", "a.bmp", "a.b\rmp\r", true},
                                           EndingRow{"folderOnly", "a.bmp", "", false},
                                           EndingRow{"zero", "a.bmp", "0", false}),
                         [](const ::testing::TestParamInfo<EndingRow>& p) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, hence a separate name instead of the file name with its dot.
                             return std::string(p.param.name);
                         });

TEST(LoadPicture, ZeroPathChangesNothing)
{
    PictureRig rig;
    rig.view.frameWidth = 8;
    rig.view.frameHeight = 8;
    rig.descriptor.number = 1;
    // Copied before the call, since the call receives the rig's own view through ctx.
    const LcdViewState before = rig.view;
    LoadPicture(rig.ctx, QStringLiteral("0"), rig.descriptor);
    EXPECT_EQ(rig.view.pictureWidth, before.pictureWidth);
    EXPECT_EQ(rig.buffers->FrameBuffer[0], 0u);
    EXPECT_EQ(rig.buffers->StagingBuffer[0], 0u);
    EXPECT_EQ(rig.repaint.count, 0);
    EXPECT_EQ(rig.flash->entry(1).width, 0);
}

TEST(LoadPicture, MonochromeAndColourSizes)
{
    PictureFolder folder;
    const std::vector<std::uint8_t> rows = {0xF0, 0x0F, 0xAA, 0x55};
    const QString mono =
        folder.write(QStringLiteral("m.bmp"), picgen::bmp1(16, 2, rows, {0, 0, 0}, {255, 0, 0}));
    const QString colour =
        folder.write(QStringLiteral("c.bmp"), picgen::bmp24(test::pattern(16, 2)));
    PictureRig rig;
    // A fresh image is all zero. Filling it with 0xFF first makes bytes that no picture wrote
    // stand out in the last check.
    rig.flash->fillData(0xFF);
    rig.descriptor.number = 1;
    ASSERT_TRUE(LoadPicture(rig.ctx, mono, rig.descriptor).stored);
    rig.descriptor.number = 2;
    ASSERT_TRUE(LoadPicture(rig.ctx, colour, rig.descriptor).stored);
    // The monochrome picture is marked 0x80, the colour one 0x00.
    EXPECT_EQ(rig.flash->entry(1).flags, 0x80);
    EXPECT_EQ(rig.flash->entry(2).flags, 0x00);
    // Storage goes on where the previous picture ended: 16 * 2 / 8 = 4 monochrome bytes, then 16 *
    // 2 * 2 = 64 colour bytes at 4 to 67. The order of the two loads matters.
    EXPECT_EQ(rig.flash->entry(2).offset, 4u);
    const std::uint8_t* data = rig.flash->PictureData();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(data[i], rows[static_cast<std::size_t>(i)]);
    // Colour pixel (0, 0): red 0, green 0, blue 100 -> 0x000C, low byte first.
    EXPECT_EQ(data[4], 0x0C);
    EXPECT_EQ(data[5], 0x00);
    EXPECT_EQ(data[4 + 64], 0xFF); // nothing past the 64 colour bytes
}

TEST(LoadPicture, MissingBmpPromptsAndStoresNothing)
{
    PictureFolder folder;
    PictureRig rig;
    rig.descriptor.number = 1;
    const DecodeResult r =
        LoadPicture(rig.ctx, folder.path(QStringLiteral("gone.bmp")), rig.descriptor);
    EXPECT_EQ(r.status, DecodeStatus::NotOpened);
    EXPECT_FALSE(r.stored);
    // Comparing the whole list also proves that the prompt came exactly once.
    EXPECT_EQ(rig.prompter.messages, QStringList{QStringLiteral("Open file error bmp!")});
    EXPECT_EQ(rig.flash->entry(1).width, 0);
}

TEST(LoadPicture, SizeOnlyBmpSetsTheViewButStoresNothing)
{
    PictureFolder folder;
    const QString path = folder.write(QStringLiteral("p8.bmp"), picgen::bmpOfBitCount(12, 5, 8));
    PictureRig rig;
    rig.descriptor.number = 1;
    rig.descriptor.x = 3;
    // Set beforehand to a value the test can recognise, because a size-only result must leave it
    // alone while the width is overwritten.
    rig.descriptor.type = 24;
    const DecodeResult r = LoadPicture(rig.ctx, path, rig.descriptor);
    // For this 8-bit file the size is reported but no pixels, so the view and the descriptor
    // change and a repaint follows, while the flash entry stays empty.
    EXPECT_EQ(r.status, DecodeStatus::SizeOnly);
    EXPECT_FALSE(r.stored);
    EXPECT_EQ(rig.view.pictureWidth, 12);
    EXPECT_EQ(rig.view.posX, 3);
    EXPECT_EQ(rig.descriptor.width, 12u);
    EXPECT_EQ(rig.descriptor.type, 24); // kept: no type reported
    EXPECT_EQ(rig.repaint.count, 1);
    EXPECT_EQ(rig.flash->entry(1).width, 0);
}

TEST(LoadPicture, MessageModeJpegCutToTheScreen)
{
    PictureFolder folder;
    const QString path =
        folder.write(QStringLiteral("wide.jpg"), picgen::jpegFile(test::pattern(200, 10), {}));
    PictureRig rig;
    // Switches to message mode: the picture is drawn into the frame and not stored, even though it
    // decodes and has a number.
    rig.view.composite = 1;
    rig.view.frameWidth = 96;
    rig.view.frameHeight = 64;
    // Paints the background that the check on row 10 expects, so it has to run before the load.
    ClearFrame(rig.ctx);
    rig.descriptor.number = 7;
    const DecodeResult r = LoadPicture(rig.ctx, path, rig.descriptor);
    ASSERT_EQ(r.status, DecodeStatus::Decoded);
    EXPECT_FALSE(r.stored);
    const std::uint32_t* frame = rig.buffers->FrameBuffer.get();
    const std::uint32_t* staging = rig.buffers->StagingBuffer.get();
    // The two buffers have different row lengths, 96 in the frame and 200 in staging. Pixel x = 5,
    // y = 2 is frame[197] and staging[405]. Copying all 2000 pixels in one run would spill past
    // index 960, where row 10 begins.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 96; ++x)
            ASSERT_EQ(frame[y * 96 + x], staging[y * 200 + x]) << x << "," << y;
    EXPECT_EQ(frame[10 * 96], bgra(0, 41, 70, 0)); // row 10: below the picture, not its spill
    EXPECT_EQ(rig.flash->entry(7).width, 0);       // message mode stores nothing
}

TEST(LoadPicture, MessageModePngBlendsOverTheFrame)
{
    PictureFolder folder;
    // Two pixels of one colour, the first with alpha 0 and the second with 255. The first must
    // leave the background as it was, the second must replace it. Colours are given red first
    // here, but blue first to bgra.
    picgen::Picture p(2, 1, {200, 100, 50, 0});
    p.set(1, 0, {200, 100, 50, 255});
    const QString path = folder.write(QStringLiteral("a.png"), picgen::pngFile(p, {}));
    PictureRig rig;
    rig.view.composite = 1;
    rig.view.frameWidth = 4;
    rig.view.frameHeight = 4;
    ClearFrame(rig.ctx);
    LoadPicture(rig.ctx, path, rig.descriptor);
    EXPECT_EQ(rig.buffers->FrameBuffer[0], bgra(0, 41, 70, 0));
    EXPECT_EQ(rig.buffers->FrameBuffer[1], bgra(50, 100, 200, 255));
}

// The PNG reader clears only what earlier loads may have written, yet PictureWords ends up
// as after a clear of all of it: the picture, then zeros.
TEST(LoadPicture, PngLeavesZerosAfterItsWordsWhateverCameBefore)
{
    PictureFolder folder;
    const QString bigJpeg =
        folder.write(QStringLiteral("big.jpg"), picgen::jpegFile(test::pattern(300, 200), {}));
    const QString bigPng =
        folder.write(QStringLiteral("big.png"), picgen::pngFile(test::pattern(200, 100), {}));
    const QString smallPng =
        folder.write(QStringLiteral("small.png"), picgen::pngFile(test::pattern(10, 10), {}));
    // One rig serves all the loads, so each one meets the words the previous one left.
    PictureRig rig;
    const std::uint16_t* words = rig.buffers->PictureWords.get();
    // Returns kPictureWordCount when every word from the given index on is zero. The small picture
    // fills words 0 to 99, so the search starts at 100.
    const auto firstNonZeroFrom = [&](std::size_t from) {
        for (std::size_t i = from; i < kPictureWordCount; ++i)
            if (words[i] != 0)
                return i;
        return kPictureWordCount;
    };
    for (const QString& before : {bigJpeg, bigPng}) {
        ASSERT_EQ(LoadPicture(rig.ctx, before, rig.descriptor).status, DecodeStatus::Decoded);
        // Makes sure the larger picture really left something behind word 100; without that, the
        // check after the small one would prove nothing.
        ASSERT_NE(firstNonZeroFrom(100), kPictureWordCount);
        ASSERT_EQ(LoadPicture(rig.ctx, smallPng, rig.descriptor).status, DecodeStatus::Decoded);
        EXPECT_EQ(firstNonZeroFrom(100), kPictureWordCount) << before.toStdString();
    }
    // Words written by other code count once they are marked.
    std::fill_n(rig.buffers->PictureWords.get(), 5000, std::uint16_t{0xBEEF});
    // The PNG reader relies on this mark to know how far to clear. Without it, words that were
    // filled directly could survive behind the next picture.
    rig.buffers->markWordsWritten(5000);
    ASSERT_EQ(LoadPicture(rig.ctx, smallPng, rig.descriptor).status, DecodeStatus::Decoded);
    EXPECT_EQ(firstNonZeroFrom(100), kPictureWordCount);
}
