// SPDX-License-Identifier: MIT
#pragma once

#include "project/parameterimage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessarom {

// The bytes in which two parameter images differ, kept both ways: what an undo step needs,
// a few bytes for a cell edit instead of two copies of the whole image.
class ImageDiff
{
public:
    static ImageDiff between(const ParameterImage::Bytes& before,
                             const ParameterImage::Bytes& after);

    bool empty() const { return m_runs.empty(); }
    std::size_t changedBytes() const;

    void applyBefore(ParameterImage& image) const;
    void applyAfter(ParameterImage& image) const;

private:
    struct Run
    {
        std::size_t offset = 0;
        std::vector<std::uint8_t> before;
        std::vector<std::uint8_t> after;
    };

    std::vector<Run> m_runs;
};

} // namespace tessarom
