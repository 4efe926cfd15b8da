// SPDX-License-Identifier: MIT
#pragma once

#include "app/editstack.h"
#include "app/prompter.h"
#include "project/parameterimage.h"
#include "project/projectfileguard.h"
#include "project/recordediting.h"
#include "session/projectedit.h"
#include "session/recoveryfile.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tessarom {

class LogModel;
class ParameterFile;

// The open project: the parameter image, its file (lock, guard, backup of a wrong-length
// file), the root directory its picture paths are relative to, the undo history and whether
// the image differs from the file. Every change is a command of this class and one named
// step of history(); readers get the image only for reading.
class ProjectDocument : public QObject
{
    Q_OBJECT
public:
    explicit ProjectDocument(QObject* parent = nullptr);
    ~ProjectDocument() override;
    ProjectDocument(const ProjectDocument&) = delete;
    ProjectDocument& operator=(const ProjectDocument&) = delete;

    // Where messages and questions go; null shows nothing and answers no.
    void setPrompter(Prompter* prompter) { m_prompter = prompter; }
    // Where passing notices go (optional).
    void setLog(LogModel* log) { m_log = log; }
    // The mode and record a step starts and ends at; without one, both are 0.
    void setPlaceSource(std::function<std::pair<int, int>()> source)
    {
        m_placeSource = std::move(source);
    }

    // For editing: takes the project's lock, then opens path (creating it when missing,
    // keeping a copy of a wrong-length file before it is replaced) and watches the file.
    // namedByUser: the user named the file, so a wrong-length one is replaced only when the
    // user agrees. False when the image does not hold the file's content; the message was
    // shown.
    bool open(const QString& path, bool namedByUser = false);
    // The user declined to replace the named file, which is not a project: nothing is open.
    bool openRefused() const;
    // For reading only (the command-line tool): never creates, locks or changes a file. A
    // missing file, anything but a regular file, a read error or a wrong length gives false
    // and error names the file and the reason.
    bool openReadOnly(const QString& path, QString* error);

    const ParameterImage& image() const { return *m_image; }
    const QString& path() const { return m_path; }
    const QString& rootDir() const { return m_rootDir; }
    // The root directory this run starts with: not a step of the history.
    void setInitialRootDir(const QString& dir);

    // The image differs from what the file held when this document last read or wrote it.
    bool modified() const;
    // Another window holds the project (or it was opened for reading only): nothing is saved.
    bool readOnly() const { return m_readOnlyOpen || m_guard.readOnly(); }
    QString readOnlyHolder() const { return m_guard.holder(); }

    const EditStack& history() const { return m_history; }
    void undo() { m_history.undo(); }
    void redo() { m_history.redo(); }

    enum class SaveOutcome
    {
        Saved,
        Unchanged, // nothing to write (close only)
        Declined,  // the file changed elsewhere and the user kept it
        Failed,    // refused or not written; the message was shown
    };
    // Writes the image, also when it is unchanged. Asks first when another program changed
    // the file since this document read or wrote it; refused when read-only.
    SaveOutcome save();
    // The window is closing: writes only when modified.
    SaveOutcome saveBeforeClose();
    // Save As: writes the image to path (created or replaced atomically), which then is the
    // project, its lock taken; the history stays. Refused while another window holds path;
    // the open project's own name is a plain save.
    SaveOutcome saveAs(const QString& path);
    // Another project: the lock and recovery copy of this one are let go (the caller has
    // settled its unsaved changes), then path is opened as by open(). Anything but a file or
    // a new name is refused with a message and this project stays open.
    bool switchTo(const QString& path);
    // Reload: the file's content replaces the image (asked first when there are unsaved
    // changes); the history starts again.
    bool reload();

