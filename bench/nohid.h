// SPDX-License-Identifier: MIT
#pragma once

#include "device/hidbackend.h"

namespace tessarom {

// No programmer attached: the benchmarks measure the window, not a device.
class NoHid : public HidBackend
{
public:
    std::vector<HidInterfaceInfo> enumerate() override { return {}; }
    HidHandle open(const std::string&) override { return nullptr; }
    int readTimeout(HidHandle, std::uint8_t*, std::size_t, int) override { return -1; }
    int write(HidHandle, const std::uint8_t*, std::size_t, int*) override { return -1; }
    void close(HidHandle) override {}
};

} // namespace tessarom
