// SPDX-License-Identifier: MIT
// The two-programmer box and the device changes that come while it is up, and programmers
// that show more than one HID interface.
#include "devicelinkfixture.h"

#include <algorithm>
#include <random>

using namespace tessarom;
using namespace tessarom::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Its vendor, product and interface number match the programmers the link looks for, and its own
// parent makes it a separate device.
const HidInterfaceInfo kThirdProgrammer{"/dev/hidraw9", 0x0712, 0x00A0, 1, "/sys/devices/usb2/2-1"};

// Longer than the 200 ms pause after an arrival: a reopen started inside the box would run.
constexpr int kBoxShowsMs = 400;

// The callback runs while the box is up and gets the number of the box, counted from 1. An arrival
// in that time is held back: the open link stays as it is until the box closes, then the reopen
// finds three programmers and asks again with the same message.
TEST_F(DeviceLinkTest, ArrivalWhileTheBoxShowsWaitsForIt)
{
    hid->plug(kProgrammer);
    hid->plug(kSecondProgrammer);
    prompter.whileShowing = [&](int box) {
        if (box != 1)
            return; // OK at once on the later boxes
        hid->plug(kThirdProgrammer);
        deliver(kDbtDeviceArrival, kThirdProgrammer);
        // The wait runs the event loop, so a reopen timer that was wrongly started would fire here
        // and the checks below would see the link closed or opened again.
        QTest::qWait(kBoxShowsMs);
        EXPECT_TRUE(link->isOpen()) << "the arrival waits until the box is closed";
        EXPECT_EQ(log.text(), kConnected);
        EXPECT_EQ(hid->openHandles(), 2);
    };
    ASSERT_TRUE(link->openSequence(&window));
    // OK on the first box, then the arrival's reopen finds three and asks again.
    ASSERT_TRUE(waitFor([&] { return prompter.messages.size() == 2 && !link->reopenPending(); }));
    EXPECT_THAT(prompter.messages, ElementsAre(kTwoProgrammers, kTwoProgrammers));
    EXPECT_TRUE(link->isOpen());
    EXPECT_EQ(link->matchCount(), 3);
    EXPECT_EQ(link->interfacePath(), kThirdProgrammer.path) << "the last one found";
    EXPECT_EQ(hid->openHandles(), 2);
    EXPECT_EQ(log.text(), kConnected + kConnected);
}

// One of two programmers is pulled while the box is up; the link must end on the one that remains.
struct RemovalCase
{
    const char* name;
    HidInterfaceInfo removed;
    HidInterfaceInfo remaining;
};

// Prints the short name in place of the raw bytes GoogleTest would show for this type.
void PrintTo(const RemovalCase& c, std::ostream* os)
{
    *os << c.name;
}

class RemovalInTheBoxTest : public DeviceLinkTest, public ::testing::WithParamInterface<RemovalCase>
{
};

