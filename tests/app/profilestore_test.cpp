// SPDX-License-Identifier: MIT
#include "app/profilestore.h"

#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace tessarom;

namespace {

// Every test gets its own configuration folder.
class ProfileStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // QSettings on Unix takes the user's folder from XDG_CONFIG_HOME, so the variable is set
        // here, before a test body creates its first settings object.
        ASSERT_TRUE(m_dir.isValid());
        ::setenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit().constData(), 1);
    }
    // Reads the stored values without going through ProfileStore, so a test sees what was really
    // written. The object is built directly in the caller's place, as QSettings cannot be copied.
    QSettings raw() const
    {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                         QString::fromUtf8(ProfileStore::kOrganisation),
                         QStringLiteral("tessarom"));
    }
    QTemporaryDir m_dir;
};

TEST_F(ProfileStoreTest, RootDirFallsBackToExecutableFolderWithoutWritingIt)
{
    ProfileStore store(QStringLiteral("tessarom"));
    // The closing slash is dropped from the fallback, and the lookup leaves the key absent. Once a
    // folder is stored, it wins over the argument.
    EXPECT_EQ(ResolveRootDir(store, QStringLiteral("/opt/tessarom/bin/")),
              QStringLiteral("/opt/tessarom/bin"));
    EXPECT_FALSE(raw().contains(QStringLiteral("TESSAROM/ROOTDIR")));
    store.writeRootDir(QStringLiteral("/data/Tessarom"));
    EXPECT_EQ(ResolveRootDir(store, QStringLiteral("/opt")), QStringLiteral("/data/Tessarom"));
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

} // namespace
