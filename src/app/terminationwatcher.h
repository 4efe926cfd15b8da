// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QSocketNotifier;

namespace tessarom {

// Turns SIGTERM and SIGHUP into a signal on the event loop, so that the editor can save its
// work before it goes (a logout, `kill`, a closed terminal). While one watcher lives, the two
// signals no longer end the process by themselves.
class TerminationWatcher : public QObject
{
    Q_OBJECT
public:
    explicit TerminationWatcher(QObject* parent = nullptr);
    ~TerminationWatcher() override;

    bool active() const { return m_notifier != nullptr; }

signals:
    void terminationRequested(int signalNumber);

private:
    void readPending();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace tessarom
