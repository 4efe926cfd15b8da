// SPDX-License-Identifier: MIT
#pragma once

#include "device/devicenotifier.h"
#include "device/hidrawpathbook.h"

#include <QString>

struct udev;
struct udev_device;
struct udev_monitor;
class QSocketNotifier;

namespace tessarom {

// Watches the hidraw subsystem through libudev. Each add or remove becomes deviceChange with
// the path "<devnode>?VID_vvvv&PID_pppp&MI_ii" (upper-case hex) for a USB interface, or just
// "<devnode>" for other buses.
class UdevNotifier : public DeviceNotifier
{
    Q_OBJECT
public:
    explicit UdevNotifier(QObject* parent = nullptr);
    ~UdevNotifier() override;

    // False when udev or its monitor could not be set up; the notifier then stays silent.
    bool isActive() const { return m_socket != nullptr; }

    // "/dev/hidraw3?VID_0712&PID_00A0&MI_01"; without the key part when interfaceNumber < 0.
    static QString interfacePath(const QString& devnode, int vendorId, int productId,
                                 int interfaceNumber);

private:
    void onReadable();
    void recordPresentDevices();
    QString pathOf(udev_device* device) const;

    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    QSocketNotifier* m_socket = nullptr;
    // Paths recorded at "add" (and at start): at "remove" the sysfs parents are gone.
    HidrawPathBook m_paths;
};

} // namespace tessarom
