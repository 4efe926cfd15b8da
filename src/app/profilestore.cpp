// SPDX-License-Identifier: MIT
#include "app/profilestore.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tessarom {

namespace {
const QString kRootDirKey = QStringLiteral("TESSAROM/ROOTDIR");
const QString kLcdTypeKey = QStringLiteral("Varnholt Graphic/LCDType");
const QString kDeviceColoursKey = QStringLiteral("Varnholt Graphic/DeviceColours");
const QString kRecentProjectsKey = QStringLiteral("TESSAROM/RecentProjects");
const QString kTimerUnitKey = QStringLiteral("Varnholt Graphic/TimerUnit");
} // namespace

ProfileStore::ProfileStore(const QString& applicationName)
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QString::fromUtf8(kOrganisation), applicationName))
{
}

ProfileStore::~ProfileStore() = default;

QString ProfileStore::settingsFile(const QString& applicationName)
{
    // Where QSettings keeps a user's native settings on this system.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + QString::fromUtf8(kOrganisation) + QLatin1Char('/') +
           applicationName + QStringLiteral(".conf");
}

QString ProfileStore::rootDirSetting() const
{
    return m_settings->value(kRootDirKey).toString();
}

void ProfileStore::writeRootDir(const QString& dir)
{
    m_settings->setValue(kRootDirKey, dir);
    m_settings->sync();
}

std::optional<int> ProfileStore::lcdTypeSetting() const
{
    const QVariant v = m_settings->value(kLcdTypeKey);
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    const int type = v.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return type;
}

void ProfileStore::writeLcdType(int type)
{
    m_settings->setValue(kLcdTypeKey, type);
    m_settings->sync();
}

bool ProfileStore::deviceColoursSetting() const
{
    return m_settings->value(kDeviceColoursKey, false).toBool();
}

void ProfileStore::writeDeviceColours(bool on)
{
    m_settings->setValue(kDeviceColoursKey, on);
    m_settings->sync();
}

QStringList ProfileStore::recentProjects() const
{
    QStringList paths = m_settings->value(kRecentProjectsKey).toStringList();
    paths.removeAll(QString());
    paths.removeDuplicates();
    return paths.mid(0, kRecentProjects);
}

void ProfileStore::addRecentProject(const QString& name)
{
    const QString path = QFileInfo(name).absoluteFilePath();
    QStringList paths = recentProjects();
    paths.removeAll(path);
    paths.prepend(path);
    m_settings->setValue(kRecentProjectsKey, paths.mid(0, kRecentProjects));
    m_settings->sync();
}

int ProfileStore::timerUnitSetting() const
{
    bool ok = false;
    const int stored = m_settings->value(kTimerUnitKey).toInt(&ok);
    for (const int unit : kTimerUnits)
        if (ok && stored == unit)
            return unit;
    return kTimerUnits[0];
}

void ProfileStore::writeTimerUnit(int milliseconds)
{
    m_settings->setValue(kTimerUnitKey, milliseconds);
    m_settings->sync();
}

int ProfileStore::readLcdTypeAtStartup()
{
    const std::optional<int> stored = lcdTypeSetting();
    if (!stored)
        return kDefaultLcdType;
    if (*stored < 0 || *stored > 19) {
        writeLcdType(kDefaultLcdType);
        return kDefaultLcdType;
    }
    return *stored;
}

void ProfileStore::sync()
{
    m_settings->sync();
}

QString ResolveRootDir(const ProfileStore& profile, const QString& executableDir)
{
    QString stored = profile.rootDirSetting();
    if (!stored.isEmpty())
        return stored;
    QString dir = executableDir;
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

} // namespace tessarom
