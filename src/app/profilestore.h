// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QSettings;
class QTemporaryDir;
class QVariant;

namespace tessarom {

// The per-user settings: "TESSAROM/ROOTDIR", "Varnholt Graphic/LCDType" and the virtual
// LCD's "Varnholt Graphic/DeviceColours" and "Varnholt Graphic/TimerUnit".
// Stored with QSettings under the organisation name below and the executable's base name.
class ProfileStore
{
public:
    static constexpr const char* kOrganisation = "应用程序向导生成的本地应用程序";
    static constexpr int kDefaultLcdType = 11;

    // applicationName: the executable's base name (QCoreApplication::applicationName()).
    explicit ProfileStore(const QString& applicationName);
    ~ProfileStore();

    // The file the settings of applicationName are kept in, found without opening it.
    static QString settingsFile(const QString& applicationName);

    QString rootDirSetting() const; // empty when absent
    void writeRootDir(const QString& dir);

    std::optional<int> lcdTypeSetting() const; // nullopt when absent or not an integer
    void writeLcdType(int type);

    // The start-up reading of the LCD type: absent gives 11 (nothing written); a value
    // outside 0..19 gives 11 and writes 11 back.
    int readLcdTypeAtStartup();

    // The virtual LCD's "Device colours" check; false when absent.
    bool deviceColoursSetting() const;
    void writeDeviceColours(bool on);

    // File > Open Recent: the projects opened last, newest first, at most kRecentProjects.
    static constexpr int kRecentProjects = 8;
    QStringList recentProjects() const;
    // path goes first; an earlier entry of it and any beyond the limit go.
    void addRecentProject(const QString& path);
    // How many milliseconds one unit of a message's timer lasts when messages are played:
    // 1, 10, 100 or 1000; 1 when absent or anything else.
    static constexpr int kTimerUnits[] = {1, 10, 100, 1000};
    int timerUnitSetting() const;
    void writeTimerUnit(int milliseconds);

    void sync();

private:
    // The file's settings into the private copy, when the file is there to be read.
    void reload();
    void write(const QString& key, const QVariant& value);

    QString m_file;
    std::unique_ptr<QTemporaryDir> m_copyFolder;
    QString m_copy;
    std::unique_ptr<QSettings> m_settings; // on m_copy
    bool m_fileUnread = false;             // m_file is there but its last read failed
};

// The root directory rule: the ROOTDIR setting, else the executable's folder without a
// trailing separator. The fallback is never written back.
QString resolveRootDir(const ProfileStore& profile, const QString& executableDir);

} // namespace tessarom
