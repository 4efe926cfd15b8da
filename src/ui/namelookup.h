// SPDX-License-Identifier: MIT
#pragma once

namespace tessarom {

// The start-up name lookup: a TCP socket is made (and closed) and host is resolved on a
// worker thread, waiting at most timeoutMs. Prints "addr:<first IPv4 address>" to stdout,
// or "creat socket failed: ..." / "gethostbyname error: ..." to stderr. A lookup that
// misses the deadline counts as failed; its thread is left to finish on its own.
void startupNameLookup(const char* host, int timeoutMs);

} // namespace tessarom
