// SPDX-License-Identifier: MIT
#include "session/editorsession.h"

#include "app/profilestore.h"
#include "app/prompter.h"
#include "device/devicelink.h"
#include "device/devicenotifier.h"
#include "device/hidbackend.h"
#include "flash/flashoutput.h"
#include "project/iconreferences.h"
#include "project/parameterfile.h"
#include "project/picturechoice.h"
#include "project/projectlocation.h"
#include "project/recordediting.h"

#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace tessarom {

namespace {

// Runs one open project: it holds the parameter image, mode, current record number, cell table and
// root directory, and turns the window's events into changes of them. Selecting a record fills the
// cells and draws its picture; edits go from the cells back to the image. Recorded, or
// BeginCellEdit with EndCellEdit, compares the image before and after and puts the difference into
// the edit history. The image is also compared with the remembered file content to tell whether
// the project is modified. ResolveRootDirectory sets the path that LoadParameterFile opens, and
// saving works once that has run.
constexpr int kMessageRows = editing::kMessageRows;
// A picture choice needs an icon to go to; record 0 is the table's header.
constexpr const char* kNoIconMessage = "no icon is selected, please select an icon first";

QString Num(int value)
{
    return QString::number(value);
}

} // namespace

EditorSession::EditorSession(QObject* parent) : QObject(parent)
{
    // Start-up shows one empty row in the icon view.
    m_cells.reset(1, kIconColumns);
    // A move through the edit history can bring the image back to the file's content, so the
    // modified state is worked out anew when the index changes.
    connect(&m_edits, &EditStack::indexChanged, this, &EditorSession::UpdateModified);
    connect(&m_guard, &ProjectFileGuard::fileChangedElsewhere, this,
            &EditorSession::OnFileChangedElsewhere);
}

// Runs operation and turns what it changed into one history entry, found by comparing the image's
// bytes before and after. The operation need not describe its change, and its return value does
// not matter here: if neither the image nor the root directory differs, no entry is made.
template <typename Operation>
auto EditorSession::Recorded(const QString& name, Operation&& operation)
{
    const auto before = std::make_unique<ParameterImage::Bytes>(m_paramImage.bytes());
    const EditPlace placeBefore = Place();
    const auto result = operation();
    ImageDiff diff = ImageDiff::Between(*before, m_paramImage.bytes());
    const EditPlace placeAfter = Place();
    // A new root directory changes no byte of the image, so it is compared separately. A different
    // mode or record number alone is not an edit.
    if (!diff.empty() || placeBefore.rootDir != placeAfter.rootDir) {
        m_edits.pushDone(std::make_unique<ProjectEdit>(
            name, m_paramImage, std::move(diff), placeBefore, placeAfter,
            [this](const EditPlace& place) { RestorePlace(place); }));
    }
    UpdateModified();
    return result;
}

EditPlace EditorSession::Place() const
{
    return {m_msgMode, m_currentNumber, m_rootDir};
}

// Brings the session to a recorded place after the image has changed under it. The order matters:
// selecting a record builds the picture's path from the root directory and reads the table of the
// current mode, so both must be right first.
void EditorSession::RestorePlace(const EditPlace& place)
{
    if (place.rootDir != m_rootDir) {
        m_rootDir = place.rootDir;
        emit rootDirChanged(m_rootDir);
        // The profile is written again, or it would keep the root directory that has just been
        // undone.
        if (m_profile) {
            m_profile->writeRootDir(m_rootDir);
            m_profile->sync();
        }
    }
    if (place.mode != m_msgMode)
        OnMsgMode(place.mode);
    emit recordListChanged();
    const int count = RecordListCount();
    // The table may have shrunk since the place was taken: number 8 with 5 records left selects 5.
    // An empty table gives number 0, and so index -1 below.
    const int number = count == 0 ? 0 : std::clamp(place.number, 1, count);
    OnSelChangeRecordList(number - 1);
    emit placeRestored(m_msgMode, number);
}

bool EditorSession::modified() const
{
    // Whole contents are compared, so typing an old value back makes the project unmodified again.
    // Before a file content has been remembered the answer is false.
    return m_fileContent && m_paramImage.bytes() != *m_fileContent;
}

void EditorSession::UpdateModified()
{
    const bool now = modified();
    // m_modified holds the answer last announced, so the signal goes out when the state flips and
    // not after every edit.
    if (now == m_modified)
        return;
    m_modified = now;
    emit modifiedChanged(now);
}

// Takes the present image as what the file holds; called after a load, a reload and a successful
// write. The guard is told at the same time, so that its check and modified() start from the same
// moment.
void EditorSession::RememberFileContent()
{
    m_fileContent = std::make_unique<ParameterImage::Bytes>(m_paramImage.bytes());
    m_guard.remember();
    UpdateModified();
}

