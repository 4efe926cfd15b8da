// SPDX-License-Identifier: MIT
#include "session/devicesync.h"

#include "device/devicelink.h"
#include "device/devicenotifier.h"
#include "device/hidbackend.h"

#include <utility>

namespace tessarom {

// Ties the programmer's link to the session. start() builds the link and the notifier, whose
// signal lands in onDeviceChange(), and that hands the event on to the link. hold(true) turns this
// path into a queue, and hold(false) replays the queue in arrival order. Before start() there is
// no link, and sync reports go nowhere.
DeviceSync::DeviceSync(LogModel& log, QObject* parent) : QObject(parent), m_log(log) {}

DeviceSync::~DeviceSync()
{
    m_notifier.reset();
    // The reader thread must end before the link goes away.
    m_link.reset();
}

void DeviceSync::start(std::unique_ptr<HidBackend> backend, bool deviceEvents, Prompter* prompter,
                       QObject* mainWindow)
{
    if (!backend)
        backend = createHidrawBackend();
    m_link = std::make_unique<DeviceLink>(std::move(backend), prompter, &m_log);
    m_notifier = deviceEvents ? createUdevNotifier() : std::make_unique<DeviceNotifier>();
    connect(m_notifier.get(), &DeviceNotifier::deviceChange, this, &DeviceSync::onDeviceChange);
    m_link->openSequence(mainWindow);
}

void DeviceSync::sendSyncReport(std::uint16_t number)
{
    if (m_link)
        m_link->SendSyncReport(m_sync, number);
}

void DeviceSync::hold(bool held)
{
    m_held = held;
    if (held)
        return;
    // The list is swapped out and m_held is already false here, so a replayed change goes to the
    // link and not back into the queue being walked.
    const QList<QPair<int, QString>> changes = std::exchange(m_pendingChanges, {});
    for (const auto& change : changes)
        onDeviceChange(change.first, change.second);
}

void DeviceSync::onDeviceChange(int eventType, const QString& interfacePath)
{
    // A GET BIN pass paints its progress with the event loop running; device changes wait.
    if (m_held) {
        m_pendingChanges.append({eventType, interfacePath});
        return;
    }
    if (m_link)
        m_link->handleDeviceChange(eventType, interfacePath);
}

} // namespace tessarom
