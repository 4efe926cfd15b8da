// SPDX-License-Identifier: MIT
#include "project/parameterimage.h"

#include <gtest/gtest.h>
#include <memory>

using namespace tessarom;

namespace {

// Pins the byte layout of the parameter file. One test compares computed offsets of records and
// fields with fixed positions, the other writes through the setters and looks at the raw bytes.
// Together they catch a changed record size or field offset, which would make existing files read
// wrongly.
struct Placement
{
    const char* what;
    std::size_t offset;
    std::size_t expected;
};

TEST(ParameterLayout, RecordsAndFieldsSitWhereTheFileHasThem)
{
    // Message n starts at this offset + 84 * n, so message 1 is at 0x4F000 + 84 = 0x4F054.
    const std::size_t msg = layout::kMessageTableOffset;
    const Placement rows[] = {
        {"icon 1", ParameterImage::iconOffset(1), 0x13C},
        {"message 1", ParameterImage::messageOffset(1), 0x4F054},
        {"message 1 description", ParameterImage::messageOffset(1) + layout::kMsgDescription,
         0x4F058},
        {"timer of message 1", ParameterImage::messageOffset(1) + layout::kMsgTimerDuration,
         msg + 84 + 42},
        {"timer of message 300", ParameterImage::messageOffset(300) + layout::kMsgTimerDuration,
         msg + 84 * 300 + 42},
        {"icon 1023 first byte", ParameterImage::iconOffset(1023), 0x4EEC4},
        {"icon 1023 last byte", ParameterImage::iconOffset(1023) + layout::kIconRecordSize - 1,
         0x4EFFF},
        {"message 511 first byte", ParameterImage::messageOffset(511), 0x597AC},
        {"message 511 last byte",
         ParameterImage::messageOffset(511) + layout::kMessageRecordSize - 1, 0x597FF},
        {"last byte of the file", layout::kFileSize - 1, 0x597FF},
    };
    for (const Placement& row : rows)
        EXPECT_EQ(row.offset, row.expected) << row.what;
    // Icon 1024 would start at 316 * 1024 = 0x4F000, the first byte of the message table, so it
    // must get no offset.
    EXPECT_EQ(ParameterImage::iconOffset(1024), ParameterImage::npos);
    EXPECT_EQ(ParameterImage::messageOffset(512), ParameterImage::npos);
}

TEST(ParameterLayout, FieldWritesLandOnTheirBytes)
{
    auto image = std::make_unique<ParameterImage>();
    image->setMessageTimerDuration(1, 0xBEEF);
    image->setIconXS(1023, 0x1234);
    // This slot is the last two bytes of the file; with the low byte first, 0xA55A is stored as 5A
    // A5.
    image->setMessageIcon(511, 19, 0xA55A);
    const auto& b = image->bytes();
    EXPECT_EQ(b[0x4F054 + 42], 0xEF);
    EXPECT_EQ(b[0x4F054 + 43], 0xBE);
    EXPECT_EQ(b[0x4EEC4 + 306], 0x34);
    EXPECT_EQ(b[0x597FE], 0x5A);
    EXPECT_EQ(b[0x597FF], 0xA5);
}

} // namespace