void EditorSession::OnFileChangedElsewhere()
{
    // A reload now would discard unsaved changes, swap the image under a running build, or leave
    // an open cell edit with a start copy of the old content.
    if (modified() || m_building || m_cellEditStart)
        return; // asked about at the next save
    // The file is read into a separate image first, so that a failed read leaves the session's
    // image as it was.
    ParameterImage fresh;
    QString error;
    if (!ReadParameterImage(m_paramPath, fresh, &error)) {
        m_log.AppendLog(QStringLiteral("project file changed on disk but cannot be read: %1\r\n")
                            .arg(error)
                            .toUtf8());
        return;
    }
    m_paramImage.bytes() = fresh.bytes();
    // The history was about the content that is gone.
    m_edits.clear();
    RememberFileContent();
    m_log.AppendLog(QStringLiteral("%1 was changed by another program: reloaded\r\n")
                        .arg(m_paramPath)
                        .toUtf8());
    // Restoring the present place refreshes the list and cells from the new image and clamps the
    // record number if the reloaded table is shorter.
    RestorePlace(Place());
}

bool EditorSession::WriteFile()
{
    // The writer is created by LoadParameterFile; before that a save fails without a message.
    if (!m_paramFile)
        return false;
    if (m_guard.readOnly()) {
        Message(QStringLiteral("The project is open in %1: this window is read-only and saves "
                               "nothing.")
                    .arg(m_guard.holder()));
        return false;
    }
    if (!m_paramFile->SaveParameterFile(m_paramImage))
        return false;
    // Reached after a successful write only: when the write fails, the remembered content stays
    // old and the project still counts as modified.
    RememberFileContent();
    return true;
}

// The question comes up only if this window may write, the file was changed elsewhere and it still
// exists. A read-only window skips it and gets its message from WriteFile, so its outcome is
// Failed, not Declined.
EditorSession::SaveOutcome EditorSession::Save()
{
    // A file that is gone is not overwritten either: the save says it cannot find it.
    if (!m_guard.readOnly() && m_guard.changedElsewhere() && QFileInfo::exists(m_paramPath) &&
        !Ask(QStringLiteral("The project file has been changed by another program. Overwrite it "
                            "with the project in this window?")))
        return SaveOutcome::Declined;
    return WriteFile() ? SaveOutcome::Saved : SaveOutcome::Failed;
}

EditorSession::SaveOutcome EditorSession::SaveBeforeClose()
{
    // Writing an unchanged image could only undo what another program saved meanwhile.
    if (!modified())
        return SaveOutcome::Unchanged;
    return Save();
}

// Opens an edit that EndCellEdit closes. OnCellEdited may write to the image several times in
// between, and the whole still becomes one history entry. While the start copy exists, a file
// changed on disk is not reloaded.
void EditorSession::BeginCellEdit()
{
    m_cellEditStart = std::make_unique<ParameterImage::Bytes>(m_paramImage.bytes());
    m_cellEditPlace = Place();
}

void EditorSession::EndCellEdit(bool keep)
{
    if (!m_cellEditStart)
        return;
    // Moving the copy out ends the edit at once, before RestorePlace sends its signals, so a
    // nested call of EndCellEdit finds nothing to do.
    const std::unique_ptr<ParameterImage::Bytes> start = std::move(m_cellEditStart);
    ImageDiff diff = ImageDiff::Between(*start, m_paramImage.bytes());
    // A refused position changes the cells but not the image, so an edit that is dropped must
    // refill the cells even when the difference is empty.
    if (diff.empty()) {
        if (!keep)
            RestorePlace(m_cellEditPlace); // the cells show the record again
        return;
    }
    if (!keep) {
        // A dropped edit puts the old bytes back through the difference and leaves no history
        // entry.
        diff.applyBefore(m_paramImage);
        RestorePlace(m_cellEditPlace);
        UpdateModified();
        return;
    }
    // The text is filled in two steps: "icon %1" replaces the first %1 and brings its own, which
    // the number then fills, giving "Edit icon 7".
    m_edits.pushDone(std::make_unique<ProjectEdit>(
        QStringLiteral("Edit %1")
            .arg(m_msgMode == kIconMode ? QStringLiteral("icon %1") : QStringLiteral("message %1"))
            .arg(m_cellEditPlace.number),
        m_paramImage, std::move(diff), m_cellEditPlace, Place(),
        [this](const EditPlace& place) { RestorePlace(place); }));
    UpdateModified();
}

