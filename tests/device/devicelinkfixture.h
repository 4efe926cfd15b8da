// SPDX-License-Identifier: MIT
#pragma once

#include "app/logmodel.h"
#include "app/prompter.h"
#include "device/devicelink.h"
#include "device/devicenotifier.h"
#include "device/devicestatusevent.h"
#include "eventwait.h"
#include "simulatedhid.h"

#include <QCoreApplication>
#include <QTest>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace tessarom::test {

using Status = std::pair<qintptr, qintptr>;

inline const HidInterfaceInfo kProgrammer{"/dev/hidraw3", 0x0712, 0x00A0, 1,
                                          "/sys/devices/usb1/1-1"};
inline const HidInterfaceInfo kSecondProgrammer{"/dev/hidraw7", 0x0712, 0x00A0, 1,
                                                "/sys/devices/usb1/1-4"};
inline const HidInterfaceInfo kMouse{"/dev/hidraw1", 0x046D, 0xC52B, 0, "/sys/devices/usb1/1-2"};
inline const QString kProgrammerPath = QStringLiteral("/dev/hidraw3?VID_0712&PID_00A0&MI_01");
inline const QString kConnected = QStringLiteral("hardware connected!\r\n");
inline const QString kRemoved = QStringLiteral("hardware removed!\r\n");
inline const QString kTwoProgrammers =
    QStringLiteral("more than 1 programmer attached at the same time, please remove one!");

// The notification path of an interface: "<node>?VID_0712&PID_00A0&MI_01".
inline QString notificationPath(const HidInterfaceInfo& info)
{
    return QString::fromStdString(info.path) +
           QStringLiteral("?VID_%1&PID_%2&MI_%3")
               .arg(info.vendorId, 4, 16, QLatin1Char('0'))
               .arg(info.productId, 4, 16, QLatin1Char('0'))
               .arg(info.interfaceNumber, 2, 16, QLatin1Char('0'))
               .toUpper();
}

// Stands in for the main window: records every WM_DEVICE_STATUS it receives.
class StatusSpy : public QObject
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() != kWmDeviceStatus)
            return QObject::event(e);
        const auto* status = static_cast<DeviceStatusEvent*>(e);
        received.emplace_back(status->wParam(), status->lParam());
        return true;
    }
    std::vector<Status> received;
};

// A message box that stays up while `whileShowing` runs: the test delivers device events and
// turns a nested event loop there, as the real box's modal loop would.
class BoxPrompter : public RecordingPrompter
{
public:
    void message(const QString& text) override
    {
        RecordingPrompter::message(text);
        if (whileShowing)
            whileShowing(static_cast<int>(messages.size()));
    }
    std::function<void(int box)> whileShowing;
};

inline bool waitFor(const std::function<bool()>& condition, int ms = kEventWaitMs)
{
    return QTest::qWaitFor(condition, ms);
}

class DeviceLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        link =
            std::make_unique<DeviceLink>(std::make_unique<SimulatedBackend>(hid), &prompter, &log);
        QObject::connect(&notifier, &DeviceNotifier::deviceChange, link.get(),
                         &DeviceLink::handleDeviceChange);
    }
    void TearDown() override
    {
        link.reset();
        hid->releaseStalls();
        // A thread left stuck in the device closes its handle once it returns.
        EXPECT_TRUE(waitFor([&] { return hid->openHandles() == 0; }));
        EXPECT_THAT(hid->violations(), ::testing::IsEmpty());
        EXPECT_LE(hid->maxConcurrentReads(), 1) << "never a second reader";
    }
    // Lets posted events arrive; only used where nothing at all is expected to come.
    void drainEvents() { QCoreApplication::sendPostedEvents(); }
    void deliver(int eventType, const HidInterfaceInfo& info)
    {
        emit notifier.deviceChange(eventType, notificationPath(info));
    }
    std::vector<std::uint8_t> writtenNumbers() const
    {
        std::vector<std::uint8_t> numbers;
        for (const SimulatedHid::Write& w : hid->writes())
            numbers.push_back(w.bytes.at(2));
        return numbers;
    }

    std::shared_ptr<SimulatedHid> hid = std::make_shared<SimulatedHid>();
    BoxPrompter prompter;
    LogModel log;
    StatusSpy window;
    DeviceNotifier notifier;
    std::unique_ptr<DeviceLink> link;
};

} // namespace tessarom::test
