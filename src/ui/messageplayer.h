// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace tessarom {

// Plays messages 1 to N in turn, each for its timer, then again from 1, until stopped. The
// owner shows each message when told to; the player only keeps time. Each message's end is
// due its duration after the previous end, not after the timer fired, so the delays of the
// event loop do not add up over a loop.
class MessagePlayer : public QObject
{
    Q_OBJECT
public:
    explicit MessagePlayer(QObject* parent = nullptr);

    // How long a message with timer value `timer` is shown: timer units, and one unit for a
    // timer of 0.
    static qint64 durationMs(int timer, int unitMs);

    // timerOf(m) gives message m's timer value, read as each message starts, so an edit
    // counts from the next message on. Nothing happens for count 0.
    void start(int count, std::function<int(int m)> timerOf, int unitMs);
    void stop();
    void setUnit(int unitMs) { m_unitMs = unitMs; }

    bool playing() const { return m_current != 0; }
    int current() const { return m_current; } // 1..count, 0 when stopped
    int count() const { return m_count; }

signals:
    // Message m of count is to be shown now.
    void show(int m, int count);
    void stopped();

private:
    void next();
    void schedule();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_due = 0; // when the current message ends, on m_clock
    std::function<int(int m)> m_timerOf;
    int m_unitMs = 1;
    int m_count = 0;
    int m_current = 0;
};

} // namespace tessarom
