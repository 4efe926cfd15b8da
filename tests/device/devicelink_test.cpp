// SPDX-License-Identifier: MIT
#include "app/logmodel.h"
#include "app/prompter.h"
#include "device/devicelink.h"
#include "device/devicenotifier.h"
#include "device/devicestatusevent.h"
#include "simulatedhid.h"

#include <QTest>
#include <cerrno>
#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <utility>

using namespace tessarom;
using namespace tessarom::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Status = std::pair<qintptr, qintptr>;

namespace {

const HidInterfaceInfo kProgrammer{"/dev/hidraw3", 0x0712, 0x00A0, 1};
const HidInterfaceInfo kSecondProgrammer{"/dev/hidraw7", 0x0712, 0x00A0, 1};
const HidInterfaceInfo kMouse{"/dev/hidraw1", 0x046D, 0xC52B, 0};
const QString kProgrammerPath = QStringLiteral("/dev/hidraw3?VID_0712&PID_00A0&MI_01");
const QString kConnected = QStringLiteral("hardware connected!\r\n");
const QString kRemoved = QStringLiteral("hardware removed!\r\n");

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

bool WaitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 5000);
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
        EXPECT_THAT(hid->violations(), IsEmpty());
        EXPECT_EQ(hid->openHandles(), 0);
    }
    // Lets posted events arrive; only used where nothing at all is expected to come.
    void drainEvents() { QCoreApplication::sendPostedEvents(); }

    std::shared_ptr<SimulatedHid> hid = std::make_shared<SimulatedHid>();
    RecordingPrompter prompter;
    LogModel log;
    StatusSpy window;
    DeviceNotifier notifier;
    std::unique_ptr<DeviceLink> link;
};

TEST_F(DeviceLinkTest, StartUpWithTheDeviceLogsConnectedOnce)
{
    hid->plug(kMouse);
    hid->plug(kProgrammer);
    EXPECT_TRUE(link->openSequence(&window));
    EXPECT_TRUE(link->isOpen());
    EXPECT_EQ(log.text(), kConnected);
    EXPECT_THAT(prompter.messages, IsEmpty());
    EXPECT_EQ(hid->openHandles(), 2);
    EXPECT_EQ(hid->opensOf(kMouse.path), 0) << "other vendors are never opened";
}

TEST_F(DeviceLinkTest, StartUpWithoutTheDeviceLogsNothing)
{
    hid->plug(kMouse);
    EXPECT_FALSE(link->openSequence(&window));
    EXPECT_FALSE(link->isOpen());
    EXPECT_EQ(log.text(), QString());
    EXPECT_EQ(hid->openHandles(), 0);
}

TEST_F(DeviceLinkTest, EveryInterfaceIsExamined)
{
    for (int i = 0; i < 12; ++i)
        hid->plug(
            {"/dev/hidraw" + std::to_string(20 + i), 0x046D, static_cast<std::uint16_t>(i), 0});
    hid->plug(kProgrammer); // the thirteenth
    EXPECT_TRUE(link->openSequence(&window));
}

TEST_F(DeviceLinkTest, PlugAndUnplugLogBothLines)
{
    link->openSequence(&window);
    hid->plug(kProgrammer);
    emit notifier.deviceChange(kDbtDeviceArrival, kProgrammerPath);
    EXPECT_TRUE(link->reopenPending());
    ASSERT_TRUE(WaitFor([&] { return link->isOpen(); }));
    EXPECT_EQ(log.text(), kConnected);

    hid->unplug(kProgrammer.path);
    emit notifier.deviceChange(kDbtDeviceRemoveComplete, kProgrammerPath);
    EXPECT_FALSE(link->isOpen());
    EXPECT_EQ(hid->openHandles(), 0);
    EXPECT_EQ(log.text(), kConnected + kRemoved);
}

struct OtherChange
{
    const char* name;
    int eventType;
    const char* path;
};

void PrintTo(const OtherChange& change, std::ostream* os)
{
    *os << std::hex << "0x" << change.eventType << ' ' << change.path;
}

class OtherDeviceChangeTest : public DeviceLinkTest,
                              public ::testing::WithParamInterface<OtherChange>
{
};

