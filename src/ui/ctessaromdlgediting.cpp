// SPDX-License-Identifier: MIT
// The main window's in-place editors, record editing commands and root folder choice.
#include "session/editorsession.h"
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
    const int n = m_session->NewRecordNumber();
    if (n == 0)
        return;
    if (!m_recordEditor)
        m_recordEditor = new RecordListEditor(this);
    m_recordEditor->SetValues(static_cast<unsigned>(n), QString());
    if (m_recordEditor->DoModal(prompter()) != QDialog::Accepted)
        return;
    if (!m_session->OnNewRecord(static_cast<int>(m_recordEditor->number()),
                                m_recordEditor->description()))
        return;
    recordList()->setFocus();
    SetRecordListRow(m_session->currentNumber() - 1);
    OnSelChangeRecordList();
}

void CTESSAROMDlg::OnDeleteRecord()
{
    if (m_session->building() || !m_session->CanDeleteRecord())
        return;
    if (!prompter().confirm(m_session->DeleteQuestion(), QStringLiteral("Delete"),
                            QStringLiteral("Delete")))
        return;
    m_session->OnDeleteRecord();
}

void CTESSAROMDlg::OnPictureChosen(qintptr wParam)
{
    const QString path = wParam ? m_fileButton->GetChosenPath() : QString();
    if (m_session->OnPictureChosen(wParam != 0, path) == 1)
        m_fileButton->HideEditor();
}

void CTESSAROMDlg::OnBrowseRootDir()
{
    m_session->OnBrowseRootDir(
        prompter().getExistingDirectory(QStringLiteral("Please select a folder")));
}

} // namespace tessarom
