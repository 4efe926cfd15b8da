// SPDX-License-Identifier: MIT
#include "pictures/picturebuffers.h"
#include "pictures/readers.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace tessarom {
namespace {

int mappingCount()
{
    std::ifstream maps("/proc/self/maps");
    int lines = 0;
    for (std::string line; std::getline(maps, line);)
        ++lines;
    return lines;
}

// Every way of mapping zeroed pages reads as zero to its last byte, the huge-page kinds are
// aligned to 2 MiB, and giving them back leaves no mapping behind (a huge mapping is cut
// from a larger one, and a tail left over would pile up with every buffer made).
TEST(ZeroedPages, ReadAsZeroAndLeaveNothingMapped)
{
    const std::size_t sizes[] = {1, 4096, kFramePixels * 4 + 100};
    const std::size_t hugeFroms[] = {kNoHugePages, 0, kHugePageBytes};
    const int before = mappingCount();
    for (int round = 0; round < 20; ++round) {
        for (const std::size_t bytes : sizes) {
            for (const std::size_t hugeFrom : hugeFroms) {
                SCOPED_TRACE(testing::Message() << bytes << " bytes, huge from " << hugeFrom);
                ZeroedArray<std::uint8_t> pages = allocateZeroed<std::uint8_t>(bytes, hugeFrom);
                ASSERT_EQ(pages[0], 0);
                ASSERT_EQ(pages[bytes - 1], 0);
                pages[bytes - 1] = 7;
                if (hugeFrom < bytes) {
                    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pages.get()) % kHugePageBytes, 0u);
                }
            }
        }
    }
    // Neighbouring mappings may merge or split; twenty rounds of leaks would add dozens.
    EXPECT_LE(mappingCount(), before + 4);
}

// A reused block keeps what was written while it does not need to grow, and grows when
// asked for more, into huge pages once it is large.
TEST(ZeroedPages, ReusedBlockGrowsAndKeepsItsMemory)
{
    ReusedBlock<std::uint32_t> block;
    std::uint32_t* first = block.get(100);
    first[99] = 42;
    EXPECT_EQ(block.get(50), first);
    EXPECT_EQ(block.get(100)[99], 42u);
    std::uint32_t* large = block.get(kFramePixels);
    large[kFramePixels - 1] = 1;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large) % kHugePageBytes, 0u);
    EXPECT_EQ(block.get(10), large);
}

} // namespace
} // namespace tessarom
