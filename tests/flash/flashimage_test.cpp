// SPDX-License-Identifier: MIT
// The data area's fill is written lazily; every way of reading the image must see it whole.
#include "flash/flashimage.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace tessarom;

namespace {

// One step on the image and on a plain 8 MiB copy that is filled at once.
struct Step
{
    enum Kind
    {
        Fill,
        Write
    } kind;
    std::size_t offset = 0; // Write: data offset
    std::size_t size = 0;   // Write: bytes
    std::uint8_t value = 0; // the fill or the bytes written
};

struct LazyFillCase
{
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const LazyFillCase& c, std::ostream* os)
{
    *os << c.name;
}

class LazyFill : public testing::TestWithParam<LazyFillCase>
{
};

TEST_P(LazyFill, ReadsAsIfFilledAtOnce)
{
    auto image = std::make_unique<FlashImage>();
    std::vector<std::uint8_t> model(flash::kImageSize, 0);
    for (const Step& s : GetParam().steps) {
        if (s.kind == Step::Fill) {
            image->fillData(s.value);
            std::memset(model.data() + flash::kTableSize, s.value, flash::kDataSize);
        } else {
            std::memset(image->dataForWrite(s.offset, s.size), s.value, s.size);
            std::memset(model.data() + flash::kTableSize + s.offset, s.value, s.size);
        }
        // bytes(count) brings the first count bytes up to date, whatever lies beyond.
        const std::size_t count =
            std::min(flash::kTableSize + s.offset + s.size + 100, flash::kImageSize);
        EXPECT_EQ(std::memcmp(image->bytes(count), model.data(), count), 0);
    }
    EXPECT_EQ(std::memcmp(image->data(), model.data(), flash::kImageSize), 0);
}

std::string nameOfCase(const testing::TestParamInfo<LazyFillCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LazyFill,
    testing::Values(
        LazyFillCase{"FreshImageIsZero", {{Step::Write, 10, 4, 7}}},
        LazyFillCase{"FillAlone", {{Step::Fill, 0, 0, 0xFF}}},
        LazyFillCase{"WritesInOrder",
                     {{Step::Fill, 0, 0, 0xFF},
                      {Step::Write, 0, 200, 1},
                      {Step::Write, 200, 16, 2},
                      {Step::Write, 216, 4, 3}}},
        LazyFillCase{"WriteAfterAGap", {{Step::Fill, 0, 0, 0xFF}, {Step::Write, 5000, 10, 4}}},
        LazyFillCase{"WriteBehindTheFilledPart",
                     {{Step::Fill, 0, 0, 0xFF},
                      {Step::Write, 9000, 10, 4},
                      {Step::Write, 100, 50, 5},
                      {Step::Write, 8990, 40, 6}}},
        LazyFillCase{"RefillOverOldData",
                     {{Step::Fill, 0, 0, 0xFF},
                      {Step::Write, 0, 70000, 1},
                      {Step::Fill, 0, 0, 0xFF},
                      {Step::Write, 100, 10, 2}}},
        LazyFillCase{"LastByteOfTheDataArea",
                     {{Step::Fill, 0, 0, 0xFF}, {Step::Write, flash::kDataSize - 1, 1, 9}}},
        LazyFillCase{"EmptyWrite", {{Step::Fill, 0, 0, 0xFF}, {Step::Write, 3000, 0, 9}}}),
    nameOfCase);

} // namespace

namespace {

// Writes in steps that cross the huge pages, over an earlier build's data and the pending
// fill (a second build in one session), leave exactly what they wrote.
TEST(FlashImageWrites, HoldWhatTheWritesLeft)
{
    FlashImage image;
    std::vector<std::uint8_t> plain(flash::kImageSize, 0);
    // An earlier build's data over part of the area, the fill over the rest.
    image.fillData(0xFF);
    std::memset(plain.data() + flash::kTableSize, 0xFF, flash::kDataSize);
    const std::size_t earlier = 3 * kHugePageBytes;
    std::memset(image.dataForWrite(0, earlier), 0x5A, earlier);
    std::memset(plain.data() + flash::kTableSize, 0x5A, earlier);
    for (std::size_t round = 0; round < 20; ++round) {
        const std::size_t step = 700'000 + 13'000 * round;
        for (std::size_t at = 0; at + step <= flash::kDataSize; at += 2 * step) {
            const auto value = static_cast<std::uint8_t>(round * 7 + at / step);
            std::memset(image.dataForWrite(at, step), value, step);
            std::memset(plain.data() + flash::kTableSize + at, value, step);
        }
        ASSERT_EQ(std::memcmp(image.data(), plain.data(), flash::kImageSize), 0)
            << "round " << round;
    }
}

} // namespace
