// SPDX-License-Identifier: MIT
#include "project/projectlock.h"

#include "app/outputfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarom {

namespace {

// The owner line is for messages only; a longer file is not one this program wrote.
constexpr qsizetype kOwnerMax = 512;

QString printableLine(const QByteArray& line)
{
    QString text = QString::fromUtf8(line).trimmed();
    for (QChar& c : text)
        if (!c.isPrint())
            c = QLatin1Char('?');
    return text.left(80);
}

} // namespace

QString ProjectLock::lockPathFor(const QString& projectPath)
{
    // Writes go through a link to the file it names, so a link finds that file's lock. (A
    // path through a linked folder reaches the same lock file already.)
    const QFileInfo info(projectPath);
    const QString file = info.canonicalFilePath();
    return (file.isEmpty() ? info.absoluteFilePath() : file) + QStringLiteral(".lock");
}

ProjectLock::ProjectLock(const QString& projectPath) : m_lockPath(lockPathFor(projectPath))
{
    if (openFile())
        lock();
}

ProjectLock::~ProjectLock()
{
    if (m_fd < 0)
        return;
    // Removed while still held, and only when the name is still this file: whoever opened
    // it meanwhile finds, once its flock() succeeds, that the name has gone and opens anew.
    if (m_state == State::Held && sameFileAtPath())
        ::unlink(QFile::encodeName(m_lockPath).constData());
    ::close(m_fd);
}

bool ProjectLock::openFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    const QByteArray name = QFile::encodeName(m_lockPath);
    // Never through a link, never blocking on a FIFO; read-only when the file is not ours to
    // write (flock needs no write access).
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    m_fd = ::open(name.constData(), O_RDWR | O_CREAT | kFlags, 0666);
    if (m_fd < 0 && errno == EACCES && ::access(name.constData(), F_OK) == 0)
        m_fd = ::open(name.constData(), O_RDONLY | kFlags);
    struct stat st
    {
    };
    if (m_fd < 0) {
        const int error = errno;
        if (::lstat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
            m_reason = QStringLiteral("%1: is %2, not a lock file")
                           .arg(m_lockPath, fileKindName(st.st_mode));
        else
            m_reason = QStringLiteral("%1: the lock file could not be created: %2")
                           .arg(m_lockPath, systemReason(error));
        m_state = State::Unavailable;
        return false;
    }
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        m_reason =
            QStringLiteral("%1: is %2, not a lock file").arg(m_lockPath, fileKindName(st.st_mode));
        ::close(m_fd);
        m_fd = -1;
        m_state = State::Unavailable;
        return false;
    }
    // A second name makes it someone's file: locking would truncate it for the owner line.
    if (st.st_nlink > 1) {
        m_reason = QStringLiteral("%1: has %2 names (a hard link), not a lock file")
                       .arg(m_lockPath)
                       .arg(st.st_nlink);
        ::close(m_fd);
        m_fd = -1;
        m_state = State::Unavailable;
        return false;
    }
    return true;
}

bool ProjectLock::sameFileAtPath() const
{
    struct stat atPath
    {
    };
    struct stat open
    {
    };
    return ::lstat(QFile::encodeName(m_lockPath).constData(), &atPath) == 0 &&
           ::fstat(m_fd, &open) == 0 && atPath.st_dev == open.st_dev &&
           atPath.st_ino == open.st_ino;
}

bool ProjectLock::lock()
{
    // A holder that let go removed the file it locked: the lock is then on the new one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        int result = 0;
        do
            result = ::flock(m_fd, LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);
        if (result == 0 && !sameFileAtPath()) {
            if (!openFile())
                return false;
            continue;
        }
        if (result == 0) {
            m_state = State::Held;
            m_holder.clear();
            writeOwner();
            return true;
        }
        if (errno == EWOULDBLOCK) {
            m_state = State::HeldElsewhere;
            const QString owner = readOwner();
            m_holder = owner.isEmpty() ? QStringLiteral("another process") : owner;
            return false;
        }
        m_state = State::Unavailable;
        m_reason = QStringLiteral("%1: cannot be locked: %2").arg(m_lockPath, systemReason(errno));
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_state = State::Unavailable;
    m_reason = QStringLiteral("%1: keeps being replaced; not locked").arg(m_lockPath);
    return false;
}

bool ProjectLock::tryTake()
{
    if (m_state == State::Held)
        return true;
    return m_state == State::HeldElsewhere && lock();
}

void ProjectLock::writeOwner()
{
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationName()
                                                         : QStringLiteral("tessarom");
    const QByteArray owner = QStringLiteral("%1\n%2\n%3\n")
                                 .arg(::getpid())
                                 .arg(program, QSysInfo::machineHostName())
                                 .toUtf8();
    // Best effort: a read-only lock file still locks, it just names nobody.
    if (::ftruncate(m_fd, 0) == 0) [[maybe_unused]]
        const ssize_t n =
            ::pwrite(m_fd, owner.constData(), static_cast<std::size_t>(owner.size()), 0);
}

QString ProjectLock::readOwner() const
{
    QByteArray bytes(kOwnerMax + 1, Qt::Uninitialized);
    const ssize_t n = ::pread(m_fd, bytes.data(), static_cast<std::size_t>(bytes.size()), 0);
    if (n <= 0 || n > kOwnerMax)
        return {};
    bytes.truncate(n);
    const QList<QByteArray> lines = bytes.split('\n');
    bool isNumber = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&isNumber);
    if (!isNumber || pid <= 0 || lines.size() < 3)
        return {};
    return QStringLiteral("process %1 (%2) on %3")
        .arg(pid)
        .arg(printableLine(lines.at(1)), printableLine(lines.at(2)));
}

} // namespace tessarom
