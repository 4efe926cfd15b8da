// SPDX-License-Identifier: MIT
#include "pictures/pictureahead.h"

#include <gtest/gtest.h>
#include <vector>

namespace tessarom {
namespace {

constexpr std::uint16_t kSentinel = 0x5A5A;

// A reader that clears the words beyond its picture clears exactly [written, inUse): the
// word before and the word at inUse keep what they held, and the end it cleared to is
// returned. One that does not clear leaves every word alone and returns 0.
TEST(ClearWordsBeyond, ClearsFromThePicturesEndUpToTheWordsInUse)
{
    const struct
    {
        std::size_t written;
        std::size_t inUse;
        bool cleared;
        std::size_t returned;
    } rows[] = {
        {4, 9, true, 9},  {4, 5, true, 5}, {4, 4, true, 4},
        {4, 2, true, 2},  {0, 3, true, 3}, {0, 0, true, 0},
        {4, 9, false, 0}, {7, 8, true, 8}, {kPictureWordCount + 5, 9, true, 9},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "written " << row.written << ", in use " << row.inUse
                                        << (row.cleared ? ", cleared" : ""));
        std::vector<std::uint16_t> words(16, kSentinel);
        PictureAhead ahead;
        ahead.result.wordsWritten = row.written;
        ahead.result.wordsCleared = row.cleared;
        DecodeTarget target;
        target.words = words.data();
        target.wordsInUse = row.inUse;
        EXPECT_EQ(clearWordsBeyond(ahead, target), row.returned);
        for (std::size_t i = 0; i < words.size(); ++i) {
            const bool clear = row.cleared && i >= row.written && i < row.inUse;
            EXPECT_EQ(words[i], clear ? 0 : kSentinel) << "word " << i;
        }
    }
}

} // namespace
} // namespace tessarom
