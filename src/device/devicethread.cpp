// SPDX-License-Identifier: MIT
#include "device/devicethread.h"

namespace tessarom {

// Runs a body on its own thread and notes its return in a Done block that owner and thread share,
// so either may go first.
DeviceThread::DeviceThread(std::function<void()> body)
{
    m_thread = std::thread([done = m_done, body = std::move(body)] {
        body();
        {
            const std::lock_guard lock(done->mutex);
            done->done = true;
        }
        done->changed.notify_all();
    });
}

DeviceThread::~DeviceThread()
{
    // Once the flag is set only the thread's wind-down is left to join; a std::thread destroyed
    // while still joinable would terminate the program.
    if (finished())
        m_thread.join();
    else
        m_thread.detach();
}

bool DeviceThread::waitUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(m_done->mutex);
    return m_done->changed.wait_until(lock, deadline, [&] { return m_done->done; });
}

bool DeviceThread::finished() const
{
    const std::lock_guard lock(m_done->mutex);
    return m_done->done;
}

} // namespace tessarom
