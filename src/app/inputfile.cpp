// SPDX-License-Identifier: MIT
#include "app/inputfile.h"

#include "app/outputfile.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarom {

namespace {

QString notRegular(mode_t mode)
{
    return QStringLiteral("is %1, not a regular file").arg(fileKindName(mode));
}

QString TooLarge(qint64 size, qint64 maxSize, const QString& what)
{
    return QStringLiteral("%1 bytes, more than the %2 bytes that %3 can need")
        .arg(size)
        .arg(maxSize)
        .arg(what);
}

} // namespace

InputFile::InputFile(const QString& path) : m_path(path) {}

InputFile::~InputFile()
{
    // Standard input was not opened here, so it stays open for the rest of the process.
    if (m_fd >= 0 && m_ownFd)
        ::close(m_fd);
}

// Returns false so that callers can write "return fail(...)". It resets the error number, so a
// refusal decided here is not taken for a system error.
bool InputFile::fail(const QString& reason)
{
    m_reason = reason;
    m_error = 0;
    return false;
}

bool InputFile::failErrno(int error)
{
    fail(systemReason(error));
    // Must follow fail(), which has just set the number to 0.
    m_error = error;
    return false;
}

bool isResourceError(int error)
{
    switch (error) {
    case ENOMEM:
    case ENOBUFS:
    case EMFILE:
    case ENFILE:
    case EIO:
        return true;
    default:
        return false;
    }
}

QString InputFile::errorString() const
{
    const QString name =
        m_stdin ? QStringLiteral("standard input") : QDir::toNativeSeparators(m_path);
    return QStringLiteral("%1: %2").arg(name, m_reason);
}

bool InputFile::open(qint64 maxSize, const QString& what, bool dashIsStdin)
{
    m_maxSize = maxSize;
    m_what = what;
    m_read = 0;
    if (dashIsStdin && m_path == QLatin1String("-")) {
        m_fd = STDIN_FILENO;
        m_ownFd = false;
        m_stdin = true;
        struct stat st
        {
        };
        // Standard input redirected from a regular file has a known size and can be refused before
        // reading; for a pipe or terminal, -1 makes readAll() read it as a stream.
        m_size = ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : -1;
        if (m_size > maxSize)
            return fail(TooLarge(m_size, maxSize, what));
        return true;
    }
    if (m_path.isEmpty())
        return fail(QStringLiteral("no file name given"));
    const QByteArray name = QFile::encodeName(m_path);
    // Look before opening: opening some devices has effects of its own.
    struct stat st
    {
    };
    if (::stat(name.constData(), &st) != 0)
        return failErrno(errno);
    if (!S_ISREG(st.st_mode))
        return fail(notRegular(st.st_mode));
    // O_NONBLOCK: should a FIFO take the file's place meanwhile, the open still returns.
    m_fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0)
        return failErrno(errno);
    m_ownFd = true;
    // The path may have come to name another file since the first look, so kind, size and identity
    // are taken from the descriptor that will be read.
    if (::fstat(m_fd, &st) != 0)
        return failErrno(errno);
    if (!S_ISREG(st.st_mode))
        return fail(notRegular(st.st_mode));
    m_size = st.st_size;
    m_identity = {st.st_dev, st.st_ino};
    if (m_size > maxSize)
        return fail(TooLarge(m_size, maxSize, what));
    return true;
}

qint64 InputFile::read(char* data, qint64 count)
{
    if (m_fd < 0) {
        fail(QStringLiteral("not open"));
        return -1;
    }
    qint64 got = 0;
    // One read() may return less than asked, for example from a pipe. Looping until count or the
    // end of input makes a short result mean the end, which readAll() relies on.
    while (got < count) {
        const ssize_t n = ::read(m_fd, data + got, static_cast<std::size_t>(count - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failErrno(errno);
            return -1;
        }
        if (n == 0)
            break;
        got += n;
    }
    m_read += got;
    return got;
}

bool InputFile::readAll(QByteArray& bytes)
{
    bytes.clear();
    if (m_size >= 0) {
        // A regular file: exactly its size as it was at the open, which the cap allowed.
        const qint64 rest = std::max<qint64>(0, m_size - m_read);
        bytes.resize(rest);
        const qint64 got = read(bytes.data(), rest);
        if (got < 0)
            return false;
        bytes.resize(got);
        return true;
    }
    // A stream: read up to one byte past the cap, to tell a stream that is too long.
    constexpr qint64 kChunk = 64 * 1024;
    for (;;) {
        // With a cap of 100000 the first round asks for 65536 bytes and the second for 34465, one
        // more than allowed. A stream of exactly 100000 bytes falls one short there and ends well;
        // a longer one fills the request and fails. Room is at least 1 in each round, because a
        // size above the cap has already returned.
        const qint64 room = m_maxSize + 1 - bytes.size();
        const qint64 want = std::min(kChunk, room);
        const qsizetype at = bytes.size();
        bytes.resize(at + want);
        const qint64 got = read(bytes.data() + at, want);
        if (got < 0)
            return false;
        bytes.resize(at + got);
        if (bytes.size() > m_maxSize)
            return fail(QStringLiteral("more than the %1 bytes that %2 can need")
                            .arg(m_maxSize)
                            .arg(m_what));
        if (got < want)
            return true;
    }
}

bool readInputFile(const QString& path, qint64 maxSize, const QString& what, QByteArray& bytes,
                   QString* error, bool dashIsStdin)
{
    InputFile in(path);
    // A failed open leaves bytes as it was, but a failed read can leave a partial or oversized
    // buffer, so bytes counts only when the result is true.
    if (in.open(maxSize, what, dashIsStdin) && in.readAll(bytes))
        return true;
    if (error)
        *error = in.errorString();
    return false;
}

} // namespace tessarom
