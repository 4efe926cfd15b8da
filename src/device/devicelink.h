// SPDX-License-Identifier: MIT
#pragma once

#include "device/hidbackend.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace tessarom {

class LogModel;
class Prompter;

// The link to the programmer: discovery, the two handles, the reader thread and the sync
// report. Lives on the UI thread; only the reader thread's loop runs elsewhere, and it
// touches nothing but the read handle, the receive buffer and the run flag.
class DeviceLink : public QObject
{
    Q_OBJECT
public:
    static constexpr std::uint16_t kVendorId = 0x0712;
    static constexpr std::uint16_t kProductId = 0x00A0;
    static constexpr const char* kDeviceKey = "VID_0712&PID_00A0&MI_01";
    static constexpr int kArrivalDelayMs = 200;
    static constexpr int kReadTimeoutMs = 10000;
    static constexpr int kReadSliceMs = 50;
    static constexpr std::size_t kReceiveBufferSize = 273;
    static constexpr std::size_t kReceivedDataSize = 272;
    static constexpr std::size_t kSyncReportSize = 17;

    // ReadInputReport results.
    enum ReadResult
    {
        kReadTimedOut = 0,
        kReadReport = 1,
        kReadNoHandle = 2,
        kReadFailed = 200,
    };

    // prompter and log may be null (nothing is shown or logged then).
    DeviceLink(std::unique_ptr<HidBackend> backend, Prompter* prompter, LogModel* log,
               QObject* parent = nullptr);
    ~DeviceLink() override; // runs CloseDevice

    // Discovery, then the reader thread; logs "hardware connected!\r\n" when found. The main
    // window becomes the notify target of WM_DEVICE_STATUS and is remembered for the reopen
    // after an arrival. Returns whether the link is open.
    bool openSequence(QObject* mainWindow);
    // Stops the reader (it ends within one read slice), then closes both handles.
    void CloseDevice();
    bool isOpen() const { return m_run.load(); }
    // An arrival was seen and the reopen waits for its 200 ms pause.
    bool reopenPending() const { return m_arrivalTimer.isActive(); }

    // Sends 00 83 <number & 0xFF> and fourteen 00 when sync is on and the link is open.
    void SendSyncReport(bool sync, std::uint16_t currentNumber);

    // Data bytes of the last full input report, followed by zeros.
    std::array<std::uint8_t, kReceivedDataSize> receivedData() const;
    // Matching interfaces found by the last discovery.
    int matchCount() const { return m_matchCount; }

public slots:
    // Arrival / removal of an interface (connect DeviceNotifier::deviceChange here).
    void handleDeviceChange(int eventType, const QString& interfacePath);

private slots:
    void onArrivalDelayElapsed();
    void onMainWindowDestroyed();

private:
    bool FindDevice();
    void setNotifyTarget(QObject* target);
    void post(qintptr wParam, qintptr lParam) const;
    void ReaderThreadProc();
    int ReadInputReport();

    std::unique_ptr<HidBackend> m_backend;
    Prompter* m_prompter;
    LogModel* m_log;
    QPointer<QObject> m_mainWindow;
    QTimer m_arrivalTimer;

    // Read by the reader thread when it posts; written by the UI thread.
    std::atomic<QObject*> m_notifyTarget{nullptr};
    std::atomic<bool> m_run{false};
    // Set only while no reader thread runs.
    HidHandle m_writeHandle = nullptr;
    HidHandle m_readHandle = nullptr;
    std::thread m_reader;
    int m_matchCount = 0;

    // Reader thread only.
    std::array<std::uint8_t, kReceiveBufferSize> m_receiveBuffer{};
    mutable std::mutex m_receivedMutex;
    std::array<std::uint8_t, kReceivedDataSize> m_receivedData{};
};

} // namespace tessarom
