// SPDX-License-Identifier: MIT
#include "ui/namelookup.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tessarom {

namespace {

// Resolves a host name on a worker thread while the caller waits for a bounded time.
// startupNameLookup gives resolveHost a shared LookupState; the worker runs the lookup without the
// lock, then stores the result under the mutex and wakes the waiter. Both sides hold the state
// through a shared_ptr, so it outlives a caller that has stopped waiting.
struct LookupState
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int status = 0;      // getaddrinfo's result
    std::string address; // first IPv4 address as text, empty when none
};

void resolveHost(const std::shared_ptr<LookupState>& state, const std::string& host)
{
    addrinfo hints{};
    // Asking for IPv4 only is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int status = getaddrinfo(host.c_str(), nullptr, &hints, &list);
    std::string address;
    if (status == 0 && list) {
        char text[128] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(list->ai_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
            address = text;
    }
    if (list)
        freeaddrinfo(list);
    const std::lock_guard lock(state->mutex);
    state->status = status;
    state->address = address;
    state->finished = true;
    state->done.notify_all();
}

} // namespace

void startupNameLookup(const char* host, int timeoutMs)
{
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0) {
        std::perror("creat socket failed");
        return;
    }
    ::close(sock);

    auto state = std::make_shared<LookupState>();
    std::thread worker(resolveHost, state, std::string(host));
    std::unique_lock lock(state->mutex);
    // The predicate covers a worker that finished before the wait began, as well as spurious
    // wake-ups.
    const bool inTime = state->done.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                             [&] { return state->finished; });
    // From here the results are read without the lock: either the worker has been joined, or only
    // inTime is looked at.
    lock.unlock();
    if (inTime)
        worker.join();
    else
        worker.detach(); // the worker keeps its own reference to the state

    if (!inTime) {
        std::fprintf(stderr, "gethostbyname error: %s\n", std::strerror(ETIMEDOUT));
        return;
    }
    if (state->status != 0) {
        std::fprintf(stderr, "gethostbyname error: %s\n", gai_strerror(state->status));
        return;
    }
    if (!state->address.empty()) {
        std::printf("addr:%s\n", state->address.c_str());
        std::fflush(stdout);
    }
}

} // namespace tessarom
