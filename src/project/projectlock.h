// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace tessarom {

// "One window per project": an exclusive flock() on the lock file beside the parameter file
// (<file>.lock), held for as long as this object lives. The kernel lets go of it when the
// holder ends in any way, so a killed window never locks a project out: whatever the lock
// file holds (nothing, garbage, a PID of another host or one reused since) only names the
// holder in messages, it never decides who holds the lock. The holder removes the file when
// it lets go; a file left by a killed holder is simply locked again.
class ProjectLock
{
public:
    enum class State
    {
        Held,          // this process holds the lock
        HeldElsewhere, // another process holds it: holder() says which; tryTake() may follow
        Unavailable,   // no lock could be made (folder not writable, ...): reason() says why
    };

    explicit ProjectLock(const QString& projectPath);
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;
    ~ProjectLock();

    State state() const { return m_state; }
    bool held() const { return m_state == State::Held; }
    // HeldElsewhere: one more attempt, without waiting; true when this process holds the
    // lock now (also when it already did).
    bool tryTake();
    // "process 1234 (tessarom) on host": who holds the lock, when HeldElsewhere.
    QString holder() const { return m_holder; }
    QString reason() const { return m_reason; }
    QString lockPath() const { return m_lockPath; }

    static QString lockPathFor(const QString& projectPath);

private:
    bool openFile();
    bool lock();
    bool sameFileAtPath() const;
    void writeOwner();
    QString readOwner() const;

    QString m_lockPath;
    int m_fd = -1;
    State m_state = State::Unavailable;
    QString m_holder;
    QString m_reason;
};

} // namespace tessarom
