// SPDX-License-Identifier: MIT
#include "app/samefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace tessarom {

namespace {

// Decides whether two paths lead to one file. The constructor looks its own path up once and keeps
// the identity; matching then looks up only the other path, or nothing when handed an identity.
// Path text decides only when neither lookup succeeds.
QString resolvedPath(const QString& path)
{
    return path == QLatin1String("-") ? QStringLiteral("/dev/stdout") : path;
}

// The absolute path with its folder resolved; the last part may not exist yet.
QString canonicalOf(const QString& path)
{
    const QFileInfo info(path);
    QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A missing file has no canonical path, so its folder is resolved alone: with /a/link leading
    // to /b, /a/link/new.bin gives /b/new.bin.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') +
                           info.fileName());
}

} // namespace

SameFileTest::SameFileTest(const QString& path) : m_path(path.isEmpty() ? path : resolvedPath(path))
{
    struct stat st
    {
    };
    m_exists = !m_path.isEmpty() && ::stat(QFile::encodeName(m_path).constData(), &st) == 0;
    if (m_exists)
        m_file = {st.st_dev, st.st_ino};
}

bool SameFileTest::matches(const QString& other) const
{
    if (m_path.isEmpty() || other.isEmpty())
        return false;
    const QString second = resolvedPath(other);
    struct stat sb
    {
    };
    const bool hasB = ::stat(QFile::encodeName(second).constData(), &sb) == 0;
    if (m_exists && hasB)
        return m_file == FileIdentity{sb.st_dev, sb.st_ino};
    // m_exists dates from construction, so a path created since then still counts as missing and
    // matches no existing file.
    if (m_exists != hasB)
        return false;
    return canonicalOf(m_path) == canonicalOf(second);
}

bool SameFileTest::matches(const FileIdentity& other) const
{
    return m_exists && other.known() && m_file == other;
}

bool isSameFile(const QString& a, const QString& b)
{
    return SameFileTest(a).matches(b);
}

} // namespace tessarom
