// SPDX-License-Identifier: MIT
#include "device/devicelink.h"

#include "app/logmodel.h"
#include "app/prompter.h"
#include "device/devicenotifier.h"
#include "device/devicestatusevent.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstring>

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

bool DeviceLink::FindDevice()
{
    m_matchCount = 0;
    // Every interface is examined, however many HID devices are attached.
    for (const HidInterfaceInfo& info : m_backend->enumerate()) {
        if (info.vendorId != kVendorId || info.productId != kProductId)
            continue;
        HidHandle write = m_backend->open(info.path);
        if (!write)
            continue; // an interface that cannot be opened never matches
        ++m_matchCount;
        if (m_writeHandle)
            m_backend->close(m_writeHandle);
        m_writeHandle = write;
        if (m_readHandle)
            m_backend->close(m_readHandle);
        m_readHandle = m_backend->open(info.path);
    }
    if (m_matchCount > 1 && m_prompter)
        m_prompter->message(
            QStringLiteral("more than 1 programmer attached at the same time, please remove one!"));
    return m_matchCount >= 1;
}

bool DeviceLink::openSequence(QObject* mainWindow)
{
    if (m_reader.joinable() || m_readHandle || m_writeHandle)
        CloseDevice(); // never leave a second reader or a handle behind
    if (mainWindow != m_mainWindow) {
        if (m_mainWindow)
            disconnect(m_mainWindow, &QObject::destroyed, this, nullptr);
        m_mainWindow = mainWindow;
        if (mainWindow)
            connect(mainWindow, &QObject::destroyed, this, &DeviceLink::onMainWindowDestroyed);
    }
    if (!FindDevice())
        return false;
    setNotifyTarget(mainWindow);
    m_run.store(true);
    m_reader = std::thread([this] { ReaderThreadProc(); });
    if (m_log)
        m_log->AppendLog("hardware connected!\r\n");
    return true;
}

void DeviceLink::CloseDevice()
{
    m_run.store(false);
    setNotifyTarget(nullptr);
    // hidraw reads do not end when another thread closes the handle, so the reader is
    // joined first (it sees the flag within one read slice) and the handles closed after.
    if (m_reader.joinable())
        m_reader.join();
    if (m_readHandle) {
        m_backend->close(m_readHandle);
        m_readHandle = nullptr;
    }
    if (m_writeHandle) {
        m_backend->close(m_writeHandle);
        m_writeHandle = nullptr;
    }
}

void DeviceLink::handleDeviceChange(int eventType, const QString& interfacePath)
{
    if (!interfacePath.toUpper().contains(QLatin1String(kDeviceKey)))
        return;
    if (eventType == kDbtDeviceArrival) {
        CloseDevice();
        // The pause before rediscovery runs on a timer so the UI keeps going meanwhile;
        // a further arrival restarts it, so one open follows a burst of arrivals.
        m_arrivalTimer.start();
    } else if (eventType == kDbtDeviceRemoveComplete) {
        m_arrivalTimer.stop(); // a pending reopen is overtaken by the removal
        CloseDevice();
        if (m_log)
            m_log->AppendLog("hardware removed!\r\n");
    }
}

void DeviceLink::onArrivalDelayElapsed()
{
    openSequence(m_mainWindow);
}

void DeviceLink::onMainWindowDestroyed()
{
    // Nothing may be posted to a window that is gone.
    m_arrivalTimer.stop();
    CloseDevice();
    m_mainWindow = nullptr;
}

void DeviceLink::SendSyncReport(bool sync, std::uint16_t currentNumber)
{
    if (!sync || !m_run.load())
        return;
    std::array<std::uint8_t, kSyncReportSize> report{};
    report[0] = 0x00; // report id; hid_write takes it as the first byte
    report[1] = 0x83;
    report[2] = static_cast<std::uint8_t>(currentNumber & 0xFF);
    if (!m_writeHandle) {
        post(2, 0);
        return;
    }
    // hid_write is a synchronous write on hidraw; there are no port time-outs to set.
    int errorCode = 0;
    if (m_backend->write(m_writeHandle, report.data(), report.size(), &errorCode) < 0)
        post(3, errorCode); // a short write is not a failure
}

std::array<std::uint8_t, DeviceLink::kReceivedDataSize> DeviceLink::receivedData() const
{
    std::lock_guard<std::mutex> lock(m_receivedMutex);
    return m_receivedData;
}

void DeviceLink::setNotifyTarget(QObject* target)
{
    m_notifyTarget.store(target);
}

void DeviceLink::post(qintptr wParam, qintptr lParam) const
{
    if (QObject* target = m_notifyTarget.load())
        QCoreApplication::postEvent(target, new DeviceStatusEvent(wParam, lParam));
}

void DeviceLink::ReaderThreadProc()
{
    const auto pause = std::chrono::milliseconds(kReadSliceMs);
    bool reportedNoHandle = false;
    while (m_run.load()) {
        if (!m_readHandle) {
            // Announce the missing handle once, then idle until stopped instead of spinning.
            if (!reportedNoHandle)
                ReadInputReport();
            reportedNoHandle = true;
            std::this_thread::sleep_for(pause);
            continue;
        }
        const int result = ReadInputReport();
        if (result == kReadReport) {
            post(1, 1);
        } else if (result == kReadFailed) {
            // An unplugged device fails every read at once; pause so the loop does not spin.
            std::this_thread::sleep_for(pause);
        }
    }
}

int DeviceLink::ReadInputReport()
{
    m_receiveBuffer.fill(0);
    if (!m_readHandle) {
        post(0, 1);
        return kReadNoHandle;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
    // Short slices keep the run flag in view while the 10-second time-out still holds.
    while (m_run.load()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return kReadTimedOut;
        const int slice = static_cast<int>(std::min<long long>(left, kReadSliceMs));
        // hidraw strips report id 0, so 8 bytes here are the 9-byte report
        const int n = m_backend->readTimeout(m_readHandle, m_receiveBuffer.data() + 1,
                                             kReceivedDataSize, slice);
        if (n == 0)
            continue;
        if (n != 8)
            return kReadFailed;
        std::lock_guard<std::mutex> lock(m_receivedMutex);
        std::memcpy(m_receivedData.data(), m_receiveBuffer.data() + 1, kReceivedDataSize);
        return kReadReport;
    }
    return kReadTimedOut;
}

} // namespace tessarom
