// SPDX-License-Identifier: MIT
#pragma once

#include "app/logmodel.h"
#include "app/profilestore.h"
#include "app/prompter.h"
#include "flash/pictureworkspace.h"
#include "flash/selection.h"
#include "session/buildrunner.h"
#include "session/devicesync.h"
#include "session/projectdocument.h"
#include "session/recordcursor.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace tessarom {

class HidBackend;

// The frame the LCD window paints and lays out: shared with the pictures' context, which
// draws the selections into it.
struct LcdFrame
{
    PictureBuffers& buffers;
    LcdViewState& view;
};

// The editor around the open document: the cursor in it, the pictures on the LCD, the GET BIN
// runner and the programmer. It offers the operations the main window's commands run, each
// touching the parts it needs, and never touches a widget. The windows wire to the part they
// show: the document's history and title, the cursor's cells and record list, the runner's
// report, the device's link.
class EditorSession : public QObject
{
    Q_OBJECT
public:
    explicit EditorSession(QObject* parent = nullptr);
    ~EditorSession() override;
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    // Where the messages the user must see go; null shows nothing.
    void setPrompter(Prompter* prompter);
    Prompter* prompter() const { return m_prompter; }
    // The LCD surface that paints the frame; null while there is none.
    void setRepaintSink(RepaintSink* sink);
    // A new LCD surface starts from a fresh view of the frame.
    void resetView() { m_workspace.view = LcdViewState{}; }
    LcdFrame lcdFrame() { return {*m_workspace.buffers, m_workspace.view}; }

    // Start-up, in this order.
    void openProfile(const QString& applicationName);
    // rootOverride (this run only) and projectOverride win over the profile and the
    // project location rule; a fallback of that rule is noted in the log.
    void resolveRootDirectory(const QString& executableDir, const QString& rootOverride,
                              const QString& projectOverride);
    bool LoadParameterFile();
    // Record 1 is current and the icon view shows one empty row; nothing is loaded.
    void startAtFirstRecord();
    void startDeviceLink(std::unique_ptr<HidBackend> backend, bool deviceEvents,
                         QObject* mainWindow);

    // The parts.
    ProjectDocument& document() { return m_document; }
    const ProjectDocument& document() const { return m_document; }
    RecordCursor& cursor() { return m_cursor; }
    const RecordCursor& cursor() const { return m_cursor; }
    BuildRunner& builds() { return m_builds; }
    const BuildRunner& builds() const { return m_builds; }
    DeviceSync& device() { return m_device; }
    const DeviceSync& device() const { return m_device; }

    // File > Open, New and Open Recent: another project in this window (see
    // ProjectDocument::switchTo), shown from record 1 of the icon mode. True when path is
    // open afterwards.
    bool openProject(const QString& path);
    // File > Save As (see ProjectDocument::saveAs).
    ProjectDocument::SaveOutcome saveAs(const QString& path);
    // Rename: the current record's description, as one step; false with the message when
    // it is too long or no record is selected.
    bool renameRecord(const QString& description);
    // The project open now goes first in File > Open Recent.
    void noteRecentProject();

    const LogModel& log() const { return m_log; }
    void appendLog(const QByteArray& utf8) { m_log.AppendLog(utf8); }
    // The settings kept between runs.
    const ProfileStore& profile() const { return *m_profile; }
    bool hasProfile() const { return m_profile != nullptr; }
    int readLcdTypeAtStartup() { return m_profile->readLcdTypeAtStartup(); }
    void setLcdType(int type) { m_profile->writeLcdType(type); }
    void setDeviceColours(bool on) { m_profile->writeDeviceColours(on); }
    void setTimerUnit(int milliseconds) { m_profile->writeTimerUnit(milliseconds); }
    // The picture on the LCD and the frame's view of it.
    const PictureDescriptor& descriptor() const { return m_workspace.descriptor; }
    const LcdViewState& view() const { return m_workspace.view; }
    const IconSelection& lastIconSelection() const { return m_lastIconSelection; }

    // The picture files the LCD and the preview show now: the selected icon's, those of the
    // icons the selected message shows, or while the messages play those of the message on
    // the LCD.
    QStringList picturesShown() const;
    // path, one of them, was changed on disk: it is decoded again and the LCD and the preview
    // show it; the project and the cells stay as they are.
    void showChangedPicture(const QString& path);

