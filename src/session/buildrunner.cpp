// SPDX-License-Identifier: MIT
#include "session/buildrunner.h"

#include "app/logmodel.h"
#include "app/outputguard.h"
#include "app/profilestore.h"
#include "app/prompter.h"
#include "flash/flashoutput.h"
#include "flash/imageforms.h"
#include "flash/pictureworkspace.h"
#include "project/projectlock.h"
#include "session/devicesync.h"
#include "session/projectdocument.h"
#include "session/recordcursor.h"

#include <QCoreApplication>

namespace tessarom {

QString buildReportMessage(const FlashBuildResult& result, const QString& path,
                           std::uint32_t imageCrc32)
{
    QString text = result.report;
    if (!result.notStored.empty()) {
        constexpr std::size_t kShown = 5;
        text += QStringLiteral("\n%1 icons not stored:").arg(result.notStored.size());
        for (std::size_t i = 0; i < result.notStored.size() && i < kShown; ++i)
            text += QStringLiteral("\nicon %1: %2")
                        .arg(result.notStored[i].number)
                        .arg(result.notStored[i].reason);
        text += QStringLiteral("\n(all in the log)");
    }
    return text + QStringLiteral("\nWritten to %1\nCRC-32 %2").arg(path, crc32Text(imageCrc32));
}

BuildRunner::BuildRunner(PictureWorkspace& workspace, ProjectDocument& document,
                         RecordCursor& cursor, DeviceSync& device, LogModel& log, QObject* parent)
    : QObject(parent), m_workspace(workspace), m_document(document), m_cursor(cursor),
      m_device(device), m_log(log)
{
}

const FlashImage& BuildRunner::flashImage() const
{
    return *m_workspace.flash;
}

void BuildRunner::prepare()
{
    m_workspace.flash->fillData(0xFF);
}

FlashBuildResult BuildRunner::build(const BuildIconObserver& shown)
{
    m_building = true;
    m_document.holdReload(true);
    m_device.hold(true);
    // The programmer hears of every icon as it goes by; the row's cells and the preview,
    // which nobody sees change during the pass, show the last one once it has ended.
    QString lastPicture;
    FlashBuildResult result =
        runFlashBuild(m_workspace.ctx, m_workspace.descriptor, m_document.image(),
                      m_document.rootDir(), [&](int n, const IconSelection& selection) {
                          m_cursor.setNumber(n);
                          m_device.sendSyncReport(m_cursor.number());
                          if (selection.hasPicture)
                              lastPicture = selection.fullPath;
                          if (shown)
                              shown(n, selection);
                      });
    m_cursor.showIconRecord(m_cursor.number());
    if (!lastPicture.isEmpty())
        emit previewRequested(lastPicture);
    m_building = false;
    m_document.holdReload(false);
    m_device.hold(false);
    return result;
}

bool BuildRunner::writeOutput(const FlashBuildResult& result, const QString& path)
{
    for (const IconNotStored& icon : result.notStored)
        m_log.AppendLog(QStringLiteral("icon %1 not stored: %2: %3\r\n")
                            .arg(icon.number)
                            .arg(icon.path, icon.reason)
                            .toUtf8());
    // The image never takes the place of what the build read, whatever the user answered to
    // the question whether to overwrite it.
    OutputGuard guard;
    guard.addOutput(QStringLiteral("the image"), path);
    guard.addInput(QStringLiteral("the project"), m_document.path());
    guard.addInput(QStringLiteral("the project's lock file"),
                   ProjectLock::lockPathFor(m_document.path()));
    for (const BuildInput& picture : result.inputs)
        guard.addInput(QStringLiteral("icon %1's picture").arg(picture.number), picture.path,
                       picture.file);
    guard.addInput(QStringLiteral("the settings file"),
                   ProfileStore::settingsFile(QCoreApplication::applicationName()));
    if (const auto clash = guard.check()) {
        if (m_prompter)
            m_prompter->message(clash->message);
        return false;
    }
    QString error;
    if (!writeFlashOutput(*m_workspace.flash, result.finalAddr, path, &error)) {
        if (m_prompter)
            m_prompter->message(error);
        return false;
    }
    // Taken now: the next icon-mode selection stores its picture again and may move entries.
    m_lastBuild = makeBuildReport(m_document.image(), *m_workspace.flash, result, path);
    // The checksum of the image's bytes as a .bin holds them, also for a .hex. The box shows
    // only the CRC-32; the SHA-256 would cost more than the whole build.
    m_lastBuild.imageCrc32 = crc32BinForm(*m_workspace.flash, result.finalAddr, false);
    if (!outputShowsReport(outputKindForPath(path)))
        return false;
    m_lastReport = result.report;
    return m_prompter &&
           m_prompter->messageWithAction(buildReportMessage(result, path, m_lastBuild.imageCrc32),
                                         QStringLiteral("Flash map"));
}

} // namespace tessarom
