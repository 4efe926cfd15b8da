// SPDX-License-Identifier: MIT
// What the session puts on the LCD frame: the selected icon's picture, a message composed
// from its slots, the message playing, and the pictures on it for the file watcher.
#include "session/editorsession.h"

#include <algorithm>

namespace tessarom {

// Draws into the session's workspace either one icon's picture or a whole composed message, and
// works out which picture files the frame depends on. Two fields steer it: m_playedMessage, which
// above 0 takes precedence over the mode and the selection, and m_lastIconSelection, the result of
// the last icon drawn here. view.composite is set before each draw, 1 for a message and 0 for a
// single icon. A changed file leads to a redraw only when picturesShown lists its path.
void EditorSession::showIconPicture(int n)
{
    m_workspace.view.composite = 0;
    m_lastIconSelection =
        selectIconPicture(m_workspace.ctx, m_workspace.descriptor, image(), rootDir(), n);
    if (m_lastIconSelection.hasPicture) {
        if (m_lastIconSelection.result.status != DecodeStatus::Decoded)
            logUnshownPicture({m_lastIconSelection.fullPath, m_lastIconSelection.result});
        emit previewRequested(m_lastIconSelection.fullPath);
    }
}

void EditorSession::logUnshownPicture(const UnshownPicture& picture)
{
    const QString reason = picture.result.reason.isEmpty()
                               ? QStringLiteral("not a picture the readers can decode")
                               : picture.result.reason;
    m_log.AppendLog(QStringLiteral("cannot show %1: %2\r\n").arg(picture.path, reason).toUtf8());
}

QStringList EditorSession::picturesShown() const
{
    QStringList paths;
    const int message = m_playedMessage > 0 ? m_playedMessage : current();
    if (m_playedMessage == 0 && mode() == kIconMode) {
        if (m_lastIconSelection.hasPicture)
            paths.append(m_lastIconSelection.fullPath);
    } else if ((m_playedMessage > 0 || mode() == kMessageMode) &&
               ParameterImage::isMessage(message)) {
        // The icon count comes from the image, so it is capped at the number of slots a message
        // has before the slots are read.
        const int total = std::min<int>(image().messageTotalIcons(message), layout::kMsgSlots);
        for (int k = 0; k < total; ++k) {
            const QString path =
                iconPictureFullPath(image(), rootDir(), image().messageIcon(message, k));
            // Two slots may show the same picture; its path is listed once, and slots without a
            // path are left out.
            if (!path.isEmpty() && !paths.contains(path))
                paths.append(path);
        }
    }
    return paths;
}

void EditorSession::showChangedPicture(const QString& path)
{
    if (!picturesShown().contains(path))
        return;
    if (m_playedMessage > 0 || mode() == kMessageMode) {
        m_workspace.view.composite = 1;
        const int message = m_playedMessage > 0 ? m_playedMessage : current();
        for (const UnshownPicture& picture :
             composeMessage(m_workspace.ctx, m_workspace.descriptor, image(), rootDir(), message))
            logUnshownPicture(picture);
        return;
    }
    showIconPicture(current());
}

void EditorSession::redrawMessage()
{
    if (mode() != kMessageMode)
        return;
    m_workspace.view.composite = 1;
    composeMessage(m_workspace.ctx, m_workspace.descriptor, image(), rootDir(), current());
}

void EditorSession::showMessageFrame(int m)
{
    m_playedMessage = m;
    m_workspace.view.composite = 1;
    composeMessage(m_workspace.ctx, m_workspace.descriptor, image(), rootDir(), m);
}

void EditorSession::redrawSelection()
{
    // Cleared first, so that picturesShown follows the mode and the selection again instead of the
    // message played before.
    m_playedMessage = 0;
    if (mode() == kMessageMode) {
        m_workspace.view.composite = 1;
        composeMessage(m_workspace.ctx, m_workspace.descriptor, image(), rootDir(), current());
    } else if (mode() == kIconMode) {
        m_workspace.view.composite = 0;
        selectIconPicture(m_workspace.ctx, m_workspace.descriptor, image(), rootDir(), current());
    }
}

void EditorSession::showNoRecord()
{
    m_playedMessage = 0;
    // An empty selection keeps picturesShown from naming the previous icon's file, so a change of
    // that file no longer draws over the cleared frame.
    m_lastIconSelection = IconSelection{};
    m_workspace.view.composite = 0;
    m_workspace.view.pictureWidth = 0;
    m_workspace.view.pictureHeight = 0;
    ClearFrame(m_workspace.ctx);
}

} // namespace tessarom
