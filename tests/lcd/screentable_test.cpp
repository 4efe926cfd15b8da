// SPDX-License-Identifier: MIT
#include "lcd/screentable.h"

#include <gtest/gtest.h>

using namespace tessarom;

// Checks that each LCD type's label is built from its own width and height, pins a few table
// entries, and requires null or an empty label for the out-of-range types tried.
TEST(ScreenTable, LabelsMatchTheirOwnColumns)
{
    for (int t = 0; t < kLcdTypeCount; ++t) {
        const ScreenResolution* s = screenForType(t);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(screenLabel(t), QStringLiteral("%1x%2").arg(s->width).arg(s->height)) << t;
    }
    EXPECT_EQ(screenLabel(11), QStringLiteral("480x272"));
    EXPECT_EQ(kScreenTable[2].depth, 1);
    EXPECT_EQ(kScreenTable[19].width, 1920);
    EXPECT_EQ(screenForType(-1), nullptr);
    EXPECT_EQ(screenForType(20), nullptr);
    EXPECT_TRUE(screenLabel(20).isEmpty());
}
