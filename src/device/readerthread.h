// SPDX-License-Identifier: MIT
#pragma once

#include "device/devicethread.h"
#include "device/hidbackend.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tessarom {

class StatusPoster;

// Data bytes of the last full input report, followed by zeros; written by the reader only.
struct ReceivedData
{
    static constexpr std::size_t kSize = 272;
    mutable std::mutex mutex;
    std::array<std::uint8_t, kSize> bytes{};
};

// The link's background reader. The thread owns the read handle and closes it as its last
// act, so the handle is never used after its close, whenever the thread gets to end.
class ReaderThread
{
public:
    // ReadInputReport results.
    enum ReadResult
    {
        kReadTimedOut = 0,
        kReadReport = 1,
        kReadNoHandle = 2,
        kReadFailed = 200,
    };
    static constexpr int kReadTimeoutMs = 10000;
    static constexpr int kReadSliceMs = 50;
    static constexpr std::size_t kReceiveBufferSize = 273;

    // Starts reading at once.
    ReaderThread(std::shared_ptr<HidBackend> backend, HidHandle readHandle,
                 std::shared_ptr<StatusPoster> poster, std::shared_ptr<ReceivedData> received);
    // Stops the thread; one stuck in the device is left to end (and close its handle) alone.
    ~ReaderThread() { stop(); }
    ReaderThread(const ReaderThread&) = delete;
    ReaderThread& operator=(const ReaderThread&) = delete;

    // Clears the run flag; the thread sees it within one read slice.
    void stop();
    // Whether the thread has ended, and a bounded wait for it.
    DeviceThread& thread() { return m_thread; }

private:
    struct State;
    static std::shared_ptr<State> makeState(std::shared_ptr<HidBackend> backend,
                                            HidHandle readHandle,
                                            std::shared_ptr<StatusPoster> poster,
                                            std::shared_ptr<ReceivedData> received);
    static void Run(const std::shared_ptr<State>& state);
    static int ReadInputReport(State& state);

    std::shared_ptr<State> m_state;
    DeviceThread m_thread;
};

} // namespace tessarom
