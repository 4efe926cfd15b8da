// SPDX-License-Identifier: MIT
#include "project/projectlocation.h"

#include "project/parameterfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tessarom {

namespace {

// Picks the folder for the parameter file and the default root directory. resolveProjectLocation
// first fills in the executable's folder and keeps that answer when canHoldFile accepts it, where
// an existing file is judged by its own writability and the folder matters only when there is
// none. Otherwise the per-user data folder takes over, with fallback and logNote set.
bool canHoldFile(const QString& dir, const QString& file)
{
    const QFileInfo existing(file);
    if (existing.exists())
        return existing.isFile() && existing.isWritable();
    const QFileInfo folder(dir);
    return folder.isDir() && folder.isWritable();
}

QString withoutTrailingSlash(QString dir)
{
    // A lone "/" keeps its slash, since the loop stops at one character; "/opt/app//" becomes
    // "/opt/app".
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

} // namespace

ProjectLocation resolveProjectLocation(const QString& executableDir)
{
    return resolveProjectLocation(
        executableDir, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

ProjectLocation resolveProjectLocation(const QString& executableDir, const QString& dataDir)
{
    ProjectLocation location;
    const QString exeDir = withoutTrailingSlash(executableDir);
    location.paramPath = defaultParameterPath(exeDir);
    location.defaultRootDir = exeDir;
    if (canHoldFile(exeDir, location.paramPath) || dataDir.isEmpty())
        return location;
    // An installed copy: the folder belongs to the system, the project to the user.
    const QString data = withoutTrailingSlash(dataDir);
    // When the folder cannot be made, location still holds the paths beside the executable set
    // above.
    if (!QDir().mkpath(data))
        return location;
    location.paramPath = defaultParameterPath(data);
    location.defaultRootDir = data;
    location.fallback = true;
    location.logNote =
        QStringLiteral("parameter file: %1\r\n").arg(QDir::toNativeSeparators(location.paramPath));
    return location;
}

} // namespace tessarom
