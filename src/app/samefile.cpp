// SPDX-License-Identifier: MIT
#include "app/samefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace tessarom {

namespace {

QString Resolved(const QString& path)
{
    return path == QLatin1String("-") ? QStringLiteral("/dev/stdout") : path;
}

// The absolute path with its folder resolved; the last part may not exist yet.
QString Canonical(const QString& path)
{
    const QFileInfo info(path);
    QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') +
                           info.fileName());
}

} // namespace

bool IsSameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString first = Resolved(a);
    const QString second = Resolved(b);
    struct stat sa
    {
    };
    struct stat sb
    {
    };
    const bool hasA = ::stat(QFile::encodeName(first).constData(), &sa) == 0;
    const bool hasB = ::stat(QFile::encodeName(second).constData(), &sb) == 0;
    if (hasA && hasB)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (hasA != hasB)
        return false;
    return Canonical(first) == Canonical(second);
}

} // namespace tessarom
