// SPDX-License-Identifier: MIT
#include "app/profilestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace tessarom;

namespace {

// Every test gets its own configuration folder.
class ProfileStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ::setenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit().constData(), 1);
    }
    // The file as QSettings reads it (its native format is the INI format here), named as
    // this test's environment names it: QSettings itself keeps the first folder it was given.
    static QSettings raw()
    {
        return QSettings(ProfileStore::settingsFile(QStringLiteral("tessarom")),
                         QSettings::IniFormat);
    }
    QTemporaryDir m_dir;
};

TEST_F(ProfileStoreTest, RootDirFallsBackToExecutableFolderWithoutWritingIt)
{
    ProfileStore store(QStringLiteral("tessarom"));
    EXPECT_EQ(resolveRootDir(store, QStringLiteral("/opt/tessarom/bin/")),
              QStringLiteral("/opt/tessarom/bin"));
    EXPECT_FALSE(raw().contains(QStringLiteral("TESSAROM/ROOTDIR")));
    store.writeRootDir(QStringLiteral("/data/Tessarom"));
    EXPECT_EQ(resolveRootDir(store, QStringLiteral("/opt")), QStringLiteral("/data/Tessarom"));
    EXPECT_EQ(raw().value(QStringLiteral("TESSAROM/ROOTDIR")).toString(),
              QStringLiteral("/data/Tessarom"));
}

TEST_F(ProfileStoreTest, LcdTypeStartupReading)
{
    struct Row
    {
        const char* name;
        int stored;
        // Tells a missing key from a stored 0, which is a valid type and must come back as 0.
        bool present;
        int expected;
        bool written;
    };
    const Row rows[] = {
        {"absent", 0, false, 11, false},      {"valid 19", 19, true, 19, false},
        {"valid 0", 0, true, 0, false},       {"20 corrected", 20, true, 11, true},
        {"-1 corrected", -1, true, 11, true},
    };
    for (const Row& r : rows) {
        // The rows share one test's settings, so what the previous row left is removed first.
        raw().clear();
        if (r.present)
            raw().setValue(QStringLiteral("Varnholt Graphic/LCDType"), r.stored);
        ProfileStore store(QStringLiteral("tessarom"));
        EXPECT_EQ(store.readLcdTypeAtStartup(), r.expected) << r.name;
        const QVariant after = raw().value(QStringLiteral("Varnholt Graphic/LCDType"));
        if (!r.present)
            EXPECT_FALSE(after.isValid()) << r.name;
        else
            EXPECT_EQ(after.toInt(), r.written ? 11 : r.stored) << r.name;
    }
}

// Runs `work` on a thread of its own; false when it has not ended after 10 s (it is then
// let go: `release` unblocks it).
bool endsInTime(const std::function<void()>& work, const std::function<void()>& release)
{
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return true;
    release();
    done.wait();
    return false;
}

// Something other than a regular file in the settings file's place: the store starts (a
// FIFO blocked QSettings' open for good), keeps what the run writes, and neither opens nor
// replaces what stands there.
TEST_F(ProfileStoreTest, AFifoOrADeviceInPlaceOfTheFileNeitherBlocksNorIsReplaced)
{
    const QString file = ProfileStore::settingsFile(QStringLiteral("tessarom"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    const struct
    {
        const char* name;
        std::function<void()> plant;
        mode_t kind;
    } rows[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0); },
         S_IFIFO},
        {"a link to /dev/zero",
         [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), file)); }, S_IFLNK},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(file)); }, S_IFDIR},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.plant();
        std::optional<int> lcdType;
        const bool ended = endsInTime(
            [&] {
                ProfileStore store(QStringLiteral("tessarom"));
                store.writeLcdType(5);
                store.writeRootDir(QStringLiteral("/data"));
                lcdType = store.lcdTypeSetting();
            },
            [&] {
                // A writer lets a blocked open of the FIFO return.
                const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            });
        EXPECT_TRUE(ended);
        EXPECT_EQ(lcdType, std::optional<int>(5));
        struct stat st
        {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, row.kind);
        QDir(file).removeRecursively();
        QFile::remove(file);
    }
}

// A lock file beside the settings file, held by a live process or left by a dead one, is
// not QSettings' to wait for: writes go on (they froze the window for about 32 s) and are
// in the file for the next start.
TEST_F(ProfileStoreTest, ALockFileBesideTheFileDoesNotHoldUpWrites)
{
    const QString file = ProfileStore::settingsFile(QStringLiteral("tessarom"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    QLockFile held(file + QStringLiteral(".lock"));
    ASSERT_TRUE(held.tryLock());
    const bool ended = endsInTime(
        [] {
            ProfileStore store(QStringLiteral("tessarom"));
            store.writeLcdType(7);
        },
        [&] { held.unlock(); });
    EXPECT_TRUE(ended);
    EXPECT_EQ(raw().value(QStringLiteral("Varnholt Graphic/LCDType")).toInt(), 7);
    held.unlock();

    // A stale lock: garbage left by a process that was killed.
    {
        QFile stale(file + QStringLiteral(".lock"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("garbage");
    }
    EXPECT_TRUE(endsInTime(
        [] {
            ProfileStore store(QStringLiteral("tessarom"));
            store.writeDeviceColours(true);
        },
        [] {}));
    EXPECT_TRUE(raw().value(QStringLiteral("Varnholt Graphic/DeviceColours")).toBool());
    EXPECT_EQ(raw().value(QStringLiteral("Varnholt Graphic/LCDType")).toInt(), 7);
}

// Two stores, as two windows have them: what one writes is not lost by the other's write.
TEST_F(ProfileStoreTest, AWriteKeepsWhatAnotherStoreWroteMeanwhile)
{
    ProfileStore first(QStringLiteral("tessarom"));
    ProfileStore second(QStringLiteral("tessarom"));
    first.writeLcdType(3);
    second.writeRootDir(QStringLiteral("/second"));
    EXPECT_EQ(raw().value(QStringLiteral("Varnholt Graphic/LCDType")).toInt(), 3);
    EXPECT_EQ(raw().value(QStringLiteral("TESSAROM/ROOTDIR")).toString(),
              QStringLiteral("/second"));
}

} // namespace

// The folder is looked up at every store made, not kept from the first: once the
// environment names another configuration folder, a store neither writes into nor
// remakes the one named before (a removed temporary folder stays removed).
TEST(ProfileStoreFolder, FollowsTheConfigurationFolderNamedNow)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const auto before = std::make_unique<QTemporaryDir>();
    ::setenv("XDG_CONFIG_HOME", before->path().toLocal8Bit().constData(), 1);
    ProfileStore(QStringLiteral("tessarom")).writeLcdType(4);
    const QString gone = before->path();
    EXPECT_TRUE(QFileInfo::exists(ProfileStore::settingsFile(QStringLiteral("tessarom"))));
    before->remove();

    QTemporaryDir now;
    ::setenv("XDG_CONFIG_HOME", now.path().toLocal8Bit().constData(), 1);
    ProfileStore store(QStringLiteral("tessarom"));
    EXPECT_FALSE(store.lcdTypeSetting().has_value());
    store.writeDeviceColours(true);
    EXPECT_TRUE(ProfileStore::settingsFile(QStringLiteral("tessarom")).startsWith(now.path()));
    EXPECT_TRUE(QFileInfo::exists(ProfileStore::settingsFile(QStringLiteral("tessarom"))));
    EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    if (saved.isNull())
        ::unsetenv("XDG_CONFIG_HOME");
    else
        ::setenv("XDG_CONFIG_HOME", saved.constData(), 1);
}
