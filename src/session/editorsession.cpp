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
    m_document.setLog(&m_log);
    m_document.setPlaceSource([this] { return std::pair<int, int>{m_msgMode, m_currentNumber}; });
    connect(&m_document, &ProjectDocument::placeRestored, this, &EditorSession::RestorePlace);
    connect(&m_document, &ProjectDocument::rootDirEdited, this, [this](const QString& dir) {
        if (m_profile) {
            m_profile->writeRootDir(dir);
            m_profile->sync();
        }
    });
}

void EditorSession::RestorePlace(int mode, int number)
{
    if (mode != m_msgMode)
        OnMsgMode(mode);
    emit recordListChanged();
    const int count = RecordListCount();
    const int shown = count == 0 ? 0 : std::clamp(number, 1, count);
    OnSelChangeRecordList(shown - 1);
    emit placeRestored(m_msgMode, shown);
}

void EditorSession::BeginCellEdit()
{
    m_document.beginStep(m_msgMode == kIconMode
                             ? QStringLiteral("Edit icon %1").arg(m_currentNumber)
                             : QStringLiteral("Edit message %1").arg(m_currentNumber));
}

void EditorSession::EndCellEdit(bool keep)
{
    m_document.endStep(keep);
}

int EditorSession::readLcdTypeAtStartup()
{
    return m_profile->readLcdTypeAtStartup();
}

void EditorSession::setLcdType(int type)
{
    m_profile->writeLcdType(type);
}

void EditorSession::setDeviceColours(bool on)
{
    m_profile->writeDeviceColours(on);
}

bool EditorSession::CanDeleteRecord() const
{
    if (m_msgMode == kIconMode)
        return IconRecordDeletedBy(image(), m_currentNumber) != 0;
    return m_msgMode == kMessageMode && m_currentNumber != 0 && image().MessageCount() != 0;
}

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
            .arg(image().messageDescription(k));
    const int deleted = IconRecordDeletedBy(image(), k);
    QString text =
        QStringLiteral("Delete icon %1 \"%2\"?").arg(deleted).arg(image().iconDescription(deleted));
    const std::vector<int> messages = MessagesShowingIcon(image(), deleted);
    if (!messages.empty()) {
        QStringList names;
        for (const int m : messages)
            names.append(QStringLiteral("%1 \"%2\"").arg(m).arg(image().messageDescription(m)));
        text +=
            QStringLiteral("\nMessages that show it: %1.").arg(names.join(QStringLiteral(", ")));
    }
    return text;
}

EditorSession::~EditorSession()
{
    m_notifier.reset();
    // The reader thread must end before the link goes away.
    m_device.reset();
}

void EditorSession::SetPrompter(Prompter* prompter)
{
    m_prompter = prompter;
    m_document.setPrompter(prompter);
    m_workspace.ctx.prompter = prompter;
}

void EditorSession::SetRepaintSink(RepaintSink* sink)
{
    m_workspace.ctx.repaint = sink;
}

void EditorSession::Message(const QString& text) const
{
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
    const ProjectLocation location = ResolveProjectLocation(executableDir);
    // An override is for this run only and never written.
    m_document.setInitialRootDir(!rootOverride.isEmpty()
                                     ? rootOverride
                                     : ResolveRootDir(*m_profile, location.defaultRootDir));
    m_paramPath = projectOverride.isEmpty() ? location.paramPath : projectOverride;
    if (projectOverride.isEmpty() && !location.logNote.isEmpty())
        m_log.AppendLog(location.logNote.toUtf8());
}

bool EditorSession::LoadParameterFile()
{
    const bool loaded = m_document.open(m_paramPath);
    emit recordListChanged();
    return loaded;
}

void EditorSession::StartAtFirstRecord()
{
    m_currentNumber = 1;
    m_cells.reset(1, kIconColumns);
    emit cellsReset();
}

