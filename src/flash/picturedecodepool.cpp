// SPDX-License-Identifier: MIT
#include "flash/picturedecodepool.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace tessarom {

namespace {

// What a scratch touched beyond this many pixels is given back before its next picture, so
// that a window that once held large pictures does not stay resident.
constexpr std::size_t kKeptScratchPixels = 256 * 1024;

// Pictures cost very different times to decode: a window several pictures deep per thread
// keeps the workers busy while the pass waits for a large one.
constexpr std::size_t kSlotsPerThread = 8;

} // namespace

PictureDecodePool::PictureDecodePool(std::vector<QString> paths, int threads, bool traced)
    : m_paths(std::move(paths)), m_traced(traced),
      m_slots(static_cast<std::size_t>(std::max(threads, 1)) * kSlotsPerThread)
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
    if (i > 0) {
        // The pass is done with the picture before: its scratch goes back, warm, for reuse.
        Slot& done = slotOf(i - 1);
        if (done.scratch.buffers)
            m_spare.push_back(std::move(done.scratch));
        done.scratch = {};
    }
    m_held = i;
    // Idle workers are woken once half the window is free, not for every slot: each wake-up
    // then decodes several pictures.
    if (m_idleWorkers > 0 && m_held + m_slots.size() >= m_nextClaim + m_slots.size() / 2)
        m_windowMoved.notify_all();
    if (m_nextClaim == i) {
        // No worker has started it: reading it here is quicker than waiting for one.
        ++m_nextClaim;
        return nullptr;
    }
    Slot& slot = slotOf(i);
    if (!(slot.index == i && slot.ready)) {
        m_waitingFor = i;
        m_readyChanged.wait(lock, [&] { return slot.index == i && slot.ready; });
        m_waitingFor = kNone;
    }
    return slot.failed ? nullptr : &slot.ahead;
}

void PictureDecodePool::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_stopping && m_nextClaim < m_paths.size() && m_nextClaim >= m_held + m_slots.size()) {
            ++m_idleWorkers;
            m_windowMoved.wait(lock, [this] {
                return m_stopping || m_nextClaim >= m_paths.size() ||
                       m_nextClaim + m_slots.size() / 2 <= m_held + m_slots.size();
            });
            --m_idleWorkers;
        }
        if (m_stopping || m_nextClaim >= m_paths.size())
            return;
        const std::size_t i = m_nextClaim++;
        Slot& slot = slotOf(i);
        slot.index = i;
        slot.ready = false;
        if (!m_spare.empty()) {
            slot.scratch = std::move(m_spare.back()); // the most recently used: still in cache
            m_spare.pop_back();
        }
        lock.unlock();
        decode(slot, m_paths[i]);
        lock.lock();
        slot.ready = true;
        if (m_waitingFor == i)
            m_readyChanged.notify_one();
    }
}

void PictureDecodePool::decode(Slot& slot, const QString& path)
{
    slot.ahead = PictureAhead();
    slot.failed = false;
    if (path.isEmpty())
        return; // the selection loads nothing
    Scratch& scratch = slot.scratch;
    try {
        if (scratch.buffers && scratch.touchedPixels > kKeptScratchPixels) {
            DropPages(scratch.buffers->pixels.get(), kKeptScratchPixels * sizeof(std::uint32_t),
                      kFramePixels * sizeof(std::uint32_t));
            DropPages(scratch.buffers->words.get(), kKeptScratchPixels * sizeof(std::uint16_t),
                      kPictureWordCount * sizeof(std::uint16_t));
            scratch.touchedPixels = kKeptScratchPixels;
        }
        if (!scratch.buffers)
            scratch.buffers = std::make_unique<DecodeScratch>();
        slot.ahead = DecodeAhead(path, *scratch.buffers, m_traced);
        scratch.touchedPixels = std::max(scratch.touchedPixels, slot.ahead.result.pixelsWritten);
    } catch (const std::bad_alloc&) {
        slot.failed = true;
    }
}

} // namespace tessarom
