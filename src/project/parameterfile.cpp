// SPDX-License-Identifier: MIT
#include "project/parameterfile.h"

#include "app/logmodel.h"
#include "app/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>
#include <new>

namespace tessarom {

namespace {

constexpr qint64 kSize = static_cast<qint64>(layout::kFileSize);

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString FileError(const QString& path, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(Native(path), reason);
}

// Reads exactly the image's size from the current position into image; image is left as
// it was when the read fails or comes up short.
bool ReadWhole(QFile& file, ParameterImage& image, QString* error)
{
    QByteArray buffer(kSize, Qt::Uninitialized);
    const qint64 got = file.read(buffer.data(), kSize);
    if (got != kSize) {
        *error = FileError(file.fileName(),
                           got < 0 ? file.errorString() : QStringLiteral("unexpected end of file"));
        return false;
    }
    std::copy(buffer.cbegin(), buffer.cend(), image.bytes().begin());
    return true;
}

// openFailed tells apart "could not open for writing" from an error after the open.
bool WriteAtomically(const QString& path, const ParameterImage& image, QString* error,
                     bool* openFailed)
{
    QSaveFile out(path);
    // A writable file in a folder that is not: written in place, since no temporary file fits.
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly)) {
        *openFailed = true;
        *error = FileError(path, out.errorString());
        return false;
    }
    *openFailed = false;
    const auto* data = reinterpret_cast<const char*>(image.bytes().data());
    if (out.write(data, kSize) != kSize) {
        *error = FileError(path, out.errorString());
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        *error = FileError(path, out.errorString());
        return false;
    }
    return true;
}

} // namespace

QString DefaultParameterPath(const QString& executableDir)
{
    return executableDir + QStringLiteral("/varnholt.pa");
}

ParameterFile::ParameterFile(Prompter& prompter, LogModel* log) : m_prompter(prompter), m_log(log)
{
}

bool ParameterFile::LoadParameterFile(const QString& path, ParameterImage& image)
{
    m_paramPath = path;
    m_blockedReason.clear();
    QFile file(path);
    // Read and write, created when missing, an existing file's content kept.
    if (!file.open(QIODevice::ReadWrite)) {
        m_prompter.message(QString::fromUtf8(kNotFoundMessage));
        return false;
    }
    const qint64 size = file.size();
    if (size != kSize)
        return reinitialise(file, size, image);
    QString error;
    if (!ReadWhole(file, image, &error)) {
        m_prompter.message(error);
        return false;
    }
    return true;
}

bool ParameterFile::reinitialise(QFile& file, qint64 oldSize, ParameterImage& image)
{
    const QString backup = m_paramPath + QStringLiteral(".bak");
    if (oldSize > 0) {
        QString error;
        if (!keepBackup(file, &error)) {
            image.clear();
            m_blockedReason =
                QStringLiteral("parameter file %1 has %2 bytes, not %3, and its copy could not be "
                               "kept (%4): the file is left as it is and will not be saved in "
                               "this run")
                    .arg(Native(m_paramPath))
                    .arg(oldSize)
                    .arg(kSize)
                    .arg(error);
            m_prompter.message(m_blockedReason);
            return false;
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
    QString error;
    if (!file.seek(0) || file.write(zeros.get(), kSize) != kSize || !file.resize(kSize) ||
        !file.flush() || !file.seek(0)) {
        m_prompter.message(FileError(m_paramPath, file.errorString()));
        return false;
    }
    if (!ReadWhole(file, image, &error)) {
        m_prompter.message(error);
        return false;
    }
    return true;
}

bool ParameterFile::keepBackup(QFile& file, QString* error) const
{
    QSaveFile out(m_paramPath + QStringLiteral(".bak"));
    if (!out.open(QIODevice::WriteOnly)) {
        *error = FileError(out.fileName(), out.errorString());
        return false;
    }
    if (!file.seek(0)) {
        *error = FileError(m_paramPath, file.errorString());
        return false;
    }
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0) {
            *error = FileError(m_paramPath, file.errorString());
            out.cancelWriting();
            return false;
        }
        if (got == 0)
            break;
        if (out.write(chunk.constData(), got) != got) {
            *error = FileError(out.fileName(), out.errorString());
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        *error = FileError(out.fileName(), out.errorString());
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
    QString error;
    bool openFailed = false;
    if (!WriteAtomically(m_paramPath, image, &error, &openFailed)) {
        m_prompter.message(openFailed ? QString::fromUtf8(kSaveMessage) : error);
        return false;
    }
    return true;
}

bool ReadParameterImage(const QString& path, ParameterImage& image, QString* error)
{
    QString dummy;
    QString& err = error ? *error : dummy;
    const QFileInfo info(path);
    if (!info.exists()) {
        err = FileError(path, QStringLiteral("no such file"));
        return false;
    }
    if (info.isDir()) {
        err = FileError(path, QStringLiteral("is a folder, not a parameter file"));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err = FileError(path, file.errorString());
        return false;
    }
    const qint64 size = file.size();
    if (size != kSize) {
        err = FileError(
            path, QStringLiteral("%1 bytes, not %2: not a parameter file").arg(size).arg(kSize));
        return false;
    }
    return ReadWhole(file, image, &err);
}

bool WriteParameterImage(const QString& path, const ParameterImage& image, QString* error)
{
    QString dummy;
    bool openFailed = false;
    return WriteAtomically(path, image, error ? error : &dummy, &openFailed);
}

} // namespace tessarom
