// SPDX-License-Identifier: MIT
#pragma once

#include "device/devicestatusevent.h"

#include <QCoreApplication>
#include <QObject>
#include <mutex>

namespace tessarom {

// Posts WM_DEVICE_STATUS to the link's notify target from any thread. Once clear() has
// returned, nothing more reaches the old target, even from a thread that is still running.
class StatusPoster
{
public:
    explicit StatusPoster(QObject* target) : m_target(target) {}

    void post(qintptr wParam, qintptr lParam)
    {
        const std::lock_guard lock(m_mutex);
        if (m_target)
            QCoreApplication::postEvent(m_target, new DeviceStatusEvent(wParam, lParam));
    }
    void clear()
    {
        const std::lock_guard lock(m_mutex);
        m_target = nullptr;
    }

private:
    std::mutex m_mutex;
    QObject* m_target;
};

} // namespace tessarom
