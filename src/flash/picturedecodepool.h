// SPDX-License-Identifier: MIT
#pragma once

#include "pictures/pictureahead.h"

#include <QString>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tessarom {

// Decodes the pictures of a build on worker threads while the pass takes them strictly in
// order. Each worker decodes into a scratch of its own and keeps what the reader wrote
// apart (PictureAhead::storage) until the pass is done with it; the pictures held ahead of
// the pass are bounded in number and, roughly, in memory. Nothing the workers use is
// allocated afresh for each picture: scratches, reader memory and copies are reused, so
// the threads do not queue for the kernel's memory map.
class PictureDecodePool
{
public:
    // How long the pass waits for a picture a worker is decoding before it reads it itself.
    // By default as long as the worker takes: the worker has a head start, and reading the
    // picture again costs as much CPU as the worker needs, busy machine or not (a
    // full-screen picture takes longer than any short wait, and was decoded twice).
    static constexpr std::chrono::milliseconds kPatience = std::chrono::milliseconds::max();
    // Workers stop taking up pictures while the ones ahead hold this much.
    static constexpr std::size_t kBudgetBytes = 8u << 20;

    // What a worker runs for a picture: decodeAhead, unless a test puts another in.
    using Decoder = std::function<PictureAhead(const QString& path, DecodeScratch& scratch,
                                               ReaderMemory& memory, bool traced)>;

    // paths[i] is what pass step i loads (empty: nothing). `traced` keeps PNG trace lines.
    PictureDecodePool(std::vector<QString> paths, int threads, bool traced,
                      std::chrono::milliseconds patience = kPatience, Decoder decoder = {});
    ~PictureDecodePool();
    PictureDecodePool(const PictureDecodePool&) = delete;
    PictureDecodePool& operator=(const PictureDecodePool&) = delete;

    // Picture i, handed over until the next take; i counts up from 0, once each. nullptr
    // when the pass had better read it itself: no worker has started it, its worker has not
    // finished within `patience` (when one was given), or it could not be decoded ahead.
    // While a worker still has picture i, the calling thread decodes later ones no worker
    // has started.
    const PictureAhead* take(std::size_t i);
    // How many pictures have been taken up so far, by the workers or by the pass; take(i)
    // hands picture i over once this is beyond i (unless its decode failed, or the pass gave
    // up waiting for it).
    std::size_t claimed() const;

private:
    struct Slot
    {
        PictureAhead ahead;
        std::size_t bytes = 0; // what ahead.storage holds
        std::size_t index = static_cast<std::size_t>(-1);
        bool ready = false;
        bool failed = false;
    };
    // Copies of small pictures live in blocks of 4 KiB << k bytes, k < kBlockClasses; the
    // scratch of a larger picture goes with it instead.
    static constexpr std::size_t kBlockClasses = 7;
    static constexpr int kFirstWorkers = 2;

    void work();
    // Claims the next picture, decodes it and hands it to its slot. m_mutex is held by
    // `lock` on entry and on return, and not while decoding.
    void decodeNext(std::unique_lock<std::mutex>& lock, std::unique_ptr<DecodeScratch>& scratch,
                    ReaderMemory& memory);
    void addWorker();
    void growWhileBehind(); // with m_mutex held
    bool roomToClaim() const;
    std::size_t keepApart(PictureAhead& ahead, std::unique_ptr<DecodeScratch>& scratch);
    std::unique_ptr<DecodeScratch> spareScratch();
    Slot& slotOf(std::size_t i) { return m_slots[i % m_slots.size()]; }

    const std::vector<QString> m_paths;
    const bool m_traced;
    const std::chrono::milliseconds m_patience;
    const Decoder m_decoder;
    // What the pass is done with comes back here, its pages still mapped and warm: scratches
    // that held a large picture, and the blocks that held a small one's copy. Declared
    // before the slots, which give them back.
    std::mutex m_spareMutex;
    std::vector<std::unique_ptr<DecodeScratch>> m_spare;
    std::array<std::vector<std::unique_ptr<std::uint8_t[]>>, kBlockClasses> m_spareBlocks;
    std::vector<Slot> m_slots;
    mutable std::mutex m_mutex;
    std::condition_variable m_readyChanged;
    std::condition_variable m_roomMade;
    std::size_t m_nextClaim = 0; // the next picture a worker takes up
    std::size_t m_held = 0;      // the picture the pass holds; its slot is not reused
    std::size_t m_bytesAhead = 0;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t m_waitingFor = kNone; // the picture the pass waits for
    int m_idleWorkers = 0;            // workers waiting for room
    bool m_stopping = false;
    int m_maxThreads = 0;
    std::vector<std::thread> m_threads; // grown by the pass only
    // What the pass decodes with while it waits.
    std::unique_ptr<DecodeScratch> m_passScratch;
    ReaderMemory m_passMemory;
};

} // namespace tessarom
