// SPDX-License-Identifier: MIT
#include "session/editorsession.h"

#include "app/profilestore.h"
#include "app/prompter.h"
#include "device/hidbackend.h"
#include "pictures/placement.h"
#include "project/picturechoice.h"
#include "project/projectlocation.h"
#include "project/recordediting.h"

#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace tessarom {

namespace {

// A picture choice needs an icon to go to; record 0 is the table's header.
constexpr const char* kNoIconMessage = "no icon is selected, please select an icon first";

QString num(int value)
{
    return QString::number(value);
}

} // namespace

EditorSession::EditorSession(QObject* parent) : QObject(parent)
{
    m_document.setLog(&m_log);
    // The document asks for the place through this callback whenever it needs it, so it gets the
    // mode and record of that moment; placeRestored brings such a place back to restorePlace().
    m_document.setPlaceSource([this] { return std::pair<int, int>{mode(), current()}; });
    connect(&m_document, &ProjectDocument::placeRestored, this, &EditorSession::restorePlace);
    connect(&m_cursor, &RecordCursor::iconMoved, this, [this](int icon, int x, int y) {
        const PictureDescriptor& d = m_workspace.descriptor;
        logOutsideScreen(icon, x, y, static_cast<int>(d.width), static_cast<int>(d.height),
                         m_workspace.view.frameWidth, m_workspace.view.frameHeight);
    });
    // The profile is tested at each signal because openProfile() creates it only after
    // construction; until then a new root directory is simply not written.
    connect(&m_document, &ProjectDocument::rootDirEdited, this, [this](const QString& dir) {
        if (m_profile) {
            m_profile->writeRootDir(dir);
            m_profile->sync();
        }
    });
}

// Returns to a remembered place even when the list has since become shorter. With 3 entries and
// number 5, shown is 3 and index 2 is selected; with an empty list shown is 0, and index -1 makes
// the current record 0. The mode is switched first because the selection acts on the cursor's
// mode.
void EditorSession::restorePlace(int atMode, int number)
{
    if (atMode != mode())
        OnMsgMode(atMode);
    m_cursor.recordListReset();
    const int count = m_cursor.recordListCount();
    const int shown = count == 0 ? 0 : std::clamp(number, 1, count);
    OnSelChangeRecordList(shown - 1);
    emit placeRestored(mode(), shown);
}

void EditorSession::beginCellEdit()
{
    m_document.beginStep(mode() == kIconMode ? QStringLiteral("Edit icon %1").arg(current())
                                             : QStringLiteral("Edit message %1").arg(current()));
}

void EditorSession::endCellEdit(bool keep)
{
    m_document.endStep(keep);
}

EditorSession::~EditorSession() = default;

// Hands the same pointer to each part that reports to the user. The device link takes m_prompter
// only in startDeviceLink(), so a prompter set after that call does not reach it.
void EditorSession::setPrompter(Prompter* prompter)
{
    m_prompter = prompter;
    m_document.setPrompter(prompter);
    m_builds.setPrompter(prompter);
    m_workspace.ctx.prompter = prompter;
}

void EditorSession::setRepaintSink(RepaintSink* sink)
{
    m_workspace.ctx.repaint = sink;
}

void EditorSession::Message(const QString& text) const
{
    if (m_prompter)
        m_prompter->message(text);
}

void EditorSession::openProfile(const QString& applicationName)
{
    m_profile = std::make_unique<ProfileStore>(applicationName);
}

// Needs openProfile() first: without a root override the profile is dereferenced here. It only
// settles the paths; LoadParameterFile() opens the project afterwards.
void EditorSession::resolveRootDirectory(const QString& executableDir, const QString& rootOverride,
                                         const QString& projectOverride)
{
    const ProjectLocation location = resolveProjectLocation(executableDir);
    // An override is for this run only and never written.
    m_document.setInitialRootDir(!rootOverride.isEmpty()
                                     ? rootOverride
                                     : resolveRootDir(*m_profile, location.defaultRootDir));
    m_paramPath = projectOverride.isEmpty() ? location.paramPath : projectOverride;
    // Tells the document's open() whether the user named the file or the location rule picked it.
    // The rule's log note is skipped for a named file, since the rule's path is then not used.
    m_projectNamed = !projectOverride.isEmpty();
    if (projectOverride.isEmpty() && !location.logNote.isEmpty())
        m_log.AppendLog(location.logNote.toUtf8());
}

