// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tessarom {

// A thread of the device link that may outlive its owner: a call into the device can hold
// it for as long as the device likes, so nobody waits for it without a bound. The body must
// hold everything it uses itself (by shared pointer), never the owner.
class DeviceThread
{
public:
    explicit DeviceThread(std::function<void()> body);
    // Joins a thread that has ended; one still running is left to end alone.
    ~DeviceThread();
    DeviceThread(const DeviceThread&) = delete;
    DeviceThread& operator=(const DeviceThread&) = delete;

    // Waits until the body has returned or the deadline passed; true when it has returned.
    bool waitUntil(std::chrono::steady_clock::time_point deadline);
    bool finished() const;

private:
    struct Done
    {
        mutable std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
    };
    std::shared_ptr<Done> m_done = std::make_shared<Done>();
    std::thread m_thread;
};

} // namespace tessarom
