// SPDX-License-Identifier: MIT
#include "project/parameterfile.h"

#include "app/inputfile.h"
#include "app/logmodel.h"
#include "app/outputfile.h"
#include "app/prompter.h"
#include "project/projectlock.h"
#include "project/projectwrite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tessarom {

namespace {

constexpr qint64 kSize = static_cast<qint64>(layout::kFileSize);
// Wrong-length files are copied, never read whole, so any size is accepted for the copy.
constexpr qint64 kAnySize = std::numeric_limits<qint64>::max();
// A file still changing after this many waits is left alone.
constexpr int kStableAttempts = 10;
// Coarse file times (2 s on FAT) make a change look older than it is by up to this much.
constexpr qint64 kTimeGrainMs = 2000;

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString fileError(const QString& path, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(nativePath(path), reason);
}

QString parameterFileKind()
{
    return QStringLiteral("a parameter file");
}

// Reads exactly the image's size from the current position into image; image is left as
// it was when the read fails or comes up short.
bool readWhole(InputFile& file, const QString& path, ParameterImage& image, QString* error)
{
    QByteArray buffer(kSize, Qt::Uninitialized);
    const qint64 got = file.read(buffer.data(), kSize);
    if (got != kSize) {
        *error =
            fileError(path, got < 0 ? file.reason() : QStringLiteral("unexpected end of file"));
        return false;
    }
    std::copy(buffer.cbegin(), buffer.cend(), image.bytes().begin());
    return true;
}

QByteArray imageBytes(const ParameterImage& image)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(image.bytes().data()), kSize);
}

qint64 ms(const timespec& t)
{
    return qint64{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

// What a wrong-length file is at one moment: which file, its size, times and content.
struct Snapshot
{
    bool valid = false;
    int readError = 0; // the errno of a read that failed (a failing disk), else 0
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 modifiedMs = 0;
    qint64 changedMs = 0; // the inode's change time: no program can set it back
    QByteArray hash;

    bool operator==(const Snapshot& other) const
    {
        return valid && other.valid && device == other.device && inode == other.inode &&
               size == other.size && modifiedMs == other.modifiedMs &&
               changedMs == other.changedMs && hash == other.hash;
    }
};

Snapshot takeSnapshot(const QString& path)
{
    Snapshot shot;
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return shot;
    struct stat before
    {
    };
    struct stat after
    {
    };
    QCryptographicHash hash(QCryptographicHash::Sha256);
    bool read = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (off_t offset = 0; read;) {
        const ssize_t got =
            ::pread(fd, chunk.data(), static_cast<std::size_t>(chunk.size()), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            read = got == 0;
            if (got < 0)
                shot.readError = errno;
            break;
        }
        hash.addData(QByteArrayView(chunk.constData(), got));
        offset += got;
    }
    read = read && ::fstat(fd, &after) == 0;
    ::close(fd);
    if (!read || after.st_size != before.st_size ||
        ms(after.st_ctim) != ms(before.st_ctim)) // changed while being read
        return shot;
    shot.valid = true;
    shot.device = after.st_dev;
    shot.inode = after.st_ino;
    shot.size = after.st_size;
    shot.modifiedMs = ms(after.st_mtim);
    shot.changedMs = ms(after.st_ctim);
    shot.hash = hash.result();
    return shot;
}

qint64 nowMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return ms(now);
}

} // namespace

QString defaultParameterPath(const QString& executableDir)
{
    return executableDir + QStringLiteral("/varnholt.pa");
}

ParameterFile::ParameterFile(Prompter& prompter, LogModel* log) : m_prompter(prompter), m_log(log)
{
}

ParameterFile::~ParameterFile() = default;

bool ParameterFile::block(const QString& reason)
{
    m_blockedReason = reason;
    m_prompter.message(m_blockedReason);
    return false;
}