bool EditorSession::CanDeleteRecord() const
{
    if (m_msgMode == kIconMode)
        return IconRecordDeletedBy(m_paramImage, m_currentNumber) != 0;
    // A number past the count still allows a delete, because DeleteRecord then removes the last
    // message.
    return m_msgMode == kMessageMode && m_currentNumber != 0 && m_paramImage.MessageCount() != 0;
}

// Names at most five of the icons that were not stored, to keep the message short. With seven, the
// text says "7 icons not stored:", gives five reasons and points to the log, where
// WriteBuildOutput has already put the whole list.
QString BuildReportMessage(const FlashBuildResult& result, const QString& path)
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
    return text + QStringLiteral("\nWritten to %1").arg(path);
}

QString EditorSession::DeleteQuestion() const
{
    const int k = m_currentNumber;
    if (m_msgMode == kMessageMode)
        return QStringLiteral("Delete message %1 \"%2\"?")
            .arg(k)
            .arg(m_paramImage.messageDescription(k));
    // The question names the record that the delete will remove, which need not be the selected
    // number: past the end of the table DeleteRecord takes the last one.
    const int deleted = IconRecordDeletedBy(m_paramImage, k);
    QString text = QStringLiteral("Delete icon %1 \"%2\"?")
                       .arg(deleted)
                       .arg(m_paramImage.iconDescription(deleted));
    // Looked up before the delete, while the messages still refer to the icon by its old number.
    const std::vector<int> messages = MessagesShowingIcon(m_paramImage, deleted);
    if (!messages.empty()) {
        QStringList names;
        for (const int m : messages)
            names.append(
                QStringLiteral("%1 \"%2\"").arg(m).arg(m_paramImage.messageDescription(m)));
        text +=
            QStringLiteral("\nMessages that show it: %1.").arg(names.join(QStringLiteral(", ")));
    }
    return text;
}

EditorSession::~EditorSession()
{
    // The notifier goes first, so that no device change is delivered to a link that is being taken
    // down.
    m_notifier.reset();
    // The reader thread must end before the link goes away.
    m_device.reset();
}

// The session's own messages and the picture code in the workspace use the same prompter, so both
// pointers are set together. The session does not own it. StartDeviceLink hands the pointer on
// when it creates the link, so set it before that call.
void EditorSession::SetPrompter(Prompter* prompter)
{
    m_prompter = prompter;
    m_workspace.ctx.prompter = prompter;
}

void EditorSession::SetRepaintSink(RepaintSink* sink)
{
    m_workspace.ctx.repaint = sink;
}

void EditorSession::Message(const QString& text) const
{
    // Without a prompter the text is dropped; it does not go to the log.
    if (m_prompter)
        m_prompter->message(text);
}

void EditorSession::OpenProfile(const QString& applicationName)
{
    m_profile = std::make_unique<ProfileStore>(applicationName);
}

void EditorSession::ResolveRootDirectory(const QString& executableDir, const QString& rootOverride,
                                         const QString& projectOverride)
{
    // Without a root override the profile is read below, so OpenProfile must have run before.
    const ProjectLocation location = ResolveProjectLocation(executableDir);
    if (!rootOverride.isEmpty())
        m_rootDir = rootOverride; // this run only, never written
    else
        m_rootDir = ResolveRootDir(*m_profile, location.defaultRootDir);
    emit rootDirChanged(m_rootDir);
    m_paramPath = projectOverride.isEmpty() ? location.paramPath : projectOverride;
    // The note names the fallback file; with a project given by the caller it would name a file
    // that is not opened.
    if (projectOverride.isEmpty() && !location.logNote.isEmpty())
        m_log.AppendLog(location.logNote.toUtf8());
}

// Prepares saving as well as loading, since WriteFile uses the ParameterFile made here. The guard,
// the history and the remembered content are set up whether or not the load succeeded; the result
// just goes back to the caller.
bool EditorSession::LoadParameterFile()
{
    m_paramFile = std::make_unique<ParameterFile>(Prompts(), &m_log);
    const bool loaded = m_paramFile->LoadParameterFile(m_paramPath, m_paramImage);
    // The guard needs the path before RememberFileContent asks it to remember the file's state.
    m_guard.open(m_paramPath);
    m_edits.clear();
    RememberFileContent();
    // A lock that could not be made is only logged: the window stays writable. The read-only case
    // is the one where another holder is named.
    if (m_guard.readOnly())
        m_log.AppendLog(QStringLiteral("%1 is open in %2: opened read-only\r\n")
                            .arg(m_paramPath, m_guard.holder())
                            .toUtf8());
    else if (!m_guard.lockProblem().isEmpty())
        m_log.AppendLog(
            QStringLiteral("no lock for the project: %1\r\n").arg(m_guard.lockProblem()).toUtf8());
    emit recordListChanged();
    return loaded;
}

