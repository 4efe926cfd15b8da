// SPDX-License-Identifier: MIT
#include "device/devicelink.h"
#include "device/devicenotifier.h"
#include "device/hidrawbackend.h"
#include "device/hidrawpathbook.h"
#include "device/udevnotifier.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace tessarom;

namespace {

// The name becomes the suffix of the generated test's name, so it has to be unique among the rows
// and made of letters, digits and underscores.
struct PathRow
{
    const char* name;
    int vendorId;
    int productId;
    int interfaceNumber;
    const char* expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of PathRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const PathRow& row, std::ostream* os)
{
    *os << row.expected;
}

class InterfacePathTest : public ::testing::TestWithParam<PathRow>
{
};

TEST_P(InterfacePathTest, CarriesTheUsbIdentityInUpperCaseHex)
{
    const PathRow& row = GetParam();
    EXPECT_EQ(UdevNotifier::interfacePath(QStringLiteral("/dev/hidraw3"), row.vendorId,
                                          row.productId, row.interfaceNumber),
              QString::fromUtf8(row.expected));
}

// Vendor and product are padded to four digits and the interface to two: 0x1 gives 0001, 0x1f
// gives 1F. With -1 for the interface, or for vendor and product, the path is the bare devnode
// without a suffix.
INSTANTIATE_TEST_SUITE_P(
    UdevNotifier, InterfacePathTest,
    ::testing::Values(
        PathRow{"Programmer", 0x0712, 0x00A0, 1, "/dev/hidraw3?VID_0712&PID_00A0&MI_01"},
        PathRow{"LowerCaseHexDigits", 0x046d, 0xc52b, 0, "/dev/hidraw3?VID_046D&PID_C52B&MI_00"},
        PathRow{"Padded", 0x1, 0xabcd, 0x1f, "/dev/hidraw3?VID_0001&PID_ABCD&MI_1F"},
        PathRow{"NoInterfaceNumber", 0x0712, 0x00A0, -1, "/dev/hidraw3"},
        PathRow{"NotUsb", -1, -1, 1, "/dev/hidraw3"}),
    [](const auto& p) { return std::string(p.param.name); });

// At removal sysfs is gone, so the path noted at arrival is what names the node.
TEST(HidrawPathBook, RemovalGetsThePathNotedAtArrival)
{
    HidrawPathBook book;
    const QString sys = QStringLiteral("/sys/devices/pci0000:00/usb1/1-2/1-2:1.1/hidraw/hidraw3");
    const QString path = QStringLiteral("/dev/hidraw3?VID_0712&PID_00A0&MI_01");
    EXPECT_EQ(book.added(sys, path), path);
    // The devnode passed in is the fallback; while the book holds an entry for this sysfs path,
    // the noted path wins.
    EXPECT_EQ(book.removed(sys, QStringLiteral("/dev/hidraw3")), path);
    // Forgotten once removed; a node never seen is named by its devnode alone.
    EXPECT_EQ(book.removed(sys, QStringLiteral("/dev/hidraw3")), QStringLiteral("/dev/hidraw3"));
}

// The GUI must come up on a machine without the programmer, without udev or without access.
TEST(SystemDevices, LinkWorksWithoutTheProgrammer)
{
    auto backend = createHidrawBackend();
    ASSERT_NE(backend, nullptr);
    // Listed before the backend is moved into the link below. An attached programmer could be
    // opened, and the failed open expected further down would not hold.
    const auto interfaces = backend->enumerate();
    if (std::any_of(interfaces.begin(), interfaces.end(), [](const HidInterfaceInfo& i) {
            return i.vendorId == DeviceLink::kVendorId && i.productId == DeviceLink::kProductId;
        }))
        GTEST_SKIP() << "a programmer is attached to this machine";
    auto notifier = createUdevNotifier();
    ASSERT_NE(notifier, nullptr);
    DeviceLink link(std::move(backend), nullptr, nullptr);
    QObject window;
    EXPECT_FALSE(link.openSequence(&window));
    // The open above failed, so both calls run on a link without a device and have to return
    // quietly.
    link.SendSyncReport(true, 1);
    link.CloseDevice();
}

} // namespace
