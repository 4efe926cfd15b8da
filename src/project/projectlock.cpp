// SPDX-License-Identifier: MIT
#include "project/projectlock.h"

#include "app/outputfile.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace tessarom {

QString ProjectLock::LockPathFor(const QString& projectPath)
{
    return QFileInfo(projectPath).absoluteFilePath() + QStringLiteral(".lock");
}

ProjectLock::ProjectLock(const QString& projectPath)
    : m_lockPath(LockPathFor(projectPath)), m_lock(std::make_unique<QLockFile>(m_lockPath))
{
    // QLockFile reads an existing lock file to see whether its holder lives: a FIFO planted
    // in its place would block that read for good, a link would be read through.
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(m_lockPath).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        m_reason =
            QStringLiteral("%1: is %2, not a lock file").arg(m_lockPath, FileKindName(st.st_mode));
        return;
    }
    // Only a dead holder makes a lock stale: a window may stay open for days.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        m_state = State::Held;
        return;
    }
    switch (m_lock->error()) {
    case QLockFile::LockFailedError: {
        qint64 pid = 0;
        QString host;
        QString app;
        m_state = State::HeldElsewhere;
        if (m_lock->getLockInfo(&pid, &host, &app))
            m_holder = QStringLiteral("process %1 (%2) on %3").arg(pid).arg(app, host);
        else
            m_holder = QStringLiteral("another process");
        break;
    }
    case QLockFile::PermissionError:
        m_reason = QStringLiteral("%1: no permission to create the lock file").arg(m_lockPath);
        break;
    case QLockFile::NoError:
    case QLockFile::UnknownError:
        m_reason = QStringLiteral("%1: the lock file could not be created").arg(m_lockPath);
        break;
    }
}

ProjectLock::~ProjectLock() = default;

} // namespace tessarom
