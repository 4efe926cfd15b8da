// SPDX-License-Identifier: MIT
#include "ui/messageplayer.h"

#include <algorithm>

namespace tessarom {

MessagePlayer::MessagePlayer(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &MessagePlayer::next);
}

qint64 MessagePlayer::durationMs(int timer, int unitMs)
{
    return qint64{std::max(timer, 1)} * std::max(unitMs, 1);
}

void MessagePlayer::start(int count, std::function<int(int m)> timerOf, int unitMs)
{
    stop();
    if (count <= 0)
        return;
    m_count = count;
    m_timerOf = std::move(timerOf);
    m_unitMs = unitMs;
    m_current = 1;
    m_clock.start();
    m_due = 0;
    emit show(m_current, m_count);
    schedule();
}

void MessagePlayer::stop()
{
    if (!playing())
        return;
    m_timer.stop();
    m_current = 0;
    emit stopped();
}

void MessagePlayer::next()
{
    if (!playing())
        return;
    m_current = m_current >= m_count ? 1 : m_current + 1;
    emit show(m_current, m_count);
    // A slot of show() may have stopped the player.
    if (playing())
        schedule();
}

void MessagePlayer::schedule()
{
    const qint64 duration = durationMs(m_timerOf ? m_timerOf(m_current) : 0, m_unitMs);
    const qint64 now = m_clock.elapsed();
    // Behind by more than the whole message (a stalled loop): it gets its full time from now.
    m_due = m_due + duration < now ? now + duration : m_due + duration;
    m_timer.start(static_cast<int>(std::clamp<qint64>(m_due - now, 0, 1 << 30)));
}

} // namespace tessarom
