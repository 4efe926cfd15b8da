// SPDX-License-Identifier: MIT
#include "app/outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarom {

namespace {

// The names of the standard streams that must be written as the streams they are: through
// /proc they would otherwise look like the file or terminal behind them.
int standardStreamFor(const QString& path, bool dashIsStdout)
{
    // Without dashIsStdout, "-" is an ordinary file name. The names below are compared as text, so
    // a link to one of them is not recognised.
    if (dashIsStdout && path == QLatin1String("-"))
        return STDOUT_FILENO;
    static const char* const kOut[] = {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"};
    static const char* const kErr[] = {"/dev/stderr", "/dev/fd/2", "/proc/self/fd/2"};
    for (const char* name : kOut)
        if (path == QLatin1String(name))
            return STDOUT_FILENO;
    for (const char* name : kErr)
        if (path == QLatin1String(name))
            return STDERR_FILENO;
    return -1;
}

QString kindRefusal(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("is a folder, not a file");
    return QStringLiteral("is %1; not written").arg(fileKindName(mode));
}

// Writes everything or returns the errno of the failure. A pipe whose reader has gone
// answers EPIPE here instead of ending the process with SIGPIPE.
int writeAll(int fd, const char* data, qint64 size)
{
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // A SIGPIPE already pending before the write belongs to someone else and must not be swallowed
    // below, so its presence is noted first.
    sigset_t pending;
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    sigset_t old;
    // The signal is blocked for this thread only; a broken pipe then leaves it pending and write()
    // returns EPIPE.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    int error = 0;
    while (size > 0) {
        // One write() is asked for at most 1 GiB, so 3 GiB take at least three rounds. Partial
        // writes are handled by the same loop.
        const auto chunk = static_cast<std::size_t>(std::min<qint64>(size, qint64{1} << 30));
        const ssize_t n = ::write(fd, data, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        // No progress without an error would repeat for ever, so it is turned into EIO.
        if (n == 0) {
            error = EIO;
            break;
        }
        data += n;
        size -= n;
    }
    if (error == EPIPE && !wasPending) {
        // The zero timeout makes the wait return at once. It has to come before the old mask is
        // restored, or the pending signal would be delivered then and, by default, end the
        // process.
        const timespec now{};
        sigtimedwait(&pipeSignal, nullptr, &now); // take back the signal this write raised
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return error;
}

// QFileDevice leaves the text at "Unknown error" for failures it did not see itself.
QString reasonOf(const QFileDevice& file, int savedErrno)
{
    // The callers set errno to 0 before the operation, so a number left over from an earlier call
    // is not reported as the cause; 0 gives the general text.
    QString text = file.errorString();
    if (text.isEmpty() || text == QLatin1String("Unknown error"))
        return savedErrno != 0 ? systemReason(savedErrno) : QStringLiteral("write failed");
    return text;
}

} // namespace

// Returns 0 or the errno. pwrite() leaves the descriptor's own position alone, so writes at an
// offset do not disturb sequential ones. Data pointer, offset and remaining size move together
// after a partial write.
int writeAllAt(int fd, qint64 offset, const char* data, qint64 size)
{
    while (size > 0) {
        const auto chunk = static_cast<std::size_t>(std::min<qint64>(size, qint64{1} << 30));
        const ssize_t n = ::pwrite(fd, data, chunk, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        data += n;
        offset += n;
        size -= n;
    }
    return 0;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString fileKindName(unsigned mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    // Only a mode from lstat() can show this; stat() reports what the link points to.
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    return S_ISREG(mode) ? QStringLiteral("a regular file") : QStringLiteral("a special file");
}

OutputFile::OutputFile(const QString& path) : OutputFile(path, Options{}) {}

OutputFile::OutputFile(const QString& path, Options options) : m_path(path), m_options(options) {}

OutputFile::~OutputFile()
{
    // Without a successful commit() the output is dropped here; after one, nothing is left to
    // cancel.
    cancel();
}

QString OutputFile::displayName() const
{
    // Both standard streams share this kind, and the descriptor tells them apart.
    if (m_kind == Kind::Stdout)
        return m_fd == STDERR_FILENO ? QStringLiteral("standard error")
                                     : QStringLiteral("standard output");
    return QDir::toNativeSeparators(m_path);
}

bool OutputFile::fail(const QString& reason)
{
    // Only the first failure since open() is kept, as later ones tend to follow from it. The text
    // must be built before cancel(), which sets m_fd to -1 and would make standard error read as
    // standard output.
    if (!m_failed)
        m_error = QStringLiteral("%1: %2").arg(displayName(), reason);
    m_failed = true;
    cancel();
    return false;
}

bool OutputFile::failErrno(int error)
{
    return fail(systemReason(error));
}

bool OutputFile::open()
{
    // Clears an earlier failure, so the same object can be opened again after one.
    m_failed = false;
    m_error.clear();
    if (m_path.isEmpty())
        return fail(QStringLiteral("no file name given"));
    if (const int stream = standardStreamFor(m_path, m_options.dashIsStdout); stream >= 0) {
        if (m_options.filesOnly)
            return fail(QStringLiteral("is a standard stream, not a file"));
        m_kind = Kind::Stdout;
        m_fd = stream;
        m_ownFd = false;
        std::fflush(stream == STDOUT_FILENO ? stdout : stderr); // keep the order with stdio
        m_open = true;
        return true;
    }
    if (m_options.noFollow)
        return openNoFollow();

    const QByteArray name = QFile::encodeName(m_path);
    struct stat st
    {
    };
    // stat() follows links, so a link to a device counts as the device. When stat() itself fails,
    // as for a new file, the code goes on and lets QSaveFile report any real obstacle.
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        // Only FIFOs and character devices can be written as streams, and only when filesOnly is
        // off; folders, sockets and block devices are refused either way.
        if (m_options.filesOnly || (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode))) {
            m_kind = Kind::File;
            return fail(kindRefusal(st.st_mode));
        }
        m_kind = Kind::Stream;
        // Non-blocking, so a FIFO nobody reads fails at once (ENXIO) instead of hanging.
        m_fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (m_fd < 0) {
            if (errno == ENXIO && S_ISFIFO(st.st_mode))
                return fail(QStringLiteral("FIFO without a reader; not written"));
            return failErrno(errno);
        }
        m_ownFd = true;
        // Back to blocking once the open has succeeded: otherwise a slow reader would make write()
        // answer EAGAIN, which writeAll() reports as a failure.
        const int flags = ::fcntl(m_fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
        m_open = true;
        return true;
    }
    m_kind = Kind::File;
    m_save = std::make_unique<QSaveFile>(m_path);
    // Never written in place: a folder that takes no temporary fails the output.
    m_save->setDirectWriteFallback(false);
    // Unbuffered: every write reaches the system at once, so its failure is seen at once.
    errno = 0;
    if (!m_save->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(reasonOf(*m_save, errno));
    m_open = true;
    return true;
}

bool OutputFile::openNoFollow()
{
    m_kind = Kind::File;
    const QByteArray name = QFile::encodeName(m_path);
    struct stat st
    {
    };
    // lstat() looks at the entry itself, so a link is noticed even when its target is a regular
    // file. ENOENT is the one acceptable error, since it means a new file.
    if (::lstat(name.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            return fail(QStringLiteral("is a symbolic link; not written through it"));
        if (!S_ISREG(st.st_mode))
            return fail(kindRefusal(st.st_mode));
    } else if (errno != ENOENT) {
        return failErrno(errno);
    }
    // mkstemp creates the file with O_EXCL, so it cannot be a link planted in the meantime.
    m_tempName = name + QByteArrayLiteral(".XXXXXX");
    // Replaces the X's in m_tempName in place. The temporary lies beside the target, so the later
    // rename() stays within one folder.
    m_fd = ::mkstemp(m_tempName.data());
    if (m_fd < 0) {
        // No file was created, so the name is forgotten before cancel() could try to remove it.
        m_tempName.clear();
        return failErrno(errno);
    }
    ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    m_ownFd = true;
    m_open = true;
    return true;
}

bool OutputFile::write(const char* data, qint64 size)
{
    // After a failure, writes do nothing and the first error stays, so a caller may check only at
    // the end.
    if (m_failed)
        return false;
    if (!m_open)
        return fail(QStringLiteral("not open for writing"));
    if (size <= 0)
        return true;
    if (m_save) {
        errno = 0;
        // Anything short of the full size is a failure; fail() then discards the temporary, and
        // the file at the path stays as it was.
        if (m_save->write(data, size) != size)
            return fail(reasonOf(*m_save, errno));
        return true;
    }
    if (const int error = writeAll(m_fd, data, size); error != 0)
        return failErrno(error);
    return true;
}

int OutputFile::fileHandle() const
{
    // Streams, failed outputs and committed ones give -1. Until the commit, the handle is that of
    // the temporary, not of the file at the path.
    if (!m_open || m_failed || m_kind != Kind::File)
        return -1;
    return m_save ? m_save->handle() : m_fd;
}

bool OutputFile::writeAt(qint64 offset, const char* data, qint64 size)
{
    if (m_failed)
        return false;
    const int fd = fileHandle();
    if (fd < 0)
        return fail(QStringLiteral("not open for writing at an offset"));
    if (const int error = writeAllAt(fd, offset, data, size); error != 0)
        return failErrno(error);
    return true;
}

bool OutputFile::commit()
{
    if (m_failed)
        return false;
    if (!m_open)
        return fail(QStringLiteral("not open for writing"));
    if (m_save) {
        // In the sync below, EINVAL and EROFS say that the descriptor does not support syncing,
        // not that data was lost, so they do not fail the commit.
        errno = 0;
        if (!m_save->flush())
            return fail(reasonOf(*m_save, errno));
        // The data must be on disk before the rename makes it the file.
        if (m_options.syncEach && ::fsync(m_save->handle()) != 0 && errno != EINVAL &&
            errno != EROFS)
            return failErrno(errno);
        errno = 0;
        if (!m_save->commit())
            return fail(reasonOf(*m_save, errno));
        // With the object gone and m_open false, the destructor's cancel() has nothing to undo.
        m_save.reset();
        m_open = false;
        return true;
    }
    if (!m_tempName.isEmpty())
        return commitNoFollow();
    m_open = false;
    if (m_ownFd) {
        // m_fd is cleared before the close, so that cancel() after a failure cannot close the same
        // number twice; by then it may belong to another file. On Linux the descriptor is released
        // even on EINTR, so that is not an error. Standard streams skip this and stay open.
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR)
            return failErrno(errno);
    }
    return true;
}

bool OutputFile::commitNoFollow()
{
    // This path syncs whatever syncEach says, and does so before the rename, so the path cannot
    // come to name a file whose data is not yet on disk. On failure cancel() closes and removes
    // the temporary.
    if (::fsync(m_fd) != 0)
        return failErrno(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        const int error = errno;
        ::unlink(m_tempName.constData());
        m_tempName.clear();
        return failErrno(error);
    }
    // rename() replaces the entry itself: a link raced in at the path is replaced, never
    // followed, and a folder there makes it fail.
    if (::rename(m_tempName.constData(), QFile::encodeName(m_path).constData()) != 0) {
        // Saved first, because unlink() may overwrite errno.
        const int error = errno;
        ::unlink(m_tempName.constData());
        m_tempName.clear();
        return failErrno(error);
    }
    // The temporary now is the target, so its old name must no longer be unlinked by cancel().
    m_tempName.clear();
    m_open = false;
    // The rename itself is on disk once the folder is synced.
    const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced does not fail the commit, since the new file is
    // already in place.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// Each part is reset once released, so repeated calls do nothing more. The failure flag and error
// text are left alone, so errorString() still works afterwards. Bytes already sent to a stream are
// not taken back.
void OutputFile::cancel()
{
    if (m_save) {
        m_save->cancelWriting();
        m_save.reset();
    }
    if (m_fd >= 0 && m_ownFd)
        ::close(m_fd);
    m_fd = -1;
    if (!m_tempName.isEmpty()) {
        ::unlink(m_tempName.constData());
        m_tempName.clear();
    }
    m_open = false;
}

bool writeOutputFile(const QString& path, const QByteArray& bytes, QString* error)
{
    return writeOutputFile(path, bytes, error, OutputFile::Options{});
}

bool writeOutputFile(const QString& path, const QByteArray& bytes, QString* error,
                     OutputFile::Options options)
{
    OutputFile out(path, options);
    // The chain stops at the first step that fails, and that step's reason is the one reported.
    if (out.open() && out.write(bytes) && out.commit())
        return true;
    if (error)
        *error = out.errorString();
    return false;
}

bool syncFileSystem(const QString& path, QString* error)
{
    // syncfs() takes any descriptor on the file system, so path may be a file or a folder and
    // reading rights are enough. It covers the whole file system at once, including outputs
    // committed without syncEach.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0) {
        // Kept before close(), which may change errno; it holds the reason of whichever of the two
        // calls failed.
        const int failure = errno;
        if (fd >= 0)
            ::close(fd);
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, systemReason(failure));
        return false;
    }
    ::close(fd);
    return true;
}

} // namespace tessarom
