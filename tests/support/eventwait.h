// SPDX-License-Identifier: MIT
#pragma once

namespace tessarom::test {

// How long a test waits for an event it expects (a signal, a repaint, a file written by a
// thread): far beyond what it takes even on a loaded machine, since a passing test never
// waits that long.
inline constexpr int kEventWaitMs = 60000;

} // namespace tessarom::test
