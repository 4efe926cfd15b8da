// SPDX-License-Identifier: MIT
#include "simulatedhid.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace tessarom::test {

// Plays HID devices for a link: a test scripts interfaces, reads, errors and stalls, while the
// link opens, reads, writes and closes handles. One mutex guards the state, and blocked calls give
// it up while they wait, so scripting calls still get in. Reads and stalls wait on one condition
// variable, each with its own condition to recheck. Closed handles stay in the map, which lets
// later misuse be told from an unknown handle.
void SimulatedHid::plug(const HidInterfaceInfo& info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_present.push_back(info);
}

// Only enumerate() and later opens notice this; handles already open on the path keep working.
void SimulatedHid::unplug(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::erase_if(m_present, [&](const HidInterfaceInfo& i) { return i.path == path; });
}

void SimulatedHid::failOpens(const std::string& path, int fromAttempt)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failFrom[path] = fromAttempt;
}

void SimulatedHid::queueRead(std::vector<std::uint8_t> bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reads.push_back(std::move(bytes));
    // Stalled calls wait on the same variable, so waking just one waiter could pick a stalled call
    // and leave the reader asleep.
    m_changed.notify_all();
}

void SimulatedHid::setWriteResult(int errorCode, int shortBy)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writeError = errorCode;
    m_shortBy = shortBy;
}

void SimulatedHid::stallReads(std::chrono::milliseconds stall)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_readStall = stall;
}

void SimulatedHid::stallWrites(std::chrono::milliseconds stall)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writeStall = stall;
}

void SimulatedHid::releaseStalls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_readStall = m_writeStall = std::chrono::milliseconds(0);
    // Zero lengths only spare later calls; the new generation is what ends the stalls already
    // under way.
    ++m_stallGeneration;
    m_changed.notify_all();
}

int SimulatedHid::stalledCalls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stalledCalls;
}

// Needs m_mutex held through lock; the wait releases it and holds it again on return.
void SimulatedHid::stall(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds length)
{
    if (length.count() <= 0)
        return;
    const long generation = m_stallGeneration;
    ++m_stalledCalls;
    m_changed.wait_for(lock, length, [&] { return m_stallGeneration != generation; });
    --m_stalledCalls;
}

std::vector<std::string> SimulatedHid::violations() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_violations;
}

std::vector<SimulatedHid::Write> SimulatedHid::writes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writes;
}

int SimulatedHid::openHandles() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(std::count_if(m_handles.begin(), m_handles.end(),
                                          [](const auto& h) { return h.second.open; }));
}

// Counts refused attempts as well as successful opens.
int SimulatedHid::opensOf(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_opens.find(path);
    return it == m_opens.end() ? 0 : it->second;
}

// Includes reads held in a stall, unlike maxConcurrentReads().
bool SimulatedHid::readPending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::any_of(m_handles.begin(), m_handles.end(),
                       [](const auto& h) { return h.second.readsInProgress > 0; });
}

int SimulatedHid::maxConcurrentReads() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_maxReads;
}

bool SimulatedHid::queuedReadsProcessed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // If the last bytes were taken when m_readCalls was 5, this turns true at call 6: a single
    // reader has then come back for more.
    return m_reads.empty() && m_readCalls > m_lastTakenAt;
}

std::vector<HidInterfaceInfo> SimulatedHid::enumerate()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_present;
}

HidHandle SimulatedHid::open(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool present = std::any_of(m_present.begin(), m_present.end(),
                                     [&](const HidInterfaceInfo& i) { return i.path == path; });
    // The old count is the 0-based attempt: with failOpens(path, 1), the first open of a path
    // succeeds and the second fails.
    const int attempt = m_opens[path]++;
    const auto fail = m_failFrom.find(path);
    if (!present || (fail != m_failFrom.end() && attempt >= fail->second))
        return nullptr;
    // Numbers start at 1 and are not reused, so a handle is never null and a stale one is still
    // recognised.
    const std::uintptr_t id = m_nextHandle++;
    Handle handle;
    handle.path = path;
    m_handles[id] = handle;
    return reinterpret_cast<HidHandle>(id);
}

// Needs m_mutex held. The first read or write ties the handle to its thread; close() does not come
// through here, so another thread may close. The pointer outlasts a wait because map entries are
// never erased.
SimulatedHid::Handle* SimulatedHid::use(HidHandle handle, const char* operation)
{
    const auto it = m_handles.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == m_handles.end()) {
        m_violations.push_back(std::string(operation) + " on an unknown handle");
        return nullptr;
    }
    Handle& h = it->second;
    if (!h.open)
        m_violations.push_back(std::string(operation) + " on a closed handle");
    if (!h.used) {
        h.used = true;
        h.user = std::this_thread::get_id();
    } else if (h.user != std::this_thread::get_id()) {
        m_violations.push_back(std::string(operation) + " from a second thread");
    }
    return h.open ? &h : nullptr;
}

int SimulatedHid::readTimeout(HidHandle handle, std::uint8_t* buf, std::size_t len, int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_readCalls;
    Handle* h = use(handle, "read");
    if (!h)
        return -1;
    ++h->readsInProgress;
    if (m_readStall.count() > 0) {
        stall(lock, m_readStall);
    } else {
        m_maxReads = std::max(m_maxReads, ++m_readsNow);
        // close() also ends this wait; with nothing queued the read then returns 0, as on a
        // time-out.
        m_changed.wait_for(lock, std::chrono::milliseconds(ms),
                           [&] { return !m_reads.empty() || !h->open; });
        --m_readsNow;
    }
    --h->readsInProgress;
    if (m_reads.empty())
        return 0;
    std::vector<std::uint8_t> bytes = std::move(m_reads.front());
    m_reads.pop_front();
    m_lastTakenAt = m_readCalls;
    if (bytes.empty())
        return -1;
    // Bytes beyond len are dropped, not kept: 64 queued bytes read with len 8 lose 56.
    const std::size_t n = std::min(len, bytes.size());
    std::memcpy(buf, bytes.data(), n);
    return static_cast<int>(n);
}

int SimulatedHid::write(HidHandle handle, const std::uint8_t* data, std::size_t len, int* errorCode)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Handle* h = use(handle, "write");
    if (!h)
        return -1;
    // Stalling before the error check lets a result set during the stall apply to this write.
    stall(lock, m_writeStall);
    if (m_writeError != 0) {
        *errorCode = m_writeError;
        return -1;
    }
    m_writes.push_back({h->path, std::vector<std::uint8_t>(data, data + len)});
    // The record keeps all the bytes even when the count is trimmed: len 64 with m_shortBy 1
    // returns 63.
    return static_cast<int>(len) - m_shortBy;
}

void SimulatedHid::close(HidHandle handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_handles.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == m_handles.end() || !it->second.open) {
        m_violations.push_back("close of a handle that is not open");
        return;
    }
    if (it->second.readsInProgress > 0)
        m_violations.push_back("close while a read is in progress");
    it->second.open = false;
    m_changed.notify_all();
}

} // namespace tessarom::test
