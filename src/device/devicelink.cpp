// SPDX-License-Identifier: MIT
#include "device/devicelink.h"

#include "app/logmodel.h"
#include "app/prompter.h"
#include "device/devicenotifier.h"
#include "device/statusposter.h"

#include <algorithm>
#include <chrono>

namespace tessarom {

DeviceLink::DeviceLink(std::unique_ptr<HidBackend> backend, Prompter* prompter, LogModel* log,
                       QObject* parent)
    : QObject(parent), m_backend(std::move(backend)), m_prompter(prompter), m_log(log)
{
    m_arrivalTimer.setSingleShot(true);
    m_arrivalTimer.setInterval(kArrivalDelayMs);
    connect(&m_arrivalTimer, &QTimer::timeout, this, &DeviceLink::onArrivalDelayElapsed);
}

DeviceLink::~DeviceLink()
{
    CloseDevice();
}

bool DeviceLink::openBoth(const HidInterfaceInfo& info, Opened& opened)
{
    HidHandle write = m_backend->open(info.path);
    if (!write)
        return false; // an interface that cannot be opened never matches
    HidHandle read = m_backend->open(info.path);
    if (!read) {
        m_backend->close(write); // half a link is no link
        return false;
    }
    opened = {write, read, info.path};
    return true;
}

std::vector<std::vector<HidInterfaceInfo>>
DeviceLink::programmersAmong(const std::vector<HidInterfaceInfo>& interfaces)
{
    std::vector<std::string> keys;
    std::vector<std::vector<HidInterfaceInfo>> programmers;
    // Every interface is examined, however many HID devices are attached.
    for (const HidInterfaceInfo& info : interfaces) {
        if (info.vendorId != kVendorId || info.productId != kProductId)
            continue;
        const std::string& key = info.parentPath.empty() ? info.path : info.parentPath;
        const auto index =
            static_cast<std::size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
        if (index == keys.size()) {
            keys.push_back(key);
            programmers.emplace_back();
        }
        programmers[index].push_back(info);
    }
    return programmers;
}

DeviceLink::Opened DeviceLink::FindDevice()
{
    std::vector<std::vector<HidInterfaceInfo>> programmers =
        programmersAmong(m_backend->enumerate());
    m_matchCount = 0;
    Opened found;
    for (std::vector<HidInterfaceInfo>& interfaces : programmers) {
        // The programmer's own interface first, then any other, the last listed first.
        std::reverse(interfaces.begin(), interfaces.end());
        std::stable_partition(interfaces.begin(), interfaces.end(), [](const HidInterfaceInfo& i) {
            return i.interfaceNumber == kInterfaceNumber;
        });
        Opened opened;
        if (!std::any_of(interfaces.begin(), interfaces.end(),
                         [&](const HidInterfaceInfo& i) { return openBoth(i, opened); }))
            continue;
        ++m_matchCount;
        // The last programmer found is the one used.
        if (found.write) {
            m_backend->close(found.write);
            m_backend->close(found.read);
        }
        found = opened;
    }
    m_boxWanted = m_matchCount > 1;
    return found;
}

void DeviceLink::startThreads(const Opened& opened)
{
    m_poster = std::make_shared<StatusPoster>(m_mainWindow.data());
    m_writer = std::make_unique<ReportWriter>(m_backend, opened.write, m_poster);
    m_reader = std::make_unique<ReaderThread>(m_backend, opened.read, m_poster, m_received);
    m_interfacePath = opened.path;
    m_open = true;
}

void DeviceLink::rememberMainWindow(QObject* mainWindow)
{
    if (mainWindow == m_mainWindow)
        return;
    if (m_mainWindow)
        disconnect(m_mainWindow, &QObject::destroyed, this, nullptr);
    m_mainWindow = mainWindow;
    if (mainWindow)
        connect(mainWindow, &QObject::destroyed, this, &DeviceLink::onMainWindowDestroyed);
}

bool DeviceLink::openSequence(QObject* mainWindow)
{
    rememberMainWindow(mainWindow);
    m_openWanted = false;
    if (m_boxDepth > 0) {
        m_openWanted = true; // runs when the box is closed
        return false;
    }
    closeLink();
    const Opened opened = FindDevice();
    if (!opened.write)
        return false;
    startThreads(opened);
    if (m_log)
        m_log->AppendLog("hardware connected!\r\n");
    if (m_boxWanted && !m_boxScheduled) {
        // Shown from the event loop, once this sequence is over.
        m_boxScheduled = true;
        QTimer::singleShot(0, this, &DeviceLink::showPendingBox);
    }
    return true;
}

void DeviceLink::showPendingBox()
{
    m_boxScheduled = false;
    if (!m_boxWanted || !m_prompter)
        return;
    m_boxWanted = false;
    const QPointer<DeviceLink> alive(this);
    ++m_boxDepth;
    m_prompter->message(
        QStringLiteral("more than 1 programmer attached at the same time, please remove one!"));
    if (!alive)
        return;
    if (--m_boxDepth > 0)
        return;
    // What happened while the box was up, in order, on the state as it is now.
    for (const auto& [eventType, path] : std::exchange(m_changesDuringBox, {}))
        applyDeviceChange(eventType, path);
    if (m_openWanted && !m_arrivalTimer.isActive())
        openSequence(m_mainWindow);
}

void DeviceLink::CloseDevice()
{
    m_arrivalTimer.stop();
    m_openWanted = false;
    closeLink();
}

void DeviceLink::closeLink()
{
    m_open = false;
    m_boxWanted = false;
    m_interfacePath.clear();
    if (m_poster) {
        m_poster->clear(); // nothing more reaches the window from this opening
        m_poster.reset();
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kCloseWaitMs);
    if (m_writer)
        m_writer->finish();
    if (m_reader)
        m_reader->stop();
    // A thread stuck in the device is let go: it holds what it uses, closes its own handle
    // when the call returns and ends on its own, while a new opening gets threads of its own.
    if (m_writer)
        m_writer->thread().waitUntil(deadline);
    if (m_reader)
        m_reader->thread().waitUntil(deadline);
    m_writer.reset();
    m_reader.reset();
}

void DeviceLink::handleDeviceChange(int eventType, const QString& interfacePath)
{
    if (eventType != kDbtDeviceArrival && eventType != kDbtDeviceRemoveComplete)
        return;
    if (!interfacePath.toUpper().contains(QLatin1String(kDeviceKey)))
        return;
    if (m_boxDepth > 0) {
        m_changesDuringBox.emplace_back(eventType, interfacePath);
        return;
    }
    applyDeviceChange(eventType, interfacePath);
}

void DeviceLink::applyDeviceChange(int eventType, const QString& /*interfacePath*/)
{
    if (eventType == kDbtDeviceArrival) {
        m_openWanted = false;
        closeLink();
        // The pause before rediscovery runs on a timer so the UI keeps going meanwhile;
        // a further arrival restarts it, so one open follows a burst of arrivals.
        m_arrivalTimer.start();
        return;
    }
    CloseDevice(); // a pending reopen is overtaken by the removal
    if (m_log)
        m_log->AppendLog("hardware removed!\r\n");
    // Another programmer may still be plugged in (the other one of two): take it up again.
    if (m_mainWindow)
        openSequence(m_mainWindow);
}

void DeviceLink::onArrivalDelayElapsed()
{
    openSequence(m_mainWindow);
}

void DeviceLink::onMainWindowDestroyed()
{
    // Nothing may be posted to a window that is gone, nor opened for it.
    CloseDevice();
    m_changesDuringBox.clear();
    m_mainWindow = nullptr;
}

void DeviceLink::SendSyncReport(bool sync, std::uint16_t currentNumber)
{
    if (!sync || !m_open)
        return;
    ReportWriter::Report report{};
    report[0] = 0x00; // report id; hid_write takes it as the first byte
    report[1] = 0x83;
    report[2] = static_cast<std::uint8_t>(currentNumber & 0xFF);
    if (!m_writer) {
        if (m_poster)
            m_poster->post(2, 0);
        return;
    }
    m_writer->queue(report);
}

std::array<std::uint8_t, DeviceLink::kReceivedDataSize> DeviceLink::receivedData() const
{
    const std::lock_guard lock(m_received->mutex);
    return m_received->bytes;
}

} // namespace tessarom