bool ParameterFile::LoadParameterFile(const QString& path, ParameterImage& image)
{
    m_paramPath = path;
    m_blockedReason.clear();
    m_replaceRefused = false;
    m_saveDeclined = false;
    // The lock comes first: another window may be about to write, or to re-initialise.
    m_lock.reset();
    m_lock = std::make_unique<ProjectLock>(path);
    const bool locked = m_lock->held();
    if (locked)
        removeLeftoverTemporaries(path);
    const QByteArray name = QFile::encodeName(path);
    struct stat link
    {
    };
    if (::lstat(name.constData(), &link) != 0) {
        // First start: a fresh zero file. Any other failure is a path that cannot be opened.
        const int lookupError = errno;
        QString error;
        const bool created = lookupError == ENOENT && locked &&
                             replaceProjectFile(path, QByteArray(kSize, '\0'), &error);
        if (!created) {
            // A name that could not be looked up (a failing disk, a folder that may not be
            // searched) may name a project once it can be: no save replaces it unread.
            if (lookupError != ENOENT) {
                image.clear();
                m_blockedReason =
                    QStringLiteral("%1: it is left as it is and not saved in this run")
                        .arg(fileError(path, systemReason(lookupError)));
            }
            m_prompter.message(QString::fromUtf8(kNotFoundMessage));
            return false;
        }
        image.clear();
        return true;
    }
    m_readThroughLink = S_ISLNK(link.st_mode);
    InputFile file(path);
    if (!file.open(kAnySize, parameterFileKind())) {
        // A FIFO or device would hang or swallow the saves: neither read nor written.
        if (S_ISLNK(link.st_mode) || !S_ISREG(link.st_mode))
            return block(QStringLiteral("%1: it is left alone and not saved in this run")
                             .arg(file.errorString()));
        // A file that is there but cannot be opened (a failing disk, a network file system
        // gone) is not written over by a later save either; the save says why.
        image.clear();
        m_blockedReason = QStringLiteral("%1: it is left as it is and not saved in this run")
                              .arg(file.errorString());
        m_prompter.message(QString::fromUtf8(kNotFoundMessage));
        return false;
    }
    // The file is opened for reading and writing at once in the original; keep that demand.
    if (::access(name.constData(), W_OK) != 0) {
        m_prompter.message(QString::fromUtf8(kNotFoundMessage));
        return false;
    }
    const qint64 size = file.size();
    if (size != kSize) {
        image.clear();
        const QString wrongLength = QStringLiteral("parameter file %1 has %2 bytes, not %3")
                                        .arg(nativePath(m_paramPath))
                                        .arg(size)
                                        .arg(kSize);
        // Zeros written through a link would land in whatever file it names.
        if (S_ISLNK(link.st_mode))
            return block(wrongLength + QStringLiteral(", and is a symbolic link: the file it "
                                                      "names is left as it is and will not "
                                                      "be saved in this run"));
        if (m_lock->state() == ProjectLock::State::HeldElsewhere)
            return block(wrongLength + QStringLiteral(", and is open in %1: it is left to that "
                                                      "program and not saved in this run")
                                           .arg(m_lock->holder()));
        if (!locked)
            return block(wrongLength + QStringLiteral(", and cannot be locked (%1): it is left "
                                                      "as it is and not saved in this run")
                                           .arg(m_lock->reason()));
        return reinitialise(size);
    }
    // A read that fails midway (a failing disk, a network file system gone) says nothing of
    // the file's content: nothing of it is shown, and no save may replace what could not be
    // read.
    QString error;
    if (!readWhole(file, path, image, &error)) {
        image.clear();
        return block(
            QStringLiteral("%1: it is left as it is and not saved in this run").arg(error));
    }
    return true;
}

bool ParameterFile::replaceAgreed(qint64 oldSize)
{
    return agreeToReplaceNonProject(m_prompter, m_paramPath, oldSize);
}

bool agreeToReplaceNonProject(Prompter& prompter, const QString& path, qint64 size)
{
    QString text = QStringLiteral("%1 is %2 bytes, not a TESSAROM project. Replace it with an "
                                  "empty project?")
                       .arg(nativePath(path))
                       .arg(size);
    if (size > 0)
        text +=
            QStringLiteral(" The old content is kept as %1.").arg(nativePath(freeBackupName(path)));
    const QStringList buttons{QStringLiteral("Replace"), QStringLiteral("Cancel")};
    return prompter.choose(text, QStringLiteral("TESSAROM"), buttons, 1) == 0;
}

