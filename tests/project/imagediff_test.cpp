// SPDX-License-Identifier: MIT
#include "project/imagediff.h"

#include <gtest/gtest.h>
#include <memory>

using namespace tessarom;

// Checks that a diff between two whole images turns the later one back into the earlier and
// forward again, byte for byte, with edits at both ends and in between, and that equal images give
// an empty diff.
TEST(ImageDiff, TakesAnImageBackAndForth)
{
    auto before = std::make_unique<ParameterImage>();
    before->setIconCount(3);
    before->setIconDescription(2, QStringLiteral("badge"));
    auto after = std::make_unique<ParameterImage>(*before);
    after->setIconDescription(2, QStringLiteral("logo"));
    after->setMessageIcon(511, 19, 9);
    after->bytes().back() = 0xAB; // the last byte of the file
    after->bytes().front() = 0x01;

    const ImageDiff diff = ImageDiff::between(before->bytes(), after->bytes());
    EXPECT_FALSE(diff.empty());
    // Only a few scattered bytes differ, so the diff must not count whole images.
    EXPECT_LT(diff.changedBytes(), std::size_t{64});

    auto image = std::make_unique<ParameterImage>(*after);
    diff.applyBefore(*image);
    EXPECT_EQ(image->bytes(), before->bytes());
    diff.applyAfter(*image);
    EXPECT_EQ(image->bytes(), after->bytes());

    EXPECT_TRUE(ImageDiff::between(before->bytes(), before->bytes()).empty());
}
