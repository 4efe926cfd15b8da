// SPDX-License-Identifier: MIT
#include "device/reportwriter.h"

#include "device/statusposter.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace tessarom {

struct ReportWriter::State
{
    std::shared_ptr<HidBackend> backend;
    HidHandle writeHandle = nullptr;
    std::shared_ptr<StatusPoster> poster;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Report> queue;
    bool ending = false;
    bool done = false;
};

ReportWriter::ReportWriter(std::shared_ptr<HidBackend> backend, HidHandle writeHandle,
                           std::shared_ptr<StatusPoster> poster)
    : m_state(std::make_shared<State>())
{
    m_state->backend = std::move(backend);
    m_state->writeHandle = writeHandle;
    m_state->poster = std::move(poster);
    // The thread holds the state itself: it may outlive this object.
    m_thread = std::thread([state = m_state] { Run(state); });
}

ReportWriter::~ReportWriter()
{
    finish();
    if (finished())
        m_thread.join();
    else
        m_thread.detach();
}

void ReportWriter::queue(const Report& report)
{
    {
        const std::lock_guard lock(m_state->mutex);
        if (m_state->ending)
            return;
        m_state->queue.push_back(report);
    }
    m_state->changed.notify_all();
}

void ReportWriter::finish()
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->ending = true;
        m_state->queue.clear();
    }
    m_state->changed.notify_all();
}

bool ReportWriter::waitUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(m_state->mutex);
    return m_state->changed.wait_until(lock, deadline, [&] { return m_state->done; });
}

bool ReportWriter::finished() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->done;
}

void ReportWriter::Run(const std::shared_ptr<State>& state)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&] { return state->ending || !state->queue.empty(); });
        if (state->ending)
            break;
        const Report report = state->queue.front();
        state->queue.pop_front();
        lock.unlock();
        int errorCode = 0;
        if (state->backend->write(state->writeHandle, report.data(), report.size(), &errorCode) < 0)
            state->poster->post(3, errorCode); // a short write is not a failure
        lock.lock();
    }
    lock.unlock();
    if (state->writeHandle)
        state->backend->close(state->writeHandle);
    lock.lock();
    state->done = true;
    lock.unlock();
    state->changed.notify_all();
}

} // namespace tessarom