void EditorSession::StartDeviceLink(std::unique_ptr<HidBackend> backend, bool deviceEvents,
                                    QObject* mainWindow)
{
    if (!backend)
        backend = CreateHidrawBackend();
    m_device = std::make_unique<DeviceLink>(std::move(backend), m_prompter, &m_log);
    m_notifier = deviceEvents ? CreateUdevNotifier() : std::make_unique<DeviceNotifier>();
    connect(m_notifier.get(), &DeviceNotifier::deviceChange, this, &EditorSession::OnDeviceChange);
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
    const QList<QPair<int, QString>> changes = std::exchange(m_pendingDeviceChanges, {});
    for (const auto& change : changes)
        OnDeviceChange(change.first, change.second);
}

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
    return RecordListLimit(m_msgMode == kIconMode ? image().IconCount() : image().MessageCount());
}

QStringList EditorSession::RecordListEntries() const
{
    const bool icons = m_msgMode == kIconMode;
    const int count = RecordListCount();
    QStringList entries;
    entries.reserve(count);
    for (int i = 1; i <= count; ++i)
        entries.append(RecordListEntryText(i, icons ? image().iconDescription(i)
                                                    : image().messageDescription(i)));
    return entries;
}

void EditorSession::OnSelChangeRecordList(int selectedIndex)
{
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
    if (!image().iconPicturePath(n).isEmpty()) {
        m_cells.setText(0, 0, FullPicturePath(rootDir(), image().iconPicturePath(n)));
        m_cells.setText(0, 1, Num(image().iconXS(n)));
        m_cells.setText(0, 2, Num(image().iconYS(n)));
        m_cells.setText(0, 3, Num(image().iconPictureWidth(n)));
        m_cells.setText(0, 4, Num(image().iconPictureHeight(n)));
    }
    emit cellsReset();
}

