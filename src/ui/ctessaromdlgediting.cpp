// SPDX-License-Identifier: MIT
// The main window's in-place editors, record editing commands and root folder choice.
#include "app/profilestore.h"
#include "project/recordediting.h"
#include "ui/clistctrlbutton.h"
#include "ui/clistctrledit.h"
#include "ui/ctessaromdlg.h"
#include "ui/previewwidget.h"
#include "ui/recordlisteditor.h"
#include "ui/uiprompter.h"

#include <QLineEdit>
#include <QListWidget>
#include <QStringList>
#include <QTableWidget>

namespace tessarom {

namespace {

constexpr int kIconColumns = 6;
// A picture choice needs an icon to go to; record 0 is the table's header.
constexpr const char* kNoIconMessage = "no icon is selected, please select an icon first";

QString Cell(const QTableWidget* list, int row, int column)
{
    return CListCtrlEditBase::CellText(list, row, column);
}

} // namespace

void CTESSAROMDlg::CreateCellEditors()
{
    if (!m_textEditor) {
        m_textEditor = new CListCtrlEdit(this);
        m_textEditor->Create(this, listView(), this);
    }
    if (!m_fileButton) {
        m_fileButton = new CListCtrlButton;
        m_fileButton->Create(listView(), this, &prompter());
    }
    if (!m_recordEditor)
        m_recordEditor = new RecordListEditor(this);
    m_fileButton->RegisterColumnEditor(0);
    for (int column = 1; column < kIconColumns; ++column)
        m_textEditor->RegisterColumnEditor(column);
}

void CTESSAROMDlg::OnNewRecord()
{
    if (m_msgMode != kIconMode && m_msgMode != kMessageMode) {
        prompter().message(QString::fromUtf8(editing::kNoModeMessage));
        return;
    }
    if (!m_recordEditor)
        m_recordEditor = new RecordListEditor(this);
    const int n = recordList()->count() + 1;
    m_recordEditor->m_description.clear();
    m_recordEditor->m_number = static_cast<unsigned>(n);
    if (m_recordEditor->DoModal(prompter()) != QDialog::Accepted)
        return;
    // The dialog offers up to 2048; the tables end at icon 1023 and message 511.
    QString full;
    if (!NewRecordFits(m_msgMode, static_cast<int>(m_recordEditor->m_number), &full)) {
        prompter().message(full);
        return;
    }
    m_currentNumber = static_cast<std::uint16_t>(m_recordEditor->m_number);
    if (!DescriptionAccepted(m_recordEditor->m_description)) {
        prompter().message(QString::fromUtf8(editing::kDescriptionTooLongMessage));
        return;
    }
    if (m_msgMode == kIconMode) {
        SaveParameterFile(); // the file receives the image as it was before this icon
        m_paramImage.setIconNumber(m_currentNumber, m_currentNumber);
        AddIconRecord();
    } else {
        m_paramImage.setMessageNumber(m_currentNumber, m_currentNumber);
        AddMessageRecord();
    }
    recordList()->setFocus();
    SetRecordListRow(m_currentNumber - 1);
    OnSelChangeRecordList();
}

void CTESSAROMDlg::AddIconRecord()
{
    const int n = static_cast<int>(m_recordEditor->m_number);
    if (!EditableRecord(kIconMode, n))
        return;
    recordList()->addItem(RecordListEntryText(n, m_recordEditor->m_description));
    tessarom::AddIconRecord(m_paramImage, n, m_recordEditor->m_description, recordList()->count());
}

void CTESSAROMDlg::AddMessageRecord()
{
    const int n = static_cast<int>(m_recordEditor->m_number);
    if (!EditableRecord(kMessageMode, n))
        return;
    recordList()->addItem(RecordListEntryText(n, m_recordEditor->m_description));
    tessarom::AddMessageRecord(m_paramImage, n, m_recordEditor->m_description,
                               recordList()->count());
    SaveParameterFile();
}

void CTESSAROMDlg::OnDeleteRecord()
{
    // With no entry selected (number 0) there is nothing to delete: the header stays.
    if (m_currentNumber == 0)
        return;
    if (DeleteRecord(m_paramImage, m_msgMode, m_currentNumber))
        FillRecordList();
}

int CTESSAROMDlg::OnCellEdited(qintptr, qintptr)
{
    const int k = m_currentNumber;
    const QTableWidget* list = listView();
    if (m_msgMode == kIconMode) {
        const int x = ParseCellInt(Cell(list, 0, 1));
        const int y = ParseCellInt(Cell(list, 0, 2));
        switch (WriteIconPosition(m_paramImage, k, x, y, m_descriptor.width, m_descriptor.height)) {
        case PositionEdit::OffScreen:
            AppendLog(QByteArray(editing::kPositionLog));
            return 1;
        case PositionEdit::NotEditable:
            return 1; // header record 0 or no icon: the cells are not applied
        case PositionEdit::Stored:
            break;
        }
        LcdViewState& view = pictureContext().view;
        view.posX = m_paramImage.iconXS(k);
        view.posY = m_paramImage.iconYS(k);
        m_descriptor.x = view.posX;
        m_descriptor.y = view.posY;
        m_descriptor.number = static_cast<std::uint16_t>(k);
        LoadPicture(pictureContext(), Cell(list, 0, 0), m_descriptor);
        return 1;
    }
    if (m_msgMode == kMessageMode) {
        QStringList values;
        for (int row = 0; row < editing::kMessageRows; ++row)
            values.append(Cell(list, row, 1));
        WriteMessageCells(m_paramImage, k, values);
    }
    return 1;
}

int CTESSAROMDlg::OnPictureChosen(qintptr wParam, qintptr)
{
    const int k = m_currentNumber;
    if (m_msgMode != kIconMode)
        return 0;
    if (!wParam) {
        // A cancelled dialog changes nothing: the icon keeps its path, position and size.
        m_fileButton->HideEditor();
        return 1;
    }
    if (!EditableRecord(kIconMode, k)) {
        prompter().message(QString::fromUtf8(kNoIconMessage));
        return 0;
    }
    const QString path = m_fileButton->GetChosenPath();
    QString rel;
    QString error;
    if (!PicturePathFromChosen(path, &rel, &error)) {
        prompter().message(error);
        return 0;
    }
    WriteIconPicturePath(m_paramImage, k, rel);

    LcdViewState& view = pictureContext().view;
    view.posX = 0;
    view.posY = 0;
    m_descriptor.number = static_cast<std::uint16_t>(k);
    LoadPicture(pictureContext(), path, m_descriptor);

    QTableWidget* list = listView();
    CListCtrlEditBase::SetCellText(list, m_clickRow, m_clickColumn, m_fileButton->GetChosenPath());
    WriteIconPlacement(m_paramImage, k, view.posX, view.posY, view.pictureWidth,
                       view.pictureHeight);
    const int fields[] = {m_paramImage.iconXS(k), m_paramImage.iconYS(k),
                          m_paramImage.iconPictureWidth(k), m_paramImage.iconPictureHeight(k)};
    for (int i = 0; i < 4; ++i)
        CListCtrlEditBase::SetCellText(list, m_clickRow, m_clickColumn + 1 + i,
                                       QString::number(fields[i]));
    ShowPreviewPath(path);
    m_fileButton->HideEditor();
    return 1;
}

void CTESSAROMDlg::OnBrowseRootDir()
{
    const QString dir = prompter().getExistingDirectory(QStringLiteral("Please select a folder"));
    if (dir.isEmpty())
        return;
    m_rootDir = dir;
    if (m_rootEdit)
        m_rootEdit->setText(dir);
    FillRecordList();
    profile().writeRootDir(dir);
    profile().sync();
}

} // namespace tessarom
