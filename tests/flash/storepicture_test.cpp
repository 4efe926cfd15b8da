// SPDX-License-Identifier: MIT
#include "flashfixture.h"

#include <cstring>
#include <vector>

using namespace tessarom;
using tessarom::test::PictureRig;

namespace {

// Checks where StorePicture places a picture in the flash image and when it refuses one. A test
// sets up the descriptor, view and pass of a PictureRig, calls StorePicture, then reads entries or
// data bytes back from rig.flash. An empty string returned means stored; any other is the reason
// for a refusal. Inside a pass the offset comes from passEnd, outside it from the end of the
// previous number's picture, so the chain rows are stored in number order.
struct ChainRow
{
    std::uint16_t number;
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t type;
    std::uint32_t offset; // expected
    std::uint8_t flags;   // expected
};

// Colour 10x10 (200 bytes), colour 4x2 (16), mono 16x2 (4), colour 3x3.
const ChainRow kChain[] = {
    {1, 10, 10, 24, 0, 0x00},
    {2, 4, 2, 24, 200, 0x00},
    {3, 16, 2, 1, 216, 0x80},
    {4, 3, 3, 24, 220, 0x00},
};

// ASSERT_TRUE returns from this helper alone, so after a refusal the calling test still goes on to
// compare the entries.
void storeChain(PictureRig& rig)
{
    for (const ChainRow& row : kChain) {
        // The number in the high byte gives each picture its own run of words: picture 2 starts at
        // 0x0200, picture 3 at 0x0300.
        rig.decoded(row.width, row.height, row.type, static_cast<std::uint16_t>(row.number << 8));
        rig.descriptor.number = row.number;
        ASSERT_TRUE(StorePicture(rig.ctx, rig.descriptor).isEmpty());
    }
}

void expectChain(const PictureRig& rig)
{
    for (const ChainRow& row : kChain) {
        const PictureEntry e = rig.flash->entry(row.number);
        EXPECT_EQ(e.number, row.number);
        EXPECT_EQ(e.offset, row.offset) << "entry " << row.number;
        EXPECT_EQ(e.flags, row.flags);
        EXPECT_EQ(e.width, row.width);
        EXPECT_EQ(e.height, row.height);
    }
}

std::vector<std::uint8_t> Snapshot(const FlashImage& image)
{
    // Copies all kImageSize bytes, so a comparison shows a change anywhere in the image, not only
    // in the picture data.
    return {image.data(), image.data() + flash::kImageSize};
}

} // namespace

TEST(StorePicture, OffsetsChainOutsideAPass)
{
    PictureRig rig;
    storeChain(rig);
    expectChain(rig);
}

TEST(StorePicture, OffsetsFollowPassEndInAPass)
{
    PictureRig rig;
    // With the pass active the same offsets must come out of passEnd, which grows by the size of
    // each stored picture.
    rig.pass.passActive = true;
    storeChain(rig);
    expectChain(rig);
    // The last picture starts at 220 and takes 3 x 3 x 2 = 18 bytes, so the pass ends at 238.
    EXPECT_EQ(rig.pass.passEnd, 220u + 18u);
}

TEST(StorePicture, ColourWordsLowByteFirstMonoLowBytes)
{
    PictureRig rig;
    // 32 words counting up from 0xAB01 end at 0xAB20; the low byte does not overflow, so the high
    // byte is 0xAB in each of them.
    rig.decoded(16, 2, 24, 0xAB01);
    rig.descriptor.number = 1;
    rig.descriptor.x = 7;
    rig.descriptor.y = 9;
    rig.view.posX = 7;
    rig.view.posY = 9;
    ASSERT_TRUE(StorePicture(rig.ctx, rig.descriptor).isEmpty());
    const std::uint8_t* data = rig.flash->PictureData();
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(data[2 * i], static_cast<std::uint8_t>(0x01 + i));
        EXPECT_EQ(data[2 * i + 1], 0xAB);
    }
    const PictureEntry e = rig.flash->entry(1);
    EXPECT_EQ(e.x, 7);
    EXPECT_EQ(e.y, 9);
    EXPECT_EQ(e.aux, 0);

    // The same size as 1 bpp: 4 bytes, the low bytes of the first 4 words, flags 0x80.
    PictureRig mono;
    // The 0xFF background makes a fifth written byte visible: 16 x 2 pixels at 1 bpp are 4 bytes,
    // and the byte after them must still be 0xFF.
    mono.flash->fillData(0xFF);
    mono.decoded(16, 2, 1, 0x7710);
    mono.descriptor.number = 1;
    ASSERT_TRUE(StorePicture(mono.ctx, mono.descriptor).isEmpty());
    const std::uint8_t expected[] = {0x10, 0x11, 0x12, 0x13, 0xFF};
    EXPECT_EQ(std::memcmp(mono.flash->PictureData(), expected, sizeof expected), 0);
    EXPECT_EQ(mono.flash->entry(1).flags, 0x80);
}

