// SPDX-License-Identifier: MIT
#include "app/profilestore.h"
#include "project/parameterimage.h"
#include "session/editorsession.h"
#include "ui/ctessaromdlg.h"
#include "ui/lcd/cimagedialog.h"
#include "ui/messageplayer.h"

#include <algorithm>

namespace tessarom {

void CTESSAROMDlg::connectPlayback()
{
    m_player = new MessagePlayer(this);
    connect(m_player, &MessagePlayer::show, this, [this](int m, int count) {
        m_session->showMessageFrame(m);
        if (m_lcdDialog)
            m_lcdDialog->setPlayback(QStringLiteral("message %1/%2").arg(m).arg(count));
        // The pictures of the message on the LCD are the ones watched.
        followShownPictures();
    });
    connect(m_player, &MessagePlayer::stopped, this, [this] {
        if (m_lcdDialog)
            m_lcdDialog->setPlayback(QString());
        m_session->endMessageFrames();
        if (m_redrawAfterPlayback)
            m_session->redrawSelection();
        followShownPictures();
    });
}

void CTESSAROMDlg::connectLcdPlayback()
{
    m_lcdDialog->setTimerUnit(m_session->profile().timerUnitSetting());
    connect(m_lcdDialog, &CIMageDialog::playRequested, this, &CTESSAROMDlg::onPlayMessages);
    connect(m_lcdDialog, &CIMageDialog::stopRequested, this, [this] { stopPlayback(true); });
    connect(m_lcdDialog, &CIMageDialog::timerUnitChosen, this, [this](int milliseconds) {
        m_session->setTimerUnit(milliseconds);
        m_player->setUnit(milliseconds);
    });
}

void CTESSAROMDlg::onPlayMessages()
{
    if (m_player->playing()) {
        stopPlayback(true);
        return;
    }
    const ParameterImage& image = m_session->document().image();
    const int count = std::min<int>(image.MessageCount(), layout::kMaxMessage);
    if (count == 0 || !m_lcdDialog) {
        m_session->appendLog("no messages to play\n");
        return;
    }
    OnShowLcd();
    m_player->start(
        count, [this](int m) { return m_session->document().image().messageTimerDuration(m); },
        m_lcdDialog->timerUnit());
}

void CTESSAROMDlg::stopPlayback(bool redraw)
{
    m_redrawAfterPlayback = redraw;
    m_player->stop();
    m_redrawAfterPlayback = false;
}

} // namespace tessarom
