// SPDX-License-Identifier: MIT
#pragma once

#include "device/hidbackend.h"

#include <QString>

namespace tessarom {

// HID access through hidapi's hidraw backend.
class HidrawBackend : public HidBackend
{
public:
    HidrawBackend();
    ~HidrawBackend() override;

    // False when hidapi could not start; lastError() then says why.
    bool initialised() const { return m_initialised; }
    // hidapi's text for the last failed open (or the failed start).
    QString lastError() const { return m_lastError; }

    std::vector<HidInterfaceInfo> enumerate() override;
    HidHandle open(const std::string& path) override;
    int readTimeout(HidHandle handle, std::uint8_t* buf, std::size_t len, int ms) override;
    int write(HidHandle handle, const std::uint8_t* data, std::size_t len,
              int* errorCode) override;
    void close(HidHandle handle) override;

private:
    bool m_initialised = false;
    QString m_lastError;
};

} // namespace tessarom
