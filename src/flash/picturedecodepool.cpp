// SPDX-License-Identifier: MIT
#include "flash/picturedecodepool.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

namespace tessarom {

namespace {

// Pictures cost very different times to decode: while the pass waits for a large one it
// should find the small ones after it done, so the workers may run far ahead.
constexpr std::size_t kMaxAhead = 2048;

// A scratch keeps what pictures wrote into it; beyond this many pixels it is given back
// before the next one, so that scratches that met one huge picture do not all stay huge.
constexpr std::size_t kKeptScratchPixels = 512 * 1024;

// The bytes of a copy block of size class k.
constexpr std::size_t blockBytes(std::size_t k)
{
    return std::size_t{4096} << k;
}

// Puts `item` back on a spare list; when the list cannot grow, the item is freed instead.
// Runs in a shared_ptr's deleter, which must not throw for want of memory.
template <typename T> void giveBack(std::mutex& mutex, std::vector<T>& spares, T item)
{
    const std::lock_guard lock(mutex);
    try {
        spares.push_back(std::move(item));
    } catch (const std::bad_alloc&) {
        // `item` goes out of scope and frees what it holds.
    }
}

void trimScratch(DecodeScratch& scratch)
{
    if (scratch.touchedPixels <= kKeptScratchPixels)
        return;
    dropPages(scratch.pixels.get(), kKeptScratchPixels * sizeof(std::uint32_t),
              kFramePixels * sizeof(std::uint32_t));
    dropPages(scratch.words.get(), kKeptScratchPixels * sizeof(std::uint16_t),
              kPictureWordCount * sizeof(std::uint16_t));
    scratch.touchedPixels = kKeptScratchPixels;
}

} // namespace

PictureDecodePool::PictureDecodePool(std::vector<QString> paths, int threads, bool traced,
                                     std::chrono::milliseconds patience, Decoder decoder)
    : m_paths(std::move(paths)), m_traced(traced), m_patience(patience),
      m_decoder(decoder ? std::move(decoder) : Decoder(decodeAhead)),
      m_slots(std::clamp<std::size_t>(m_paths.size(), 1, kMaxAhead))
{
    // A few workers to begin with; more join while the pass finds itself waiting, up to
    // `threads`. Where the pass, not decoding, sets the pace, threads beyond that would only
    // fault in memory of their own.
    m_maxThreads = std::max(threads, 0);
    const int first = std::min(m_maxThreads, kFirstWorkers);
    for (int t = 0; t < first; ++t)
        addWorker();
}

void PictureDecodePool::addWorker()
{
    try {
        m_threads.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // Fewer threads than asked for; with none at all, take() reads nothing ahead.
        m_maxThreads = static_cast<int>(m_threads.size());
    }
}

void PictureDecodePool::growWhileBehind()
{
    if (m_idleWorkers == 0 && static_cast<int>(m_threads.size()) < m_maxThreads)
        addWorker();
}

PictureDecodePool::~PictureDecodePool()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_roomMade.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

std::size_t PictureDecodePool::keepApart(PictureAhead& ahead,
                                         std::unique_ptr<DecodeScratch>& scratch)
{
    const std::size_t pixels = std::min(ahead.result.pixelsWritten, kFramePixels);
    const std::size_t words = std::min(ahead.result.wordsWritten, kPictureWordCount);
    const std::size_t bytes = pixels * sizeof(std::uint32_t) + words * sizeof(std::uint16_t);
    if (!ahead.read || bytes == 0) {
        ahead.pixels = nullptr;
        ahead.words = nullptr;
        return 0;
    }
    // Above the largest block, handing the scratch on is cheaper than copying out of it.
    if (bytes > blockBytes(kBlockClasses - 1)) {
        // The scratch itself goes with the picture and comes back when the pass is done.
        ahead.storage =
            std::shared_ptr<const DecodeScratch>(scratch.release(), [this](DecodeScratch* done) {
                giveBack(m_spareMutex, m_spare, std::unique_ptr<DecodeScratch>(done));
            });
        return bytes;
    }
    std::size_t k = 0;
    while (blockBytes(k) < bytes)
        ++k;
    std::unique_ptr<std::uint8_t[]> block;
    {
        const std::lock_guard lock(m_spareMutex);
        if (!m_spareBlocks[k].empty()) {
            block = std::move(m_spareBlocks[k].back());
            m_spareBlocks[k].pop_back();
        }
    }
    if (!block)
        block = std::make_unique_for_overwrite<std::uint8_t[]>(blockBytes(k));
    std::uint8_t* at = block.get();
    std::memcpy(at, ahead.pixels, pixels * sizeof(std::uint32_t));
    std::memcpy(at + pixels * sizeof(std::uint32_t), ahead.words, words * sizeof(std::uint16_t));
    ahead.pixels = reinterpret_cast<const std::uint32_t*>(at);
    ahead.words = reinterpret_cast<const std::uint16_t*>(at + pixels * sizeof(std::uint32_t));
    ahead.storage =
        std::shared_ptr<const std::uint8_t>(block.release(), [this, k](std::uint8_t* done) {
            giveBack(m_spareMutex, m_spareBlocks[k], std::unique_ptr<std::uint8_t[]>(done));
        });
    return blockBytes(k);
}

std::unique_ptr<DecodeScratch> PictureDecodePool::spareScratch()
{
    {
        const std::lock_guard lock(m_spareMutex);
        if (!m_spare.empty()) {
            std::unique_ptr<DecodeScratch> scratch = std::move(m_spare.back());
            m_spare.pop_back();
            return scratch;
        }
    }
    return std::make_unique<DecodeScratch>();
}

bool PictureDecodePool::roomToClaim() const
{
    return m_nextClaim < m_held + m_slots.size() && m_bytesAhead < kBudgetBytes;
}

const PictureAhead* PictureDecodePool::take(std::size_t i)
{
    if (m_threads.empty() || i >= m_paths.size())
        return nullptr;
    std::unique_lock lock(m_mutex);
    if (i > 0) {
        // The pass is done with the picture before: its storage goes.
        Slot& done = slotOf(i - 1);
        if (done.index == i - 1) {
            m_bytesAhead -= done.bytes;
            done.bytes = 0;
            done.ahead = PictureAhead();
        }
    }
    m_held = i;
    // Workers that found no room wait until half the budget is free again, so that the pass
    // wakes them a few times a build rather than once a picture.
    if (m_idleWorkers > 0 && m_bytesAhead <= kBudgetBytes / 2 && roomToClaim())
        m_roomMade.notify_all();
    if (m_nextClaim == i) {
        // No worker has started it: reading it here is quicker than waiting for one.
        ++m_nextClaim;
        growWhileBehind();
        return nullptr;
    }
    Slot& slot = slotOf(i);
    const auto done = [&] { return slot.index == i && slot.ready; };
    if (!done()) {
        // Waiting for one slow picture while the workers are well ahead of it is not for
        // want of workers: one more would only fault in memory of its own.
        if (m_nextClaim - i <= m_threads.size())
            growWhileBehind();
        // Until its worker is done with it, the pass decodes pictures that no worker has
        // started, as a worker would. With one or two workers it used to wait for most of
        // the build, and two jobs were slower than one.
        while (!done() && m_nextClaim < m_paths.size() && roomToClaim())
            decodeNext(lock, m_passScratch, m_passMemory);
        m_waitingFor = i;
        bool arrived = true;
        if (m_patience == kPatience)
            m_readyChanged.wait(lock, done);
        else
            arrived = m_readyChanged.wait_for(lock, m_patience, done);
        m_waitingFor = kNone;
        if (!arrived) {
            // Its worker is slow or not running at all (a busy machine): read it here rather
            // than stall the pass. The worker's copy is thrown away when it comes.
            slot.index = kNone;
            return nullptr;
        }
    }
    return slot.failed ? nullptr : &slot.ahead;
}

std::size_t PictureDecodePool::claimed() const
{
    const std::lock_guard lock(m_mutex);
    return m_nextClaim;
}

void PictureDecodePool::work()
{
    std::unique_ptr<DecodeScratch> scratch;
    ReaderMemory memory;
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_stopping && m_nextClaim < m_paths.size() && !roomToClaim()) {
            ++m_idleWorkers;
            m_roomMade.wait(lock, [this] {
                return m_stopping || m_nextClaim >= m_paths.size() || roomToClaim();
            });
            --m_idleWorkers;
        }
        if (m_stopping || m_nextClaim >= m_paths.size())
            return;
        decodeNext(lock, scratch, memory);
    }
}

