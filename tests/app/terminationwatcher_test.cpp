// SPDX-License-Identifier: MIT
#include "app/terminationwatcher.h"
#include "eventloopapp.h"
#include "eventwait.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

using namespace tessarom;

TEST(TerminationWatcher, SignalsArriveOnTheEventLoop)
{
    const test::EventLoopApp app;
    {
        TerminationWatcher watcher;
        // Raising SIGTERM without a handler would end the whole test process, so an inactive
        // watcher has to stop the test here.
        ASSERT_TRUE(watcher.active());
        TerminationWatcher second; // only one owns the handlers
        EXPECT_FALSE(second.active());
        QSignalSpy spy(&watcher, &TerminationWatcher::terminationRequested);
        ::raise(SIGTERM);
        ::raise(SIGHUP);
        // qWaitFor runs the event loop, on which the signals arrive; it stops at two or more, and
        // the next line then rules out a third.
        EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 2; }, test::kEventWaitMs));
        ASSERT_EQ(spy.count(), 2);
        EXPECT_EQ(spy.at(0).at(0).toInt(), SIGTERM);
        EXPECT_EQ(spy.at(1).at(0).toInt(), SIGHUP);
    }
    // The default action is back once the watcher is gone.
    struct sigaction now = {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}
