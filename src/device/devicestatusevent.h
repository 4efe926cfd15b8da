// SPDX-License-Identifier: MIT
#pragma once

#include "app/postedmessage.h"

namespace tessarom {

// WM_DEVICE_STATUS, posted by the device link to its notify target.
//   (0, 1) no read handle         (1, 1) an input report was read
//   (2, 0) no write handle        (3, errno) writing the sync report failed
class DeviceStatusEvent : public PostedMessageEvent
{
public:
    DeviceStatusEvent(qintptr wParam, qintptr lParam)
        : PostedMessageEvent(kWmDeviceStatus, wParam, lParam)
    {
    }
};

} // namespace tessarom
