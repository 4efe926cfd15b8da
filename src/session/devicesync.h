// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <cstdint>
#include <memory>

namespace tessarom {

class DeviceLink;
class DeviceNotifier;
class HidBackend;
class LogModel;
class Prompter;

// The programmer beside the editor: the link to it, the notices of interfaces coming and
// going, and SYNC (the current record sent to the device at every selection).
class DeviceSync : public QObject
{
    Q_OBJECT
public:
    explicit DeviceSync(LogModel& log, QObject* parent = nullptr);
    ~DeviceSync() override;
    DeviceSync(const DeviceSync&) = delete;
    DeviceSync& operator=(const DeviceSync&) = delete;

    // Opens the link (hidraw when backend is null) and listens for device changes (udev when
    // deviceEvents); the link's messages go to prompter and its status to mainWindow.
    void start(std::unique_ptr<HidBackend> backend, bool deviceEvents, Prompter* prompter,
               QObject* mainWindow);

    bool sync() const { return m_sync; }
    void setSync(bool on) { m_sync = on; }
    // The device hears of the current record (when SYNC is on).
    void sendSyncReport(std::uint16_t number);

    // While held (a GET BIN pass), device changes wait; they are handled when released.
    void hold(bool held);
    // Arrival and removal of a device interface.
    void onDeviceChange(int eventType, const QString& interfacePath);

    const DeviceLink* link() const { return m_link.get(); }
    // Where device changes come from (udev, or a stand-in that never speaks).
    DeviceNotifier* notifier() const { return m_notifier.get(); }

private:
    LogModel& m_log;
    bool m_sync = false;
    bool m_held = false;
    std::unique_ptr<DeviceLink> m_link;
    std::unique_ptr<DeviceNotifier> m_notifier;
    QList<QPair<int, QString>> m_pendingChanges;
};

} // namespace tessarom