TEST(StorePicture, NumberZeroUsesTheHeaderAddressAndResetsEntryOne)
{
    PictureRig rig;
    rig.flash->writeHeader(100);
    PictureEntry first;
    // An offset that cannot be mistaken for a result: it must be 0 after the call.
    first.offset = 4444;
    rig.flash->setEntry(1, first);
    rig.decoded(2, 2, 24, 0x0102);
    // Both bytes of x are 0x03, so the check of byte 2 holds whichever of them lands there.
    rig.view.posX = 0x0303;
    rig.descriptor.number = 0;
    ASSERT_TRUE(StorePicture(rig.ctx, rig.descriptor).isEmpty());
    // Storing number 0 reads the header's address without advancing it: the 8 bytes go to 100 and
    // the address is still 100.
    EXPECT_EQ(rig.flash->finalAddr(), 100u);
    EXPECT_EQ(rig.flash->entry(1).offset, 0u);
    EXPECT_EQ(rig.flash->PictureData()[100], 0x02);
    EXPECT_EQ(rig.flash->data()[2], 0x03); // x lies over the tag until the next build
}

// One call near a limit. In a pass passEnd decides the offset, outside it the entry before number
// does, so a row leaves the other value at 0.
struct RefusalRow
{
    const char* name;
    bool pass;
    std::uint32_t passEnd;
    std::uint16_t number;
    std::uint32_t previousOffset; // entry number-1 (10x10 colour) outside a pass
    bool refused;
};

class StorePictureBounds : public ::testing::TestWithParam<RefusalRow>
{
};

TEST_P(StorePictureBounds, RefusesWithoutWriting)
{
    const RefusalRow& row = GetParam();
    PictureRig rig;
    rig.pass.passActive = row.pass;
    rig.pass.passEnd = row.passEnd;
    PictureEntry prev;
    prev.width = 10;
    prev.height = 10;
    prev.offset = row.previousOffset;
    // Number 0 has no entry before it. Number 4096 is let in because its predecessor, 4095, is a
    // valid entry.
    if (row.number >= 1 && row.number <= 4096)
        rig.flash->setEntry(row.number - 1u, prev);
    rig.decoded(10, 10, 24);
    rig.descriptor.number = row.number;
    // Taken after the previous entry is set up, so that the only difference it can show is one
    // made by StorePicture.
    const std::vector<std::uint8_t> before = Snapshot(*rig.flash);
    const QString reason = StorePicture(rig.ctx, rig.descriptor);
    EXPECT_EQ(!reason.isEmpty(), row.refused) << reason.toStdString();
    if (row.refused) {
        EXPECT_TRUE(Snapshot(*rig.flash) == before);
        // A refusal must also leave the pass where it was, or the next picture would start after a
        // gap.
        EXPECT_EQ(rig.pass.passEnd, row.passEnd);
    } else if (row.pass) {
        // 10 x 10 colour pixels of 2 bytes each are 200 bytes.
        EXPECT_EQ(rig.pass.passEnd, row.passEnd + 200);
    }
}

constexpr std::uint32_t kData = flash::kDataSize;

// Each picture needs 200 bytes. In a pass, kData - 200 ends exactly at the limit and kData - 199
// one byte past it. Outside a pass the previous picture takes 200 as well, so the limit is kData -
// 400. The two huge values would wrap in 32 bits: 0xFFFFFFF0 + 200 gives 184 and 0xFFFFFFFF + 200
// gives 199, which would look like valid offsets.
INSTANTIATE_TEST_SUITE_P(
    Rows, StorePictureBounds,
    ::testing::Values(RefusalRow{"number4096", true, 0, 4096, 0, true},
                      RefusalRow{"number4095", true, 0, 4095, 0, false},
                      RefusalRow{"passFitsExactly", true, kData - 200, 5, 0, false},
                      RefusalRow{"passOneByteOver", true, kData - 199, 5, 0, true},
                      RefusalRow{"passEndPastArea", true, 0xFFFFFFF0u, 5, 0, true},
                      RefusalRow{"chainFitsExactly", false, 0, 5, kData - 400, false},
                      RefusalRow{"chainOver", false, 0, 5, kData - 399, true},
                      RefusalRow{"chainOffsetWraps", false, 0, 5, 0xFFFFFFFFu, true}),
    [](const ::testing::TestParamInfo<RefusalRow>& p) { return std::string(p.param.name); });

TEST(StorePicture, RefusedIconLeavesPassEndForTheNext)
{
    PictureRig rig;
    rig.pass.passActive = true;
    rig.decoded(10, 10, 24);
    rig.descriptor.number = 1;
    ASSERT_TRUE(StorePicture(rig.ctx, rig.descriptor).isEmpty());
    rig.descriptor.number = 4096;
    EXPECT_FALSE(StorePicture(rig.ctx, rig.descriptor).isEmpty());
    // Number 2 is skipped, so an offset of 200 can only come from passEnd, left by picture 1 and
    // untouched by the refused 4096.
    rig.descriptor.number = 3;
    ASSERT_TRUE(StorePicture(rig.ctx, rig.descriptor).isEmpty());
    EXPECT_EQ(rig.flash->entry(3).offset, 200u);
}

// 46341 x 46341 x 2 wraps to 9,266 in 32 bits: such a size must be refused, not stored small.
TEST(StorePicture, RefusesAPictureLargerThanTheBuffers)
{
    PictureRig rig;
    // Only the size is set, without decoded(), so no pixels of that size have to exist for the
    // refusal to be tested.
    rig.view.pictureWidth = 46341;
    rig.view.pictureHeight = 46341;
    rig.descriptor.type = 24;
    rig.descriptor.number = 1;
    const std::vector<std::uint8_t> before = Snapshot(*rig.flash);
    EXPECT_FALSE(StorePicture(rig.ctx, rig.descriptor).isEmpty());
    EXPECT_TRUE(Snapshot(*rig.flash) == before);
}
