// SPDX-License-Identifier: MIT
#include "ui/recordthumbnails.h"

#include <QEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalBlocker>

namespace tessarom {

namespace {

// Set on an entry once its thumbnail was looked for, with the file it was made from.
constexpr int kThumbnailDone = Qt::UserRole + 1;
// recheck compares this with the path the icon has now, which catches an icon that was pointed at
// another file.
constexpr int kThumbnailPath = Qt::UserRole + 2;

// The icon number of a "%6d-name" entry.
int entryNumber(const QListWidgetItem* item)
{
    // "    12-Logo" gives 12. Text that is not a number in those six characters gives 0.
    return item->text().left(6).trimmed().toInt();
}

} // namespace

// The list is the parent, so this object is destroyed with it. The zero-interval timer fires once
// per turn of the event loop, and each firing decodes one row. The viewport pointer is kept so
// that eventFilter can compare it without calling into the list.
RecordThumbnails::RecordThumbnails(QListWidget* list, std::function<QString(int n)> path)
    : QObject(list), m_list(list), m_viewport(list->viewport()), m_path(std::move(path))
{
    QPixmap blank(kSize);
    blank.fill(Qt::transparent);
    m_blank = QIcon(blank);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &RecordThumbnails::decodeNext);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &RecordThumbnails::queueVisibleRows);
    m_viewport->installEventFilter(this);
}

void RecordThumbnails::setEnabled(bool enabled)
{
    m_enabled = enabled;
    m_list->setIconSize(enabled ? kSize : QSize());
    refresh();
}

void RecordThumbnails::refresh()
{
    // The queue holds raw item pointers, and refilling a list deletes its items. After a refill
    // this must run before the next timer tick, which would otherwise use them.
    m_queue.clear();
    m_timer.stop();
    if (!m_enabled)
        return;
    {
        // One relayout for the whole list rather than a change signal for every row.
        const QSignalBlocker quiet(m_list->model());
        for (int row = 0; row < m_list->count(); ++row)
            m_list->item(row)->setIcon(m_blank);
    }
    // The view heard nothing of the new icons while the model's signals were blocked, so layout
    // and repaint are requested by hand. The layout comes before queueVisibleRows, which finds its
    // rows by position.
    m_list->doItemsLayout();
    m_list->viewport()->update();
    queueVisibleRows();
}

void RecordThumbnails::finish()
{
    while (!m_queue.isEmpty())
        decodeNext();
}

