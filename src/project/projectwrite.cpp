// SPDX-License-Identifier: MIT
#include "project/projectwrite.h"

#include "app/outputfile.h"
#include "project/parameterimage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarom {

namespace {

// Puts whole files on disk by filling a temporary in the target's folder and then renaming it.
// replaceProjectFile renames over the old file, while keepBackupCopy moves its copy only to a name
// that is still free. Both go through makeTemporary, then fillTemporary for mode and sync, then
// the rename, then syncFolderOf. The infix is shared by makeTemporary and
// removeLeftoverTemporaries, so a change to the naming has to suit both.
constexpr const char* kTemporaryInfix = ".saving-";

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Takes the error number as an argument because cleanup calls such as unlink() may change errno
// before the text is built.
QString failureText(const QString& path, int error)
{
    return QStringLiteral("%1: %2").arg(nativePath(path), systemReason(error));
}

// The process's umask, read without changing it (umask() would race other threads).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The value is octal text after the six characters of "Umask:", so "0022" is read
                // as 022 and a new file gets 0666 & ~022 = 0644.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return static_cast<mode_t>(mask);
            }
        }
    }
    return 022;
}

// A rename is recorded in the folder, not in the file, so the folder needs its own fsync() for the
// new name to survive a crash. Failures are ignored: the file is already in place by then.
void syncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// A temporary beside path, open for writing; an empty name when none can be made.
QByteArray makeTemporary(const QString& path, int* fd, int* error)
{
    // Placed in the target's folder because rename() cannot cross filesystems. mkostemp()
    // overwrites the six X characters in name, which then holds the real file name.
    QByteArray name = QFile::encodeName(path) + kTemporaryInfix + "XXXXXX";
    *fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (*fd < 0) {
        *error = errno;
        return {};
    }
    return name;
}

// Writes, sets the mode and syncs; the errno of the first failure, or 0.
int fillTemporary(int fd, const char* data, qint64 size, mode_t mode)
{
    if (const int error = writeAllAt(fd, 0, data, size); error != 0)
        return error;
    // mkostemp() creates the file with mode 0600. fchmod() ignores the umask, so the caller must
    // already have applied it to mode.
    if (::fchmod(fd, mode) != 0)
        return errno;
    // EINVAL and EROFS mean that this kind of file cannot be synced, which does not count as a
    // failed write.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        return errno;
    return 0;
}

QString temporaryFailure(const QString& path, int error)
{
    return QStringLiteral("%1: no temporary file can be made in %2 (%3); nothing was written")
        .arg(nativePath(path), nativePath(QFileInfo(path).absolutePath()), systemReason(error));
}

// Moves temp to name unless name exists; EEXIST then.
int renameNoReplace(const QByteArray& temp, const QByteArray& name)
{
    if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A filesystem without that rename: a hard link fails just as well on an existing name.
    if (::link(temp.constData(), name.constData()) != 0)
        return errno;
    ::unlink(temp.constData());
    return 0;
}

} // namespace

bool replaceProjectFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st
    {
    };
    const mode_t mode =
        ::stat(name.constData(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~currentUmask());
    int fd = -1;
    int failure = 0;
    const QByteArray temp = makeTemporary(path, &fd, &failure);
    if (temp.isEmpty()) {
        *error = temporaryFailure(path, failure);
        return false;
    }
    failure = fillTemporary(fd, bytes.constData(), bytes.size(), mode);
    // close() comes first in the condition so that the descriptor is released even after an
    // earlier failure, and that earlier failure stays the one reported. After EINTR Linux has
    // already released the descriptor, so it is no error.
    if (::close(fd) != 0 && failure == 0 && errno != EINTR)
        failure = errno;
    // Renaming only after a full write and sync means that path names either the old content or
    // the complete new one.
    if (failure == 0 && ::rename(temp.constData(), name.constData()) != 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(temp.constData());
        *error = failureText(path, failure);
        return false;
    }
    syncFolderOf(path);
    return true;
}

