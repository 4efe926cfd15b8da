// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class QFileSystemWatcher;

namespace tessarom {

// Tells when one of a set of files (the pictures in view) has been changed on disk by
// another program, once the change has settled: the file's size, time and identity must
// stay the same for settleMs before it is reported, so a file still being written is never
// read half-way. A file replaced by a rename (as editors save) or removed and made again is
// seen through its folder. Each change is reported once.
class PictureWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSettleMs = 200;
    static constexpr int kPollMs = 40;

    explicit PictureWatcher(QObject* parent = nullptr);
    ~PictureWatcher() override;

    // The files to watch from now on; others are let go. Each starts from how it is now.
    void setPaths(const QStringList& paths);
    QStringList paths() const;

    // For tests: the clock in milliseconds, and one look at the files waiting to settle.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    void poll();
    // Something may have changed at path (a watched file or its folder).
    void notice(const QString& path);
    bool settling() const { return !m_pending.isEmpty(); }

signals:
    void fileChanged(const QString& path);

private:
    struct Stamp
    {
        bool exists = false;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        quint64 inode = 0;
        quint64 device = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Pending
    {
        Stamp seen;
        qint64 since = 0;
    };
    static Stamp stampOf(const QString& path);
    void noticeFolder(const QString& folder);
    void rewatch(const QString& path);

    QFileSystemWatcher* m_watcher;
    QHash<QString, Stamp> m_reported; // path -> how it was when last shown
    QHash<QString, Pending> m_pending;
    QTimer m_poll;
    std::function<qint64()> m_clock;
};

} // namespace tessarom
