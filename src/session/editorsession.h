// SPDX-License-Identifier: MIT
#pragma once

#include "app/logmodel.h"
#include "app/prompter.h"
#include "flash/buildreport.h"
#include "flash/flashbuild.h"
#include "flash/pictureworkspace.h"
#include "flash/selection.h"
#include "project/parameterimage.h"
#include "session/listcells.h"
#include "session/projectdocument.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace tessarom {

class DeviceLink;
class DeviceNotifier;
class HidBackend;
class ProfileStore;

// The box after "GET BIN": the report line, the icons not stored (the first five), the file.
QString BuildReportMessage(const FlashBuildResult& result, const QString& path);

// The editor around the open document: the mode, the current record, the picture workspace
// (buffers, flash image, LCD view, build pass) and the device link. It offers the operations
// the main window's commands run and signals what they changed; it never touches a widget.
class EditorSession : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIconColumns = 6;
    static constexpr int kMessageColumns = 3;

    explicit EditorSession(QObject* parent = nullptr);
    ~EditorSession() override;
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    // Where the messages the user must see go; null shows nothing.
    void SetPrompter(Prompter* prompter);
    Prompter* prompter() const { return m_prompter; }
    // The LCD surface that paints the frame; null while there is none.
    void SetRepaintSink(RepaintSink* sink);
    // A new LCD surface starts from a fresh view of the frame.
    void ResetView() { m_workspace.view = LcdViewState{}; }

    // Start-up, in this order.
    void OpenProfile(const QString& applicationName);
    // rootOverride (this run only) and projectOverride win over the profile and the
    // project location rule; a fallback of that rule is noted in the log.
    void ResolveRootDirectory(const QString& executableDir, const QString& rootOverride,
                              const QString& projectOverride);
    bool LoadParameterFile();
    // Record 1 is current and the icon view shows one empty row; nothing is loaded.
    void StartAtFirstRecord();
    void StartDeviceLink(std::unique_ptr<HidBackend> backend, bool deviceEvents,
                         QObject* mainWindow);

    // The open project, its file and its history.
    ProjectDocument& document() { return m_document; }
    const ProjectDocument& document() const { return m_document; }

    // One opening of a cell editor is one step: Begin when it opens, End when it closes;
    // keep false (Escape) puts back the record as it was when the editor opened.
    void BeginCellEdit();
    void EndCellEdit(bool keep);

    // "Delete" would remove a record (something is selected and the table is not empty).
    bool CanDeleteRecord() const;
    // The question "Delete" asks, naming the record and, for an icon, the messages showing it.
    QString DeleteQuestion() const;

    const QString& rootDir() const { return m_document.rootDir(); }
    int mode() const { return m_msgMode; }
    bool sync() const { return m_sync != 0; }
    void SetSync(bool on) { m_sync = on ? 1 : 0; }
    std::uint16_t currentNumber() const { return m_currentNumber; }
    const LogModel& log() const { return m_log; }
    void appendLog(const QByteArray& utf8) { m_log.AppendLog(utf8); }
    // The settings kept between runs.
    const ProfileStore& profile() const { return *m_profile; }
    int readLcdTypeAtStartup();
    void setLcdType(int type);
    void setDeviceColours(bool on);
    PictureWorkspace& workspace() { return m_workspace; }
    const PictureDescriptor& descriptor() const { return m_workspace.descriptor; }
    DeviceLink* deviceLink() const { return m_device.get(); }
    DeviceNotifier* deviceNotifier() const { return m_notifier.get(); }
    // The report of the last build that wrote a ".bin" file.
    const QString& lastReport() const { return m_scratch; }
    const IconSelection& lastIconSelection() const { return m_lastIconSelection; }
    bool building() const { return m_building; }

    // The list view's cells, and the cell the last click in icon mode hit.
    const ListCells& cells() const { return m_cells; }
    int clickRow() const { return m_clickRow; }
    int clickColumn() const { return m_clickColumn; }
    void SetClickCell(int row, int column);
    // An editor wrote text into a cell; the record follows at the next OnCellEdited.
    void SetCellText(int row, int column, const QString& text);

    // The record list of the current mode: its entry count and texts, record i at i - 1.
    int RecordListCount() const;
    QStringList RecordListEntries() const;

    // The selection operation: selectedIndex is the record list's selected entry (-1: none).
    void OnSelChangeRecordList(int selectedIndex);
    // The data side of the mode switch; the selection operation follows it.
    void OnMsgMode(int mode);
    // Writes the cells back into the current record.
    void OnCellEdited();
    // The cells show the current record as stored again (after an edit, whatever was typed).
    void ShowStoredCells();
    // Message mode: the current message composed again on the LCD from its slots as they are
    // now (after an edit of its cells); the cells themselves are left alone.
    void RedrawMessage();
    // chosen false: the file dialog was cancelled. 1 when the tail ran, 0 when refused.
    int OnPictureChosen(bool chosen, const QString& path);
    // The number "New Icon" offers, or 0 after the no-mode message.
    int NewRecordNumber();
    // "New Icon" after the record editor's OK; true when the record was added.
    bool OnNewRecord(int number, const QString& description);
    // Picture files dropped on the icon list: each becomes a new icon at 0, 0 named after
    // its file (cut to 8 characters), its path stored as a chosen picture's; one step of the
    // history for all. Icon mode only. Returns the number of the last icon added, 0 if none.
    int AddDroppedPictures(const QStringList& paths);
    // "Delete"; true when a record went.
    bool OnDeleteRecord();
    // The root directory chosen with "...": kept for the run and written to the profile.
    void OnBrowseRootDir(const QString& dir);
    // Loads the picture named in column 0 of row again (the list view's Up and Down keys).
    void ReloadRowPicture(int row);

    // "GET BIN": PrepareBuild before the dialogs, then, in icon mode, the pass and the
    // output. shown is told about every selection of the pass after the session's own steps
    // (the row, the preview, the sync report).
    void PrepareBuild();
    FlashBuildResult BuildFlashImage(const BuildIconObserver& shown = {});
    // Logs the icons not stored, writes the file and shows the report, with a "Flash map"
    // button; true when that button closed it (lastBuildReport() then holds the build).
    bool WriteBuildOutput(const FlashBuildResult& result, const QString& path);
    // The last build that wrote its file, as it was right after the pass.
    const BuildReport& lastBuildReport() const { return m_lastBuild; }

    // Arrival and removal of a device interface; they wait while a build runs.
    void OnDeviceChange(int eventType, const QString& interfacePath);

