// SPDX-License-Identifier: MIT
#include "device/udevnotifier.h"

#include <QSocketNotifier>
#include <cstring>
#include <libudev.h>

namespace tessarom {

namespace {

// Turns libudev hidraw events into deviceChange signals and gives each device node a path that
// carries its USB ids. The constructor starts the monitor, records the devices already present and
// attaches the socket notifier last, so a non-null m_socket means that the whole chain is up. From
// then on onReadable takes one event per activation. Start-up, add and remove share m_paths, keyed
// by syspath, so that a removal can be matched with what was recorded earlier.
int hexAttribute(udev_device* device, const char* name)
{
    const char* text = device ? udev_device_get_sysattr_value(device, name) : nullptr;
    bool ok = false;
    // The text is read as hex whatever its prefix, so "0712" gives 1810. A missing attribute or
    // text that is not a number gives -1, which interfacePath takes as "no key part".
    const int value = text ? QString::fromLatin1(text).trimmed().toInt(&ok, 16) : -1;
    return ok ? value : -1;
}

QString textOf(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

UdevNotifier::UdevNotifier(QObject* parent) : DeviceNotifier(parent)
{
    m_udev = udev_new();
    if (!m_udev)
        return;
    // "udev" events come after the rules ran, so the node's permissions are already set.
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor ||
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(m_monitor) < 0) {
        // m_socket stays null, which makes isActive() false; a monitor that was already created is
        // released by the destructor.
        return;
    }
    // Receiving is already enabled here, so a device plugged in during the scan still leaves an
    // event to read. Such a device can be recorded twice, by the scan and by its "add".
    recordPresentDevices();
    m_socket = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read, this);
    connect(m_socket, &QSocketNotifier::activated, this, &UdevNotifier::onReadable);
}

UdevNotifier::~UdevNotifier()
{
    // The notifier watches the monitor's descriptor, so it has to go before the monitor is
    // released.
    delete m_socket;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

QString UdevNotifier::interfacePath(const QString& devnode, int vendorId, int productId,
                                    int interfaceNumber)
{
    if (vendorId < 0 || productId < 0 || interfaceNumber < 0)
        return devnode;
    auto hex = [](int value, int digits) {
        return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
    };
    // The multi-argument arg() replaces the markers in one go, so a percent sign in devnode is
    // never taken for a marker. Only the hex numbers are upper-cased; the node's name keeps its
    // case.
    return QStringLiteral("%1?VID_%2&PID_%3&MI_%4")
        .arg(devnode, hex(vendorId, 4), hex(productId, 4), hex(interfaceNumber, 2));
}

QString UdevNotifier::pathOf(udev_device* device) const
{
    // The parents are owned by the child device and must not be unreferenced.
    udev_device* usbDevice =
        udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
    udev_device* usbInterface =
        udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_interface");
    QString devnode = textOf(udev_device_get_devnode(device));
    if (!usbDevice || !usbInterface)
        return devnode;
    return interfacePath(devnode, hexAttribute(usbDevice, "idVendor"),
                         hexAttribute(usbDevice, "idProduct"),
                         hexAttribute(usbInterface, "bInterfaceNumber"));
}

void UdevNotifier::recordPresentDevices()
{
    udev_enumerate* enumerate = udev_enumerate_new(m_udev);
    if (!enumerate)
        return;
    udev_enumerate_add_match_subsystem(enumerate, "hidraw");
    udev_enumerate_scan_devices(enumerate);
    for (udev_list_entry* entry = udev_enumerate_get_list_entry(enumerate); entry;
         entry = udev_list_entry_get_next(entry)) {
        const char* syspath = udev_list_entry_get_name(entry);
        if (udev_device* device = udev_device_new_from_syspath(m_udev, syspath)) {
            // Devices found at start are recorded without a deviceChange signal.
            m_paths.added(textOf(syspath), pathOf(device));
            udev_device_unref(device);
        }
    }
    udev_enumerate_unref(enumerate);
}

void UdevNotifier::onReadable()
{
    // The received device is a reference owned here, so every path after the null check must reach
    // the unref at the end. Actions other than "add" and "remove" are dropped.
    udev_device* device = udev_monitor_receive_device(m_monitor);
    if (!device)
        return;
    const char* action = udev_device_get_action(device);
    const QString syspath = textOf(udev_device_get_syspath(device));
    if (action && std::strcmp(action, "add") == 0) {
        emit deviceChange(kDbtDeviceArrival, m_paths.added(syspath, pathOf(device)));
    } else if (action && std::strcmp(action, "remove") == 0) {
        emit deviceChange(kDbtDeviceRemoveComplete,
                          m_paths.removed(syspath, textOf(udev_device_get_devnode(device))));
    }
    udev_device_unref(device);
}

std::unique_ptr<DeviceNotifier> createUdevNotifier(QObject* parent)
{
    auto notifier = std::make_unique<UdevNotifier>(parent);
    // An inactive notifier is destroyed on leaving, and the plain base object takes its place, so
    // callers get a usable object either way.
    if (notifier->isActive())
        return notifier;
    return std::make_unique<DeviceNotifier>(parent);
}

} // namespace tessarom
