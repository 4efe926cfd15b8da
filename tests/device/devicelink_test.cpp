// SPDX-License-Identifier: MIT
#include "devicelinkfixture.h"

#include <cerrno>
#include <chrono>

using namespace tessarom;
using namespace tessarom::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A programmer is held by two handles, one for writing and one for reading, which is why
// openHandles is 2 for a single device. The mouse is plugged in first so that the search has to
// pass over it.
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

// An absent device is a normal start: openSequence returns false and neither the log nor the
// handle count changes.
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
    // Twelve interfaces with another vendor number stand before the programmer, so a search that
    // stopped at a fixed smaller count would miss it.
    for (int i = 0; i < 12; ++i)
        hid->plug(
            {"/dev/hidraw" + std::to_string(20 + i), 0x046D, static_cast<std::uint16_t>(i), 0, ""});
    hid->plug(kProgrammer); // the thirteenth
    EXPECT_TRUE(link->openSequence(&window));
}

TEST_F(DeviceLinkTest, PlugAndUnplugLogBothLines)
{
    // Nothing is plugged in yet, so this opens nothing and the link can come up later just through
    // the arrival.
    link->openSequence(&window);
    hid->plug(kProgrammer);
    emit notifier.deviceChange(kDbtDeviceArrival, kProgrammerPath);
    // The arrival does not open the device inside the signal. It starts a pause, and reopenPending
    // is true until the reopen has run.
    EXPECT_TRUE(link->reopenPending());
    ASSERT_TRUE(waitFor([&] { return link->isOpen(); }));
    EXPECT_EQ(log.text(), kConnected);

    hid->unplug(kProgrammer.path);
    emit notifier.deviceChange(kDbtDeviceRemoveComplete, kProgrammerPath);
    // Removal, unlike arrival, takes effect before the signal returns, so there is no wait here.
    EXPECT_FALSE(link->isOpen());
    EXPECT_EQ(hid->openHandles(), 0);
    EXPECT_EQ(log.text(), kConnected + kRemoved);
}

// A device change that must leave an open link alone. The name becomes part of the test's name, so
// it has to be unique and made of letters and digits.
struct OtherChange
{
    const char* name;
    int eventType;
    const char* path;
};

// GoogleTest finds this overload through the type's namespace. Without it a failing case would be
// printed as raw bytes, pointer values among them.
void PrintTo(const OtherChange& change, std::ostream* os)
{
    *os << std::hex << "0x" << change.eventType << ' ' << change.path;
}

class OtherDeviceChangeTest : public DeviceLinkTest,
                              public ::testing::WithParamInterface<OtherChange>
{
};