// Sets the number and shows one empty row. The record's values and picture appear when a selection
// follows.
void EditorSession::StartAtFirstRecord()
{
    m_currentNumber = 1;
    m_cells.reset(1, kIconColumns);
    emit cellsReset();
}

bool EditorSession::SaveParameterFile()
{
    // A declined overwrite gives false just like a failed write; Save tells the two apart.
    return Save() == SaveOutcome::Saved;
}

void EditorSession::StartDeviceLink(std::unique_ptr<HidBackend> backend, bool deviceEvents,
                                    QObject* mainWindow)
{
    if (!backend)
        backend = CreateHidrawBackend();
    m_device = std::make_unique<DeviceLink>(std::move(backend), m_prompter, &m_log);
    // With device events off there is still a notifier object, so the connection below needs no
    // special case.
    m_notifier = deviceEvents ? CreateUdevNotifier() : std::make_unique<DeviceNotifier>();
    connect(m_notifier.get(), &DeviceNotifier::deviceChange, this, &EditorSession::OnDeviceChange);
    // Opening comes after the connection, so that a change announced from here on can reach
    // OnDeviceChange.
    m_device->openSequence(mainWindow);
}

void EditorSession::OnDeviceChange(int eventType, const QString& interfacePath)
{
    // A GET BIN pass paints its progress with the event loop running; device changes wait.
    if (m_building) {
        m_pendingDeviceChanges.append({eventType, interfacePath});
        return;
    }
    if (m_device)
        m_device->handleDeviceChange(eventType, interfacePath);
}

void EditorSession::ReplayDeviceChanges()
{
    // The queue is emptied before the loop, so a change queued again during the replay goes into a
    // new list and not into the one being walked.
    const QList<QPair<int, QString>> changes = std::exchange(m_pendingDeviceChanges, {});
    for (const auto& change : changes)
        OnDeviceChange(change.first, change.second);
}

// OnPictureChosen writes the path into this cell and the position and size into the four columns
// to its right, so the cell must be set before it runs.
void EditorSession::SetClickCell(int row, int column)
{
    m_clickRow = row;
    m_clickColumn = column;
}

void EditorSession::WriteCell(int row, int column, const QString& text)
{
    if (m_cells.setText(row, column, text))
        emit cellChanged(row, column);
}

void EditorSession::SetCellText(int row, int column, const QString& text)
{
    WriteCell(row, column, text);
}

int EditorSession::RecordListCount() const
{
    return RecordListLimit(m_msgMode == kIconMode ? m_paramImage.IconCount()
                                                  : m_paramImage.MessageCount());
}

QStringList EditorSession::RecordListEntries() const
{
    const bool icons = m_msgMode == kIconMode;
    const int count = RecordListCount();
    QStringList entries;
    entries.reserve(count);
    for (int i = 1; i <= count; ++i)
        entries.append(RecordListEntryText(i, icons ? m_paramImage.iconDescription(i)
                                                    : m_paramImage.messageDescription(i)));
    return entries;
}

void EditorSession::OnSelChangeRecordList(int selectedIndex)
{
    // List indexes start at 0 and records at 1: index 4 selects record 5. Index -1, no selection,
    // gives 0, the header, which the edits refuse.
    m_currentNumber = static_cast<std::uint16_t>(selectedIndex + 1);
    if (m_msgMode == kIconMode)
        SelectIconRecord(m_currentNumber);
    else if (m_msgMode == kMessageMode)
        SelectMessageRecord(m_currentNumber);
    if (m_device)
        m_device->SendSyncReport(m_sync != 0, m_currentNumber);
}

void EditorSession::ShowIconRow(int n)
{
    m_cells.reset(1, kIconColumns);
    // An icon without a picture path shows an empty row, even if its record holds a position or a
    // size.
    if (!m_paramImage.iconPicturePath(n).isEmpty()) {
        m_cells.setText(0, 0, FullPicturePath(m_rootDir, m_paramImage.iconPicturePath(n)));
        m_cells.setText(0, 1, Num(m_paramImage.iconXS(n)));
        m_cells.setText(0, 2, Num(m_paramImage.iconYS(n)));
        m_cells.setText(0, 3, Num(m_paramImage.iconPictureWidth(n)));
        m_cells.setText(0, 4, Num(m_paramImage.iconPictureHeight(n)));
    }
    emit cellsReset();
}

