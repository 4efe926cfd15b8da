// SPDX-License-Identifier: MIT
#include "project/projectfileguard.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace tessarom {

// Ties one open project file to a lock, a stamp of its last known state and a file system watcher.
// Watcher signals end in onWatcherSignal, which emits only when the file differs from the stamp.
// After each save of its own the editor has to call remember(), or its own write counts as a
// foreign change.
ProjectFileGuard::ProjectFileGuard(QObject* parent) : QObject(parent) {}

ProjectFileGuard::~ProjectFileGuard() = default;

void ProjectFileGuard::open(const QString& path)
{
    // Destroys the old lock object before the new one is made, which matters when the same path is
    // opened again.
    close();
    m_path = QFileInfo(path).absoluteFilePath();
    m_lock = std::make_unique<ProjectLock>(m_path);
    remember();
    watch();
}

void ProjectFileGuard::close()
{
    m_lock.reset();
    m_path.clear();
    m_stamp = {};
    if (!m_watcher)
        return;
    // Qt warns when removePaths gets an empty list. The watcher itself is kept for the next
    // open().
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
    return !m_path.isEmpty() && !FileUnchangedSince(m_stamp, m_path);
}

void ProjectFileGuard::remember()
{
    if (!m_path.isEmpty())
        m_stamp = FileStamp::OfFile(m_path);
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
    // Qt stops watching a file once it is removed or renamed, so each signal passes through here
    // to add it again.
    if (QFileInfo::exists(m_path) && !m_watcher->files().contains(m_path))
        m_watcher->addPath(m_path);
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!m_watcher->directories().contains(folder))
        m_watcher->addPath(folder);
}

void ProjectFileGuard::onWatcherSignal()
{
    // The file may have been replaced: watch the new one.
    watch();
    if (changedElsewhere())
        emit fileChangedElsewhere();
}

} // namespace tessarom
