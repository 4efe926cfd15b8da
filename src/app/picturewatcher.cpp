// SPDX-License-Identifier: MIT
#include "app/picturewatcher.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <sys/stat.h>

namespace tessarom {

// Turns raw file and folder notifications into one signal per settled change. A notification puts
// the path in m_pending with its current stamp and starts the poll timer; each poll stats the
// waiting paths again, and one whose stamp has held for kSettleMs is compared with m_reported. A
// difference is stored there and then emitted, and the timer stops once nothing waits. The keys of
// m_reported are also the watched set, so setPaths must come first for a notification to have any
// effect.
PictureWatcher::PictureWatcher(QObject* parent)
    : QObject(parent), m_watcher(new QFileSystemWatcher(this)),
      m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &PictureWatcher::poll);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &PictureWatcher::notice);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &PictureWatcher::noticeFolder);
}

PictureWatcher::~PictureWatcher() = default;

// Follows symbolic links, so the stamp is the target's. A failed stat gives the default stamp,
// which makes a removed file differ from any existing one.
PictureWatcher::Stamp PictureWatcher::stampOf(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true, static_cast<qint64>(st.st_size),
            static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            static_cast<quint64>(st.st_ino), static_cast<quint64>(st.st_dev)};
}

void PictureWatcher::setPaths(const QStringList& paths)
{
    QSet<QString> wanted;
    // Each path keeps its spelling: it is reported as it was given.
    for (const QString& path : paths)
        if (!path.isEmpty())
            wanted.insert(path);
    if (wanted == QSet<QString>(m_reported.keyBegin(), m_reported.keyEnd()))
        return;
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
    QHash<QString, Stamp> reported;
    QSet<QString> folders;
    for (const QString& path : wanted) {
        // A file already in view keeps what was last shown of it.
        reported.insert(path, m_reported.contains(path) ? m_reported.value(path) : stampOf(path));
        folders.insert(QFileInfo(path).absolutePath());
        if (QFileInfo::exists(path))
            m_watcher->addPath(path);
    }
    for (const QString& folder : folders)
        if (QFileInfo(folder).isDir())
            m_watcher->addPath(folder);
    m_reported = std::move(reported);
    // A path that stays in view keeps its running wait; a dropped one must not be reported later.
    for (auto it = m_pending.begin(); it != m_pending.end();)
        it = m_reported.contains(it.key()) ? std::next(it) : m_pending.erase(it);
    if (m_pending.isEmpty())
        m_poll.stop();
}

QStringList PictureWatcher::paths() const
{
    return m_reported.keys();
}

void PictureWatcher::notice(const QString& path)
{
    // A path that is not a watched file is taken as a folder. This cannot loop: noticeFolder
    // passes back keys of m_reported.
    if (!m_reported.contains(path)) {
        noticeFolder(path);
        return;
    }
    m_pending.insert(path, {stampOf(path), m_clock()});
    if (!m_poll.isActive())
        m_poll.start();
}

void PictureWatcher::noticeFolder(const QString& folder)
{
    const QString dir = QFileInfo(folder).absoluteFilePath();
    QStringList inside;
    // Paths already waiting are skipped, as another notice would restart their wait whenever a
    // neighbour in the folder changes.
    for (auto it = m_reported.cbegin(); it != m_reported.cend(); ++it)
        if (QFileInfo(it.key()).absolutePath() == dir && !m_pending.contains(it.key()))
            inside.append(it.key());
    for (const QString& path : inside)
        notice(path);
}

void PictureWatcher::rewatch(const QString& path)
{
    // A file replaced by a rename or made again has left the watch: it comes back.
    if (!m_watcher->files().contains(path) && QFileInfo::exists(path))
        m_watcher->addPath(path);
}

void PictureWatcher::poll()
{
    const qint64 now = m_clock();
    QStringList settled;
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        const Stamp stamp = stampOf(it.key());
        if (!(stamp == it->seen)) {
            it->seen = stamp; // still being written: wait again
            // With a notice at 0 ms and a new stamp seen at 80 ms, the wait restarts and ends at
            // the first poll from 280 ms on.
            it->since = now;
        } else if (now - it->since >= kSettleMs) {
            settled.append(it.key());
        }
    }
    // A separate pass, because take() and slots that call setPaths change m_pending, which would
    // upset the iteration above.
    for (const QString& path : settled) {
        const Stamp stamp = m_pending.take(path).seen;
        rewatch(path);
        if (stamp == m_reported.value(path))
            continue; // touched by nothing that changed it
        // Stored before the signal, so a slot that calls setPaths carries the new stamp over.
        m_reported.insert(path, stamp);
        emit fileChanged(path);
    }
    if (m_pending.isEmpty())
        m_poll.stop();
}

} // namespace tessarom
