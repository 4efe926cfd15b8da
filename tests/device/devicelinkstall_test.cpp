// SPDX-License-Identifier: MIT
// A programmer that stops answering: reads and writes that block for seconds never hold up
// the UI thread's event loop, closing, shutting down and opening again stay bounded, and no
// handle is used after its close or left open.
#include "devicelinkfixture.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iostream>

using namespace tessarom;
using namespace tessarom::test;
using ::testing::ElementsAre;
using namespace std::chrono_literals;

namespace {

constexpr auto kStall = 3s;
// A turn of the event loop, a close or a shutdown this long means the UI thread waited on the
// device. Far above the link's own bound of 100 ms, so a loaded machine does not fail the
// test, and far below the stall, which is what a wait on the device would show. The measured
// figures are printed.
constexpr qint64 kFreezeMs = 1000;

// The longest gap between two ticks of a 5 ms timer: how long the event loop stood still.
class LoopGapMeter
{
public:
    LoopGapMeter()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_clock.start();
        m_timer.start();
    }
    // Counts a gap that is still open too: the time since the last tick.
    qint64 longestMs() const { return std::max(m_longest, m_clock.elapsed()); }
    void report(const char* test) const
    {
        ::testing::Test::RecordProperty("longestEventLoopGapMs", static_cast<int>(longestMs()));
        std::cout << test << ": longest event-loop gap " << longestMs() << " ms\n";
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

qint64 millisecondsOf(const std::function<void()>& action)
{
    QElapsedTimer clock;
    clock.start();
    action();
    return clock.elapsed();
}

class DeviceLinkStallTest : public DeviceLinkTest
{
protected:
    void openWithStalledRead()
    {
        hid->plug(kProgrammer);
        ASSERT_TRUE(link->openSequence(&window));
        hid->stallReads(kStall);
        ASSERT_TRUE(waitFor([&] { return hid->stalledCalls() == 1; }));
    }
    void openWithStalledWrite()
    {
        hid->plug(kProgrammer);
        ASSERT_TRUE(link->openSequence(&window));
        hid->stallWrites(kStall);
        link->SendSyncReport(true, 1);
        ASSERT_TRUE(waitFor([&] { return hid->stalledCalls() == 1; }));
    }
};

TEST_F(DeviceLinkStallTest, StalledReadHoldsUpNeitherRemovalNorArrival)
{
    openWithStalledRead();
    hid->stallReads(0ms); // only the read already stuck stays stuck
    LoopGapMeter gap;

    hid->unplug(kProgrammer.path);
    const qint64 removal = millisecondsOf([&] { deliver(kDbtDeviceRemoveComplete, kProgrammer); });
    std::cout << "stalled read: removal took " << removal << " ms\n";
    EXPECT_LT(removal, kFreezeMs) << "the close waits " << DeviceLink::kCloseWaitMs
                                  << " ms at most";
    EXPECT_FALSE(link->isOpen());
    EXPECT_EQ(hid->openHandles(), 1) << "only the stuck reader's own handle is left";

    // The programmer comes back while the old reader is still stuck: it is opened again with
    // a new pair of threads, without waiting for the stuck one.
    hid->plug(kProgrammer);
    QElapsedTimer reopen;
    reopen.start();
    deliver(kDbtDeviceArrival, kProgrammer);
    ASSERT_TRUE(waitFor([&] { return link->isOpen(); }));
    std::cout << "stalled read: reopened " << reopen.elapsed() << " ms after the arrival\n";
    EXPECT_EQ(hid->stalledCalls(), 1);
    EXPECT_EQ(hid->openHandles(), 3) << "the stuck reader still holds its own handle";
    gap.report("stalled read, removal and arrival");
    EXPECT_LT(gap.longestMs(), kFreezeMs);
    EXPECT_EQ(log.text(), kConnected + kRemoved + kConnected);
    hid->queueRead({1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_TRUE(waitFor([&] { return !window.received.empty(); }));
    EXPECT_THAT(window.received, ElementsAre(Status{1, 1}));
    EXPECT_EQ(link->receivedData()[0], 1);

    // The stuck read ends on its own: its thread closes its handle and posts nothing.
    hid->releaseStalls();
    ASSERT_TRUE(waitFor([&] { return hid->openHandles() == 2; }));
    EXPECT_TRUE(link->isOpen());
    EXPECT_THAT(window.received, ElementsAre(Status{1, 1}));
}

TEST_F(DeviceLinkStallTest, StalledReadDoesNotHoldUpShutdown)
{
    openWithStalledRead();
    LoopGapMeter gap;
    const qint64 shutdown = millisecondsOf([&] { link.reset(); });
    std::cout << "stalled read: shutdown took " << shutdown << " ms\n";
    EXPECT_LT(shutdown, kFreezeMs);
    gap.report("stalled read, shutdown");
    EXPECT_EQ(hid->openHandles(), 1) << "the stuck reader closes its handle when it returns";
    hid->releaseStalls();
    EXPECT_TRUE(waitFor([&] { return hid->openHandles() == 0; }));
}

// A GET BIN pass of 110 selections while the device takes its time over one report: only
// the latest selection waits, and it reaches the device right after the write in progress.
TEST_F(DeviceLinkStallTest, StalledWriteLeavesOnlyTheLatestSelectionWaiting)
{
    openWithStalledWrite();
    LoopGapMeter gap;
    const qint64 sending = millisecondsOf([&] {
        for (std::uint16_t n = 0; n < 110; ++n)
            link->SendSyncReport(true, n);
    });
    EXPECT_LT(sending, kFreezeMs);
    gap.report("stalled write, 110 reports sent");
    EXPECT_LT(gap.longestMs(), kFreezeMs);
    EXPECT_TRUE(hid->writes().empty());

    hid->releaseStalls();
    ASSERT_TRUE(waitFor([&] { return hid->writes().size() == 2; }));
    EXPECT_THAT(writtenNumbers(), ElementsAre(1, 109));
    // Nothing else was waiting: the next selection is the next write.
    link->SendSyncReport(true, 200);
    ASSERT_TRUE(waitFor([&] { return hid->writes().size() == 3; }));
    EXPECT_THAT(writtenNumbers(), ElementsAre(1, 109, 200));
}

TEST_F(DeviceLinkStallTest, StalledWriteHoldsUpNeitherCloseNorShutdown)
{
    openWithStalledWrite();
    link->SendSyncReport(true, 2); // queued behind the stuck one
    LoopGapMeter gap;
    const qint64 close = millisecondsOf([&] { link->CloseDevice(); });
    EXPECT_LT(close, kFreezeMs);
    EXPECT_EQ(hid->openHandles(), 1) << "the writer closes its handle after the stuck write";
    const qint64 shutdown = millisecondsOf([&] { link.reset(); });
    std::cout << "stalled write: close took " << close << " ms, shutdown " << shutdown << " ms\n";
    EXPECT_LT(close + shutdown, kFreezeMs);
    gap.report("stalled write, close and shutdown");

    hid->releaseStalls();
    ASSERT_TRUE(waitFor([&] { return hid->openHandles() == 0; }));
    EXPECT_THAT(writtenNumbers(), ElementsAre(1)) << "what was not begun is dropped";
}

TEST_F(DeviceLinkStallTest, ReopenDoesNotWaitForAStuckWriter)
{
    openWithStalledWrite();
    hid->stallWrites(0ms); // only the write already stuck stays stuck
    deliver(kDbtDeviceArrival, kProgrammer);
    ASSERT_TRUE(waitFor([&] { return link->isOpen(); }));
    EXPECT_EQ(hid->stalledCalls(), 1);
    EXPECT_EQ(hid->openHandles(), 3) << "the stuck writer still holds its own handle";
    link->SendSyncReport(true, 9);
    ASSERT_TRUE(waitFor([&] { return hid->writes().size() == 1; }));
    EXPECT_THAT(writtenNumbers(), ElementsAre(9));

    // The stuck write ends on its own, and its thread closes its handle.
    hid->releaseStalls();
    ASSERT_TRUE(waitFor([&] { return hid->openHandles() == 2; }));
    EXPECT_THAT(writtenNumbers(), ElementsAre(9, 1));
    link->SendSyncReport(true, 10);
    ASSERT_TRUE(waitFor([&] { return hid->writes().size() == 3; }));
    EXPECT_THAT(writtenNumbers(), ElementsAre(9, 1, 10));
}

TEST_F(DeviceLinkStallTest, EveryFailedWritePostsItsError)
{
    hid->plug(kProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    hid->setWriteResult(EIO);
    // One at a time: a selection sent while a write is in progress may replace another.
    for (std::uint16_t n = 1; n <= 3; ++n) {
        link->SendSyncReport(true, n);
        ASSERT_TRUE(waitFor([&] { return window.received.size() == n; }));
    }
    EXPECT_THAT(window.received, ElementsAre(Status{3, EIO}, Status{3, EIO}, Status{3, EIO}));
}

} // namespace
