// SPDX-License-Identifier: MIT
#pragma once

#include "project/filestamp.h"
#include "project/projectlock.h"

#include <QObject>
#include <QString>
#include <memory>

class QFileSystemWatcher;

namespace tessarom {

// Watches over the open project's file for one editor: holds the project's lock (or says who
// holds it, making the editor read-only), remembers what this editor last read or wrote, and
// tells when another program has changed the file since.
class ProjectFileGuard : public QObject
{
    Q_OBJECT
public:
    explicit ProjectFileGuard(QObject* parent = nullptr);
    ~ProjectFileGuard() override;

    // Takes the lock of path and remembers the file as it is now (just read).
    void open(const QString& path);
    // Forgets the file and lets go of the lock.
    void close();

    QString path() const { return m_path; }
    // Another window holds the project: every save is refused.
    bool readOnly() const;
    // Who holds the project when readOnly(), else empty.
    QString holder() const;
    // The lock could not be made at all (folder not writable ...); the editor goes on.
    QString lockProblem() const;

    // The file differs from what this editor last read or wrote.
    bool changedElsewhere() const;
    // This editor has just read or written the file: remember it as it is now.
    void remember();

signals:
    // The file on disk changed and no longer holds what this editor last read or wrote.
    void fileChangedElsewhere();

private:
    void onWatcherSignal();
    void watch();

    QString m_path;
    std::unique_ptr<ProjectLock> m_lock;
    FileStamp m_stamp;
    QFileSystemWatcher* m_watcher = nullptr;
};

} // namespace tessarom