void EditorSession::SelectIconRecord(int n)
{
    ShowIconRow(n);
    // The view's composite value is 0 for a single picture and 1 for a composed message, and is
    // set before the drawing call.
    m_workspace.view.composite = 0;
    m_lastIconSelection =
        SelectIconPicture(m_workspace.ctx, descriptor(), m_paramImage, m_rootDir, n);
    if (m_lastIconSelection.hasPicture) {
        if (m_lastIconSelection.result.status != DecodeStatus::Decoded)
            LogUnshownPicture({m_lastIconSelection.fullPath, m_lastIconSelection.result});
        // The preview is requested even when decoding failed; an icon without a picture makes no
        // request.
        emit previewRequested(m_lastIconSelection.fullPath);
    }
}

void EditorSession::LogUnshownPicture(const UnshownPicture& picture)
{
    const QString reason = picture.result.reason.isEmpty()
                               ? QStringLiteral("not a picture the readers can decode")
                               : picture.result.reason;
    m_log.AppendLog(QStringLiteral("cannot show %1: %2\r\n").arg(picture.path, reason).toUtf8());
}

// Lays the record out by fixed rows, and WriteMessageCells reads the same layout back, so a row
// moved here must move there too. Rows 0, 22 and 24 are for display: nothing typed there reaches
// the image.
void EditorSession::FillMessageRows(int m)
{
    m_cells.reset(kMessageRows, kMessageColumns);
    for (int row = 0; row < kMessageRows; ++row)
        m_cells.setText(row, 0, Num(row));
    m_cells.setText(0, 1, Num(m_paramImage.messageNumber(m)));
    m_cells.setText(0, 2, QStringLiteral("Message Number"));
    m_cells.setText(1, 1, Num(m_paramImage.messageTotalIcons(m)));
    m_cells.setText(1, 2, QStringLiteral("Total Icons"));
    for (int k = 0; k <= 20; ++k) {
        // Slot 20 is the two bytes after the slots: the next record's Number (none after 511).
        const int value = k < static_cast<int>(layout::kMsgSlots) ? m_paramImage.messageIcon(m, k)
                          : ParameterImage::isMessage(m + 1) ? m_paramImage.messageNumber(m + 1)
                                                             : 0;
        // Slot k stands in row 2 + k: Icon[0] in row 2, Icon[20] in row 22, right before the timer
        // in row 23.
        m_cells.setText(2 + k, 1, Num(value));
        m_cells.setText(2 + k, 2, QStringLiteral("Icon[%1]").arg(k));
    }
    m_cells.setText(23, 1, Num(m_paramImage.messageTimerDuration(m)));
    m_cells.setText(23, 2, QStringLiteral("Timer Duration"));
    m_cells.setText(24, 1, Num(m_paramImage.messageSimpleCheckSum(m)));
    m_cells.setText(24, 2, QStringLiteral("Simple CheckSum"));
    emit cellsReset();
}

// Draws the current message again without refilling the cells. The list of pictures that could not
// be shown is dropped here; SelectMessageRecord is the one that logs it.
void EditorSession::RedrawMessage()
{
    if (m_msgMode != kMessageMode)
        return;
    m_workspace.view.composite = 1;
    ComposeMessage(m_workspace.ctx, descriptor(), m_paramImage, m_rootDir, m_currentNumber);
}

void EditorSession::SelectMessageRecord(int m)
{
    FillMessageRows(m);
    m_workspace.view.composite = 1;
    for (const UnshownPicture& picture :
         ComposeMessage(m_workspace.ctx, descriptor(), m_paramImage, m_rootDir, m))
        LogUnshownPicture(picture);
}

// Changes the view and nothing in the image. The current number is kept and no record is read into
// the cells, so a selection has to follow to fill them, as RestorePlace does.
void EditorSession::OnMsgMode(int mode)
{
    m_msgMode = mode;
    m_workspace.view.composite = mode;
    if (mode == kIconMode) {
        m_cells.reset(1, kIconColumns);
    } else if (mode == kMessageMode) {
        m_cells.reset(kMessageRows, kMessageColumns);
        for (int row = 0; row < kMessageRows; ++row)
            m_cells.setText(row, 0, Num(row));
    }
    emit cellsReset();
    emit recordListChanged();
}

void EditorSession::LogOutsideScreen(int icon, int x, int y, int width, int height,
                                     std::uint32_t screenWidth, std::uint32_t screenHeight)
{
    // Within 1920 x 1080 but past the current screen: stored, and said so.
    const auto w = static_cast<std::int64_t>(screenWidth);
    const auto h = static_cast<std::int64_t>(screenHeight);
    if (w <= 0 || h <= 0 || (x + width <= w && y + height <= h))
        return;
    // On an 800x480 screen a 40x40 icon at 780,10 is partly outside, since 820 is past 800; at
    // 800,10 it is wholly outside.
    const bool wholly = x >= w || y >= h;
    m_log.AppendLog(QStringLiteral("icon %1 at %2,%3 (%4x%5) is %6 outside the %7x%8 screen\r\n")
                        .arg(icon)
                        .arg(x)
                        .arg(y)
                        .arg(width)
                        .arg(height)
                        .arg(wholly ? QStringLiteral("wholly") : QStringLiteral("partly"))
                        .arg(w)
                        .arg(h)
                        .toUtf8());
}

