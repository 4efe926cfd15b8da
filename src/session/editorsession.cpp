// SPDX-License-Identifier: MIT
#include "session/editorsession.h"

#include "app/profilestore.h"
#include "app/prompter.h"
#include "device/devicelink.h"
#include "device/devicenotifier.h"
#include "device/hidbackend.h"
#include "flash/flashoutput.h"
#include "project/parameterfile.h"
#include "project/projectlocation.h"
#include "project/recordediting.h"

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
    if (!rootOverride.isEmpty())
        m_rootDir = rootOverride; // this run only, never written
    else
        m_rootDir = ResolveRootDir(*m_profile, location.defaultRootDir);
    emit rootDirChanged(m_rootDir);
    m_paramPath = projectOverride.isEmpty() ? location.paramPath : projectOverride;
    if (projectOverride.isEmpty() && !location.logNote.isEmpty())
        m_log.AppendLog(location.logNote.toUtf8());
}

bool EditorSession::LoadParameterFile()
{
    m_paramFile = std::make_unique<ParameterFile>(m_prompter ? *m_prompter : m_noPrompter, &m_log);
    const bool loaded = m_paramFile->LoadParameterFile(m_paramPath, m_paramImage);
    emit recordListChanged();
    return loaded;
}

void EditorSession::StartAtFirstRecord()
{
    m_currentNumber = 1;
    m_cells.reset(1, kIconColumns);
    emit cellsReset();
}

bool EditorSession::SaveParameterFile()
{
    return m_paramFile && m_paramFile->SaveParameterFile(m_paramImage);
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
    m_workspace.view.composite = 0;
    m_lastIconSelection =
        SelectIconPicture(m_workspace.ctx, descriptor(), m_paramImage, m_rootDir, n);
    if (m_lastIconSelection.hasPicture)
        emit previewRequested(m_lastIconSelection.fullPath);
}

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
        m_cells.setText(2 + k, 1, Num(value));
        m_cells.setText(2 + k, 2, QStringLiteral("Icon[%1]").arg(k));
    }
    m_cells.setText(23, 1, Num(m_paramImage.messageTimerDuration(m)));
    m_cells.setText(23, 2, QStringLiteral("Timer Duration"));
    m_cells.setText(24, 1, Num(m_paramImage.messageSimpleCheckSum(m)));
    m_cells.setText(24, 2, QStringLiteral("Simple CheckSum"));
    emit cellsReset();
}

void EditorSession::SelectMessageRecord(int m)
{
    FillMessageRows(m);
    m_workspace.view.composite = 1;
    ComposeMessage(m_workspace.ctx, descriptor(), m_paramImage, m_rootDir, m);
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

int EditorSession::OnCellEdited()
{
    const int k = m_currentNumber;
    if (m_msgMode == kIconMode) {
        const int x = ParseCellInt(m_cells.text(0, 1));
        const int y = ParseCellInt(m_cells.text(0, 2));
        PictureDescriptor& d = descriptor();
        switch (WriteIconPosition(m_paramImage, k, x, y, d.width, d.height)) {
        case PositionEdit::OffScreen:
            m_log.AppendLog(editing::kPositionLog);
            return 1;
        case PositionEdit::NotEditable:
            return 1; // header record 0 or no icon: the cells are not applied
        case PositionEdit::Stored:
            break;
        }
        LcdViewState& view = m_workspace.view;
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
    QString rel;
    QString error;
    if (!PicturePathFromChosen(path, &rel, &error)) {
        Message(error);
        return 0;
    }
    WriteIconPicturePath(m_paramImage, k, rel);

    LcdViewState& view = m_workspace.view;
    view.posX = 0;
    view.posY = 0;
    descriptor().number = static_cast<std::uint16_t>(k);
    LoadPicture(m_workspace.ctx, path, descriptor());

    WriteCell(m_clickRow, m_clickColumn, path);
    WriteIconPlacement(m_paramImage, k, view.posX, view.posY, view.pictureWidth,
                       view.pictureHeight);
    const int fields[] = {m_paramImage.iconXS(k), m_paramImage.iconYS(k),
                          m_paramImage.iconPictureWidth(k), m_paramImage.iconPictureHeight(k)};
    for (int i = 0; i < 4; ++i)
        WriteCell(m_clickRow, m_clickColumn + 1 + i, Num(fields[i]));
    emit previewRequested(path);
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
    const auto n = static_cast<std::uint16_t>(number);
    if (m_msgMode == kIconMode) {
        SaveParameterFile(); // the file receives the image as it was before this icon
        m_paramImage.setIconNumber(n, n);
        AddIconRecord(m_paramImage, number, description, entries);
    } else {
        m_paramImage.setMessageNumber(n, n);
        AddMessageRecord(m_paramImage, number, description, entries);
        SaveParameterFile();
    }
    emit recordListChanged();
    return true;
}

bool EditorSession::OnDeleteRecord()
{
    // With no entry selected (number 0) there is nothing to delete: the header stays.
    if (m_currentNumber == 0 || !DeleteRecord(m_paramImage, m_msgMode, m_currentNumber))
        return false;
    emit recordListChanged();
    return true;
}

void EditorSession::OnBrowseRootDir(const QString& dir)
{
    if (dir.isEmpty())
        return;
    m_rootDir = dir;
    emit rootDirChanged(dir);
    emit recordListChanged();
    m_profile->writeRootDir(dir);
    m_profile->sync();
}

void EditorSession::ReloadRowPicture(int row)
{
    if (row < 0 || row >= m_cells.rowCount())
        return;
    const QString path = m_cells.text(row, 0);
    descriptor().number = m_currentNumber;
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

void EditorSession::ShowBuiltIcon(int n, const IconSelection& selection)
{
    m_currentNumber = static_cast<std::uint16_t>(n);
    m_lastIconSelection = selection;
    ShowIconRow(n);
    if (selection.hasPicture)
        emit previewRequested(selection.fullPath);
    if (m_device)
        m_device->SendSyncReport(m_sync != 0, m_currentNumber);
}

FlashBuildResult EditorSession::BuildFlashImage(const BuildIconObserver& shown)
{
    m_building = true;
    FlashBuildResult result = RunFlashBuild(m_workspace.ctx, descriptor(), m_paramImage, m_rootDir,
                                            [&](int n, const IconSelection& selection) {
                                                ShowBuiltIcon(n, selection);
                                                if (shown)
                                                    shown(n, selection);
                                            });
    m_building = false;
    ReplayDeviceChanges();
    return result;
}

void EditorSession::WriteBuildOutput(const FlashBuildResult& result, const QString& path)
{
    for (const IconNotStored& icon : result.notStored)
        m_log.AppendLog(QStringLiteral("icon %1 not stored: %2: %3\r\n")
                            .arg(icon.number)
                            .arg(icon.path, icon.reason)
                            .toUtf8());
    QString error;
    if (!WriteFlashOutput(*m_workspace.flash, result.finalAddr, path, &error)) {
        Message(error);
        return;
    }
    if (!OutputShowsReport(OutputKindForPath(path)))
        return;
    m_scratch = result.report;
    Message(m_scratch);
}

} // namespace tessarom
