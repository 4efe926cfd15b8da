// SPDX-License-Identifier: MIT
#include "device/reportwriter.h"

#include "device/statusposter.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace tessarom {

// Writes reports to the device on a thread of its own, so queue() does not wait for a slow write.
// Caller and thread share one State: queue() and finish() change it under the mutex and signal,
// while Run() waits on it, writes, and closes the handle at the end. The thread holds its own
// shared pointer to State, which therefore outlives the writer if a write is stuck.
struct ReportWriter::State
{
    std::shared_ptr<HidBackend> backend;
    HidHandle writeHandle = nullptr;
    std::shared_ptr<StatusPoster> poster;

    mutable std::mutex mutex;
    std::condition_variable changed;
    // The report waiting for the one in progress: a newer one replaces it.
    std::optional<Report> waiting;
    bool ending = false;
};

ReportWriter::ReportWriter(std::shared_ptr<HidBackend> backend, HidHandle writeHandle,
                           std::shared_ptr<StatusPoster> poster)
    : m_state(makeState(std::move(backend), writeHandle, std::move(poster))),
      m_thread([state = m_state] { Run(state); })
{
}

std::shared_ptr<ReportWriter::State> ReportWriter::makeState(std::shared_ptr<HidBackend> backend,
                                                             HidHandle writeHandle,
                                                             std::shared_ptr<StatusPoster> poster)
{
    auto state = std::make_shared<State>();
    state->backend = std::move(backend);
    state->writeHandle = writeHandle;
    state->poster = std::move(poster);
    return state;
}

void ReportWriter::queue(const Report& report)
{
    {
        const std::lock_guard lock(m_state->mutex);
        if (m_state->ending)
            return;
        // Replaces a report not yet taken: if B and then C are queued while A is being written,
        // only C follows A.
        m_state->waiting = report;
    }
    m_state->changed.notify_all();
}

void ReportWriter::finish()
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->ending = true;
        // Drops the unsent report; a write already in progress still runs to its return.
        m_state->waiting.reset();
    }
    m_state->changed.notify_all();
}

void ReportWriter::Run(const std::shared_ptr<State>& state)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&] { return state->ending || state->waiting; });
        if (state->ending)
            break;
        // Emptying the slot under the lock keeps the same report from being written twice.
        const Report report = *std::exchange(state->waiting, std::nullopt);
        // Held during the write, the lock would make queue() and finish() wait on the device.
        lock.unlock();
        int errorCode = 0;
        if (state->backend->write(state->writeHandle, report.data(), report.size(), &errorCode) < 0)
            state->poster->post(3, errorCode); // a short write is not a failure
        lock.lock();
    }
    lock.unlock();
    if (state->writeHandle)
        state->backend->close(state->writeHandle);
}

} // namespace tessarom
