// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <utility>

class QFileInfo;
class QListWidget;
class QListWidgetItem;

namespace tessarom {

// Small pictures before the icon list's entries. Only the rows in view are decoded, one per
// turn of the event loop so the window stays responsive, and each file once while it keeps
// its size and times; the entries' texts stay as they are. Each paint of the list looks at
// the files of the rows in view again, so a picture changed on disk shows at the next
// repaint.
class RecordThumbnails : public QObject
{
    Q_OBJECT
public:
    static constexpr QSize kSize{24, 16};

    // path gives the full picture path of icon n, empty when it has none.
    RecordThumbnails(QListWidget* list, std::function<QString(int n)> path);

    // On: every entry gets room for a thumbnail and the rows in view are queued; off: the
    // entries go without (message mode).
    void setEnabled(bool enabled);
    bool enabled() const { return m_enabled; }
    // The list was refilled: its rows in view are queued again.
    void refresh();
    // Queues the rows in view whose picture file changed, or whose icon names another file,
    // since their thumbnail was made; true when there were any.
    bool recheck();
    // The picture file at path was changed on disk: the rows in view showing it are decoded
    // again, even where its size and times look as before.
    void pictureChanged(const QString& path);
    // The picture files of the rows in view.
    QStringList visiblePaths() const;
    // Decodes every queued row now (tests and benchmarks).
    void finish();
    int decodedFiles() const { return m_decoded; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // A file as it was when its thumbnail was made; a rewrite or a replacement changes it.
    struct Stamp
    {
        QDateTime modified;
        QDateTime changed;
        qint64 size = -1;
        bool operator==(const Stamp&) const = default;
    };
    struct Cached
    {
        Stamp stamp;
        QIcon icon;
    };

    static Stamp stampOf(const QFileInfo& info);

    void queueVisibleRows();
    // The first and last row in view.
    std::pair<int, int> visibleRows() const;
    void decodeNext();
    QIcon thumbnail(const QString& path);

    QListWidget* m_list;
    QObject* m_viewport; // the list's, filtered
    std::function<QString(int)> m_path;
    QHash<QString, Cached> m_cache;
    QList<QListWidgetItem*> m_queue;
    QTimer m_timer;
    QIcon m_blank;
    bool m_enabled = false;
    int m_decoded = 0;
};

} // namespace tessarom
