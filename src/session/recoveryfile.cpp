// SPDX-License-Identifier: MIT
#include "session/recoveryfile.h"

#include "app/outputfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarom {

namespace {

// Keeps a copy of a project's unsaved image on disk and finds the copies left by earlier runs.
// RecoveryFile derives the file name from the project's path and does the disk work;
// RecoveryWriter decides when. After open(), changed(true) restarts a timer whose timeout goes
// through writeNow() to RecoveryFile::write(), while changed(false) and close() go through
// discardOwn(). The flag m_written records whether this session wrote the copy, which decides if
// it may be removed. At a start, pending() checks each candidate with Read(), and putOff() renames
// one to free the session's own path.
constexpr auto kFileSize = static_cast<qint64>(layout::kFileSize);

// The canonical path resolves links, so a project opened through a link and directly gets the same
// hash and the same copy. It is empty for a file that does not exist, hence the fallback.
QString absoluteProjectPath(const QString& projectPath)
{
    const QFileInfo info(projectPath);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// The folder is this user's own, and not a link to somewhere else.
bool folderIsOwn(const QString& folder, QString* error)
{
    struct stat st
    {
    };
    // lstat() reports on a link itself; stat() would describe the folder it points to, and the
    // link test below could not work.
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0) {
        *error = QStringLiteral("%1: %2").arg(folder, systemReason(errno));
        return false;
    }
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) {
        *error = QStringLiteral("%1: is not a folder (a link or %2)")
                     .arg(folder, fileKindName(st.st_mode));
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        *error = QStringLiteral("%1: belongs to another user").arg(folder);
        return false;
    }
    return true;
}

// Time in milliseconds, or an invalid QDateTime when the file can't be examined. For example, 5 s
// and 250000000 ns give 5250.
QDateTime modificationTime(const QString& path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(st.st_mtim.tv_sec) * 1000 +
                                          st.st_mtim.tv_nsec / 1000000);
}

} // namespace

RecoveryFile::RecoveryFile(const QString& projectPath, const QString& folder)
    : m_projectPath(absoluteProjectPath(projectPath)),
      m_folder(folder.isEmpty() ? defaultFolder() : folder)
{
    const QByteArray hash =
        QCryptographicHash::hash(m_projectPath.toUtf8(), QCryptographicHash::Sha256).toHex();
    // The name says whose copy it is; only plain characters, so that it never reads as a
    // pattern where the copies are looked for.
    QString name = QFileInfo(m_projectPath).completeBaseName().left(32);
    // A base name of "my rom.v2" becomes "my_rom_v2". Different names can end up equal here, or
    // after the cut to 32 characters; the path hash in the stem keeps their copies apart.
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('-') &&
            c != QLatin1Char('_'))
            c = QLatin1Char('_');
    m_stem = name + QLatin1Char('-') + QString::fromLatin1(hash.left(16));
    m_path = m_folder + QLatin1Char('/') + m_stem + QStringLiteral(".pa");
}

// The folder is only named here; write() creates it when the first copy is stored.
QString RecoveryFile::defaultFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The base directory rules: a relative path is to be ignored.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/tessarom/recovery");
}

