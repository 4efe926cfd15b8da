// SPDX-License-Identifier: MIT
#include "app/postedmessage.h"
#include "flash/flashoutput.h"
#include "project/recordediting.h"
#include "session/editorsession.h"
#include "ui/ctessaromdlg.h"
#include "ui/flashmapwindow.h"
#include "ui/recordview.h"
#include "ui/uiprompter.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <utility>

namespace tessarom {

namespace {
constexpr const char* kSaveFilter = "Binary(*.bin);;Inter Hex(*.hex)";
constexpr int kProgressEvery = 16; // icons between looks at the clock
} // namespace

void CTESSAROMDlg::BuildFlashImage()
{
    if (m_session->builds().building())
        return;
    OnShowLcd();
    m_session->builds().prepare();
    QString path;
    if (!runBuildDialogs(&path))
        return;
    // The mode switch to icon mode; its selection of no entry is the pass's first step.
    {
        const QSignalBlocker block(m_msgModeCheck);
        m_msgModeCheck->setChecked(false);
    }
    m_session->device().setSync(m_syncCheck->isChecked());
    m_session->OnMsgMode(kIconMode);
    ShowIconView();

    const int total = m_session->cursor().recordListCount();
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> progress;
    // The lists show the last icon when the pass ends; nothing in between needs painting.
    m_list->setUpdatesEnabled(false);
    m_recordList->setUpdatesEnabled(false);
    int lastRow = -1; // the pass always reports the mode switch, n = 0, first
    bool hadPicture = false;
    const FlashBuildResult result =
        m_session->builds().build([&](int n, const IconSelection& selection) {
            lastRow = n - 1;
            hadPicture = hadPicture || selection.hasPicture;
            if (n > 0 && n % kProgressEvery == 0)
                showBuildProgress(progress, clock.elapsed(), n, total);
        });
    // Where the pass ended, set once: moving the selection through every row cost more
    // than a tenth of a build.
    m_showLcdButton->setEnabled(true);
    setRecordListRow(lastRow);
    if (hadPicture)
        hideFileButton();
    m_list->setUpdatesEnabled(true);
    m_recordList->setUpdatesEnabled(true);
    progress.reset();
    replayDeferred();
    if (m_session->builds().writeOutput(result, path))
        showFlashMap();
}

void CTESSAROMDlg::showFlashMap()
{
    if (!m_flashMap) {
        m_flashMap = new FlashMapWindow(this);
        connect(m_flashMap, &FlashMapWindow::iconActivated, this, &CTESSAROMDlg::selectIconFromMap);
    }
    m_flashMap->setReport(m_session->builds().lastBuildReport());
    m_flashMap->show();
    m_flashMap->raise();
}

void CTESSAROMDlg::selectIconFromMap(int number)
{
    if (m_session->builds().building() || number < 1)
        return;
    if (m_msgModeCheck->isChecked()) {
        m_msgModeCheck->setChecked(false);
        OnMsgMode();
    }
    if (number > m_recordList->count()) // deleted since the build
        return;
    setRecordListRow(number - 1);
    OnSelChangeRecordList();
    m_recordList->scrollToItem(m_recordList->currentItem());
}

bool CTESSAROMDlg::runBuildDialogs(QString* path)
{
    int type = kFileTypeBin;
    // The folder of the last image written, at first the project's.
    const QString directory = m_lastOutputDir.isEmpty()
                                  ? QFileInfo(m_session->document().path()).absolutePath()
                                  : m_lastOutputDir;
    const QString chosen =
        prompter().getSaveFileName(QString::fromLatin1(kSaveFilter), directory, &type);
    if (chosen.isEmpty())
        return false;
    *path = applyExtensionRule(chosen, type);
    m_lastOutputDir = QFileInfo(*path).absolutePath();
    if (QFileInfo::exists(*path) &&
        !prompter().question(QStringLiteral("%1 Already Exsits, Overwrite it?").arg(*path),
                             QStringLiteral("File over write")))
        return false;
    return true;
}

void CTESSAROMDlg::showBuildProgress(std::unique_ptr<QProgressDialog>& progress, qint64 elapsedMs,
                                     int done, int total)
{
    if (elapsedMs < m_progressAfterMs)
        return;
    if (!progress) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("Building the flash image..."),
                                                     QString(), 0, total, this);
        progress->setWindowTitle(QStringLiteral("GET BIN"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
    }
    progress->setValue(done);
    // Only to paint the bar: user input waits until the pass is over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CTESSAROMDlg::replayDeferred()
{
    const QList<QEvent*> messages = std::exchange(m_deferredMessages, {});
    for (QEvent* message : messages)
        QCoreApplication::postEvent(this, message);
}

} // namespace tessarom
