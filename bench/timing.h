// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace tessarom::bench {

// Times one call of f on the steady clock, which changes to the system time do not disturb.
template <typename F> double secondsFor(F f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sorts its own copy; an even count gives the upper middle value, so 1, 2, 3, 4 yields 3.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace tessarom::bench