bool RecoveryFile::write(const ParameterImage& image, QString* error) const
{
    if (!QFileInfo::exists(m_folder)) {
        // mkpath() may create parent folders too, but the mode 0700 is set on the last one alone.
        // A folder that already exists keeps its mode.
        if (!QDir().mkpath(m_folder)) {
            *error = QStringLiteral("%1: cannot make the folder").arg(m_folder);
            return false;
        }
        ::chmod(QFile::encodeName(m_folder).constData(), 0700);
    }
    // Checked at each write, also for an existing folder, before anything is placed in it.
    if (!folderIsOwn(m_folder, error))
        return false;
    OutputFile::Options options;
    options.dashIsStdout = false;
    options.noFollow = true; // a fresh temporary of mode 0600, renamed over the old copy
    options.filesOnly = true;
    OutputFile out(m_path, options);
    if (!out.open() || !out.write(reinterpret_cast<const char*>(image.bytes().data()), kFileSize) ||
        !out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

// A copy that is already gone counts as removed, so calling this twice does no harm.
bool RecoveryFile::remove() const
{
    const QByteArray name = QFile::encodeName(m_path);
    return ::unlink(name.constData()) == 0 || errno == ENOENT;
}

std::vector<RecoveryFile::Pending> RecoveryFile::pending(QStringList* problems) const
{
    std::vector<Pending> found;
    QString error;
    // A missing folder is the normal case before the first copy is written, so it is not reported
    // as a problem.
    if (!QFileInfo::exists(m_folder))
        return found;
    if (!folderIsOwn(m_folder, &error)) {
        if (problems)
            problems->append(error);
        return found;
    }
    const QDateTime project = modificationTime(m_projectPath);
    // The first pattern finds the session's own path and the second those named by putOff().
    // QDir::System also lists broken links and pipes, so that Read() refuses them with a reason
    // instead of their being passed over in silence.
    const QStringList names =
        QDir(m_folder).entryList({m_stem + QStringLiteral(".pa"), m_stem + QStringLiteral(".*.pa")},
                                 QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        const QString path = m_folder + QLatin1Char('/') + name;
        // The image read here is thrown away; reading it shows that the copy can be loaded before
        // it is offered.
        ParameterImage probe;
        if (!Read(path, probe, &error)) {
            if (problems)
                problems->append(error);
            continue;
        }
        const QDateTime time = modificationTime(path);
        // Equal times count as saved. When the project file is gone its time is invalid, and each
        // readable copy is offered.
        if (project.isValid() && time <= project)
            continue; // saved since: nothing to recover
        found.push_back({path, time});
    }
    std::sort(found.begin(), found.end(),
              [](const Pending& a, const Pending& b) { return a.time > b.time; });
    return found;
}

QString RecoveryFile::putOff(const QString& path, QString* error) const
{
    if (path != m_path)
        return path; // put off already
    // The stamp is the copy's own modification time, not the present one. The renamed file keeps
    // that time, so pending() still compares and sorts it correctly at the next start.
    const QString stamp = modificationTime(path).toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    const QByteArray from = QFile::encodeName(path);
    // No copy put off earlier is replaced: link() fails where the name is taken, and the
    // next name is tried.
    for (int n = 0; n < 100; ++n) {
        // The names tried are stem.stamp.pa, then stem.stamp-1.pa up to stem.stamp-99.pa. The dot
        // after the stem is what makes the second pattern in pending() match them.
        QString target = m_folder + QLatin1Char('/') + m_stem + QLatin1Char('.') + stamp +
                         (n == 0 ? QString() : QStringLiteral("-%1").arg(n)) +
                         QStringLiteral(".pa");
        // The old name goes only after the new one exists, so the copy has a name at every moment.
        if (::link(from.constData(), QFile::encodeName(target).constData()) == 0) {
            ::unlink(from.constData());
            return target;
        }
        // Any reason other than a taken name would not be cured by another number, so the loop
        // ends at once.
        if (errno != EEXIST) {
            *error = QStringLiteral("%1: %2").arg(target, systemReason(errno));
            return {};
        }
    }
    *error = QStringLiteral("%1: no free name to keep it aside").arg(path);
    return {};
}

// Leaves image untouched on failure. The checks run on the open descriptor rather than the path,
// so the file that was checked is the one that is read, even if the name is replaced meanwhile.
bool RecoveryFile::Read(const QString& path, ParameterImage& image, QString* error)
{
    const auto fail = [&](const QString& reason) {
        *error = QStringLiteral("%1: %2").arg(path, reason);
        return false;
    };
    // O_NONBLOCK keeps the open from hanging on a pipe without a writer, which the type check then
    // refuses. O_NOFOLLOW makes a link as the last path part fail with ELOOP.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(errno == ELOOP ? QStringLiteral("is a symbolic link; not followed")
                                   : systemReason(errno));
    struct stat st
    {
    };
    // The reason is built before the call, so errno is read before close() can change it.
    const auto closeAndFail = [&](const QString& reason) {
        ::close(fd);
        return fail(reason);
    };
    if (::fstat(fd, &st) != 0)
        return closeAndFail(systemReason(errno));
    if (!S_ISREG(st.st_mode))
        return closeAndFail(QStringLiteral("is %1, not a file").arg(fileKindName(st.st_mode)));
    if (st.st_uid != ::geteuid())
        return closeAndFail(QStringLiteral("belongs to another user"));
    // The match is exact: 0640 is refused, and so is the stricter 0400.
    if ((st.st_mode & 07777) != 0600)
        return closeAndFail(QStringLiteral("has mode %1, not 0600")
                                .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')));
    if (st.st_size != kFileSize)
        return closeAndFail(QStringLiteral("is %1 bytes, not %2").arg(st.st_size).arg(kFileSize));
    const auto bytes = std::make_unique<ParameterImage::Bytes>();
    std::size_t done = 0;
    // read() may deliver less than was asked for, so the loop goes on from done. A result of 0
    // means the file became shorter after its size was checked.
    while (done < bytes->size()) {
        const ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return closeAndFail(systemReason(errno));
        if (n == 0)
            return closeAndFail(QStringLiteral("ends early"));
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    image.bytes() = *bytes;
    return true;
}

} // namespace tessarom

namespace tessarom {

RecoveryWriter::RecoveryWriter(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDelayMs);
    // A timed write has no caller to return an error to, so it is signalled. Those who call
    // writeNow() directly get the error through the pointer and no writeFailed().
    connect(&m_timer, &QTimer::timeout, this, [this] {
        QString error;
        if (!writeNow(&error))
            emit writeFailed(error);
    });
}

// Forgets whether the previous project's copy was written, without removing it; close() has to
// come first if that copy should go. A copy already on disk for the new project is left alone.
void RecoveryWriter::open(const QString& projectPath, const ParameterImage* image)
{
    m_timer.stop();
    m_written = false;
    m_image = image;
    m_file = std::make_unique<RecoveryFile>(projectPath);
}

void RecoveryWriter::close()
{
    // Must precede the reset, as discardOwn() needs m_file to remove the copy.
    discardOwn();
    m_file.reset();
    m_image = nullptr;
}

void RecoveryWriter::setDelay(int ms)
{
    m_timer.setInterval(ms);
}

void RecoveryWriter::changed(bool modified)
{
    if (!m_file || !m_enabled)
        return;
    if (modified) {
        // With a delay of 2000 ms, changes at 0, 1500 and 3000 ms lead to one write at 5000 ms.
        m_timer.start(); // again: the copy follows the last of a burst of changes
        return;
    }
    // Back to what the file holds (an undo, a save): the copy has nothing to offer.
    discardOwn();
}

// Stops the timer first, so a direct call also replaces a write that was still waiting. After a
// failure m_written keeps its value, so a copy written earlier in the session is still removed
// later.
bool RecoveryWriter::writeNow(QString* error)
{
    m_timer.stop();
    if (!m_file || !m_image || !m_enabled)
        return true;
    if (!m_file->write(*m_image, error))
        return false;
    m_written = true;
    emit written(m_file->path());
    return true;
}

// An earlier run's copy has the same path as this session's, so m_written is what tells them
// apart.
void RecoveryWriter::discardOwn()
{
    m_timer.stop();
    // Only a copy this session wrote: one left by an earlier run waits for its question.
    if (m_file && m_written)
        m_file->remove();
    m_written = false;
}

} // namespace tessarom