// Starts from an open link, as a change taken by mistake would then show up as a close, a pending
// reopen or further opens.
TEST_P(OtherDeviceChangeTest, ChangesNothing)
{
    hid->plug(kProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    // Opening the link has already opened this path, so the later check compares with this count
    // and not with zero.
    const int opens = hid->opensOf(kProgrammer.path);

    emit notifier.deviceChange(GetParam().eventType, QString::fromUtf8(GetParam().path));
    EXPECT_TRUE(link->isOpen());
    EXPECT_FALSE(link->reopenPending());
    EXPECT_EQ(hid->opensOf(kProgrammer.path), opens);
    EXPECT_EQ(hid->openHandles(), 2);
    EXPECT_EQ(log.text(), kConnected);
}

// The cases differ from a real arrival or removal in one respect each: the vendor and product, the
// interface number MI_00, a path without the identifying part, or an event code that is neither
// arrival nor remove complete. The last two carry a matching path, so the event code alone must
// rule them out.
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

// Both the arrival and the removal must match without regard to case. If just one did, the link
// would stay closed or stay open after the unplug.
TEST_F(DeviceLinkTest, LowerCasePathMatches)
{
    link->openSequence(&window);
    hid->plug(kProgrammer);
    emit notifier.deviceChange(kDbtDeviceArrival, kProgrammerPath.toLower());
    ASSERT_TRUE(waitFor([&] { return link->isOpen(); }));
    hid->unplug(kProgrammer.path);
    emit notifier.deviceChange(kDbtDeviceRemoveComplete, kProgrammerPath.toLower());
    EXPECT_FALSE(link->isOpen());
    EXPECT_EQ(log.text(), kConnected + kRemoved);
}

// An arrival for a link that is already open closes it and opens it afresh. This close is not
// logged, so the log shows two connected lines with no removal between them.
TEST_F(DeviceLinkTest, SecondArrivalReopens)
{
    hid->plug(kProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    emit notifier.deviceChange(kDbtDeviceArrival, kProgrammerPath);
    EXPECT_FALSE(link->isOpen()) << "closed at once, reopened after the pause";
    EXPECT_EQ(hid->openHandles(), 0);
    ASSERT_TRUE(waitFor([&] { return link->isOpen(); }));
    // Two opens for the first sequence and two for the reopen.
    EXPECT_EQ(hid->opensOf(kProgrammer.path), 4);
    EXPECT_EQ(hid->openHandles(), 2);
    EXPECT_EQ(log.text(), kConnected + kConnected);
}

// The second arrival comes while the reopen for the first is still pending, and the two lead to a
// single reopen: one connected line from the start and one more.
TEST_F(DeviceLinkTest, BurstOfArrivalsOpensOnce)
{
    hid->plug(kProgrammer);
    link->openSequence(&window);
    emit notifier.deviceChange(kDbtDeviceArrival, kProgrammerPath);
    emit notifier.deviceChange(kDbtDeviceArrival, kProgrammerPath);
    // Waits for the pending flag and not for isOpen, since an open link could still have another
    // reopen ahead of it.
    ASSERT_TRUE(waitFor([&] { return !link->reopenPending(); }));
    EXPECT_TRUE(link->isOpen());
    EXPECT_EQ(log.text(), kConnected + kConnected);
}

// The link was never opened here, yet the removal is logged. It must also stop the pending reopen,
// which would otherwise search for a device that has gone.
TEST_F(DeviceLinkTest, RemovalDuringThePauseCancelsTheReopen)
{
    hid->plug(kProgrammer);
    emit notifier.deviceChange(kDbtDeviceArrival, kProgrammerPath);
    hid->unplug(kProgrammer.path);
    emit notifier.deviceChange(kDbtDeviceRemoveComplete, kProgrammerPath);
    EXPECT_FALSE(link->reopenPending());
    EXPECT_FALSE(link->isOpen());
    EXPECT_EQ(log.text(), kRemoved);
}

// With two programmers the one found last is used, and the message comes up later from the event
// loop, so openSequence returns with the link already open.
TEST_F(DeviceLinkTest, TwoProgrammersShowTheMessageAndUseTheLast)
{
    hid->plug(kProgrammer);
    hid->plug(kSecondProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    EXPECT_THAT(prompter.messages, IsEmpty()) << "the box waits until the sequence is over";
    ASSERT_TRUE(waitFor([&] { return !prompter.messages.empty(); }));
    EXPECT_THAT(prompter.messages, ElementsAre(kTwoProgrammers));
    EXPECT_EQ(link->matchCount(), 2);
    EXPECT_EQ(hid->openHandles(), 2) << "the first programmer's handles are closed";

    // Both programmers have the same vendor and product, so the path of a real write is what
    // proves which one is in use.
    link->SendSyncReport(true, 1);
    ASSERT_TRUE(waitFor([&] { return hid->writes().size() == 1; }));
    const auto writes = hid->writes();
    EXPECT_EQ(writes[0].path, kSecondProgrammer.path);
    EXPECT_EQ(log.text(), kConnected);
}

// The second argument of failOpens is how many opens succeed before they fail, so 0 refuses the
// first one. A refused interface counts as not there: no message and no log line.
TEST_F(DeviceLinkTest, UnopenableInterfaceIsSkipped)
{
    hid->plug(kProgrammer);
    hid->failOpens(kProgrammer.path, 0);
    EXPECT_FALSE(link->openSequence(&window));
    EXPECT_EQ(log.text(), QString());
    EXPECT_THAT(prompter.messages, IsEmpty());
}

// The link needs both handles. When the second cannot be had, the first is given back and the link
// counts as closed.
TEST_F(DeviceLinkTest, HalfOpenedProgrammerIsNoLink)
{
    hid->plug(kProgrammer);
    hid->failOpens(kProgrammer.path, 1); // the write handle opens, the read handle does not
    EXPECT_FALSE(link->openSequence(&window));
    EXPECT_FALSE(link->isOpen());
    EXPECT_EQ(hid->openHandles(), 0) << "the write handle is closed again";
    EXPECT_EQ(log.text(), QString()) << "connected only with both handles";
    // Sending on a closed link is ignored. It does not post a write failure either.
    link->SendSyncReport(true, 1);
    drainEvents();
    EXPECT_THAT(window.received, IsEmpty());
}

// The pair holds the number passed in and the byte expected in the report.
class SyncReportTest : public DeviceLinkTest,
                       public ::testing::WithParamInterface<std::pair<int, int>>
{
};

// The report is 17 bytes: 0, then 0x83, then the low byte of the number, then zeros. For 300 that
// byte is 300 - 256 = 44, or 0x2C. A write that succeeds posts nothing to the window.
TEST_P(SyncReportTest, SendsTheNumberModulo256)
{
    hid->plug(kProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    link->SendSyncReport(true, static_cast<std::uint16_t>(GetParam().first));
    std::vector<std::uint8_t> expected(17, 0x00);
    expected[1] = 0x83;
    expected[2] = static_cast<std::uint8_t>(GetParam().second);
    ASSERT_TRUE(waitFor([&] { return !hid->writes().empty(); }));
    const auto writes = hid->writes();
    // Stops the test here if the count is wrong, because the next line reads the first element.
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

// Sends three times, each with a different reason to do nothing: no device, sync turned off, link
// closed. The events are drained before the checks so that a late post would be seen.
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

// The write happens after SendSyncReport has returned, so its failure can reach the window just as
// a posted status: 3 with the system's error code. The record number 5 is not part of it.
TEST_F(DeviceLinkTest, FailedWritePostsTheErrorCode)
{
    hid->plug(kProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    hid->setWriteResult(EPIPE);
    link->SendSyncReport(true, 5);
    ASSERT_TRUE(waitFor([&] { return !window.received.empty(); }));
    EXPECT_THAT(window.received, ElementsAre(Status{3, EPIPE}));
}

// The write reports no error but 5 bytes of the 17. That must not be posted as a failure, so the
// test closes the link and drains the events before it looks.
TEST_F(DeviceLinkTest, ShortWriteIsNotAFailure)
{
    hid->plug(kProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    hid->setWriteResult(0, 5);
    link->SendSyncReport(true, 5);
    ASSERT_TRUE(waitFor([&] { return hid->writes().size() == 1; }));
    link->CloseDevice(); // the writer is done with everything it was given
    drainEvents();
    EXPECT_THAT(window.received, IsEmpty());
}

// A read of exactly 8 bytes goes to the start of the 272-byte buffer and is announced as (1, 1).
// The rest of the buffer is still zero, which comparing the whole array checks.
TEST_F(DeviceLinkTest, FullReadIsCopiedAndAnnounced)
{
    hid->plug(kProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    hid->queueRead({1, 2, 3, 4, 5, 6, 7, 8});
    // The announcement follows the copy, so the buffer may be read once the status has arrived.
    ASSERT_TRUE(waitFor([&] { return !window.received.empty(); }));
    EXPECT_THAT(window.received, ElementsAre(Status{1, 1}));
    std::array<std::uint8_t, 272> expected{};
    for (std::size_t i = 0; i < 8; ++i)
        expected[i] = static_cast<std::uint8_t>(i + 1);
    EXPECT_EQ(link->receivedData(), expected);
}

// The parameter is the data of one read; an empty vector stands for a read that fails.
class OddReadTest : public DeviceLinkTest,
                    public ::testing::WithParamInterface<std::vector<std::uint8_t>>
{
};

TEST_P(OddReadTest, IsNeitherCopiedNorAnnounced)
{
    hid->plug(kProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    // A good read comes first, so the buffer holds nines that differ from each odd read and an
    // unwanted copy would show.
    hid->queueRead({9, 9, 9, 9, 9, 9, 9, 9});
    ASSERT_TRUE(waitFor([&] { return window.received.size() == 1; }));
    const auto before = link->receivedData();

    hid->queueRead(GetParam());
    // Both waits are needed: the reader must have taken the odd read, and a status it posted must
    // have been delivered. Otherwise the checks could pass before anything had happened.
    ASSERT_TRUE(waitFor([&] { return hid->queuedReadsProcessed(); }));
    drainEvents();
    EXPECT_EQ(window.received.size(), 1u);
    EXPECT_EQ(link->receivedData(), before);
    EXPECT_TRUE(link->isOpen()) << "the reader goes on reading";
}

// The lengths lie on both sides of the accepted 8: 1 and 7 below, 9 and 64 above.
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

// Closing has to end a read that is still waiting for data. The test first waits until the reader
// is inside such a read, or the close might find it idle and prove nothing.
TEST_F(DeviceLinkTest, CloseDuringAPendingReadReturnsPromptly)
{
    hid->plug(kProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    ASSERT_TRUE(waitFor([&] { return hid->readPending(); }));
    // The steady clock is used because a change of the system time cannot disturb the measured
    // span.
    const auto start = std::chrono::steady_clock::now();
    link->CloseDevice();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_FALSE(link->isOpen());
    EXPECT_EQ(hid->openHandles(), 0);
    link->CloseDevice();                       // safe when closed
    EXPECT_THAT(hid->violations(), IsEmpty()); // no handle was used after its close
}

// Destroying the link must do the work of CloseDevice, so no reader is left using handles of an
// object that is gone.
TEST_F(DeviceLinkTest, DestructionStopsTheReader)
{
    hid->plug(kProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    ASSERT_TRUE(waitFor([&] { return hid->readPending(); }));
    link.reset();
    EXPECT_EQ(hid->openHandles(), 0);
}

// The window given to openSequence may die before the link. Its destruction closes the link at
// once, without a turn of the event loop, so no status has a dead receiver.
TEST_F(DeviceLinkTest, NothingIsPostedToADestroyedWindow)
{
    hid->plug(kProgrammer);
    auto shortLived = std::make_unique<StatusSpy>();
    ASSERT_TRUE(link->openSequence(shortLived.get()));
    shortLived.reset();
    EXPECT_FALSE(link->isOpen());
    EXPECT_EQ(hid->openHandles(), 0);
}

// The second call gives up the handles of the first; a leftover reader would show as four open
// handles.
TEST_F(DeviceLinkTest, OpenSequenceWhileOpenLeavesOneReader)
{
    hid->plug(kProgrammer);
    ASSERT_TRUE(link->openSequence(&window));
    ASSERT_TRUE(link->openSequence(&window));
    EXPECT_EQ(hid->openHandles(), 2);
}

// Code that receives the event relies on this type number and on both values coming back unchanged
// and in this order.
TEST(DeviceStatusEvent, CarriesTheMessageNumberAndParameters)
{
    const DeviceStatusEvent event(3, 32);
    EXPECT_EQ(static_cast<int>(event.type()), 0x7F3);
    EXPECT_EQ(event.wParam(), 3);
    EXPECT_EQ(event.lParam(), 32);
}

} // namespace