bool EditorSession::LoadParameterFile()
{
    const bool loaded = m_document.open(m_paramPath, m_projectNamed);
    m_cursor.recordListReset();
    return loaded;
}

bool EditorSession::openProject(const QString& path)
{
    const QString before = m_document.path();
    const bool loaded = m_document.switchTo(path);
    // Only a failed load that also left the path alone counts as nothing happened. If the path
    // moved although loading failed, the session still follows the document to it, resets to
    // record 1 and emits projectChanged, then returns false.
    if (m_document.path() == before && !loaded)
        return false;
    m_paramPath = m_document.path();
    if (mode() != kIconMode)
        OnMsgMode(kIconMode);
    m_cursor.recordListReset();
    startAtFirstRecord();
    emit projectChanged();
    return loaded;
}

ProjectDocument::SaveOutcome EditorSession::saveAs(const QString& path)
{
    const ProjectDocument::SaveOutcome outcome = m_document.saveAs(path);
    // Any other outcome leaves m_paramPath on the old file and sends no signal, so the windows
    // keep showing the project they had.
    if (outcome == ProjectDocument::SaveOutcome::Saved) {
        m_paramPath = m_document.path();
        emit projectChanged();
    }
    return outcome;
}

bool EditorSession::renameRecord(const QString& description)
{
    if (!m_cursor.canRenameRecord())
        return false;
    if (!descriptionAccepted(description)) {
        Message(QString::fromUtf8(editing::kDescriptionTooLongMessage));
        return false;
    }
    // The list is rebuilt only after the document took the new description; a refusal here returns
    // without a message of its own.
    if (!m_document.setDescription(mode(), current(), description))
        return false;
    m_cursor.recordListReset();
    return true;
}

void EditorSession::noteRecentProject()
{
    if (m_profile && !m_document.path().isEmpty())
        m_profile->addRecentProject(m_document.path());
}

void EditorSession::startAtFirstRecord()
{
    m_cursor.setNumber(1);
    m_cursor.showEmptyIconRow();
}

void EditorSession::startDeviceLink(std::unique_ptr<HidBackend> backend, bool deviceEvents,
                                    QObject* mainWindow)
{
    m_device.start(std::move(backend), deviceEvents, m_prompter, mainWindow);
}

void EditorSession::OnSelChangeRecordList(int selectedIndex)
{
    m_playedMessage = 0; // the selection draws its own frame
    // List entries count from 0 and records from 1: entry 0 is record 1, and -1 (nothing selected)
    // becomes 0, the header.
    m_cursor.setNumber(selectedIndex + 1);
    if (mode() == kIconMode)
        selectIconRecord(current());
    else if (mode() == kMessageMode)
        selectMessageRecord(current());
    m_device.sendSyncReport(current());
}

void EditorSession::selectIconRecord(int n)
{
    m_cursor.showIconRecord(n);
    showIconPicture(n);
}

void EditorSession::selectMessageRecord(int m)
{
    m_cursor.showMessageRecord(m);
    m_workspace.view.composite = 1;
    // composeMessage() draws what it can and returns the pictures it could not show, so one bad
    // picture costs a log line and not the whole frame.
    for (const UnshownPicture& picture :
         composeMessage(m_workspace.ctx, m_workspace.descriptor, image(), rootDir(), m))
        logUnshownPicture(picture);
}

// The view and the cursor get the same value, so the LCD and the record list cannot disagree about
// the mode. Nothing is drawn here; the caller selects a record next.
void EditorSession::OnMsgMode(int mode)
{
    m_workspace.view.composite = mode;
    m_cursor.setMode(mode);
}