bool ParameterFile::reinitialise(qint64 oldSize)
{
    // Only a file that has stopped changing: a writer halfway through is not cut short.
    const auto wait = m_options.wait ? m_options.wait : [](int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    Snapshot shot = takeSnapshot(m_paramPath);
    bool stable = shot.valid && nowMs() - shot.changedMs >= m_options.stableMs + kTimeGrainMs;
    for (int attempt = 0; !stable && shot.readError == 0 && attempt < kStableAttempts; ++attempt) {
        wait(m_options.stableMs);
        const Snapshot later = takeSnapshot(m_paramPath);
        stable = later == shot;
        shot = later;
    }
    const QString changing =
        QStringLiteral("parameter file %1 keeps changing (%2 bytes, not %3): it is left as it "
                       "is and will not be saved in this run")
            .arg(nativePath(m_paramPath))
            .arg(shot.size)
            .arg(kSize);
    // A file that cannot be read is not one that keeps changing: no wait makes it readable.
    if (shot.readError != 0)
        return block(QStringLiteral("parameter file %1 has %2 bytes, not %3, and cannot be read "
                                    "(%4): it is left as it is and will not be saved in this run")
                         .arg(nativePath(m_paramPath))
                         .arg(oldSize)
                         .arg(kSize)
                         .arg(systemReason(shot.readError)));
    if (!stable)
        return block(changing);
    oldSize = shot.size;
    if (m_options.namedByUser && !replaceAgreed(oldSize)) {
        m_replaceRefused = true;
        m_blockedReason = QStringLiteral("%1 was not replaced").arg(nativePath(m_paramPath));
        return false;
    }
    QString backup;
    if (oldSize > 0) {
        QString error;
        const int fd = ::open(QFile::encodeName(m_paramPath).constData(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat st
        {
        };
        const bool copied = fd >= 0 && ::fstat(fd, &st) == 0 &&
                            keepBackupCopy(m_paramPath, fd, st.st_mode & 07777, &backup, &error);
        if (fd < 0)
            error = fileError(m_paramPath, systemReason(errno));
        if (fd >= 0)
            ::close(fd);
        if (!copied)
            return block(
                QStringLiteral("parameter file %1 has %2 bytes, not %3, and its copy could not be "
                               "kept (%4): the file is left as it is and will not be saved in "
                               "this run")
                    .arg(nativePath(m_paramPath))
                    .arg(oldSize)
                    .arg(kSize)
                    .arg(error));
        // The copy must be of the file that is replaced.
        if (!(takeSnapshot(m_paramPath) == shot))
            return block(changing);
        if (m_log) {
            m_log->AppendLog(QStringLiteral("parameter file had %1 bytes, not %2: kept as %3 and "
                                            "started a new one\r\n")
                                 .arg(oldSize)
                                 .arg(kSize)
                                 .arg(nativePath(backup))
                                 .toUtf8());
        }
    }
    // Nothrow so that a failed allocation reaches its message instead of an exception.
    const std::unique_ptr<char[]> zeros(new (std::nothrow) char[layout::kFileSize]());
    if (!zeros) {
        m_prompter.message(QString::fromUtf8(kNoMemoryMessage));
        return false;
    }
    // Only now that the copy is on disk; atomically, so a failure leaves the old file whole.
    QString error;
    if (!replaceProjectFile(m_paramPath, QByteArray::fromRawData(zeros.get(), kSize), &error)) {
        m_prompter.message(error);
        return false;
    }
    return true;
}

bool ParameterFile::mayWrite()
{
    if (m_lock && m_lock->tryTake())
        return true;
    if (!m_lock)
        m_prompter.message(QString::fromUtf8(kSaveMessage));
    else if (m_lock->state() == ProjectLock::State::HeldElsewhere)
        m_prompter.message(QStringLiteral("The project is open in %1: this window is read-only "
                                          "and saves nothing.")
                               .arg(m_lock->holder()));
    else
        m_prompter.message(QStringLiteral("%1: not saved, the project cannot be locked: %2")
                               .arg(nativePath(m_paramPath), m_lock->reason()));
    return false;
}

bool ParameterFile::linkAgreed(QString* target)
{
    *target = m_paramPath;
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(m_paramPath).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return true;
    const QFileInfo info(m_paramPath);
    *target = info.canonicalFilePath();
    if (m_readThroughLink)
        return true;
    // Someone put a link where the file was read: whatever it names would be overwritten.
    const QString text = QStringLiteral("%1 has become a symbolic link since it was read. Saving "
                                        "would overwrite %2. Save into %2?")
                             .arg(nativePath(m_paramPath), nativePath(*target));
    const QStringList buttons{QStringLiteral("Save"), QStringLiteral("Cancel")};
    if (m_prompter.choose(text, QStringLiteral("TESSAROM"), buttons, 1) != 0) {
        m_saveDeclined = true;
        return false;
    }
    m_readThroughLink = true;
    return true;
}

bool ParameterFile::SaveParameterFile(const ParameterImage& image)
{
    m_saveDeclined = false;
    if (!m_blockedReason.isEmpty()) {
        m_prompter.message(m_blockedReason);
        return false;
    }
    if (m_paramPath.isEmpty()) {
        m_prompter.message(QString::fromUtf8(kSaveMessage));
        return false;
    }
    // Saving never creates the file and never replaces one the user may not write.
    const QFileInfo info(m_paramPath);
    if (!info.isFile() || !info.isWritable()) {
        m_prompter.message(QString::fromUtf8(kSaveMessage));
        return false;
    }
    if (!mayWrite())
        return false;
    QString target;
    if (!linkAgreed(&target))
        return false;
    removeLeftoverTemporaries(target);
    QString error;
    if (!replaceProjectFile(target, imageBytes(image), &error)) {
        m_prompter.message(error);
        return false;
    }
    return true;
}

bool ParameterFile::keepNonProjectAside(const QString& path)
{
    const NonProjectCopy copy = tessarom::keepNonProjectAside(path);
    if (!copy.error.isEmpty()) {
        m_prompter.message(QStringLiteral("%1 has %2 bytes, not %3, and is no project; its "
                                          "copy could not be kept (%4): not saved there")
                               .arg(nativePath(path))
                               .arg(copy.size)
                               .arg(kSize)
                               .arg(copy.error));
        return false;
    }
    if (!copy.backup.isEmpty() && m_log)
        m_log->AppendLog(
            QStringLiteral("%1 had %2 bytes, not %3, and is no project: kept as %4\r\n")
                .arg(nativePath(path))
                .arg(copy.size)
                .arg(kSize)
                .arg(nativePath(copy.backup))
                .toUtf8());
    return true;
}

bool ParameterFile::saveParameterFileAs(const QString& path, const ParameterImage& image)
{
    auto lock = std::make_unique<ProjectLock>(path);
    if (lock->state() == ProjectLock::State::HeldElsewhere) {
        m_prompter.message(QStringLiteral("%1 is open in %2: not replaced.")
                               .arg(nativePath(path), lock->holder()));
        return false;
    }
    if (!lock->held()) {
        m_prompter.message(QStringLiteral("%1: not saved, the project cannot be locked: %2")
                               .arg(nativePath(path), lock->reason()));
        return false;
    }
    if (!keepNonProjectAside(path))
        return false;
    QString error;
    if (!writeParameterImage(path, image, &error)) {
        m_prompter.message(error);
        return false;
    }
    m_lock = std::move(lock);
    m_paramPath = path;
    m_blockedReason.clear();
    m_replaceRefused = false;
    m_saveDeclined = false;
    m_readThroughLink = QFileInfo(path).isSymLink();
    return true;
}

bool readParameterImage(const QString& path, ParameterImage& image, QString* error)
{
    QString dummy;
    QString& err = error ? *error : dummy;
    InputFile file(path);
    if (!file.open(kAnySize, parameterFileKind())) {
        err = file.errorString();
        return false;
    }
    const qint64 size = file.size();
    if (size != kSize) {
        err = fileError(
            path, QStringLiteral("%1 bytes, not %2: not a parameter file").arg(size).arg(kSize));
        return false;
    }
    return readWhole(file, path, image, &err);
}

bool writeParameterImage(const QString& path, const ParameterImage& image, QString* error)
{
    QString dummy;
    QString& err = error ? *error : dummy;
    struct stat st
    {
    };
    const QByteArray name = QFile::encodeName(path);
    const bool exists = ::stat(name.constData(), &st) == 0;
    if (path == QLatin1String("-") || (exists && !S_ISREG(st.st_mode)))
        return writeOutputFile(path, imageBytes(image), error);
    // A link is written through, as it was read: the file it names is replaced.
    QString target = path;
    if (exists && ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode))
        target = QFileInfo(path).canonicalFilePath();
    removeLeftoverTemporaries(target);
    return replaceProjectFile(target, imageBytes(image), &err);
}

} // namespace tessarom
