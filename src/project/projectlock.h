// SPDX-License-Identifier: MIT
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace tessarom {

// "One window per project": a lock file beside the parameter file (<file>.lock), held for as
// long as this object lives. A lock left by a process that no longer runs is taken over.
class ProjectLock
{
public:
    enum class State
    {
        Held,          // this process holds the lock
        HeldElsewhere, // another running process holds it: holder() says which
        Unavailable,   // no lock could be made (folder not writable, ...): reason() says why
    };

    explicit ProjectLock(const QString& projectPath);
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;
    ~ProjectLock();

    State state() const { return m_state; }
    bool held() const { return m_state == State::Held; }
    // "process 1234 (tessarom) on host": who holds the lock, when HeldElsewhere.
    QString holder() const { return m_holder; }
    QString reason() const { return m_reason; }
    QString lockPath() const { return m_lockPath; }

    static QString LockPathFor(const QString& projectPath);

private:
    QString m_lockPath;
    std::unique_ptr<QLockFile> m_lock;
    State m_state = State::Unavailable;
    QString m_holder;
    QString m_reason;
};

} // namespace tessarom
