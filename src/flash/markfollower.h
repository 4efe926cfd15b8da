// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

namespace tessarom {

// A thread that follows a mark another thread moves forward, such as the end of the data a
// build pass has stored: it does the work for each stretch the mark has moved over since
// the last, outside the lock, while the mover goes on.
class MarkFollower
{
public:
    // The work for [from, to); false ends the following.
    using Work = std::function<bool(std::size_t from, std::size_t to)>;

    MarkFollower() = default;
    ~MarkFollower(); // as stop()
    MarkFollower(const MarkFollower&) = delete;
    MarkFollower& operator=(const MarkFollower&) = delete;

    // False when no thread can be started.
    bool start(Work work);
    bool running() const { return m_thread.joinable(); }
    // The mark is now here. From the one thread that moves it.
    void advance(std::size_t mark);
    // Does the work up to `mark`, then ends the thread.
    void finish(std::size_t mark);
    // Ends the thread once the stretch in hand is done.
    void stop();

private:
    void run();
    void end(std::size_t mark, bool finishing);

    Work m_work;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::size_t m_mark = 0;
    bool m_finishing = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace tessarom