// The outcome is the same whether the pulled programmer was the one in use or not: one removal
// line, then a new connection to the remaining one. With a single programmer left there is no
// second box.
TEST_P(RemovalInTheBoxTest, TakesUpTheRemainingProgrammer)
{
    hid->plug(kProgrammer);
    hid->plug(kSecondProgrammer);
    prompter.whileShowing = [&](int) {
        // What the box asks for.
        hid->unplug(GetParam().removed.path);
        deliver(kDbtDeviceRemoveComplete, GetParam().removed);
        QTest::qWait(kBoxShowsMs);
    };
    ASSERT_TRUE(link->openSequence(&window));
    ASSERT_TRUE(waitFor([&] { return !prompter.messages.empty(); }));
    // The link is already open when the box comes up, so isOpen alone would pass too early. The
    // log must also have grown past its first line.
    ASSERT_TRUE(waitFor([&] { return link->isOpen() && log.text().size() > kConnected.size(); }));
    EXPECT_EQ(log.text(), kConnected + kRemoved + kConnected);
    EXPECT_EQ(link->interfacePath(), GetParam().remaining.path);
    EXPECT_EQ(hid->openHandles(), 2) << "connected means both handles are open";
    EXPECT_EQ(prompter.messages.size(), 1);

    // Writes and reads are both tried, since a link could report itself open while one of its
    // handles still belonged to the pulled device.
    link->SendSyncReport(true, 7);
    ASSERT_TRUE(waitFor([&] { return !hid->writes().empty(); }));
    EXPECT_EQ(hid->writes().front().path, GetParam().remaining.path);
    hid->queueRead({1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_TRUE(waitFor([&] { return !window.received.empty(); }));
    EXPECT_THAT(window.received, ElementsAre(Status{1, 1})) << "no (0, 1), no (2, 0)";
}

// The second programmer is plugged in last and is therefore the one in use at first, which makes
// the first programmer the other one.
INSTANTIATE_TEST_SUITE_P(DeviceLink, RemovalInTheBoxTest,
                         ::testing::Values(RemovalCase{"TheOneInUse", kSecondProgrammer,
                                                       kProgrammer},
                                           RemovalCase{"TheOther", kProgrammer, kSecondProgrammer}),
                         [](const auto& p) { return std::string(p.param.name); });

// Each removal is logged, even though the link can close just once, so two removal lines follow
// the connected line. No reopen may remain that would bring the link back.
TEST_F(DeviceLinkTest, RemovingBothWhileTheBoxShowsLeavesTheLinkClosed)
{
    hid->plug(kProgrammer);
    hid->plug(kSecondProgrammer);
    prompter.whileShowing = [&](int) {
        for (const HidInterfaceInfo& info : {kProgrammer, kSecondProgrammer}) {
            hid->unplug(info.path);
            deliver(kDbtDeviceRemoveComplete, info);
        }
    };
    ASSERT_TRUE(link->openSequence(&window));
    // The link is open before the box shows, so both conditions together mark the point where the
    // removals have been handled.
    ASSERT_TRUE(waitFor([&] { return !prompter.messages.empty() && !link->isOpen(); }));
    EXPECT_EQ(log.text(), kConnected + kRemoved + kRemoved);
    EXPECT_EQ(hid->openHandles(), 0);
    link->SendSyncReport(true, 1);
    drainEvents();
    EXPECT_THAT(window.received, IsEmpty());
}

// The link is destroyed from inside its own box. When the callback returns, the code that showed
// the box goes on without a link, so it must not touch the link's members afterwards.
TEST_F(DeviceLinkTest, LinkDestroyedWhileTheBoxShows)
{
    hid->plug(kProgrammer);
    hid->plug(kSecondProgrammer);
    prompter.whileShowing = [&](int) {
        // Leaves a held-back arrival behind, so the link dies with work still waiting for the box
        // to close.
        deliver(kDbtDeviceArrival, kProgrammer);
        link.reset(); // the window closes under the box
    };
    ASSERT_TRUE(link->openSequence(&window));
    ASSERT_TRUE(waitFor([&] { return link == nullptr; }));
    EXPECT_EQ(hid->openHandles(), 0);
}

// One USB device: interface 0 and interface 1 both show as HID interfaces.
HidInterfaceInfo interfaceInfo(const char* node, int number, const char* parent)
{
    // Vendor and product are fixed, so the cases differ just in node, interface number and parent
    // device.
    return {node, 0x0712, 0x00A0, number, parent};
}

// The interfaces are plugged in, and so listed, in the order given. The last two fields are the
// expected number of programmers and the path the link must end up using.
struct InterfaceCase
{
    const char* name;
    std::vector<HidInterfaceInfo> interfaces;
    std::vector<std::string> unopenable;
    int programmers;
    std::string used;
};

void PrintTo(const InterfaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class InterfacesTest : public DeviceLinkTest, public ::testing::WithParamInterface<InterfaceCase>
{
};

// The number of programmers counts USB devices and not interfaces, so one device with two
// interfaces must not bring up the two-programmer box.
TEST_P(InterfacesTest, OneProgrammerPerUsbDevice)
{
    for (const HidInterfaceInfo& info : GetParam().interfaces)
        hid->plug(info);
    // With 0 not even the first open succeeds, so the link has to fall back on another interface
    // of the same device.
    for (const std::string& path : GetParam().unopenable)
        hid->failOpens(path, 0);
    ASSERT_TRUE(link->openSequence(&window));
    EXPECT_EQ(link->matchCount(), GetParam().programmers);
    EXPECT_EQ(link->interfacePath(), GetParam().used);
    EXPECT_EQ(hid->openHandles(), 2);
    EXPECT_EQ(log.text(), kConnected);
    if (GetParam().programmers > 1) {
        EXPECT_TRUE(waitFor([&] { return !prompter.messages.empty(); }));
    } else {
        drainEvents(); // the box would have been shown by now
        EXPECT_THAT(prompter.messages, IsEmpty());
    }
}

// The two parents differ in the last port alone, so the whole path has to be compared to keep the
// devices apart.
const char* const kUsbA = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2";
const char* const kUsbB = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-3";

// Interface 1 is preferred in whichever order the two are listed; interface 0 is used when it is
// alone or when interface 1 cannot be opened. Four interfaces under two parents make two
// programmers, and the last device's interface 1, hidraw5, is used. Empty parents do not count as
// equal, so two interfaces without a known parent are two programmers.
INSTANTIATE_TEST_SUITE_P(
    DeviceLink, InterfacesTest,
    ::testing::Values(
        InterfaceCase{
            "Interfaces0And1",
            {interfaceInfo("/dev/hidraw2", 0, kUsbA), interfaceInfo("/dev/hidraw3", 1, kUsbA)},
            {},
            1,
            "/dev/hidraw3"},
        InterfaceCase{
            "Interface1ListedFirst",
            {interfaceInfo("/dev/hidraw3", 1, kUsbA), interfaceInfo("/dev/hidraw2", 0, kUsbA)},
            {},
            1,
            "/dev/hidraw3"},
        InterfaceCase{
            "OnlyInterface0", {interfaceInfo("/dev/hidraw2", 0, kUsbA)}, {}, 1, "/dev/hidraw2"},
        InterfaceCase{
            "Interface1CannotBeOpened",
            {interfaceInfo("/dev/hidraw2", 0, kUsbA), interfaceInfo("/dev/hidraw3", 1, kUsbA)},
            {"/dev/hidraw3"},
            1,
            "/dev/hidraw2"},
        InterfaceCase{
            "TwoDevicesTwoInterfacesEach",
            {interfaceInfo("/dev/hidraw2", 0, kUsbA), interfaceInfo("/dev/hidraw3", 1, kUsbA),
             interfaceInfo("/dev/hidraw4", 0, kUsbB), interfaceInfo("/dev/hidraw5", 1, kUsbB)},
            {},
            2,
            "/dev/hidraw5"},
        InterfaceCase{"ParentsUnknown",
                      {interfaceInfo("/dev/hidraw2", 1, ""), interfaceInfo("/dev/hidraw3", 1, "")},
                      {},
                      2,
                      "/dev/hidraw3"}),
    [](const auto& p) { return std::string(p.param.name); });

// Random plugging and pulling of three programmers, some of it while a box is up: once
// things settle, the link holds the last programmer present, or nothing when none is, and
// "hardware connected!" is only ever logged with both handles of a present programmer open.
class PlugStormTest : public DeviceLinkTest, public ::testing::WithParamInterface<unsigned>
{
protected:
    // The base version has to be called here because this override replaces it.
    void SetUp() override
    {
        DeviceLinkTest::SetUp();
        // The connection has no receiver object, so the lambda runs inside the signal and sees the
        // link exactly as it is when the line is logged. A check after settling would miss a line
        // logged too early.
        QObject::connect(&log, &LogModel::appended, [this](const QString& piece) {
            if (piece != kConnected)
                return;
            EXPECT_TRUE(link->isOpen());
            EXPECT_EQ(hid->openHandles(), 2);
            EXPECT_TRUE(plugged(link->interfacePath()));
        });
    }
    bool plugged(const std::string& path) const
    {
        const auto present = hid->enumerate();
        return std::any_of(present.begin(), present.end(),
                           [&](const HidInterfaceInfo& i) { return i.path == path; });
    }
    // Picks one of the three programmers and reverses its state. The device list changes before
    // the notice is delivered, so a search started by the notice sees the new state.
    void toggleOne()
    {
        const HidInterfaceInfo& info = kAll[m_random() % kAll.size()];
        if (plugged(info.path)) {
            hid->unplug(info.path);
            deliver(kDbtDeviceRemoveComplete, info);
        } else {
            hid->plug(info);
            deliver(kDbtDeviceArrival, info);
        }
    }
    // A box can hold back an arrival without a reopen being pending, so both conditions are
    // needed.
    bool settled() const { return !link->reopenPending() && !m_inBox; }

    const std::vector<HidInterfaceInfo> kAll{kProgrammer, kSecondProgrammer, kThirdProgrammer};
    // Seeded by the test parameter and shared by the steps and the box callback, so a toggle
    // inside a box shifts the draws that follow.
    std::minstd_rand m_random{GetParam()};
    bool m_inBox = false;
};

TEST_P(PlugStormTest, LinkEndsUpWithWhatIsPluggedIn)
{
    prompter.whileShowing = [&](int) {
        m_inBox = true;
        // Makes 0, 1 or 2 changes under the box.
        for (auto n = m_random() % 3; n > 0; --n)
            toggleOne();
        // Waits 0 to 299 ms, so some boxes close before the 200 ms pause would have ended and some
        // after it.
        QTest::qWait(static_cast<int>(m_random() % 300));
        m_inBox = false;
    };
    link->openSequence(&window);
    for (int step = 0; step < 12; ++step) {
        toggleOne();
        if (m_random() % 2 == 0)
            toggleOne(); // two changes in a row, before the first has settled
        ASSERT_TRUE(waitFor([&] { return settled(); })) << "step " << step;
        // Draining can bring up a box whose callback plugs or pulls again, which is why the test
        // waits for a settled state a second time.
        drainEvents();
        ASSERT_TRUE(waitFor([&] { return settled(); })) << "step " << step;
        // Read after settling, because the boxes may have changed what is plugged in since the
        // step began.
        const auto present = hid->enumerate();
        if (present.empty()) {
            EXPECT_FALSE(link->isOpen()) << "step " << step;
            EXPECT_EQ(hid->openHandles(), 0) << "step " << step;
        } else {
            ASSERT_TRUE(link->isOpen()) << "step " << step;
            // The last entry of the list is the one a full search ends on, so a link still held by
            // an earlier programmer fails here.
            EXPECT_EQ(link->interfacePath(), present.back().path) << "step " << step;
            EXPECT_EQ(hid->openHandles(), 2) << "step " << step;
        }
    }
}

// The fixed seeds give three different runs, and the seed in the test name tells which one failed.
INSTANTIATE_TEST_SUITE_P(DeviceLink, PlugStormTest, ::testing::Values(1u, 7u, 42u),
                         [](const auto& p) { return "Seed" + std::to_string(p.param); });

} // namespace
