// SPDX-License-Identifier: MIT
#include "project/projectfileguard.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace tessarom {

// Ties one open project file to a lock, a stamp of its last known state and a file system watcher.
// Watcher signals end in onWatcherSignal, which emits only when the file differs from the stamp.
// After each save of its own the editor has to call remember(), or its own write counts as a
// foreign change.
ProjectFileGuard::ProjectFileGuard(QObject* parent) : QObject(parent) {}

ProjectFileGuard::~ProjectFileGuard() = default;

namespace {
// A held lock is asked for again this often: one flock() call, no disk access.
constexpr int kLockRetryMs = 250;
} // namespace

void ProjectFileGuard::open(const QString& path, ProjectLock* lock)
{
    close();
    m_path = QFileInfo(path).absoluteFilePath();
    m_lock = lock;
    remember();
    watch();
    if (readOnly() && QCoreApplication::instance()) {
        if (!m_lockRetry) {
            m_lockRetry = new QTimer(this);
            m_lockRetry->setInterval(kLockRetryMs);
            connect(m_lockRetry, &QTimer::timeout, this, [this] { takeLock(); });
        }
        m_lockRetry->start();
    }
}

bool ProjectFileGuard::takeLock()
{
    if (!readOnly()) {
        if (m_lockRetry)
            m_lockRetry->stop();
        return m_lock && m_lock->held();
    }
    if (!m_lock->tryTake())
        return false;
    if (m_lockRetry)
        m_lockRetry->stop();
    emit lockTaken();
    return true;
}

void ProjectFileGuard::close()
{
    if (m_lockRetry)
        m_lockRetry->stop();
    m_lock = nullptr;
    m_path.clear();
    m_stamp = {};
    if (!m_watcher)
        return;
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
}

bool ProjectFileGuard::readOnly() const
{
    // A lock that could not be made does not count as read-only; lockProblem() reports that case.
    return m_lock && m_lock->state() == ProjectLock::State::HeldElsewhere;
}

QString ProjectFileGuard::holder() const
{
    return readOnly() ? m_lock->holder() : QString();
}

QString ProjectFileGuard::lockProblem() const
{
    return m_lock && m_lock->state() == ProjectLock::State::Unavailable ? m_lock->reason()
                                                                        : QString();
}

bool ProjectFileGuard::changedElsewhere() const
{
    return !m_path.isEmpty() && !fileUnchangedSince(m_stamp, m_path);
}

void ProjectFileGuard::remember()
{
    if (!m_path.isEmpty())
        m_stamp = FileStamp::ofFile(m_path);
}

void ProjectFileGuard::remember(const QByteArray& content)
{
    if (!m_path.isEmpty())
        m_stamp = FileStamp::ofContent(m_path, content);
}

void ProjectFileGuard::watch()
{
    // Watching needs an event loop; without an application there is none to tell.
    if (m_path.isEmpty() || !QCoreApplication::instance())
        return;
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this,
                &ProjectFileGuard::onWatcherSignal);
        // A save through a temporary file and a rename replaces the file: the folder sees it.
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
                &ProjectFileGuard::onWatcherSignal);
    }
    if (QFileInfo::exists(m_path) && !m_watcher->files().contains(m_path))
        m_watcher->addPath(m_path);
    if (m_lock && readOnly() && !m_watcher->files().contains(m_lock->lockPath()))
        m_watcher->addPath(m_lock->lockPath());
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!m_watcher->directories().contains(folder))
        m_watcher->addPath(folder);
}

void ProjectFileGuard::onWatcherSignal()
{
    // The file may have been replaced: watch the new one. A holder that ends empties the
    // lock file, which is seen here before the next retry.
    watch();
    if (readOnly())
        takeLock();
    if (changedElsewhere())
        emit fileChangedElsewhere();
}

} // namespace tessarom
