// SPDX-License-Identifier: MIT
#include "flash/markfollower.h"

#include <system_error>

namespace tessarom {

// Joins through stop(), because destroying a std::thread that is still joinable ends the program.
MarkFollower::~MarkFollower()
{
    stop();
}

bool MarkFollower::start(Work work)
{
    // Set before the thread exists, so run() can read it without the lock.
    m_work = std::move(work);
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void MarkFollower::advance(std::size_t mark)
{
    {
        const std::lock_guard lock(m_mutex);
        m_mark = mark;
    }
    m_wake.notify_one();
}

void MarkFollower::finish(std::size_t mark)
{
    end(mark, true);
}

void MarkFollower::stop()
{
    end(0, false);
}

void MarkFollower::end(std::size_t mark, bool finishing)
{
    // Makes a second end harmless: after finish() the thread is joined, and joining again would
    // throw.
    if (!running())
        return;
    {
        const std::lock_guard lock(m_mutex);
        if (finishing) {
            m_mark = mark;
            m_finishing = true;
        } else {
            m_stopping = true;
        }
    }
    m_wake.notify_one();
    m_thread.join();
}

void MarkFollower::run()
{
    std::size_t done = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || m_finishing || m_mark > done; });
        if (m_stopping)
            return;
        // Marks set during a stretch merge: after advance(10), an advance(30) while [0, 10) is in
        // work makes the next call (10, 30).
        const std::size_t to = m_mark;
        if (to > done) {
            lock.unlock();
            const bool more = m_work(done, to);
            lock.lock();
            if (!more)
                return;
            done = to;
        }
        // m_mark is read again, since finish() may have raised it during the work; then the loop
        // goes round once more.
        if (m_finishing && done >= m_mark)
            return;
    }
}

} // namespace tessarom
