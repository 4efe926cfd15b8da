// SPDX-License-Identifier: MIT
#include "project/imagediff.h"

#include <algorithm>
#include <cstring>

namespace tessarom {

namespace {
// Equal stretches shorter than this inside a change are kept in the run: fewer, larger runs.
constexpr std::size_t kJoinGap = 16;
} // namespace

ImageDiff ImageDiff::between(const ParameterImage::Bytes& before,
                             const ParameterImage::Bytes& after)
{
    ImageDiff diff;
    const std::size_t size = before.size();
    std::size_t i = 0;
    while (i < size) {
        if (before[i] == after[i]) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        std::size_t end = i + 1; // one past the last differing byte
        // The limit moves along with end, so a run closes only after kJoinGap equal bytes in a
        // row. Differences at 100 and 116 share one run (100 to 116); at 100 and 117 they make
        // two.
        for (std::size_t j = end; j < size && j < end + kJoinGap; ++j) {
            if (before[j] != after[j])
                end = j + 1;
        }
        Run run;
        run.offset = start;
        run.before.assign(before.begin() + static_cast<std::ptrdiff_t>(start),
                          before.begin() + static_cast<std::ptrdiff_t>(end));
        run.after.assign(after.begin() + static_cast<std::ptrdiff_t>(start),
                         after.begin() + static_cast<std::ptrdiff_t>(end));
        diff.m_runs.push_back(std::move(run));
        i = end;
    }
    return diff;
}

// Equal bytes joined into a run count too: differences at 100 and 116 alone give 17, not 2.
std::size_t ImageDiff::changedBytes() const
{
    std::size_t n = 0;
    for (const Run& run : m_runs)
        n += run.after.size();
    return n;
}

// Only the runs are written, so the image must hold the "after" state for the result to be the
// whole "before" image; bytes outside the runs stay as they are.
void ImageDiff::applyBefore(ParameterImage& image) const
{
    for (const Run& run : m_runs)
        std::memcpy(image.bytes().data() + run.offset, run.before.data(), run.before.size());
}

// The reverse of applyBefore, expecting the "before" state.
void ImageDiff::applyAfter(ParameterImage& image) const
{
    for (const Run& run : m_runs)
        std::memcpy(image.bytes().data() + run.offset, run.after.data(), run.after.size());
}

} // namespace tessarom