// Writes the cells back to the current record. Icon mode takes X and Y and draws the picture again
// from the path cell; message mode reads the whole value column, whichever cell was edited. It
// makes no history entry itself, which is the work of BeginCellEdit and EndCellEdit. The result is
// 1 on every path, so it does not tell whether something was stored.
int EditorSession::OnCellEdited()
{
    const int k = m_currentNumber;
    if (m_msgMode == kIconMode) {
        const int x = ParseCellInt(m_cells.text(0, 1));
        const int y = ParseCellInt(m_cells.text(0, 2));
        PictureDescriptor& d = descriptor();
        // The size checked is the one in the picture descriptor, not the width and height shown in
        // columns 3 and 4.
        switch (WriteIconPosition(m_paramImage, k, x, y, d.width, d.height)) {
        case PositionEdit::OffScreen:
            m_log.AppendLog(QByteArray(editing::kPositionLog) + "\r\n");
            return 1;
        case PositionEdit::NotEditable:
            return 1; // header record 0 or no icon: the cells are not applied
        case PositionEdit::Stored:
            break;
        }
        LcdViewState& view = m_workspace.view;
        LogOutsideScreen(k, x, y, static_cast<int>(d.width), static_cast<int>(d.height),
                         view.frameWidth, view.frameHeight);
        // The position is read back from the image, so the view and the descriptor hold the stored
        // values before LoadPicture uses them.
        view.posX = m_paramImage.iconXS(k);
        view.posY = m_paramImage.iconYS(k);
        d.x = view.posX;
        d.y = view.posY;
        d.number = static_cast<std::uint16_t>(k);
        LoadPicture(m_workspace.ctx, m_cells.text(0, 0), d);
        return 1;
    }
    if (m_msgMode == kMessageMode) {
        QStringList values;
        for (int row = 0; row < kMessageRows; ++row)
            values.append(m_cells.text(row, 1));
        WriteMessageCells(m_paramImage, k, values);
    }
    return 1;
}

// Gives the current icon the chosen picture: the path is stored, the picture loaded, then its
// position and size stored. The checks that can refuse come before Recorded, so a refusal leaves
// no history entry. A cancelled dialog in icon mode returns 1 like a finished choice; a refused
// one returns 0.
int EditorSession::OnPictureChosen(bool chosen, const QString& path)
{
    const int k = m_currentNumber;
    if (m_msgMode != kIconMode)
        return 0;
    // A cancelled dialog changes nothing: the icon keeps its path, position and size.
    if (!chosen)
        return 1;
    if (!EditableRecord(kIconMode, k)) {
        Message(QString::fromUtf8(kNoIconMessage));
        return 0;
    }
    const PictureChoice choice = ChoosePicturePath(path, m_rootDir);
    if (!choice.accepted) {
        Message(choice.error);
        return 0;
    }
    return Recorded(QStringLiteral("Choose picture of icon %1").arg(k), [&] {
        // The question is asked inside the recorded operation, so one undo takes back the new root
        // directory together with the picture. choice.rel was worked out before it and is stored
        // whatever the answer.
        if (!choice.suggestedRoot.isEmpty() &&
            Ask(PictureNotUnderRootQuestion(m_rootDir, choice.suggestedRoot)))
            SetRootDir(choice.suggestedRoot);
        WriteIconPicturePath(m_paramImage, k, choice.rel);

        LcdViewState& view = m_workspace.view;
        view.posX = 0;
        view.posY = 0;
        descriptor().number = static_cast<std::uint16_t>(k);
        // Loading has to come before WriteIconPlacement, which takes the picture's size from the
        // view; the other way round the icon would get the size of the picture shown before.
        LoadPicture(m_workspace.ctx, path, descriptor());

        WriteCell(m_clickRow, m_clickColumn, path);
        WriteIconPlacement(m_paramImage, k, view.posX, view.posY, view.pictureWidth,
                           view.pictureHeight);
        // Read back from the image, so the cells show what was stored after the cut to 16 bits.
        const int fields[] = {m_paramImage.iconXS(k), m_paramImage.iconYS(k),
                              m_paramImage.iconPictureWidth(k), m_paramImage.iconPictureHeight(k)};
        for (int i = 0; i < 4; ++i)
            WriteCell(m_clickRow, m_clickColumn + 1 + i, Num(fields[i]));
        emit previewRequested(path);
        return 1;
    });
}

