// SPDX-License-Identifier: MIT
// LayerStack against a buffer that takes every write at once: after any run of layers laid
// on, covers and reads, the stack's view and its settled buffer are the plain buffer.
#include "pictures/layerstack.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

using tessarom::LayerStack;

namespace {

constexpr std::size_t kSize = 64;

struct Model
{
    std::vector<std::uint32_t> plain = std::vector<std::uint32_t>(kSize, 0); // every write at once
    std::vector<std::uint32_t> buffer = plain; // what the stack has copied so far
    LayerStack<std::uint32_t> stack;

    std::vector<std::uint32_t> view(std::size_t from, std::size_t to) const
    {
        std::vector<std::uint32_t> out;
        stack.forEachPiece(from, to, buffer.data(),
                           [&](const std::uint32_t* src, std::size_t at, std::size_t count) {
                               EXPECT_EQ(at, from + out.size()) << "pieces out of order";
                               out.insert(out.end(), src, src + count);
                           });
        return out;
    }
};

TEST(LayerStack, ShowsAndSettlesWhatPlainWritesLeave)
{
    std::mt19937 random(7);
    for (int run = 0; run < 200; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        Model m;
        std::uint32_t stamp = 0;
        std::size_t layersAlive = 0;
        for (int step = 0; step < 40; ++step) {
            // Odd runs shrink step by step, so that more layers stay visible than are held.
            const std::size_t n = run % 2 != 0
                                      ? kSize - static_cast<std::size_t>(step) - random() % 2
                                      : random() % (kSize + 1);
            if (random() % 3 == 0) {
                // A write of the buffer's own [0, n), as a clear of the frame does.
                ++stamp;
                for (std::size_t i = 0; i < n; ++i)
                    m.plain[i] = m.buffer[i] = stamp << 8 | static_cast<std::uint32_t>(i);
                m.stack.coverBelow(n);
            } else {
                ++stamp;
                auto data = std::make_shared<std::vector<std::uint32_t>>(n);
                for (std::size_t i = 0; i < n; ++i)
                    (*data)[i] = m.plain[i] = stamp << 8 | static_cast<std::uint32_t>(i) | 1u << 31;
                const std::size_t written = m.stack.push(data, data->data(), n, m.buffer.data());
                EXPECT_LE(written, kSize);
                ++layersAlive;
            }
            const std::size_t a = random() % (kSize + 1);
            const std::size_t b = a + random() % (kSize + 1 - a);
            ASSERT_EQ(m.view(a, b),
                      std::vector<std::uint32_t>(m.plain.begin() + static_cast<long>(a),
                                                 m.plain.begin() + static_cast<long>(b)))
                << "view of [" << a << ", " << b << ") after step " << step;
        }
        const std::size_t end = m.stack.settle(m.buffer.data());
        EXPECT_TRUE(m.stack.empty());
        EXPECT_EQ(m.buffer, m.plain);
        EXPECT_LE(end, kSize);
        EXPECT_GT(layersAlive, 0u);
    }
}

// Layers that a newer one covers wholly are let go at once, their storage with them.
TEST(LayerStack, LetsGoOfWhatIsHidden)
{
    LayerStack<std::uint16_t> stack;
    std::vector<std::uint16_t> buffer(16, 0);
    auto small = std::make_shared<std::vector<std::uint16_t>>(4, 1);
    auto large = std::make_shared<std::vector<std::uint16_t>>(8, 2);
    const std::weak_ptr<void> smallAlive = small;
    stack.push(small, small->data(), 4, buffer.data());
    small.reset();
    EXPECT_FALSE(smallAlive.expired());
    stack.push(large, large->data(), 8, buffer.data());
    EXPECT_TRUE(smallAlive.expired());
    const std::weak_ptr<void> largeAlive = large;
    large.reset();
    stack.coverBelow(8);
    EXPECT_TRUE(largeAlive.expired());
    EXPECT_TRUE(stack.empty());
    EXPECT_EQ(stack.settle(buffer.data()), 0u);
    EXPECT_EQ(buffer, std::vector<std::uint16_t>(16, 0));
}

} // namespace
