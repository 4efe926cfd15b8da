// SPDX-License-Identifier: MIT
#include "flash/picturedecodepool.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace tessarom {

namespace {

// A scratch that held a picture larger than this is given back to the system afterwards,
// so that a window of large pictures does not stay resident for the rest of the build.
constexpr std::size_t kKeptScratchPixels = 256 * 1024;

} // namespace

PictureDecodePool::PictureDecodePool(std::vector<QString> paths, int threads, bool traced)
    : m_paths(std::move(paths)), m_traced(traced),
      m_slots(static_cast<std::size_t>(std::max(threads, 1)) * 2)
{
    try {
        for (int t = 0; t < threads; ++t)
            m_threads.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // Fewer threads than asked for; with none at all, take() reads nothing ahead.
    }
}

PictureDecodePool::~PictureDecodePool()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_windowMoved.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

const PictureAhead* PictureDecodePool::take(std::size_t i)
{
    if (m_threads.empty() || i >= m_paths.size())
        return nullptr;
    std::unique_lock lock(m_mutex);
    m_held = i;
    m_windowMoved.notify_all();
    Slot& slot = slotOf(i);
    m_readyChanged.wait(lock, [&] { return slot.index == i && slot.ready; });
    return slot.failed ? nullptr : &slot.ahead;
}

void PictureDecodePool::work()
{
    for (;;) {
        std::unique_lock lock(m_mutex);
        m_windowMoved.wait(lock, [this] {
            return m_stopping || m_nextClaim >= m_paths.size() ||
                   m_nextClaim < m_held + m_slots.size();
        });
        if (m_stopping || m_nextClaim >= m_paths.size())
            return;
        const std::size_t i = m_nextClaim++;
        Slot& slot = slotOf(i);
        slot.index = i;
        slot.ready = false;
        lock.unlock();
        decode(slot, m_paths[i]);
        lock.lock();
        slot.ready = true;
        m_readyChanged.notify_all();
    }
}

void PictureDecodePool::decode(Slot& slot, const QString& path)
{
    slot.ahead = PictureAhead();
    slot.failed = false;
    if (path.isEmpty())
        return; // the selection loads nothing
    try {
        if (slot.touchedPixels > kKeptScratchPixels) {
            slot.scratch.reset();
            slot.touchedPixels = 0;
        }
        if (!slot.scratch)
            slot.scratch = std::make_unique<DecodeScratch>();
        slot.ahead = DecodeAhead(path, *slot.scratch, m_traced);
        slot.touchedPixels = std::max(slot.touchedPixels, slot.ahead.result.pixelsWritten);
    } catch (const std::bad_alloc&) {
        slot.failed = true;
    }
}

} // namespace tessarom
