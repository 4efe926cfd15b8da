// SPDX-License-Identifier: MIT
#include "app/postedmessage.h"
#include "device/devicelink.h"
#include "flash/flashbuild.h"
#include "flash/flashoutput.h"
#include "ui/ctessaromdlg.h"
#include "ui/uiprompter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QProgressDialog>
#include <QTableWidget>
#include <utility>

namespace tessarom {

namespace {
constexpr const char* kSaveFilter = "Binary(*.bin);;Inter Hex(*.hex)";
constexpr int kProgressEvery = 16; // icons between looks at the clock
} // namespace

void CTESSAROMDlg::OnGetBin()
{
    BuildFlashImage();
}

void CTESSAROMDlg::BuildFlashImage()
{
    if (m_building)
        return;
    OnShowLcd();
    FlashBuild build(FlashImage::shared(), m_pass);
    build.prepare();
    QString path;
    if (!RunBuildDialogs(&path))
        return;
    m_msgMode = 0;
    UpdateData(false);
    OnMsgMode();
    RunBuildPass(build);
    ReportNotStored(build);
    WriteBuildOutput(build, path);
}

bool CTESSAROMDlg::RunBuildDialogs(QString* path)
{
    int type = kFileTypeBin;
    const QString chosen = prompter().getSaveFileName(QString::fromLatin1(kSaveFilter), &type);
    if (chosen.isEmpty())
        return false;
    *path = ApplyExtensionRule(chosen, type);
    if (QFileInfo::exists(*path) &&
        !prompter().question(QStringLiteral("%1 Already Exsits, Overwrite it?").arg(*path),
                             QStringLiteral("File over write")))
        return false;
    return true;
}

void CTESSAROMDlg::RunBuildPass(FlashBuild& build)
{
    m_recordCount = m_recordList->count();
    const int n = m_recordCount;
    m_building = true;
    build.beginPass();
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> progress;
    // The lists show the last icon when the pass ends; nothing in between needs painting.
    m_list->setUpdatesEnabled(false);
    m_recordList->setUpdatesEnabled(false);
    for (int i = 0; i < n; ++i) {
        SetRecordListRow(i);
        OnSelChangeRecordList();
        build.noteIcon(i + 1, m_lastIconSelection);
        if ((i + 1) % kProgressEvery == 0)
            ShowBuildProgress(progress, clock.elapsed(), i + 1, n);
    }
    build.endPass();
    m_list->setUpdatesEnabled(true);
    m_recordList->setUpdatesEnabled(true);
    progress.reset();
    m_building = false;
    ReplayDeferred();
}

void CTESSAROMDlg::ShowBuildProgress(std::unique_ptr<QProgressDialog>& progress, qint64 elapsedMs,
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

void CTESSAROMDlg::ReplayDeferred()
{
    const QList<QEvent*> messages = std::exchange(m_deferredMessages, {});
    for (QEvent* message : messages)
        QCoreApplication::postEvent(this, message);
    const QList<QPair<int, QString>> changes = std::exchange(m_pendingDeviceChanges, {});
    for (const auto& change : changes)
        OnDeviceChange(change.first, change.second);
}

void CTESSAROMDlg::ReportNotStored(const FlashBuild& build)
{
    for (const IconNotStored& icon : build.notStored())
        AppendLog(QStringLiteral("icon %1 not stored: %2: %3\r\n")
                      .arg(icon.number)
                      .arg(icon.path, icon.reason)
                      .toUtf8());
}

void CTESSAROMDlg::WriteBuildOutput(const FlashBuild& build, const QString& path)
{
    QString error;
    if (!WriteFlashOutput(FlashImage::shared(), build.finalAddr(), path, &error)) {
        prompter().message(error);
        return;
    }
    if (!OutputShowsReport(OutputKindForPath(path)))
        return;
    m_scratch = build.report();
    prompter().message(m_scratch);
}

} // namespace tessarom
