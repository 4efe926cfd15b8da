// SPDX-License-Identifier: MIT
// The main window's in-place editors, record editing commands and root folder choice.
#include "app/postedmessage.h"
#include "pictures/placement.h"
#include "project/parameterimage.h"
#include "project/recordediting.h"
#include "session/editorsession.h"
#include "ui/celltextdelegate.h"
#include "ui/celltexteditor.h"
#include "ui/ctessaromdlg.h"
#include "ui/iconrowmodel.h"
#include "ui/messagerowsmodel.h"
#include "ui/picturefiledelegate.h"
#include "ui/previewwidget.h"
#include "ui/recordlisteditor.h"
#include "ui/recordview.h"
#include "ui/uiprompter.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

namespace tessarom {

namespace {
// Rows 2 to 21 of a message: its Icon[0] to Icon[19] slots.
constexpr int kFirstIconSlotRow = 2;
} // namespace

void CTESSAROMDlg::createCellEditors()
{
    if (!m_iconModel) {
        m_iconModel = new IconRowModel(m_session->cursor(), this);
        m_messageModel = new MessageRowsModel(m_session->cursor(), this);
        m_textDelegate = new CellTextDelegate(*m_list, this, this);
        m_pictureDelegate = new PictureFileDelegate(*m_list, this, &prompter(), this);
        m_list->setItemDelegate(m_textDelegate);
        connect(m_textDelegate, &CellTextDelegate::editorOpened, this,
                [this] { m_session->beginCellEdit(); });
        connect(m_textDelegate, &CellTextDelegate::editorClosed, this,
                &CTESSAROMDlg::onCellEditorClosed);
        m_pictureDelegate->setStartDirectory([this](const QString& current) {
            // The folder of the icon's picture when it has one that exists, else the root.
            const QFileInfo picture(current);
            return !current.trimmed().isEmpty() && picture.dir().exists()
                       ? picture.absolutePath()
                       : m_session->document().rootDir();
        });
        m_textDelegate->setRecordKey([this] {
            return (qint64{m_session->cursor().mode()} << 32) |
                   qint64{m_session->cursor().number()};
        });
        m_textDelegate->setCompletions([this](int row, int column) {
            return m_session->cursor().mode() == kMessageMode && column == 1 &&
                           row >= kFirstIconSlotRow &&
                           row < kFirstIconSlotRow + static_cast<int>(layout::kMsgSlots)
                       ? iconChoices()
                       : QStringList();
        });
    }
    if (!m_recordEditor)
        m_recordEditor = new RecordListEditor(this);
}

QStringList CTESSAROMDlg::iconChoices() const
{
    // "number-name" of every icon; the editor keeps only the number of the one chosen.
    const ParameterImage& image = m_session->document().image();
    QStringList choices;
    for (int n = 1; n <= image.IconCount(); ++n)
        choices.append(QStringLiteral("%1-%2").arg(n).arg(image.iconDescription(n)));
    return choices;
}

void CTESSAROMDlg::onCellEditorClosed(bool keep)
{
    if (m_session->builds().building()) {
        m_deferredMessages.append(new PostedMessageEvent(kWmCellEditEnded, keep ? 1 : 0, 0));
        return;
    }
    // The key that closed the editor posted its own notice, but the step ends now, before the
    // next editor opens; applying the cells twice changes nothing.
    if (keep)
        m_session->OnCellEdited();
    m_session->endCellEdit(keep);
    // What was typed ("4-yellow", "007", a refused position) gives way to what was stored.
    if (keep)
        m_session->cursor().showStoredRecord();
    m_session->redrawMessage();
}

void CTESSAROMDlg::endCellEditors()
{
    for (CellTextEditor* editor : m_list->findChildren<CellTextEditor*>())
        editor->EndEdit(true, true);
}

void CTESSAROMDlg::OnNewRecord()
{
    const int n = m_session->newRecordNumber();
    if (n == 0)
        return;
    if (!m_recordEditor)
        m_recordEditor = new RecordListEditor(this);
    m_recordEditor->setValues(static_cast<unsigned>(n), QString());
    if (m_recordEditor->DoModal(prompter()) != QDialog::Accepted)
        return;
    if (!m_session->OnNewRecord(static_cast<int>(m_recordEditor->number()),
                                m_recordEditor->description()))
        return;
    recordList()->setFocus();
    setRecordListRow(m_session->cursor().number() - 1);
    OnSelChangeRecordList();
}

void CTESSAROMDlg::OnDeleteRecord()
{
    if (m_session->builds().building() || !m_session->cursor().canDeleteRecord())
        return;
    if (!prompter().confirm(m_session->cursor().deleteQuestion(), QStringLiteral("Delete"),
                            QStringLiteral("Delete")))
        return;
    m_session->OnDeleteRecord();
}

void CTESSAROMDlg::OnPictureChosen(qintptr wParam)
{
    const QString path = wParam ? m_pictureDelegate->GetChosenPath() : QString();
    if (m_session->OnPictureChosen(wParam != 0, path) != 1)
        return;
    hideFileButton();
    // The file dialog had the focus, so the button's hiding could not hand it back: the
    // table takes it, where the keyboard goes on to the icon's position.
    m_list->setFocus(Qt::OtherFocusReason);
}

namespace {

// The local picture files of a drag, in order; empty when it carries anything else.
QStringList draggedPictures(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        const QString path = url.toLocalFile();
        if (path.isEmpty() || !hasPictureReader(path))
            return {};
        paths.append(path);
    }
    return paths;
}

} // namespace

bool CTESSAROMDlg::onPictureDrag(bool onList, QDropEvent* event)
{
    const QStringList paths = draggedPictures(event->mimeData());
    const bool iconMode =
        m_session->cursor().mode() == kIconMode && !m_session->builds().building();
    // The table takes one file, on the picture cell of an icon.
    const QModelIndex cell = m_list->indexAt(event->position().toPoint());
    const bool onPictureCell = !onList && cell.isValid() && cell.column() == 0 &&
                               m_session->cursor().number() > 0 && paths.size() == 1;
    if (paths.isEmpty() || !iconMode || (!onList && !onPictureCell)) {
        event->ignore();
        return true;
    }
    event->acceptProposedAction();
    if (event->type() != QEvent::Drop)
        return true;
    if (onList) {
        if (const int last = m_session->addDroppedPictures(paths); last > 0) {
            setRecordListRow(last - 1);
            OnSelChangeRecordList();
        }
    } else {
        m_session->cursor().setClickCell(cell.row(), 0);
        m_session->OnPictureChosen(true, paths.constFirst());
    }
    return true;
}

void CTESSAROMDlg::OnBrowseRootDir()
{
    m_session->OnBrowseRootDir(
        prompter().getExistingDirectory(QStringLiteral("Please select a folder")));
}

} // namespace tessarom
