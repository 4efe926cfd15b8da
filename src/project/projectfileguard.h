// SPDX-License-Identifier: MIT
#pragma once

#include "project/filestamp.h"
#include "project/projectlock.h"

#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QTimer;

namespace tessarom {

// Watches over the open project's file for one editor: follows the project's lock (or says
// who holds it, making the editor read-only, and takes it as soon as it is free), remembers
// what this editor last read or wrote, and tells when another program has changed the file
// since.
class ProjectFileGuard : public QObject
{
    Q_OBJECT
public:
    explicit ProjectFileGuard(QObject* parent = nullptr);
    ~ProjectFileGuard() override;

    // Follows lock (the one taken before path was read; it must outlive the guard or the
    // next close()) and remembers the file as it is now (just read).
    void open(const QString& path, ProjectLock* lock);
    // Forgets the file and the lock.
    void close();

    QString path() const { return m_path; }
    // Another window holds the project: every save is refused.
    bool readOnly() const;
    // Who holds the project when readOnly(), else empty.
    QString holder() const;
    // Read-only: asks for the lock once more; true when this editor holds it now (lockTaken()
    // was emitted when it was free).
    bool takeLock();
    // The lock could not be made at all (folder not writable ...); the editor goes on.
    QString lockProblem() const;

    // The file differs from what this editor last read or wrote.
    bool changedElsewhere() const;
    // This editor has just read or written the file: remember it as it is now.
    void remember();
    // This editor has just read or written content: remember that, not what the file holds
    // by now (another writer may already have replaced it, and that change must be seen).
    void remember(const QByteArray& content);

signals:
    // The file on disk changed and no longer holds what this editor last read or wrote.
    void fileChangedElsewhere();
    // The lock that was held elsewhere is this editor's now: it may save.
    void lockTaken();

private:
    void onWatcherSignal();
    void watch();

    QString m_path;
    ProjectLock* m_lock = nullptr;
    QTimer* m_lockRetry = nullptr;
    FileStamp m_stamp;
    QFileSystemWatcher* m_watcher = nullptr;
};

} // namespace tessarom