    // The copy of the unsaved image kept for a crash (see RecoveryWriter).
    const RecoveryWriter& recovery() const { return m_recovery; }
    // How long after a change the copy is written.
    void setRecoveryDelay(int ms) { m_recovery.setDelay(ms); }
    // Saves what can be saved without asking (the process must end while a question is
    // up): the unsaved image goes to the recovery copy. True when nothing is lost.
    bool keepUnsavedForRecovery();
    // Copies left by an earlier run that ended without closing, newer than the project
    // file, newest first; none for a read-only window.
    std::vector<RecoveryFile::Pending> pendingRecoveries();
    // Restore: the copy becomes the image as one step, left unsaved.
    bool restoreRecovery(const QString& path);
    // Discard: the copy goes. Later: it is kept aside for the next start.
    void discardRecovery(const QString& path);
    void putOffRecovery(const QString& path);
    // The window closes cleanly (saved, or closed without saving on purpose).
    void closedCleanly() { m_recovery.discardOwn(); }
    // The process is told to end, maybe with a question on the screen: saves what can be
    // saved without asking anything (modified, this window holds the lock, the file is as
    // it was read, no link put in its place); what cannot is kept as the recovery copy.
    SaveOutcome saveWithoutAsking();

    // Several commands as one step named name; endStep(false) puts the image back as it was
    // at beginStep and the place with it. Commands outside a step are a step each.
    void beginStep(const QString& name);
    void endStep(bool keep = true);
    bool stepOpen() const { return m_step != nullptr; }
    // While held, a change of the file on disk is not reloaded (it is asked about at save).
    void holdReload(bool held) { m_reloadHeld = held; }

    // The commands; each returns what the record-editing rule it runs returns.
    PositionEdit setIconPosition(int icon, int x, int y, std::uint32_t width, std::uint32_t height);
    bool setIconPicturePath(int icon, const QString& rel);
    bool setIconPlacement(int icon, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                          std::uint32_t height);
    bool setMessageCells(int message, const QStringList& valueCells);
    // A new record numbered number with its description; entries is the record list's length
    // with it.
    bool addIcon(int number, const QString& description, int entries);
    bool addMessage(int number, const QString& description, int entries);
    // Deletes record k of mode; messages keep showing the same pictures after icons moved.
    bool deleteRecord(int mode, int k);
    void setRootDir(const QString& dir);
    // Rename: the description of record k of mode; false when it is longer than 8.
    bool setDescription(int mode, int k, const QString& description);

signals:
    void modifiedChanged(bool modified);
    // The lock that another window held is this document's now.
    void readOnlyChanged(bool readOnly);
    // Another program changed the file while there are unsaved edits (told once per
    // change): the window offers Reload.
    void changedElsewhereWhileModified();
    void rootDirChanged(const QString& dir);
    // The root directory changed by a command or a step undone or redone (not at start-up).
    void rootDirEdited(const QString& dir);
    // An undo, redo, cancelled step or reload put the document at this place: views follow.
    void placeRestored(int mode, int number);

private:
    struct Step
    {
        QString name;
        std::unique_ptr<ParameterImage::Bytes> before;
        EditPlace place;
    };
    template <typename Change> auto edit(const QString& name, Change&& change);
    EditPlace place() const;
    void restore(const EditPlace& place);
    void rememberFileContent();
    void updateModified();
    void onFileChangedElsewhere();
    void onLockTaken();
    bool reloadFromFile(QString* error);
    void note(const QString& line) const;
    Prompter& prompts() { return m_prompter ? *m_prompter : m_noPrompter; }

    Prompter* m_prompter = nullptr;
    RecordingPrompter m_noPrompter;
    LogModel* m_log = nullptr;
    std::function<std::pair<int, int>()> m_placeSource;
    std::unique_ptr<ParameterImage> m_image = std::make_unique<ParameterImage>();
    std::unique_ptr<ParameterFile> m_file;
    QString m_path;
    QString m_rootDir;
    bool m_readOnlyOpen = false;
    EditStack m_history;
    ProjectFileGuard m_guard;
    RecoveryWriter m_recovery;
    // What the file held when last read or written here: modified() compares with it.
    std::unique_ptr<ParameterImage::Bytes> m_fileContent;
    bool m_modified = false;
    std::unique_ptr<Step> m_step;
    bool m_reloadHeld = false;
    bool m_changeReported = false; // the current change elsewhere has been told
};

} // namespace tessarom
