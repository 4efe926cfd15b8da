// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessarom {

// One HID interface as the system lists it.
struct HidInterfaceInfo
{
    std::string path; // what open() takes (a /dev/hidrawN node on Linux)
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    int interfaceNumber = -1; // USB interface number; -1 when not a USB device
    // The USB device the interface belongs to (its sysfs path); empty when unknown. Interfaces
    // with the same parent are one physical device.
    std::string parentPath;
};

// An open interface; null means "no handle".
using HidHandle = void*;

// Access to HID interfaces. A handle is used by one thread at a time: the device link opens
// one for its reader thread and a second one for the UI thread's writes.
class HidBackend
{
public:
    virtual ~HidBackend() = default;
    // Every HID interface present, whatever its vendor.
    virtual std::vector<HidInterfaceInfo> enumerate() = 0;
    // Null when the interface cannot be opened.
    virtual HidHandle open(const std::string& path) = 0;
    // Bytes read into buf (at most len), 0 when nothing came within ms milliseconds, -1 on error.
    virtual int readTimeout(HidHandle handle, std::uint8_t* buf, std::size_t len, int ms) = 0;
    // Bytes written, or -1 with *errorCode set to the system's error number.
    virtual int write(HidHandle handle, const std::uint8_t* data, std::size_t len,
                      int* errorCode) = 0;
    virtual void close(HidHandle handle) = 0;
    // Why the last open() failed, as far as the backend knows.
    virtual std::string lastOpenError() const { return {}; }
};

// The hidapi (hidraw) backend; it still works, listing nothing, when hidapi cannot start.
std::unique_ptr<HidBackend> createHidrawBackend();

} // namespace tessarom
