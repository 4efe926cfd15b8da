// SPDX-License-Identifier: MIT
#include "pictures/picturebuffers.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace tessarom {
namespace {

// Runs a table of colours through PackRgb565 and compares the 16-bit words, then checks the byte
// order of one bgra value in memory.
struct PackCase
{
    std::uint8_t red, green, blue;
    std::uint16_t word;
};

void PrintTo(const PackCase& c, std::ostream* os)
{
    *os << int{c.red} << "," << int{c.green} << "," << int{c.blue};
}

class PackRgb565Test : public testing::TestWithParam<PackCase>
{
};

TEST_P(PackRgb565Test, CutsLowBits)
{
    const PackCase& c = GetParam();
    EXPECT_EQ(PackRgb565(c.red, c.green, c.blue), c.word);
}

// Low bits are dropped, not rounded: 8,4,8 becomes 1,1,1 after losing 3, 2 and 3 bits, and 1<<11 |
// 1<<5 | 1 is 0x0821, while 7,3,7 loses everything and gives 0.
INSTANTIATE_TEST_SUITE_P(Colours, PackRgb565Test,
                         testing::Values(PackCase{255, 255, 255, 0xFFFF},
                                         PackCase{255, 0, 0, 0xF800}, PackCase{0, 255, 0, 0x07E0},
                                         PackCase{0, 0, 255, 0x001F}, PackCase{8, 4, 8, 0x0821},
                                         PackCase{7, 3, 7, 0x0000}),
                         [](const testing::TestParamInfo<PackCase>& p) {
                             const PackCase& c = p.param;
                             return "r" + std::to_string(c.red) + "g" + std::to_string(c.green) +
                                    "b" + std::to_string(c.blue);
                         });

TEST(BgraTest, MemoryOrderIsBlueGreenRedAlpha)
{
    const std::uint32_t p = bgra(1, 2, 3, 4);
    // Reading the stored bytes ties the test to memory order; comparing p with a shifted number
    // would not show which byte comes first.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&p);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes[2], 3);
    EXPECT_EQ(bytes[3], 4);
}

} // namespace
} // namespace tessarom