// Offers the number after the last listed record: 13 when there are 12. Whether it fits the table
// is checked later, in OnNewRecord. A result of 0 means that no mode is set.
int EditorSession::NewRecordNumber()
{
    if (m_msgMode != kIconMode && m_msgMode != kMessageMode) {
        Message(QString::fromUtf8(editing::kNoModeMessage));
        return 0;
    }
    return RecordListCount() + 1;
}

bool EditorSession::OnNewRecord(int number, const QString& description)
{
    // The dialog offers up to 2048; the tables end at icon 1023 and message 511.
    QString full;
    if (!NewRecordFits(m_msgMode, number, &full)) {
        Message(full);
        return false;
    }
    m_currentNumber = static_cast<std::uint16_t>(number);
    if (!DescriptionAccepted(description)) {
        Message(QString::fromUtf8(editing::kDescriptionTooLongMessage));
        return false;
    }
    // Counted before the record is added, because adding sets the table's count to this value.
    const int entries = RecordListCount() + 1; // the record list with the new entry
    const auto n = static_cast<std::uint16_t>(number);
    const bool icons = m_msgMode == kIconMode;
    return Recorded(icons ? QStringLiteral("New icon %1").arg(number)
                          : QStringLiteral("New message %1").arg(number),
                    [&] {
                        // The result of the save is not looked at in either branch: a failed or
                        // declined save does not keep the record from being added.
                        if (icons) {
                            // The file receives the image as it was before this icon.
                            SaveParameterFile();
                            m_paramImage.setIconNumber(n, n);
                            AddIconRecord(m_paramImage, number, description, entries);
                        } else {
                            m_paramImage.setMessageNumber(n, n);
                            AddMessageRecord(m_paramImage, number, description, entries);
                            // A message is saved after it is added, so the file includes it,
                            // whereas a new icon waits for the next save.
                            SaveParameterFile();
                        }
                        emit recordListChanged();
                        return true;
                    });
}

// Works in two passes: the paths are checked first, with a message for each refusal, and then the
// accepted ones are added as a single history entry. Returns the number of the last icon added, or
// 0 if there was none.
int EditorSession::AddDroppedPictures(const QStringList& paths)
{
    if (m_msgMode != kIconMode)
        return 0;
    std::vector<std::pair<QString, QString>> accepted; // description, PicturePath
    for (const QString& path : paths) {
        const PictureChoice choice = ChoosePicturePath(path, m_rootDir);
        if (!choice.accepted) {
            Message(choice.error);
            continue;
        }
        // The description is the file name without its last suffix, cut to eight characters:
        // "background.new.bmp" gives "backgrou". AddIconRecord does not check the length itself.
        accepted.emplace_back(
            QFileInfo(path).completeBaseName().left(editing::kMaxDescriptionLength), choice.rel);
    }
    if (accepted.empty())
        return 0;
    int last = 0;
    const QString name = accepted.size() == 1
                             ? QStringLiteral("Drop a picture")
                             : QStringLiteral("Drop %1 pictures").arg(accepted.size());
    Recorded(name, [&] {
        SaveParameterFile(); // as "New Icon": the file receives the image before the icons
        for (const auto& [description, rel] : accepted) {
            // Taken anew in each round, since AddIconRecord has raised the count by one.
            const int number = RecordListCount() + 1;
            QString full;
            // A full table ends the loop but keeps the icons added so far: with 1022 icons and
            // three pictures, the first becomes icon 1023 and the message follows.
            if (!NewRecordFits(kIconMode, number, &full)) {
                Message(full);
                break;
            }
            const auto n = static_cast<std::uint16_t>(number);
            m_paramImage.setIconNumber(n, n);
            AddIconRecord(m_paramImage, number, description, number);
            WriteIconPicturePath(m_paramImage, number, rel);
            // The pictures are not opened here, so position and size are set to 0, which also
            // clears what the slot may have held.
            WriteIconPlacement(m_paramImage, number, 0, 0, 0, 0);
            last = number;
        }
        if (last) {
            m_currentNumber = static_cast<std::uint16_t>(last);
            emit recordListChanged();
        }
        return true;
    });
    return last;
}

bool EditorSession::OnDeleteRecord()
{
    // With no entry selected (number 0) there is nothing to delete: the header stays.
    const int k = m_currentNumber;
    if (k == 0)
        return false;
    const bool icons = m_msgMode == kIconMode;
    // Determined before the delete, while the table still has its old order; it names the history
    // entry and is the number used for renumbering.
    const int deleted = icons ? IconRecordDeletedBy(m_paramImage, k) : k;
    return Recorded(icons ? QStringLiteral("Delete icon %1").arg(deleted)
                          : QStringLiteral("Delete message %1").arg(deleted),
                    [&] {
                        // Also taken before the delete lowers the count. With 10 icons and icon 4
                        // deleted, records 5 to 10 move down, and RenumberIconReferences gets 4
                        // and 10.
                        const int lastMoved =
                            std::min(int{m_paramImage.IconCount()}, int{layout::kMaxIcon});
                        if (!DeleteRecord(m_paramImage, m_msgMode, k))
                            return false;
                        // Messages keep showing the same pictures after the records moved.
                        if (icons)
                            RenumberIconReferences(m_paramImage, deleted, lastMoved);
                        emit recordListChanged();
                        return true;
                    });
}

