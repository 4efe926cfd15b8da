// SPDX-License-Identifier: MIT
#include "project/parameterfile.h"

#include "app/inputfile.h"
#include "app/logmodel.h"
#include "app/outputfile.h"
#include "app/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <limits>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarom {

namespace {

constexpr qint64 kSize = static_cast<qint64>(layout::kFileSize);
// Wrong-length files are copied, never read whole, so any size is accepted for the copy.
constexpr qint64 kAnySize = std::numeric_limits<qint64>::max();

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString FileError(const QString& path, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(Native(path), reason);
}

QString ParameterFileKind()
{
    return QStringLiteral("a parameter file");
}

// Reads exactly the image's size from the current position into image; image is left as
// it was when the read fails or comes up short.
bool ReadWhole(InputFile& file, const QString& path, ParameterImage& image, QString* error)
{
    QByteArray buffer(kSize, Qt::Uninitialized);
    const qint64 got = file.read(buffer.data(), kSize);
    if (got != kSize) {
        *error =
            FileError(path, got < 0 ? file.reason() : QStringLiteral("unexpected end of file"));
        return false;
    }
    std::copy(buffer.cbegin(), buffer.cend(), image.bytes().begin());
    return true;
}

QByteArray ImageBytes(const ParameterImage& image)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(image.bytes().data()), kSize);
}

} // namespace

QString DefaultParameterPath(const QString& executableDir)
{
    return executableDir + QStringLiteral("/varnholt.pa");
}

ParameterFile::ParameterFile(Prompter& prompter, LogModel* log) : m_prompter(prompter), m_log(log)
{
}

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
    const QByteArray name = QFile::encodeName(path);
    struct stat link
    {
    };
    if (::lstat(name.constData(), &link) != 0) {
        // First start: a fresh zero file. Any other failure is a path that cannot be opened.
        const bool created =
            errno == ENOENT && WriteOutputFile(path, QByteArray(kSize, '\0'), nullptr,
                                               OutputFile::Options{.dashIsStdout = false});
        if (!created) {
            m_prompter.message(QString::fromUtf8(kNotFoundMessage));
            return false;
        }
        image.clear();
        return true;
    }
    InputFile file(path);
    if (!file.open(kAnySize, ParameterFileKind())) {
        // A FIFO or device would hang or swallow the saves: neither read nor written.
        if (S_ISLNK(link.st_mode) || !S_ISREG(link.st_mode))
            return block(QStringLiteral("%1: it is left alone and not saved in this run")
                             .arg(file.errorString()));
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
        // Zeros written through a link would land in whatever file it names.
        if (S_ISLNK(link.st_mode))
            return block(QStringLiteral("parameter file %1 has %2 bytes, not %3, and is a symbolic "
                                        "link: the file it names is left as it is and will not "
                                        "be saved in this run")
                             .arg(Native(m_paramPath))
                             .arg(size)
                             .arg(kSize));
        return reinitialise(file, size, image);
    }
    QString error;
    if (!ReadWhole(file, path, image, &error)) {
        m_prompter.message(error);
        return false;
    }
    return true;
}

bool ParameterFile::reinitialise(InputFile& file, qint64 oldSize, ParameterImage& image)
{
    const QString backup = m_paramPath + QStringLiteral(".bak");
    if (oldSize > 0) {
        QString error;
        if (!keepBackup(file, &error)) {
            image.clear();
            return block(
                QStringLiteral("parameter file %1 has %2 bytes, not %3, and its copy could not be "
                               "kept (%4): the file is left as it is and will not be saved in "
                               "this run")
                    .arg(Native(m_paramPath))
                    .arg(oldSize)
                    .arg(kSize)
                    .arg(error));
        }
        if (m_log) {
            m_log->AppendLog(QStringLiteral("parameter file had %1 bytes, not %2: kept as %3 and "
                                            "started a new one\r\n")
                                 .arg(oldSize)
                                 .arg(kSize)
                                 .arg(Native(backup))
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
    if (!WriteOutputFile(m_paramPath, QByteArray::fromRawData(zeros.get(), kSize), &error,
                         OutputFile::Options{.dashIsStdout = false})) {
        m_prompter.message(error);
        return false;
    }
    image.clear();
    return true;
}

// The copy is written as a fresh regular file beside the project and synced to disk; a link,
// folder, FIFO or device at "<path>.bak" is refused, never written through.
bool ParameterFile::keepBackup(InputFile& file, QString* error) const
{
    OutputFile out(m_paramPath + QStringLiteral(".bak"),
                   OutputFile::Options{.dashIsStdout = false, .noFollow = true});
    if (!out.open()) {
        *error = out.errorString();
        return false;
    }
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0) {
            *error = FileError(m_paramPath, file.reason());
            return false;
        }
        if (got == 0)
            break;
        if (!out.write(chunk.constData(), got)) {
            *error = out.errorString();
            return false;
        }
    }
    if (!out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

bool ParameterFile::SaveParameterFile(const ParameterImage& image)
{
    if (!m_blockedReason.isEmpty()) {
        m_prompter.message(m_blockedReason);
        return false;
    }
    // Saving never creates the file and never replaces one the user may not write.
    const QFileInfo info(m_paramPath);
    if (m_paramPath.isEmpty() || !info.isFile() || !info.isWritable()) {
        m_prompter.message(QString::fromUtf8(kSaveMessage));
        return false;
    }
    // A writable file in a folder that is not: written in place, since no temporary fits.
    OutputFile out(m_paramPath,
                   OutputFile::Options{.dashIsStdout = false, .directWriteFallback = true});
    if (!out.open()) {
        m_prompter.message(QString::fromUtf8(kSaveMessage));
        return false;
    }
    if (!out.write(ImageBytes(image)) || !out.commit()) {
        m_prompter.message(out.errorString());
        return false;
    }
    return true;
}

bool ReadParameterImage(const QString& path, ParameterImage& image, QString* error)
{
    QString dummy;
    QString& err = error ? *error : dummy;
    InputFile file(path);
    if (!file.open(kAnySize, ParameterFileKind())) {
        err = file.errorString();
        return false;
    }
    const qint64 size = file.size();
    if (size != kSize) {
        err = FileError(
            path, QStringLiteral("%1 bytes, not %2: not a parameter file").arg(size).arg(kSize));
        return false;
    }
    return ReadWhole(file, path, image, &err);
}

bool WriteParameterImage(const QString& path, const ParameterImage& image, QString* error)
{
    return WriteOutputFile(path, ImageBytes(image), error);
}

} // namespace tessarom