    // One opening of a cell editor is one step: Begin when it opens, End when it closes;
    // keep false (Escape) puts back the record as it was when the editor opened.
    void beginCellEdit();
    void endCellEdit(bool keep);

    // The selection operation: selectedIndex is the record list's selected entry (-1: none).
    void OnSelChangeRecordList(int selectedIndex);
    // The data side of the mode switch; the selection operation follows it.
    void OnMsgMode(int mode);
    // Writes the cells back into the current record and shows an icon where it now stands.
    void OnCellEdited();
    // Message mode: the current message composed again on the LCD from its slots as they are
    // now (after an edit of its cells); the cells themselves are left alone.
    void redrawMessage();
    // The LCD frame of message m as selecting it composes it, the selection left alone (for
    // playing the messages in turn): the LCD shows m until the playing ends.
    void showMessageFrame(int m);
    // The messages have stopped playing: the LCD belongs to the selection again.
    void endMessageFrames() { m_playedMessage = 0; }
    int playedMessage() const { return m_playedMessage; }
    // The LCD frame of the current selection again, in the current mode.
    void redrawSelection();
    // No record is selected: the LCD shows an empty frame.
    void showNoRecord();
    // chosen false: the file dialog was cancelled. 1 when the tail ran, 0 when refused.
    int OnPictureChosen(bool chosen, const QString& path);
    // The number "New Icon" offers, or 0 after the no-mode message.
    int newRecordNumber();
    // "New Icon" after the record editor's OK; true when the record was added.
    bool OnNewRecord(int number, const QString& description);
    // Picture files dropped on the icon list: each becomes a new icon at 0, 0 named after
    // its file (cut to 8 characters), its path stored as a chosen picture's; one step of the
    // history for all. Icon mode only. Returns the number of the last icon added, 0 if none.
    int addDroppedPictures(const QStringList& paths);
    // "Delete"; true when a record went.
    bool OnDeleteRecord();
    // The root directory chosen with "...": kept for the run and written to the profile.
    void OnBrowseRootDir(const QString& dir);
    // Loads the picture named in column 0 of row again (the list view's Up and Down keys).
    void reloadRowPicture(int row);

signals:
    // Another project is open (Open, New, Save As): its path is document().path().
    void projectChanged();
    // An undo or redo (or a reload) put the session at this record: the window shows it.
    void placeRestored(int mode, int number);
    void previewRequested(const QString& path);

private:
    // "cannot show <path>: <reason>" in the log, for a picture a selection could not draw.
    void logUnshownPicture(const UnshownPicture& picture);
    void logOutsideScreen(int icon, int x, int y, int width, int height, std::uint32_t screenWidth,
                          std::uint32_t screenHeight);
    void setRootDir(const QString& dir);
    void restorePlace(int mode, int number);
    const ParameterImage& image() const { return m_document.image(); }
    const QString& rootDir() const { return m_document.rootDir(); }
    int mode() const { return m_cursor.mode(); }
    std::uint16_t current() const { return m_cursor.number(); }
    void selectIconRecord(int n);
    // Icon n's picture on the LCD and in the preview; a picture that cannot be shown is logged.
    void showIconPicture(int n);
    void selectMessageRecord(int m);
    void Message(const QString& text) const;
    // The prompter messages and questions go to: the stand-in while none is set.
    Prompter& prompts() { return m_prompter ? *m_prompter : m_noPrompter; }
    bool askUser(const QString& question)
    {
        return prompts().question(question, QStringLiteral("TESSAROM"));
    }

    Prompter* m_prompter = nullptr;
    RecordingPrompter m_noPrompter; // stands in for a missing prompter
    LogModel m_log;
    std::unique_ptr<ProfileStore> m_profile;
    QString m_paramPath;         // the file LoadParameterFile opens
    bool m_projectNamed = false; // named by the user, not picked by the location rule
    ProjectDocument m_document;
    PictureWorkspace m_workspace;
    RecordCursor m_cursor{m_document, m_workspace.descriptor};
    DeviceSync m_device{m_log};
    BuildRunner m_builds{m_workspace, m_document, m_cursor, m_device, m_log};
    IconSelection m_lastIconSelection;
    int m_playedMessage = 0; // the message played on the LCD; 0 while the selection is shown
};

} // namespace tessarom
