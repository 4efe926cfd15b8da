// SPDX-License-Identifier: MIT
#pragma once

#include "device/devicethread.h"
#include "device/hidbackend.h"

#include <array>
#include <cstdint>
#include <memory>

namespace tessarom {

class StatusPoster;

// Writes the link's output reports on a thread of its own, so a device that is slow to
// take a report never holds up the UI thread. While a report is being written at most one
// waits, the latest: a newer one replaces it, so a slow device gets the last selection
// right after the write in progress, and reports still reach it in the order they were
// queued. The thread owns the write handle and closes it when it ends.
class ReportWriter
{
public:
    static constexpr std::size_t kReportSize = 17;
    using Report = std::array<std::uint8_t, kReportSize>;

    ReportWriter(std::shared_ptr<HidBackend> backend, HidHandle writeHandle,
                 std::shared_ptr<StatusPoster> poster);
    // Ends the queue; a thread stuck in the device is left to end (and close its handle) alone.
    ~ReportWriter() { finish(); }
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    // Never blocks; replaces a report that is still waiting. A failed write posts (3, errno).
    void queue(const Report& report);
    // Ends the writing: a report not yet begun is dropped, the write in progress completes,
    // then the thread closes the handle.
    void finish();
    // Whether the thread has ended, and a bounded wait for it.
    DeviceThread& thread() { return m_thread; }

private:
    struct State;
    static std::shared_ptr<State> makeState(std::shared_ptr<HidBackend> backend,
                                            HidHandle writeHandle,
                                            std::shared_ptr<StatusPoster> poster);
    static void Run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state;
    DeviceThread m_thread;
};

} // namespace tessarom
