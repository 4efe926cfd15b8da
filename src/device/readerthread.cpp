// SPDX-License-Identifier: MIT
#include "device/readerthread.h"

#include "device/statusposter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>

namespace tessarom {

// Reads input reports in a loop on a background thread, stores the latest in the shared
// ReceivedData and posts a status for the UI side. Owner and thread share one State, which keeps
// the backend, poster and buffers alive even when the owner is gone first. stop() only clears the
// run flag and wakes a pause; the thread then leaves its loop and closes the handle itself.
struct ReaderThread::State
{
    std::shared_ptr<HidBackend> backend;
    HidHandle readHandle = nullptr;
    std::shared_ptr<StatusPoster> poster;
    std::shared_ptr<ReceivedData> received;
    std::atomic<bool> run{true};
    std::array<std::uint8_t, kReceiveBufferSize> receiveBuffer{};

    std::mutex mutex;
    std::condition_variable changed;

    // Sleeps for one slice, or less when the run flag is cleared meanwhile.
    void pause()
    {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::milliseconds(kReadSliceMs), [&] { return !run; });
    }
};

ReaderThread::ReaderThread(std::shared_ptr<HidBackend> backend, HidHandle readHandle,
                           std::shared_ptr<StatusPoster> poster,
                           std::shared_ptr<ReceivedData> received)
    : m_state(makeState(std::move(backend), readHandle, std::move(poster), std::move(received))),
      m_thread([state = m_state] { Run(state); })
{
}

std::shared_ptr<ReaderThread::State> ReaderThread::makeState(std::shared_ptr<HidBackend> backend,
                                                             HidHandle readHandle,
                                                             std::shared_ptr<StatusPoster> poster,
                                                             std::shared_ptr<ReceivedData> received)
{
    auto state = std::make_shared<State>();
    state->backend = std::move(backend);
    state->readHandle = readHandle;
    state->poster = std::move(poster);
    state->received = std::move(received);
    return state;
}

void ReaderThread::stop()
{
    {
        // Under the received data's lock too: once stop() has returned, a read of this
        // thread that comes back late no longer copies its bytes, and the data belongs to
        // the reader of a newer opening.
        const std::lock_guard lock(m_state->mutex);
        const std::lock_guard receivedLock(m_state->received->mutex);
        m_state->run = false;
    }
    m_state->changed.notify_all();
}

void ReaderThread::Run(const std::shared_ptr<State>& state)
{
    // Without a handle each round ends in a pause of 50 ms; this keeps (0, 1) from being posted
    // again after every one.
    bool announcedNoHandle = false;
    while (state->run) {
        const int result = ReadInputReport(*state);
        if (result == kReadReport) {
            state->poster->post(1, 1);
        } else if (result == kReadNoHandle) {
            if (!announcedNoHandle)
                state->poster->post(0, 1);
            announcedNoHandle = true;
            state->pause();
        } else if (result == kReadFailed) {
            // An unplugged device fails every read at once; pause so the loop does not spin.
            state->pause();
        }
    }
    if (state->readHandle)
        state->backend->close(state->readHandle);
}

int ReaderThread::ReadInputReport(State& state)
{
    state.receiveBuffer.fill(0);
    if (!state.readHandle)
        return kReadNoHandle;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
    // Short slices keep the run flag in view while the 10-second time-out still holds.
    while (state.run) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return kReadTimedOut;
        const int slice = static_cast<int>(std::min<long long>(left, kReadSliceMs));
        // hidraw strips report id 0, so 8 bytes here are the 9-byte report
        const int n = state.backend->readTimeout(state.readHandle, state.receiveBuffer.data() + 1,
                                                 ReceivedData::kSize, slice);
        if (n == 0)
            continue;
        if (n != 8)
            return kReadFailed;
        const std::lock_guard lock(state.received->mutex);
        if (!state.run)
            return kReadTimedOut;
        std::memcpy(state.received->bytes.data(), state.receiveBuffer.data() + 1,
                    ReceivedData::kSize);
        return kReadReport;
    }
    return kReadTimedOut;
}

} // namespace tessarom
