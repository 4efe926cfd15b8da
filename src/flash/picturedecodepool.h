// SPDX-License-Identifier: MIT
#pragma once

#include "pictures/pictureahead.h"

#include <QString>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tessarom {

// Decodes the pictures of a build on worker threads, each into buffers of its own, while the
// pass takes them strictly in order. At most `window` pictures are held at once: the one the
// pass works on and those decoded ahead of it.
class PictureDecodePool
{
public:
    // paths[i] is what pass step i loads (empty: nothing). `traced` keeps PNG trace lines.
    PictureDecodePool(std::vector<QString> paths, int threads, bool traced);
    ~PictureDecodePool();
    PictureDecodePool(const PictureDecodePool&) = delete;
    PictureDecodePool& operator=(const PictureDecodePool&) = delete;

    // Waits for picture i and hands it over until the next take; i counts up from 0, once
    // each. nullptr when no worker has started it yet or it could not be decoded ahead: the
    // pass then reads it itself.
    const PictureAhead* take(std::size_t i);

private:
    struct Scratch
    {
        std::unique_ptr<DecodeScratch> buffers;
        std::size_t touchedPixels = 0; // the most any picture wrote into it
    };
    struct Slot
    {
        Scratch scratch; // while a picture is decoded into it or held by the pass
        PictureAhead ahead;
        std::size_t index = static_cast<std::size_t>(-1);
        bool ready = false;
        bool failed = false;
    };

    void work();
    void decode(Slot& slot, const QString& path);
    Slot& slotOf(std::size_t i) { return m_slots[i % m_slots.size()]; }

    const std::vector<QString> m_paths;
    const bool m_traced;
    std::vector<Slot> m_slots;
    std::vector<Scratch> m_spare; // scratches of pictures the pass is done with, last one last
    std::mutex m_mutex;
    std::condition_variable m_readyChanged;
    std::condition_variable m_windowMoved;
    std::size_t m_nextClaim = 0; // the next picture a worker takes up
    std::size_t m_held = 0;      // the picture the pass holds; its slot is not reused
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t m_waitingFor = kNone; // the picture the pass waits for
    int m_idleWorkers = 0;            // workers waiting for the window to move
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace tessarom