int removeLeftoverTemporaries(const QString& path)
{
    const QFileInfo info(path);
    // For "a.par" this matches "a.par.saving-Ab3xYz" and nothing longer or shorter. Escaping keeps
    // the dots in the file name literal, and the six characters are the ones mkostemp() fills in.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(info.fileName() + QLatin1String(kTemporaryInfix)) +
        QStringLiteral("[A-Za-z0-9]{6}")));
    const QDir folder = info.absoluteDir();
    int removed = 0;
    // Hidden entries are listed too, since the temporaries of a project whose name starts with a
    // dot are hidden as well.
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!pattern.match(entry).hasMatch())
            continue;
        const QByteArray name = QFile::encodeName(folder.filePath(entry));
        struct stat st
        {
        };
        if (::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::unlink(name.constData()) == 0)
            ++removed;
    }
    return removed;
}

QString freeBackupName(const QString& path)
{
    QString name = path + QStringLiteral(".bak");
    for (int n = 1;; ++n) {
        struct stat st
        {
        };
        // lstat() looks at the name itself, so a link that leads nowhere still counts as taken.
        if (::lstat(QFile::encodeName(name).constData(), &st) != 0 && errno == ENOENT)
            return name;
        name = path + QStringLiteral(".bak.%1").arg(n);
    }
}

bool keepBackupCopy(const QString& path, int sourceFd, mode_t mode, QString* backupName,
                    QString* error)
{
    int fd = -1;
    int failure = 0;
    const QByteArray temp = makeTemporary(path, &fd, &failure);
    if (temp.isEmpty()) {
        *error = temporaryFailure(path, failure);
        return false;
    }
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    qint64 offset = 0;
    while (failure == 0) {
        // pread() with an explicit offset copies from the start wherever sourceFd's own position
        // is, and leaves that position alone. After EINTR failure is still 0 and the same offset
        // is read again; another error ends the loop through its condition.
        const ssize_t got = ::pread(sourceFd, chunk.data(), static_cast<std::size_t>(chunk.size()),
                                    static_cast<off_t>(offset));
        if (got < 0) {
            if (errno != EINTR)
                failure = errno;
            continue;
        }
        if (got == 0)
            break;
        failure = writeAllAt(fd, offset, chunk.constData(), got);
        offset += got;
    }
    // The content is already written, so this call passes no bytes and is there for the mode and
    // the sync.
    if (failure == 0)
        failure = fillTemporary(fd, nullptr, 0, mode);
    if (::close(fd) != 0 && failure == 0 && errno != EINTR)
        failure = errno;
    if (failure != 0) {
        ::unlink(temp.constData());
        *error = failureText(path, failure);
        return false;
    }
    // Names taken meanwhile are skipped, never replaced.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString name = freeBackupName(path);
        // Another process may take the name between the lookup and the rename. That gives EEXIST
        // and a new lookup, while a different error ends the attempts.
        failure = renameNoReplace(temp, QFile::encodeName(name));
        if (failure == 0) {
            *backupName = name;
            syncFolderOf(path);
            return true;
        }
        if (failure != EEXIST)
            break;
    }
    ::unlink(temp.constData());
    *error = failureText(path + QStringLiteral(".bak"), failure);
    return false;
}

NonProjectCopy keepNonProjectAside(const QString& path)
{
    NonProjectCopy found;
    const QFileInfo info(path);
    // canonicalFilePath() is empty for a link that leads nowhere; path itself is opened then,
    // which fails, and an empty result is returned.
    const QString original = info.isSymLink() ? info.canonicalFilePath() : path;
    const int fd = ::open(QFile::encodeName(original.isEmpty() ? path : original).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return found; // nothing there, or nothing a copy could be made of
    struct stat st
    {
    };
    // The check and the copy use the same open descriptor, so both concern one file even if the
    // name changes meanwhile. The length alone decides whether it is a project.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::size_t>(st.st_size) != layout::kFileSize) {
        found.size = st.st_size;
        // The returned bool is not needed: on failure error is filled and backup stays empty, so
        // the caller learns of it from found.
        keepBackupCopy(original, fd, st.st_mode & 07777, &found.backup, &found.error);
    }
    ::close(fd);
    return found;
}

} // namespace tessarom