void EditorSession::SelectIconRecord(int n)
{
    ShowIconRow(n);
    m_workspace.view.composite = 0;
    m_lastIconSelection =
        SelectIconPicture(m_workspace.ctx, m_workspace.descriptor, image(), rootDir(), n);
    if (m_lastIconSelection.hasPicture) {
        if (m_lastIconSelection.result.status != DecodeStatus::Decoded)
            LogUnshownPicture({m_lastIconSelection.fullPath, m_lastIconSelection.result});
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

void EditorSession::FillMessageRows(int m)
{
    m_cells.reset(kMessageRows, kMessageColumns);
    for (int row = 0; row < kMessageRows; ++row)
        m_cells.setText(row, 0, Num(row));
    m_cells.setText(0, 1, Num(image().messageNumber(m)));
    m_cells.setText(0, 2, QStringLiteral("Message Number"));
    m_cells.setText(1, 1, Num(image().messageTotalIcons(m)));
    m_cells.setText(1, 2, QStringLiteral("Total Icons"));
    for (int k = 0; k <= 20; ++k) {
        // Slot 20 is the two bytes after the slots: the next record's Number (none after 511).
        const int value = k < static_cast<int>(layout::kMsgSlots) ? image().messageIcon(m, k)
                          : ParameterImage::isMessage(m + 1)      ? image().messageNumber(m + 1)
                                                                  : 0;
        m_cells.setText(2 + k, 1, Num(value));
        m_cells.setText(2 + k, 2, QStringLiteral("Icon[%1]").arg(k));
    }
    m_cells.setText(23, 1, Num(image().messageTimerDuration(m)));
    m_cells.setText(23, 2, QStringLiteral("Timer Duration"));
    m_cells.setText(24, 1, Num(image().messageSimpleCheckSum(m)));
    m_cells.setText(24, 2, QStringLiteral("Simple CheckSum"));
    emit cellsReset();
}

void EditorSession::ShowStoredCells()
{
    if (m_msgMode == kIconMode)
        ShowIconRow(m_currentNumber);
    else if (m_msgMode == kMessageMode)
        FillMessageRows(m_currentNumber);
}

void EditorSession::RedrawMessage()
{
    if (m_msgMode != kMessageMode)
        return;
    m_workspace.view.composite = 1;
    ComposeMessage(m_workspace.ctx, m_workspace.descriptor, image(), rootDir(), m_currentNumber);
}

void EditorSession::SelectMessageRecord(int m)
{
    FillMessageRows(m);
    m_workspace.view.composite = 1;
    for (const UnshownPicture& picture :
         ComposeMessage(m_workspace.ctx, m_workspace.descriptor, image(), rootDir(), m))
        LogUnshownPicture(picture);
}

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
    const int k = m_currentNumber;
    if (m_msgMode == kIconMode) {
        const int x = ParseCellInt(m_cells.text(0, 1));
        const int y = ParseCellInt(m_cells.text(0, 2));
        PictureDescriptor& d = m_workspace.descriptor;
        const bool moved =
            ParameterImage::isIcon(k) && (image().iconXS(k) != x || image().iconYS(k) != y);
        switch (m_document.setIconPosition(k, x, y, d.width, d.height)) {
        case PositionEdit::OffScreen:
            m_log.AppendLog(QByteArray(editing::kPositionLog) + "\r\n");
            return;
        case PositionEdit::NotEditable:
            return; // header record 0 or no icon: the cells are not applied
        case PositionEdit::Stored:
            break;
        }
        LcdViewState& view = m_workspace.view;
        // Every key in the editor comes here: only a change of the stored position is told.
        if (moved)
            LogOutsideScreen(k, x, y, static_cast<int>(d.width), static_cast<int>(d.height),
                             view.frameWidth, view.frameHeight);
        view.posX = image().iconXS(k);
        view.posY = image().iconYS(k);
        d.x = view.posX;
        d.y = view.posY;
        d.number = static_cast<std::uint16_t>(k);
        LoadPicture(m_workspace.ctx, m_cells.text(0, 0), d);
        return;
    }
    if (m_msgMode == kMessageMode) {
        QStringList values;
        for (int row = 0; row < kMessageRows; ++row)
            values.append(m_cells.text(row, 1));
        m_document.setMessageCells(k, values);
    }
}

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
    const PictureChoice choice = ChoosePicturePath(path, rootDir());
    if (!choice.accepted) {
        Message(choice.error);
        return 0;
    }
    m_document.beginStep(QStringLiteral("Choose picture of icon %1").arg(k));
    {
        if (!choice.suggestedRoot.isEmpty() &&
            Ask(PictureNotUnderRootQuestion(rootDir(), choice.suggestedRoot)))
            SetRootDir(choice.suggestedRoot);
        m_document.setIconPicturePath(k, choice.rel);

        LcdViewState& view = m_workspace.view;
        view.posX = 0;
        view.posY = 0;
        m_workspace.descriptor.number = static_cast<std::uint16_t>(k);
        LoadPicture(m_workspace.ctx, path, m_workspace.descriptor);

        WriteCell(m_clickRow, m_clickColumn, path);
        m_document.setIconPlacement(k, view.posX, view.posY, view.pictureWidth, view.pictureHeight);
        const int fields[] = {image().iconXS(k), image().iconYS(k), image().iconPictureWidth(k),
                              image().iconPictureHeight(k)};
        for (int i = 0; i < 4; ++i)
            WriteCell(m_clickRow, m_clickColumn + 1 + i, Num(fields[i]));
        emit previewRequested(path);
    }
    m_document.endStep();
    return 1;
}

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
    const int entries = RecordListCount() + 1; // the record list with the new entry
    const bool icons = m_msgMode == kIconMode;
    m_document.beginStep(icons ? QStringLiteral("New icon %1").arg(number)
                               : QStringLiteral("New message %1").arg(number));
    if (icons) {
        // The file receives the image as it was before this icon.
        m_document.save();
        m_document.addIcon(number, description, entries);
    } else {
        m_document.addMessage(number, description, entries);
        m_document.save();
    }
    emit recordListChanged();
    m_document.endStep();
    return true;
}