void EditorSession::logOutsideScreen(int icon, int x, int y, int width, int height,
                                     std::uint32_t screenWidth, std::uint32_t screenHeight)
{
    // Within 1920 x 1080 but past the current screen: stored, and said so.
    const auto w = static_cast<std::int64_t>(screenWidth);
    // Signed 64-bit, so a negative x or y compares as it is; against the unsigned screen size it
    // would turn into a huge number.
    const auto h = static_cast<std::int64_t>(screenHeight);
    // A screen without a size gives nothing to compare with. Touching the edge is still inside: on
    // an 800 wide screen a picture 100 wide fits at x 700 (700 + 100 = 800), is partly outside at
    // 701 and wholly outside from 800.
    if (w <= 0 || h <= 0 || (x + width <= w && y + height <= h))
        return;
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

void EditorSession::OnCellEdited()
{
    const int k = current();
    // The cells are written in both modes, but the outcome matters only for an icon; in message
    // mode the method ends here, and redrawMessage() is the separate step that composes the frame
    // again.
    const PositionEdit written = m_cursor.writeRecord();
    if (mode() == kIconMode) {
        PictureDescriptor& d = m_workspace.descriptor;
        switch (written) {
        case PositionEdit::OffScreen:
            m_log.AppendLog(QByteArray(editing::kPositionLog) + "\r\n");
            return;
        case PositionEdit::NotEditable:
            return; // header record 0 or no icon: the cells are not applied
        case PositionEdit::Stored:
            break;
        }
        LcdViewState& view = m_workspace.view;
        // The position is read back from the image and not from the cells, so the LCD shows the
        // icon where it was stored.
        view.posX = image().iconXS(k);
        view.posY = image().iconYS(k);
        d.x = view.posX;
        d.y = view.posY;
        d.number = static_cast<std::uint16_t>(k);
        LoadPicture(m_workspace.ctx, m_cursor.cells().text(0, 0), d);
    }
}

// Returns 0 when the choice is refused. A cancelled dialog or detached cells give 1 with nothing
// changed. The checks come before beginStep(), so a refusal leaves no step in the history.
int EditorSession::OnPictureChosen(bool chosen, const QString& path)
{
    const int k = current();
    if (mode() != kIconMode)
        return 0;
    // A cancelled dialog changes nothing: the icon keeps its path, position and size.
    if (!chosen || m_cursor.cellsDetached())
        return 1;
    if (!editableRecord(kIconMode, k)) {
        Message(QString::fromUtf8(kNoIconMessage));
        return 0;
    }
    const PictureChoice choice = choosePicturePath(path, rootDir());
    if (!choice.accepted) {
        Message(choice.error);
        return 0;
    }
    m_document.beginStep(QStringLiteral("Choose picture of icon %1").arg(k));
    {
        // The root directory changes only if the user agrees, and inside the step, before the path
        // is stored.
        if (!choice.suggestedRoot.isEmpty() &&
            askUser(pictureNotUnderRootQuestion(rootDir(), choice.suggestedRoot)))
            setRootDir(choice.suggestedRoot);
        m_document.setIconPicturePath(k, choice.rel);

        LcdViewState& view = m_workspace.view;
        view.posX = 0;
        view.posY = 0;
        m_workspace.descriptor.number = static_cast<std::uint16_t>(k);
        LoadPicture(m_workspace.ctx, path, m_workspace.descriptor);

        m_cursor.setCellText(m_cursor.clickRow(), m_cursor.clickColumn(), path);
        // Runs after LoadPicture(), because the size stored with the icon is taken from the view
        // as the load left it. The position is the 0, 0 set above.
        m_document.setIconPlacement(k, view.posX, view.posY, view.pictureWidth, view.pictureHeight);
        // Read back from the image so that the cells show the stored values. They go right of the
        // path cell: with the click in column 0, columns 1 to 4 get x, y, width and height.
        const int fields[] = {image().iconXS(k), image().iconYS(k), image().iconPictureWidth(k),
                              image().iconPictureHeight(k)};
        for (int i = 0; i < 4; ++i)
            m_cursor.setCellText(m_cursor.clickRow(), m_cursor.clickColumn() + 1 + i,
                                 num(fields[i]));
        emit previewRequested(path);
    }
    m_document.endStep();
    return 1;
}

int EditorSession::newRecordNumber()
{
    if (mode() != kIconMode && mode() != kMessageMode) {
        Message(QString::fromUtf8(editing::kNoModeMessage));
        return 0;
    }
    // One past the end of the list: 12 entries offer number 13. Since this is at least 1, the 0
    // above stays free to mean that no mode is set.
    return m_cursor.recordListCount() + 1;
}

bool EditorSession::OnNewRecord(int number, const QString& description)
{
    // The dialog offers up to 2048; the tables end at icon 1023 and message 511.
    QString full;
    if (!newRecordFits(mode(), number, &full)) {
        Message(full);
        return false;
    }
    m_cursor.setNumber(number);
    if (!descriptionAccepted(description)) {
        Message(QString::fromUtf8(editing::kDescriptionTooLongMessage));
        return false;
    }
    // Counted before the record is added, and independent of the number chosen: with 12 entries
    // this is 13, also when the user picked number 20.
    const int entries = m_cursor.recordListCount() + 1; // the record list with the new entry
    const bool icons = mode() == kIconMode;
    m_document.beginStep(icons ? QStringLiteral("New icon %1").arg(number)
                               : QStringLiteral("New message %1").arg(number));
    if (icons) {
        // The file receives the image as it was before this icon.
        m_document.save();
        m_document.addIcon(number, description, entries);
    } else {
        m_document.addMessage(number, description, entries);
        // Saved after the message is added, so this write includes it, unlike the icon branch,
        // which saves first.
        m_document.save();
    }
    m_cursor.recordListReset();
    m_document.endStep();
    return true;
}

int EditorSession::addDroppedPictures(const QStringList& paths)
{
    if (mode() != kIconMode)
        return 0;
    // All paths are checked before anything is changed, so the step can be named after the
    // accepted count and is not opened when none is left. A refused file gets its message and the
    // others go on.
    std::vector<std::pair<QString, QString>> accepted; // description, PicturePath
    for (const QString& path : paths) {
        const PictureChoice choice = choosePicturePath(path, rootDir());
        if (!choice.accepted) {
            Message(choice.error);
            continue;
        }
        // completeBaseName() drops only the last suffix, and the rest is cut to the description's
        // limit: with 8 characters, arrow.left.png becomes "arrow.le".
        accepted.emplace_back(
            QFileInfo(path).completeBaseName().left(editing::kMaxDescriptionLength), choice.rel);
    }
    if (accepted.empty())
        return 0;
    int last = 0;
    const QString name = accepted.size() == 1
                             ? QStringLiteral("Drop a picture")
                             : QStringLiteral("Drop %1 pictures").arg(accepted.size());
    m_document.beginStep(name);
    {
        m_document.save(); // as "New Icon": the file receives the image before the icons
        for (const auto& [description, rel] : accepted) {
            // Asked again for each picture, as every added icon lengthens the list: three pictures
            // dropped on 5 icons become 6, 7 and 8.
            const int number = m_cursor.recordListCount() + 1;
            QString full;
            if (!newRecordFits(kIconMode, number, &full)) {
                Message(full);
                // Numbers only grow, so once one does not fit the later ones would not either. The
                // icons already added stay, and last names the final one.
                break;
            }
            m_document.addIcon(number, description, number);
            m_document.setIconPicturePath(number, rel);
            // The size stays 0 x 0 because the picture is not loaded here; only its path is
            // stored.
            m_document.setIconPlacement(number, 0, 0, 0, 0);
            last = number;
        }
        // When even the first icon did not fit, last is still 0 and the cursor keeps its record.
        if (last) {
            m_cursor.setNumber(last);
            m_cursor.recordListReset();
        }
    }
    m_document.endStep();
    return last;
}

bool EditorSession::OnDeleteRecord()
{
    // With no entry selected (number 0) there is nothing to delete: the header stays.
    const int k = current();
    if (k == 0)
        return false;
    if (!m_document.deleteRecord(mode(), k))
        return false;
    // The cells still hold the deleted record's values. Detaching them keeps OnPictureChosen()
    // from storing a picture through them until a record is shown again.
    m_cursor.detachCells();
    m_cursor.recordListReset();
    return true;
}

void EditorSession::setRootDir(const QString& dir)
{
    m_document.setRootDir(dir);
    m_cursor.recordListReset();
}

void EditorSession::OnBrowseRootDir(const QString& dir)
{
    // An empty dir means no directory was chosen, and the root stays as it is.
    if (dir.isEmpty())
        return;
    setRootDir(dir);
}

void EditorSession::reloadRowPicture(int row)
{
    if (row < 0 || row >= m_cursor.rowCount())
        return;
    const QString path = m_cursor.cells().text(row, 0);
    m_workspace.descriptor.number = current();
    // A single space marks an empty cell just as an empty string does. Then the LCD keeps its
    // frame, though the descriptor already carries the current record's number.
    if (path != QLatin1String(" ") && !path.isEmpty()) {
        // Leaves the composed message view, so that the loaded picture is shown by itself.
        m_workspace.view.composite = 0;
        LoadPicture(m_workspace.ctx, path, m_workspace.descriptor);
    }
}

} // namespace tessarom