TEST_P(OtherDeviceChangeTest, ChangesNothing)
{
    hid->plug(kProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    const int opens = hid->opensOf(kProgrammer.path);

    emit notifier.deviceChange(GetParam().eventType, QString::fromUtf8(GetParam().path));
    EXPECT_TRUE(link->isOpen());
    EXPECT_FALSE(link->reopenPending());
    EXPECT_EQ(hid->opensOf(kProgrammer.path), opens);
    EXPECT_EQ(hid->openHandles(), 2);
    EXPECT_EQ(log.text(), kConnected);
}

INSTANTIATE_TEST_SUITE_P(
    DeviceLink, OtherDeviceChangeTest,
    ::testing::Values(OtherChange{"OtherVendorArrives", kDbtDeviceArrival,
                                  "/dev/hidraw1?VID_046D&PID_C52B&MI_00"},
                      OtherChange{"OtherVendorLeaves", kDbtDeviceRemoveComplete,
                                  "/dev/hidraw1?VID_046D&PID_C52B&MI_00"},
                      OtherChange{"Interface0Arrives", kDbtDeviceArrival,
                                  "/dev/hidraw2?VID_0712&PID_00A0&MI_00"},
                      OtherChange{"Interface0Leaves", kDbtDeviceRemoveComplete,
                                  "/dev/hidraw2?VID_0712&PID_00A0&MI_00"},
                      OtherChange{"PathWithoutKey", kDbtDeviceArrival, "/dev/hidraw3"},
                      OtherChange{"RemovePending", 0x8003, "/dev/hidraw3?VID_0712&PID_00A0&MI_01"},
                      OtherChange{"NodesChanged", 0x0007, "/dev/hidraw3?VID_0712&PID_00A0&MI_01"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(DeviceLinkTest, LowerCasePathMatches)
{
    link->openSequence(&window);
    hid->plug(kProgrammer);
    emit notifier.deviceChange(kDbtDeviceArrival, kProgrammerPath.toLower());
    ASSERT_TRUE(WaitFor([&] { return link->isOpen(); }));
    emit notifier.deviceChange(kDbtDeviceRemoveComplete, kProgrammerPath.toLower());
    EXPECT_FALSE(link->isOpen());
    EXPECT_EQ(log.text(), kConnected + kRemoved);
}

TEST_F(DeviceLinkTest, SecondArrivalReopens)
{
    hid->plug(kProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    emit notifier.deviceChange(kDbtDeviceArrival, kProgrammerPath);
    EXPECT_FALSE(link->isOpen()) << "closed at once, reopened after the pause";
    EXPECT_EQ(hid->openHandles(), 0);
    ASSERT_TRUE(WaitFor([&] { return link->isOpen(); }));
    EXPECT_EQ(hid->opensOf(kProgrammer.path), 4);
    EXPECT_EQ(hid->openHandles(), 2);
    EXPECT_EQ(log.text(), kConnected + kConnected);
}

TEST_F(DeviceLinkTest, BurstOfArrivalsOpensOnce)
{
    hid->plug(kProgrammer);
    link->openSequence(&window);
    emit notifier.deviceChange(kDbtDeviceArrival, kProgrammerPath);
    emit notifier.deviceChange(kDbtDeviceArrival, kProgrammerPath);
    ASSERT_TRUE(WaitFor([&] { return !link->reopenPending(); }));
    EXPECT_TRUE(link->isOpen());
    EXPECT_EQ(log.text(), kConnected + kConnected);
}

TEST_F(DeviceLinkTest, RemovalDuringThePauseCancelsTheReopen)
{
    hid->plug(kProgrammer);
    emit notifier.deviceChange(kDbtDeviceArrival, kProgrammerPath);
    emit notifier.deviceChange(kDbtDeviceRemoveComplete, kProgrammerPath);
    EXPECT_FALSE(link->reopenPending());
    EXPECT_FALSE(link->isOpen());
    EXPECT_EQ(log.text(), kRemoved);
}

TEST_F(DeviceLinkTest, TwoProgrammersShowTheMessageAndUseTheLast)
{
    hid->plug(kProgrammer);
    hid->plug(kSecondProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    EXPECT_THAT(prompter.messages,
                ElementsAre(QStringLiteral(
                    "more than 1 programmer attached at the same time, please remove one!")));
    EXPECT_EQ(link->matchCount(), 2);
    EXPECT_EQ(hid->openHandles(), 2) << "the first programmer's handles are closed";

    link->SendSyncReport(true, 1);
    const auto writes = hid->writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].path, kSecondProgrammer.path);
    EXPECT_EQ(log.text(), kConnected);
}

TEST_F(DeviceLinkTest, UnopenableInterfaceIsSkipped)
{
    hid->plug(kProgrammer);
    hid->failOpens(kProgrammer.path, 0);
    EXPECT_FALSE(link->openSequence(&window));
    EXPECT_EQ(log.text(), QString());
    EXPECT_THAT(prompter.messages, IsEmpty());
}

TEST_F(DeviceLinkTest, MissingReadHandlePostsOnce)
{
    hid->plug(kProgrammer);
    hid->failOpens(kProgrammer.path, 1); // the write handle opens, the read handle does not
    ASSERT_TRUE(link->openSequence(&window));
    ASSERT_TRUE(WaitFor([&] { return !window.received.empty(); }));
    link->CloseDevice();
    drainEvents();
    EXPECT_THAT(window.received, ElementsAre(Status{0, 1}));
}

class SyncReportTest : public DeviceLinkTest,
                       public ::testing::WithParamInterface<std::pair<int, int>>
{
};

TEST_P(SyncReportTest, SendsTheNumberModulo256)
{
    hid->plug(kProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    link->SendSyncReport(true, static_cast<std::uint16_t>(GetParam().first));
    std::vector<std::uint8_t> expected(17, 0x00);
    expected[1] = 0x83;
    expected[2] = static_cast<std::uint8_t>(GetParam().second);
    const auto writes = hid->writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].bytes, expected);
    drainEvents();
    EXPECT_THAT(window.received, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(DeviceLink, SyncReportTest,
                         ::testing::Values(std::pair{1, 0x01}, std::pair{0, 0x00},
                                           std::pair{255, 0xFF}, std::pair{256, 0x00},
                                           std::pair{300, 0x2C}, std::pair{65535, 0xFF}),
                         [](const auto& p) { return "Record" + std::to_string(p.param.first); });

TEST_F(DeviceLinkTest, SyncOffOrNoDeviceSendsAndPostsNothing)
{
    link->openSequence(&window);
    link->SendSyncReport(true, 1); // no device
    hid->plug(kProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    link->SendSyncReport(false, 1);
    link->CloseDevice();
    link->SendSyncReport(true, 1); // closed again
    drainEvents();
    EXPECT_THAT(hid->writes(), IsEmpty());
    EXPECT_THAT(window.received, IsEmpty());
}

TEST_F(DeviceLinkTest, FailedWritePostsTheErrorCode)
{
    hid->plug(kProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    hid->setWriteResult(EPIPE);
    link->SendSyncReport(true, 5);
    ASSERT_TRUE(WaitFor([&] { return !window.received.empty(); }));
    EXPECT_THAT(window.received, ElementsAre(Status{3, EPIPE}));
}

TEST_F(DeviceLinkTest, ShortWriteIsNotAFailure)
{
    hid->plug(kProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    hid->setWriteResult(0, 5);
    link->SendSyncReport(true, 5);
    drainEvents();
    EXPECT_EQ(hid->writes().size(), 1u);
    EXPECT_THAT(window.received, IsEmpty());
}

TEST_F(DeviceLinkTest, FullReadIsCopiedAndAnnounced)
{
    hid->plug(kProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    hid->queueRead({1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_TRUE(WaitFor([&] { return !window.received.empty(); }));
    EXPECT_THAT(window.received, ElementsAre(Status{1, 1}));
    std::array<std::uint8_t, 272> expected{};
    for (std::size_t i = 0; i < 8; ++i)
        expected[i] = static_cast<std::uint8_t>(i + 1);
    EXPECT_EQ(link->receivedData(), expected);
}

class OddReadTest : public DeviceLinkTest,
                    public ::testing::WithParamInterface<std::vector<std::uint8_t>>
{
};

TEST_P(OddReadTest, IsNeitherCopiedNorAnnounced)
{
    hid->plug(kProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    hid->queueRead({9, 9, 9, 9, 9, 9, 9, 9});
    ASSERT_TRUE(WaitFor([&] { return window.received.size() == 1; }));
    const auto before = link->receivedData();

    hid->queueRead(GetParam());
    ASSERT_TRUE(WaitFor([&] { return hid->queuedReadsProcessed(); }));
    drainEvents();
    EXPECT_EQ(window.received.size(), 1u);
    EXPECT_EQ(link->receivedData(), before);
    EXPECT_TRUE(link->isOpen()) << "the reader goes on reading";
}

INSTANTIATE_TEST_SUITE_P(DeviceLink, OddReadTest,
                         ::testing::Values(std::vector<std::uint8_t>{1},
                                           std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7},
                                           std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8},
                                           std::vector<std::uint8_t>(64, 0xAB),
                                           std::vector<std::uint8_t>{}), // a read error
                         [](const auto& p) {
                             return p.param.empty() ? std::string("ReadError")
                                                    : std::to_string(p.param.size()) + "Bytes";
                         });

TEST_F(DeviceLinkTest, CloseDuringAPendingReadReturnsPromptly)
{
    hid->plug(kProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    ASSERT_TRUE(WaitFor([&] { return hid->readPending(); }));
    const auto start = std::chrono::steady_clock::now();
    link->CloseDevice();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_FALSE(link->isOpen());
    EXPECT_EQ(hid->openHandles(), 0);
    link->CloseDevice();                       // safe when closed
    EXPECT_THAT(hid->violations(), IsEmpty()); // no handle was used after its close
}

TEST_F(DeviceLinkTest, DestructionStopsTheReader)
{
    hid->plug(kProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    ASSERT_TRUE(WaitFor([&] { return hid->readPending(); }));
    link.reset();
    EXPECT_EQ(hid->openHandles(), 0);
}

TEST_F(DeviceLinkTest, NothingIsPostedToADestroyedWindow)
{
    hid->plug(kProgrammer);
    auto shortLived = std::make_unique<StatusSpy>();
    ASSERT_TRUE(link->openSequence(shortLived.get()));
    shortLived.reset();
    EXPECT_FALSE(link->isOpen());
    EXPECT_EQ(hid->openHandles(), 0);
}

TEST_F(DeviceLinkTest, OpenSequenceWhileOpenLeavesOneReader)
{
    hid->plug(kProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    ASSERT_TRUE(link->openSequence(&window));
    EXPECT_EQ(hid->openHandles(), 2);
}

TEST(DeviceStatusEvent, CarriesTheMessageNumberAndParameters)
{
    const DeviceStatusEvent event(3, 32);
    EXPECT_EQ(static_cast<int>(event.type()), 0x7F3);
    EXPECT_EQ(event.wParam(), 3);
    EXPECT_EQ(event.lParam(), 32);
}

} // namespace