void PictureDecodePool::decodeNext(std::unique_lock<std::mutex>& lock,
                                   std::unique_ptr<DecodeScratch>& scratch, ReaderMemory& memory)
{
    const std::size_t i = m_nextClaim++;
    Slot& slot = slotOf(i);
    slot.index = i;
    slot.ready = false;
    lock.unlock();

    PictureAhead ahead;
    std::size_t bytes = 0;
    bool decoded = true;
    if (!m_paths[i].isEmpty()) { // else the selection loads nothing
        try {
            if (!scratch)
                scratch = spareScratch();
            trimScratch(*scratch);
            ahead = m_decoder(m_paths[i], *scratch, memory, m_traced);
            scratch->touchedPixels = std::max(scratch->touchedPixels, ahead.result.pixelsWritten);
            bytes = keepApart(ahead, scratch);
        } catch (const std::bad_alloc&) {
            decoded = false;
            ahead = PictureAhead();
        }
    }

    lock.lock();
    if (slot.index != i) // the pass read it itself meanwhile
        return;
    slot.ahead = std::move(ahead);
    slot.bytes = bytes;
    m_bytesAhead += bytes;
    slot.failed = !decoded;
    slot.ready = true;
    if (m_waitingFor == i)
        m_readyChanged.notify_one();
}

} // namespace tessarom
