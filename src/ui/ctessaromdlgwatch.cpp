// SPDX-License-Identifier: MIT
// Pictures changed on disk by another program (an image editor's save) are shown again: the
// LCD, the preview and the thumbnails of the pictures in view.
#include "app/picturewatcher.h"
#include "session/editorsession.h"
#include "ui/ctessaromdlg.h"
#include "ui/recordthumbnails.h"

#include <QListWidget>
#include <QScrollBar>
#include <QTimer>

namespace tessarom {

void CTESSAROMDlg::watchShownPictures()
{
    m_pictureWatcher = new PictureWatcher(this);
    connect(m_pictureWatcher, &PictureWatcher::fileChanged, this,
            &CTESSAROMDlg::onPictureFileChanged);
    // What is in view changes in bursts (a refill selects, scrolls and repaints): the watch
    // follows once the burst is over.
    m_watchUpdate = new QTimer(this);
    m_watchUpdate->setSingleShot(true);
    m_watchUpdate->setInterval(0);
    connect(m_watchUpdate, &QTimer::timeout, this, &CTESSAROMDlg::updateWatchedPictures);
    const auto later = [this] { followShownPictures(); };
    connect(m_session, &EditorSession::previewRequested, this, later);
    connect(m_session, &EditorSession::projectChanged, this, later);
    connect(&m_session->cursor(), &RecordCursor::cellsReset, this, later);
    connect(&m_session->cursor(), &RecordCursor::recordListChanged, this, later);
    connect(m_recordList->verticalScrollBar(), &QScrollBar::valueChanged, this, later);
    updateWatchedPictures();
}

void CTESSAROMDlg::followShownPictures()
{
    if (m_watchUpdate)
        m_watchUpdate->start();
}

void CTESSAROMDlg::updateWatchedPictures()
{
    QStringList paths = m_session->picturesShown();
    for (const QString& path : m_thumbnails->visiblePaths())
        if (!paths.contains(path))
            paths.append(path);
    m_pictureWatcher->setPaths(paths);
}

void CTESSAROMDlg::onPictureFileChanged(const QString& path)
{
    AppendLog(QStringLiteral("%1 was changed on disk: shown again\r\n").arg(path).toUtf8());
    m_thumbnails->pictureChanged(path);
    m_session->showChangedPicture(path);
}

} // namespace tessarom
