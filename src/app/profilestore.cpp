// SPDX-License-Identifier: MIT
#include "app/profilestore.h"

#include "app/inputfile.h"
#include "app/outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tessarom {

namespace {

// Far more than the few settings take.
constexpr qint64 kMaxSettingsSize = qint64{1} << 20;
const QString kRootDirKey = QStringLiteral("TESSAROM/ROOTDIR");
const QString kLcdTypeKey = QStringLiteral("Varnholt Graphic/LCDType");
const QString kDeviceColoursKey = QStringLiteral("Varnholt Graphic/DeviceColours");
const QString kRecentProjectsKey = QStringLiteral("TESSAROM/RecentProjects");
const QString kTimerUnitKey = QStringLiteral("Varnholt Graphic/TimerUnit");
} // namespace

ProfileStore::ProfileStore(const QString& applicationName)
    : m_file(settingsFile(applicationName)), m_copyFolder(std::make_unique<QTemporaryDir>())
{
    m_copy = m_copyFolder->isValid() ? m_copyFolder->filePath(QStringLiteral("settings.conf"))
                                     : QString();
    reload();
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

void ProfileStore::reload()
{
    QByteArray bytes;
    QString error;
    const bool read =
        readInputFile(m_file, kMaxSettingsSize, QStringLiteral("a settings file"), bytes, &error);
    const bool missing = !read && !QFileInfo::exists(m_file) && !QFileInfo(m_file).isSymLink();
    m_fileUnread = !read && !missing;
    if (!read && !missing && m_settings)
        return; // not readable now: what the run has is kept
    m_settings.reset();
    if (m_copy.isEmpty()) {
        // No private folder: the settings live in memory only.
        m_settings = std::make_unique<QSettings>(QString(), QSettings::IniFormat);
        return;
    }
    QFile copy(m_copy);
    if (copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        copy.write(read ? bytes : QByteArray());
    copy.close();
    m_settings = std::make_unique<QSettings>(m_copy, QSettings::IniFormat);
}

void ProfileStore::write(const QString& key, const QVariant& value)
{
    // Changes made meanwhile by another window are kept: the file is read again first.
    reload();
    m_settings->setValue(key, value);
    m_settings->sync();
    // A file that could not be read (a failing disk, no permission, too large) keeps what it
    // holds: the copy knows only this run's settings. They stay for the run.
    if (m_copy.isEmpty() || m_fileUnread)
        return;
    const QFileInfo target(m_file);
    // A FIFO, a device or a folder in the file's place is never opened, nor replaced.
    if (target.exists() && !target.isFile())
        return;
    QByteArray bytes;
    QString error;
    if (!readInputFile(m_copy, kMaxSettingsSize, QStringLiteral("a settings file"), bytes, &error))
        return;
    QDir().mkpath(target.absolutePath());
    OutputFile::Options options;
    options.dashIsStdout = false;
    options.filesOnly = true;
    writeOutputFile(m_file, bytes, &error, options);
}

void ProfileStore::writeRootDir(const QString& dir)
{
    write(kRootDirKey, dir);
}

std::optional<int> ProfileStore::lcdTypeSetting() const
{
    const QVariant v = m_settings->value(kLcdTypeKey);
    if (!v.isValid())
        return std::nullopt;
    // Text such as "abc" is present but clears ok, so it counts as not set.
    bool ok = false;
    const int type = v.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return type;
}

void ProfileStore::writeLcdType(int type)
{
    write(kLcdTypeKey, type);
}

bool ProfileStore::deviceColoursSetting() const
{
    return m_settings->value(kDeviceColoursKey, false).toBool();
}

void ProfileStore::writeDeviceColours(bool on)
{
    write(kDeviceColoursKey, on);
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
    reload(); // the list as another window may have left it
    QStringList paths = recentProjects();
    paths.removeAll(path);
    paths.prepend(path);
    write(kRecentProjectsKey, paths.mid(0, kRecentProjects));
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
    write(kTimerUnitKey, milliseconds);
}

int ProfileStore::readLcdTypeAtStartup()
{
    const std::optional<int> stored = lcdTypeSetting();
    // Absent and non-integer values both end here, and the stored entry is left as it is.
    if (!stored)
        return kDefaultLcdType;
    // A stored 25 is replaced by 11, so the next start reads a valid type.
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

QString resolveRootDir(const ProfileStore& profile, const QString& executableDir)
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
