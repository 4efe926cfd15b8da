// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace tessarom {

constexpr int kDbtDeviceArrival = 0x8000;
constexpr int kDbtDeviceRemoveComplete = 0x8004;

// Tells about HID interfaces coming and going. This base class never emits: it is the inert
// notifier used when the system's device events are not available (and in tests, which emit
// deviceChange themselves).
class DeviceNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // eventType is kDbtDeviceArrival or kDbtDeviceRemoveComplete; interfacePath contains
    // "VID_vvvv&PID_pppp&MI_ii" for a USB interface.
    void deviceChange(int eventType, const QString& interfacePath);
};

// A libudev monitor on the hidraw subsystem, or an inert notifier when udev is unavailable.
std::unique_ptr<DeviceNotifier> createUdevNotifier(QObject* parent = nullptr);

} // namespace tessarom
