// SPDX-License-Identifier: MIT
#pragma once

#include "device/hidbackend.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessarom::test {

// A scriptable set of HID interfaces shared between a test and the backend it hands to the
// link. Thread-safe; it records every misuse of a handle as a violation.
class SimulatedHid
{
public:
    struct Write
    {
        std::string path;
        std::vector<std::uint8_t> bytes;
    };

    void plug(const HidInterfaceInfo& info);
    void unplug(const std::string& path);
    // Opens of path number `fromAttempt` (0-based) onwards fail.
    void failOpens(const std::string& path, int fromAttempt);
    // The next reads return these (an empty vector stands for a read error, -1).
    void queueRead(std::vector<std::uint8_t> bytes);
    // Writes fail with this errno (0: they succeed); shortBy trims the count returned.
    void setWriteResult(int errorCode, int shortBy = 0);

    // Reads (writes) that start from now on block for `stall`, whatever their time-out, as a
    // device that stops answering would; releaseStalls() lets them all return at once.
    void stallReads(std::chrono::milliseconds stall);
    void stallWrites(std::chrono::milliseconds stall);
    void releaseStalls();
    // Calls blocked in a stall right now.
    int stalledCalls() const;

    std::vector<std::string> violations() const;
    std::vector<Write> writes() const;
    int openHandles() const;
    int opensOf(const std::string& path) const;
    bool readPending() const;
    // The most reads that were in progress at the same time, on any handles, leaving out
    // reads held in a stall: a reader stuck in a device that stopped answering is let go.
    int maxConcurrentReads() const;
    // True once a read has started after the last queued read was taken.
    bool queuedReadsProcessed() const;

    // The HidBackend operations.
    std::vector<HidInterfaceInfo> enumerate();
    HidHandle open(const std::string& path);
    int readTimeout(HidHandle handle, std::uint8_t* buf, std::size_t len, int ms);
    int write(HidHandle handle, const std::uint8_t* data, std::size_t len, int* errorCode);
    void close(HidHandle handle);

private:
    struct Handle
    {
        std::string path;
        bool open = true;
        int readsInProgress = 0;
        bool used = false;
        std::thread::id user; // the one thread allowed to read or write it
    };
    Handle* use(HidHandle handle, const char* operation);
    void stall(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds length);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<HidInterfaceInfo> m_present;
    std::map<std::string, int> m_failFrom;
    std::map<std::string, int> m_opens;
    std::deque<std::vector<std::uint8_t>> m_reads;
    long m_readCalls = 0;
    int m_readsNow = 0;
    int m_maxReads = 0;
    std::chrono::milliseconds m_readStall{0};
    std::chrono::milliseconds m_writeStall{0};
    long m_stallGeneration = 0;
    int m_stalledCalls = 0;
    long m_lastTakenAt = 0;
    int m_writeError = 0;
    int m_shortBy = 0;
    std::vector<Write> m_writes;
    std::map<std::uintptr_t, Handle> m_handles;
    std::uintptr_t m_nextHandle = 1;
    std::vector<std::string> m_violations;
};

// The backend the link owns; the test keeps the SimulatedHid.
class SimulatedBackend : public HidBackend
{
public:
    explicit SimulatedBackend(std::shared_ptr<SimulatedHid> hid) : m_hid(std::move(hid)) {}
    std::vector<HidInterfaceInfo> enumerate() override { return m_hid->enumerate(); }
    HidHandle open(const std::string& path) override { return m_hid->open(path); }
    int readTimeout(HidHandle h, std::uint8_t* buf, std::size_t len, int ms) override
    {
        return m_hid->readTimeout(h, buf, len, ms);
    }
    int write(HidHandle h, const std::uint8_t* data, std::size_t len, int* errorCode) override
    {
        return m_hid->write(h, data, len, errorCode);
    }
    void close(HidHandle h) override { m_hid->close(h); }

private:
    std::shared_ptr<SimulatedHid> m_hid;
};

} // namespace tessarom::test
