// SPDX-License-Identifier: MIT
#pragma once

#include "device/hidbackend.h"
#include "device/readerthread.h"
#include "device/reportwriter.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessarom {

class LogModel;
class Prompter;
class StatusPoster;

// The link to the programmer: discovery, the two handles, the reader thread, the writer
// thread and the sync report. Lives on the UI thread and never waits on the device: reads
// and writes run on their own threads, each owning its handle.
//
// Its message box never runs inside an open sequence: the sequence finishes first and the
// box is shown afterwards from the event loop. Device changes that come while the box is
// up wait until it is closed, so the nested event loop of the box can never start a second
// sequence inside the first.
class DeviceLink : public QObject
{
    Q_OBJECT
public:
    static constexpr std::uint16_t kVendorId = 0x0712;
    static constexpr std::uint16_t kProductId = 0x00A0;
    static constexpr int kInterfaceNumber = 1;
    static constexpr const char* kDeviceKey = "VID_0712&PID_00A0&MI_01";
    static constexpr int kArrivalDelayMs = 200;
    // CloseDevice waits this long at most for the two threads.
    static constexpr int kCloseWaitMs = 100;
    static constexpr int kReadTimeoutMs = ReaderThread::kReadTimeoutMs;
    static constexpr int kReadSliceMs = ReaderThread::kReadSliceMs;
    static constexpr std::size_t kReceiveBufferSize = ReaderThread::kReceiveBufferSize;
    static constexpr std::size_t kReceivedDataSize = ReceivedData::kSize;
    static constexpr std::size_t kSyncReportSize = ReportWriter::kReportSize;

    // The interfaces of the programmers among these, one list per programmer: interfaces of
    // one USB device (the same parent) are one programmer. In the order the system lists
    // them.
    static std::vector<std::vector<HidInterfaceInfo>>
    programmersAmong(const std::vector<HidInterfaceInfo>& interfaces);

    // prompter and log may be null (nothing is shown or logged then).
    DeviceLink(std::unique_ptr<HidBackend> backend, Prompter* prompter, LogModel* log,
               QObject* parent = nullptr);
    ~DeviceLink() override; // closes within kCloseWaitMs, whatever the device does

    // Discovery, then the reader and writer threads; logs "hardware connected!\r\n" when a
    // programmer was found and both its handles opened. The main window becomes the notify
    // target of WM_DEVICE_STATUS and is remembered for the reopen after an arrival. While a
    // box of the link is up the open waits for it and runs afterwards; false is returned
    // then. A thread of the last opening still stuck in the device is not waited for: the
    // new opening has threads of its own. Returns whether the link is open.
    bool openSequence(QObject* mainWindow);
    // Stops the reader and ends the writer, waiting at most kCloseWaitMs for both; a thread
    // still stuck in the device then closes its own handle and ends when its call returns.
    // Also cancels a reopen that was waiting.
    void CloseDevice();
    bool isOpen() const { return m_open; }
    // A reopen waits: for the 200 ms pause after an arrival, or for a box.
    bool reopenPending() const { return m_arrivalTimer.isActive() || m_openWanted; }

    // Queues 00 83 <number & 0xFF> and fourteen 00 when sync is on and the link is open.
    void SendSyncReport(bool sync, std::uint16_t currentNumber);

    // Data bytes of the last full input report, followed by zeros.
    std::array<std::uint8_t, kReceivedDataSize> receivedData() const;
    // Programmers found by the last discovery (interfaces of one USB device count once).
    int matchCount() const { return m_matchCount; }
    // The interface the link has open; empty while closed.
    const std::string& interfacePath() const { return m_interfacePath; }

public slots:
    // Arrival / removal of an interface (connect DeviceNotifier::deviceChange here).
    void handleDeviceChange(int eventType, const QString& interfacePath);

private slots:
    void onArrivalDelayElapsed();
    void onMainWindowDestroyed();
    void showPendingBox();

private:
    struct Opened
    {
        HidHandle write = nullptr;
        HidHandle read = nullptr;
        std::string path;
    };
    Opened FindDevice();
    bool openBoth(const HidInterfaceInfo& info, Opened& opened);
    void startThreads(const Opened& opened);
    void closeLink();
    void applyDeviceChange(int eventType, const QString& interfacePath);
    void rememberMainWindow(QObject* mainWindow);

    std::shared_ptr<HidBackend> m_backend;
    Prompter* m_prompter;
    LogModel* m_log;
    QPointer<QObject> m_mainWindow;
    QTimer m_arrivalTimer;

    bool m_open = false;
    std::shared_ptr<StatusPoster> m_poster;
    std::shared_ptr<ReceivedData> m_received = std::make_shared<ReceivedData>();
    // The threads of the opening in use; those of an earlier one that were stuck in the
    // device are no longer held and end on their own.
    std::unique_ptr<ReaderThread> m_reader;
    std::unique_ptr<ReportWriter> m_writer;
    std::string m_interfacePath;
    int m_matchCount = 0;

    bool m_openWanted = false;
    bool m_boxWanted = false;
    bool m_boxScheduled = false;
    int m_boxDepth = 0;
    std::vector<std::pair<int, QString>> m_changesDuringBox;
};

} // namespace tessarom
