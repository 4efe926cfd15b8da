// SPDX-License-Identifier: MIT
#pragma once

#include "flash/buildreport.h"
#include "flash/flashbuild.h"

#include <QObject>
#include <QString>
#include <cstdint>

namespace tessarom {

class DeviceSync;
class LogModel;
class ProjectDocument;
class Prompter;
class RecordCursor;
struct PictureWorkspace;

// The text of the box after "GET BIN": the report line, the icons not stored (the first
// five), the file written and the CRC-32 of its image.
QString buildReportMessage(const FlashBuildResult& result, const QString& path,
                           std::uint32_t imageCrc32);

// "GET BIN": the pass over every icon of the document into the flash image, the file it
// writes and the report shown after it, kept with the flash map's data.
class BuildRunner : public QObject
{
    Q_OBJECT
public:
    BuildRunner(PictureWorkspace& workspace, ProjectDocument& document, RecordCursor& cursor,
                DeviceSync& device, LogModel& log, QObject* parent = nullptr);

    // Where the report and write errors go; null shows nothing.
    void setPrompter(Prompter* prompter) { m_prompter = prompter; }

    bool building() const { return m_building; }
    // Before the dialogs: the data area is filled, so also when the save dialog is cancelled.
    void prepare();
    // The pass, in icon mode. shown is told about every selection after the runner's own
    // steps (the current record, the sync report). Reloads and device changes wait meanwhile.
    FlashBuildResult build(const BuildIconObserver& shown = {});
    // Logs the icons not stored, writes the file and shows the report, with a "Flash map"
    // button; true when that button closed it (lastBuildReport() then holds the build).
    bool writeOutput(const FlashBuildResult& result, const QString& path);

    // The last build that wrote its file, as it was right after the pass.
    const BuildReport& lastBuildReport() const { return m_lastBuild; }
    // The report line of the last build that showed its report.
    const QString& lastReport() const { return m_lastReport; }
    // The flash image the selections and the passes store pictures in.
    const FlashImage& flashImage() const;

signals:
    // The picture of the last icon of a pass, once it has ended.
    void previewRequested(const QString& path);

private:
    PictureWorkspace& m_workspace;
    ProjectDocument& m_document;
    RecordCursor& m_cursor;
    DeviceSync& m_device;
    LogModel& m_log;
    Prompter* m_prompter = nullptr;
    bool m_building = false;
    BuildReport m_lastBuild;
    QString m_lastReport;
};

} // namespace tessarom