signals:
    // An undo or redo (or a reload) put the session at this record: the window shows it.
    void placeRestored(int mode, int number);
    // The cells took a new shape or new texts (a selection, a mode switch).
    void cellsReset();
    void cellChanged(int row, int column);
    void recordListChanged();
    void previewRequested(const QString& path);

private:
    // "cannot show <path>: <reason>" in the log, for a picture a selection could not draw.
    void LogUnshownPicture(const UnshownPicture& picture);
    void LogOutsideScreen(int icon, int x, int y, int width, int height, std::uint32_t screenWidth,
                          std::uint32_t screenHeight);
    void SetRootDir(const QString& dir);
    void RestorePlace(int mode, int number);
    const ParameterImage& image() const { return m_document.image(); }

    void SelectIconRecord(int n);
    void SelectMessageRecord(int m);
    void ShowIconRow(int n);
    void FillMessageRows(int m);
    void WriteCell(int row, int column, const QString& text);
    void ShowBuiltIcon(int n, const IconSelection& selection);
    void ReplayDeviceChanges();
    void Message(const QString& text) const;
    // The prompter messages and questions go to: the stand-in while none is set.
    Prompter& Prompts() { return m_prompter ? *m_prompter : m_noPrompter; }
    bool Ask(const QString& question)
    {
        return Prompts().question(question, QStringLiteral("TESSAROM"));
    }

    Prompter* m_prompter = nullptr;
    RecordingPrompter m_noPrompter; // stands in for a missing prompter
    LogModel m_log;
    std::unique_ptr<ProfileStore> m_profile;
    ProjectDocument m_document;
    QString m_paramPath; // the file LoadParameterFile opens
    int m_msgMode = 0;
    int m_sync = 0;
    std::uint16_t m_currentNumber = 0;
    PictureWorkspace m_workspace;
    IconSelection m_lastIconSelection;
    QString m_scratch;
    BuildReport m_lastBuild;
    ListCells m_cells;
    int m_clickRow = 0;
    int m_clickColumn = 0;
    std::unique_ptr<DeviceLink> m_device;
    std::unique_ptr<DeviceNotifier> m_notifier;
    bool m_building = false;
    QList<QPair<int, QString>> m_pendingDeviceChanges;
};

} // namespace tessarom