int EditorSession::AddDroppedPictures(const QStringList& paths)
{
    if (m_msgMode != kIconMode)
        return 0;
    std::vector<std::pair<QString, QString>> accepted; // description, PicturePath
    for (const QString& path : paths) {
        const PictureChoice choice = ChoosePicturePath(path, rootDir());
        if (!choice.accepted) {
            Message(choice.error);
            continue;
        }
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
            const int number = RecordListCount() + 1;
            QString full;
            if (!NewRecordFits(kIconMode, number, &full)) {
                Message(full);
                break;
            }
            m_document.addIcon(number, description, number);
            m_document.setIconPicturePath(number, rel);
            m_document.setIconPlacement(number, 0, 0, 0, 0);
            last = number;
        }
        if (last) {
            m_currentNumber = static_cast<std::uint16_t>(last);
            emit recordListChanged();
        }
    }
    m_document.endStep();
    return last;
}

bool EditorSession::OnDeleteRecord()
{
    // With no entry selected (number 0) there is nothing to delete: the header stays.
    const int k = m_currentNumber;
    if (k == 0)
        return false;
    if (!m_document.deleteRecord(m_msgMode, k))
        return false;
    emit recordListChanged();
    return true;
}

void EditorSession::SetRootDir(const QString& dir)
{
    m_document.setRootDir(dir);
    emit recordListChanged();
}

void EditorSession::OnBrowseRootDir(const QString& dir)
{
    if (dir.isEmpty())
        return;
    SetRootDir(dir);
}

void EditorSession::ReloadRowPicture(int row)
{
    if (row < 0 || row >= m_cells.rowCount())
        return;
    const QString path = m_cells.text(row, 0);
    m_workspace.descriptor.number = m_currentNumber;
    if (path != QLatin1String(" ") && !path.isEmpty()) {
        m_workspace.view.composite = 0;
        LoadPicture(m_workspace.ctx, path, m_workspace.descriptor);
    }
}

void EditorSession::PrepareBuild()
{
    // The data area is filled before the save dialog, so also when it is cancelled.
    m_workspace.flash->fillData(0xFF);
}

void EditorSession::ShowBuiltIcon(int n, const IconSelection& selection)
{
    m_currentNumber = static_cast<std::uint16_t>(n);
    m_lastIconSelection = selection;
    if (m_device)
        m_device->SendSyncReport(m_sync != 0, m_currentNumber);
}

FlashBuildResult EditorSession::BuildFlashImage(const BuildIconObserver& shown)
{
    m_building = true;
    m_document.holdReload(true);
    // The programmer hears of every icon as it goes by; the row's cells and the preview,
    // which nobody sees change during the pass, show the last one once it has ended.
    QString lastPicture;
    FlashBuildResult result = RunFlashBuild(m_workspace.ctx, m_workspace.descriptor, image(),
                                            rootDir(), [&](int n, const IconSelection& selection) {
                                                ShowBuiltIcon(n, selection);
                                                if (selection.hasPicture)
                                                    lastPicture = selection.fullPath;
                                                if (shown)
                                                    shown(n, selection);
                                            });
    ShowIconRow(m_currentNumber);
    if (!lastPicture.isEmpty())
        emit previewRequested(lastPicture);
    m_building = false;
    m_document.holdReload(false);
    ReplayDeviceChanges();
    return result;
}

bool EditorSession::WriteBuildOutput(const FlashBuildResult& result, const QString& path)
{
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
    m_lastBuild = MakeBuildReport(image(), *m_workspace.flash, result, path);
    if (!OutputShowsReport(OutputKindForPath(path)))
        return false;
    m_scratch = result.report;
    return m_prompter && m_prompter->messageWithAction(BuildReportMessage(result, path),
                                                       QStringLiteral("Flash map"));
}

} // namespace tessarom
