// SPDX-License-Identifier: MIT
#pragma once

#include "device/hidbackend.h"

#include <QString>

struct udev;

namespace tessarom {

// HID access through hidapi's hidraw backend.
class HidrawBackend : public HidBackend
{
public:
    HidrawBackend();
    ~HidrawBackend() override;

    // False when hidapi could not start; initError() then says why.
    bool initialised() const { return m_initialised; }
    // hidapi's text for the failed start.
    QString initError() const { return m_initError; }

    std::vector<HidInterfaceInfo> enumerate() override;
    HidHandle open(const std::string& path) override;
    int readTimeout(HidHandle handle, std::uint8_t* buf, std::size_t len, int ms) override;
    int write(HidHandle handle, const std::uint8_t* data, std::size_t len, int* errorCode) override;
    void close(HidHandle handle) override;
    std::string lastOpenError() const override { return m_lastOpenError; }

private:
    // The USB device a hidraw node belongs to (its sysfs path); empty when unknown.
    std::string usbParentOf(const char* devnode) const;

    bool m_initialised = false;
    udev* m_udev = nullptr;
    QString m_initError;
    std::string m_lastOpenError;
};

} // namespace tessarom