bool RecordThumbnails::eventFilter(QObject* watched, QEvent* e)
{
    // The list may be half destroyed when its viewport's last events arrive: compare only.
    if (watched == m_viewport && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
        queueVisibleRows();
    else if (watched == m_viewport && e->type() == QEvent::Paint)
        recheck();
    return QObject::eventFilter(watched, e);
}

// No item at the bottom edge means the entries end above it, so the last row of the list is taken.
// An empty list gives 0 and -1; the callers return before that.
std::pair<int, int> RecordThumbnails::visibleRows() const
{
    const QRect area = m_list->viewport()->rect();
    const QListWidgetItem* top = m_list->itemAt(area.topLeft());
    const QListWidgetItem* bottom = m_list->itemAt(area.bottomLeft());
    return {top ? m_list->row(top) : 0, bottom ? m_list->row(bottom) : m_list->count() - 1};
}

QStringList RecordThumbnails::visiblePaths() const
{
    QStringList paths;
    if (!m_enabled || m_list->count() == 0)
        return paths;
    const auto [first, last] = visibleRows();
    for (int row = first; row <= last && row < m_list->count(); ++row) {
        const QString path = m_path(entryNumber(m_list->item(row)));
        if (!path.isEmpty() && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

// Rows out of view need no handling here: the missing cache entry makes recheck queue them when
// the list is painted with them in view.
void RecordThumbnails::pictureChanged(const QString& path)
{
    // Without its cached stamp the file counts as changed at the recheck.
    m_cache.remove(path);
    recheck();
}

bool RecordThumbnails::recheck()
{
    if (!m_enabled || m_list->count() == 0)
        return false;
    const auto [first, last] = visibleRows();
    bool queued = false;
    for (int row = first; row <= last && row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        // Rows not yet decoded are left to queueVisibleRows, and queued ones will read the file
        // afresh anyway.
        if (!item->data(kThumbnailDone).toBool() || m_queue.contains(item))
            continue;
        const QString path = m_path(entryNumber(item));
        const QString shown = item->data(kThumbnailPath).toString();
        const auto cached = m_cache.constFind(path);
        // A row whose path is still empty is unchanged. Otherwise a different path, a missing
        // cache entry or a different stamp queues it; the old icon stays until decodeNext replaces
        // it.
        const bool changed =
            path != shown || (!path.isEmpty() && (cached == m_cache.constEnd() ||
                                                  cached->stamp != stampOf(QFileInfo(path))));
        if (changed) {
            m_queue.append(item);
            queued = true;
        }
    }
    if (queued)
        m_timer.start();
    return queued;
}

void RecordThumbnails::queueVisibleRows()
{
    if (!m_enabled || m_list->count() == 0)
        return;
    const QRect area = m_list->viewport()->rect();
    const QListWidgetItem* top = m_list->itemAt(area.topLeft());
    const QListWidgetItem* bottom = m_list->itemAt(area.bottomLeft());
    const int first = top ? m_list->row(top) : 0;
    const int last = bottom ? m_list->row(bottom) : m_list->count() - 1;
    for (int row = first; row <= last && row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        if (!item->data(kThumbnailDone).toBool() && !m_queue.contains(item))
            m_queue.append(item);
    }
    if (!m_queue.isEmpty())
        m_timer.start();
}

void RecordThumbnails::decodeNext()
{
    if (m_queue.isEmpty()) {
        m_timer.stop();
        return;
    }
    QListWidgetItem* item = m_queue.takeFirst();
    // Marked done whatever the decoding gives, so scrolling does not queue a row without a usable
    // picture again.
    item->setData(kThumbnailDone, true);
    const QString path = m_path(entryNumber(item));
    item->setData(kThumbnailPath, path);
    item->setIcon(path.isEmpty() ? m_blank : thumbnail(path));
    if (m_queue.isEmpty())
        m_timer.stop();
}

RecordThumbnails::Stamp RecordThumbnails::stampOf(const QFileInfo& info)
{
    // A missing file gets size -1, which keeps it apart from an empty one. The metadata time
    // catches a rewrite that puts the old modification time back.
    return {info.lastModified(), info.metadataChangeTime(), info.exists() ? info.size() : -1};
}

// Icons that share a file share its cache entry, so it is decoded once for all of them.
QIcon RecordThumbnails::thumbnail(const QString& path)
{
    const QFileInfo info(path);
    const Stamp stamp = stampOf(info);
    const auto cached = m_cache.constFind(path);
    if (cached != m_cache.constEnd() && cached->stamp == stamp)
        return cached->icon;
    QIcon icon = m_blank;
    // Regular files of a sane size only: a FIFO or device named like a picture would block.
    constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
    if (!info.isFile() || info.size() > kMaxFileSize) {
        // The blank result is cached too. Without an entry recheck would see a change at every
        // paint and queue the row again.
        m_cache.insert(path, {stamp, icon});
        return icon;
    }
    QImageReader reader(path);
    // Decoded no larger than the thumbnail where the format allows (JPEG scales while decoding).
    const QSize full = reader.size();
    if (full.isValid() && full.width() > 0 && full.height() > 0) {
        // A 320 x 240 picture becomes 21 x 16 and is drawn 1 pixel from the left of the 24 x 16
        // frame. A 1000 x 10 one would scale to a height of 0, which expandedTo raises to 1.
        reader.setScaledSize(full.scaled(kSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        const QImage image = reader.read();
        if (!image.isNull()) {
            QPixmap framed(kSize);
            framed.fill(Qt::transparent);
            QPainter painter(&framed);
            painter.drawImage((kSize.width() - image.width()) / 2,
                              (kSize.height() - image.height()) / 2, image);
            // Painting ends before the pixmap is copied into the icon.
            painter.end();
            icon = QIcon(framed);
            ++m_decoded;
        }
    }
    m_cache.insert(path, {stamp, icon});
    return icon;
}

} // namespace tessarom
