// SPDX-License-Identifier: MIT
// Changes of the pictures in view, reported once each and only after they have settled.
#include "app/picturewatcher.h"
#include "eventloopapp.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace tessarom;
using namespace tessarom::test;

namespace {

void rewriteFile(const QString& path, const QByteArray& bytes,
                 QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    ASSERT_TRUE(file.open(mode));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The watcher on a clock the test moves; the folder's own notices also arrive.
class PictureWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_dir.filePath(QStringLiteral("a.bmp"));
        rewriteFile(m_path, "first");
        m_watcher.setClock([this] { return m_now; });
        m_watcher.setPaths({m_path, QString()});
    }
    // Moves the clock by ms and lets the watcher look.
    void advance(qint64 ms)
    {
        m_now += ms;
        m_watcher.poll();
    }

    EventLoopApp m_app;
    QTemporaryDir m_dir;
    QString m_path;
    qint64 m_now = 1000;
    PictureWatcher m_watcher;
    QSignalSpy m_changed{&m_watcher, &PictureWatcher::fileChanged};
};

TEST_F(PictureWatcherTest, AChangeIsReportedOnceAfterItSettles)
{
    EXPECT_EQ(m_watcher.paths(), QStringList{m_path});
    rewriteFile(m_path, "second, longer");
    m_watcher.notice(m_path);
    advance(PictureWatcher::kSettleMs - 1);
    EXPECT_EQ(m_changed.size(), 0);
    advance(1);
    ASSERT_EQ(m_changed.size(), 1);
    EXPECT_EQ(m_changed.at(0).at(0).toString(), m_path);
    EXPECT_FALSE(m_watcher.settling());
    // A second notice of the same change is not a second change.
    m_watcher.notice(m_path);
    advance(PictureWatcher::kSettleMs);
    EXPECT_EQ(m_changed.size(), 1);
}

TEST_F(PictureWatcherTest, AFileStillBeingWrittenIsNotReportedUntilItStops)
{
    m_watcher.notice(m_path);
    // Every look finds it grown: no report, however long the writer takes.
    for (int i = 0; i < 20; ++i) {
        rewriteFile(m_path, QByteArray(100, 'x'), QIODevice::Append);
        advance(PictureWatcher::kSettleMs / 2 + 50);
        ASSERT_EQ(m_changed.size(), 0) << "look " << i;
    }
    advance(PictureWatcher::kSettleMs - 1);
    EXPECT_EQ(m_changed.size(), 0);
    advance(1);
    EXPECT_EQ(m_changed.size(), 1);
}

TEST_F(PictureWatcherTest, ReplacedRemovedAndUnwatchedFiles)
{
    const struct
    {
        const char* name;
        std::function<void()> change;
        int reports;
    } cases[] = {
        {"nothing changed", [] {}, 0},
        {"replaced by a rename, same size",
         [&] {
             const QString temp = m_dir.filePath(QStringLiteral("a.bmp.tmp"));
             rewriteFile(temp, "FIRST");
             ASSERT_EQ(::rename(QFile::encodeName(temp).constData(),
                                QFile::encodeName(m_path).constData()),
                       0);
         },
         1},
        {"removed", [&] { QFile::remove(m_path); }, 1},
        {"made again", [&] { rewriteFile(m_path, "third"); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_changed.clear();
        c.change();
        m_watcher.notice(m_dir.path()); // the folder's notice
        m_watcher.notice(m_path);
        advance(PictureWatcher::kSettleMs);
        EXPECT_EQ(m_changed.size(), c.reports);
    }
    // A file no longer in view is not reported.
    m_watcher.setPaths({});
    m_changed.clear();
    rewriteFile(m_path, "fourth, not watched");
    m_watcher.notice(m_path);
    advance(PictureWatcher::kSettleMs);
    EXPECT_EQ(m_changed.size(), 0);
    EXPECT_FALSE(m_watcher.settling());
}

// The system's notices, on the real clock: a file changed in place and then replaced by a
// rename (as image editors save) is seen each time.
TEST(PictureWatcherSystem, SeesWritesAndRenamesOnDisk)
{
    EventLoopApp app;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.png"));
    rewriteFile(path, "one");
    PictureWatcher watcher;
    watcher.setPaths({path});
    QSignalSpy changed(&watcher, &PictureWatcher::fileChanged);
    rewriteFile(path, "two, in place");
    ASSERT_TRUE(changed.wait(10000));
    const QString temp = dir.filePath(QStringLiteral("b.png.new"));
    for (const char* content : {"three, renamed over", "four, renamed over again"}) {
        rewriteFile(temp, content);
        ASSERT_EQ(
            ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()), 0);
        const int before = static_cast<int>(changed.size());
        ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() > before; }, 10000)) << content;
    }
}

} // namespace