// Makes no history entry itself; OnBrowseRootDir and OnPictureChosen call it inside Recorded. The
// list is announced again because picture paths are built from the root directory.
void EditorSession::SetRootDir(const QString& dir)
{
    m_rootDir = dir;
    emit rootDirChanged(dir);
    emit recordListChanged();
    if (m_profile) {
        m_profile->writeRootDir(dir);
        m_profile->sync();
    }
}

void EditorSession::OnBrowseRootDir(const QString& dir)
{
    if (dir.isEmpty())
        return;
    Recorded(QStringLiteral("Root directory"), [&] {
        SetRootDir(dir);
        return true;
    });
}

void EditorSession::ReloadRowPicture(int row)
{
    if (row < 0 || row >= m_cells.rowCount())
        return;
    const QString path = m_cells.text(row, 0);
    descriptor().number = m_currentNumber;
    // A cell holding a single blank counts as empty, like one with no text, and loads nothing.
    if (path != QLatin1String(" ") && !path.isEmpty()) {
        m_workspace.view.composite = 0;
        LoadPicture(m_workspace.ctx, path, descriptor());
    }
}

void EditorSession::PrepareBuild()
{
    // The data area is filled before the save dialog, so also when it is cancelled.
    m_workspace.flash->fillData(0xFF);
}

// Makes the icon the current record and tells the device, but leaves the cells alone. ShowIconRow
// relies on this number once the pass is over.
void EditorSession::ShowBuiltIcon(int n, const IconSelection& selection)
{
    m_currentNumber = static_cast<std::uint16_t>(n);
    m_lastIconSelection = selection;
    if (m_device)
        m_device->SendSyncReport(m_sync != 0, m_currentNumber);
}

FlashBuildResult EditorSession::BuildFlashImage(const BuildIconObserver& shown)
{
    // While this is set, device changes are queued and a project file changed on disk is not
    // reloaded, because the pass reads the image.
    m_building = true;
    // The programmer hears of every icon as it goes by; the row's cells and the preview,
    // which nobody sees change during the pass, show the last one once it has ended.
    QString lastPicture;
    FlashBuildResult result = RunFlashBuild(m_workspace.ctx, descriptor(), m_paramImage, m_rootDir,
                                            [&](int n, const IconSelection& selection) {
                                                ShowBuiltIcon(n, selection);
                                                if (selection.hasPicture)
                                                    lastPicture = selection.fullPath;
                                                if (shown)
                                                    shown(n, selection);
                                            });
    // The current number is now that of the last icon passed by, or the earlier one if the pass
    // showed none.
    ShowIconRow(m_currentNumber);
    if (!lastPicture.isEmpty())
        emit previewRequested(lastPicture);
    // Must be cleared before the replay, or OnDeviceChange would put the changes straight back
    // into the queue.
    m_building = false;
    ReplayDeviceChanges();
    return result;
}

// The result is the answer of messageWithAction, not whether the write worked: false also comes
// back after a successful write whose output kind shows no report, or without a prompter.
bool EditorSession::WriteBuildOutput(const FlashBuildResult& result, const QString& path)
{
    // Logged before the write, so the reasons are on record even if the output cannot be written.
    for (const IconNotStored& icon : result.notStored)
        m_log.AppendLog(QStringLiteral("icon %1 not stored: %2: %3\r\n")
                            .arg(icon.number)
                            .arg(icon.path, icon.reason)
                            .toUtf8());
    QString error;
    if (!WriteFlashOutput(*m_workspace.flash, result.finalAddr, path, &error)) {
        Message(error);
        return false;
    }
    // Taken now: the next icon-mode selection stores its picture again and may move entries.
    m_lastBuild = MakeBuildReport(m_paramImage, *m_workspace.flash, result, path);
    // The build report is already kept in m_lastBuild here, so it exists for output kinds that
    // show no message too.
    if (!OutputShowsReport(OutputKindForPath(path)))
        return false;
    m_scratch = result.report;
    return m_prompter && m_prompter->messageWithAction(BuildReportMessage(result, path),
                                                       QStringLiteral("Flash map"));
}

} // namespace tessarom
