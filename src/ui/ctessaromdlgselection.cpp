// SPDX-License-Identifier: MIT
#include "project/recordediting.h"
#include "session/editorsession.h"
#include "ui/ctessaromdlg.h"
#include "ui/iconrowmodel.h"
#include "ui/lcd/cimagedialog.h"
#include "ui/lcd/cimageviewr.h"
#include "ui/messagerowsmodel.h"
#include "ui/picturefiledelegate.h"
#include "ui/previewwidget.h"
#include "ui/recordthumbnails.h"
#include "ui/recordview.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

namespace tessarom {

// Does nothing while there is no LCD window. raise() matters when the window is already open but
// lies behind another.
void CTESSAROMDlg::OnShowLcd()
{
    if (!m_lcdDialog)
        return;
    lcdSurface()->update();
    m_lcdDialog->show();
    m_lcdDialog->raise();
    lcdSurface()->update();
}

int CTESSAROMDlg::selectedRecordIndex() const
{
    const QList<QListWidgetItem*> selected = m_recordList->selectedItems();
    return selected.isEmpty() ? -1 : m_recordList->row(selected.constFirst());
}

void CTESSAROMDlg::setRecordListRow(int row)
{
    const QSignalBlocker block(m_recordList);
    if (row >= 0 && row < m_recordList->count())
        m_recordList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    else
        m_recordList->clearSelection();
}

void CTESSAROMDlg::onRecordListSelectionChanged()
{
    m_rowChangedByPress = true;
    OnSelChangeRecordList();
}

void CTESSAROMDlg::onRecordListClicked()
{
    // A click on the entry already selected selects it again.
    if (!m_rowChangedByPress && selectedRecordIndex() >= 0)
        OnSelChangeRecordList();
}

void CTESSAROMDlg::leaveRecord()
{
    // An open editor belongs to the record shown so far: it ends before the record changes.
    endCellEditors();
    hideFileButton();
}

void CTESSAROMDlg::showRecordFromTop()
{
    // Rows stay where the user last saw them: a click lands on the field it points at.
    endCellEditors();
    m_list->scrollToTop();
    m_list->horizontalScrollBar()->setValue(0);
    // The keyboard starts from the top as well.
    if (QItemSelectionModel* selection = m_list->selectionModel(); selection && m_list->model())
        selection->setCurrentIndex(m_list->model()->index(0, 0), QItemSelectionModel::NoUpdate);
}

void CTESSAROMDlg::OnSelChangeRecordList()
{
    // The selection draws its own frame.
    stopPlayback(false);
    leaveRecord();
    m_showLcdButton->setEnabled(true);
    m_session->OnSelChangeRecordList(selectedRecordIndex());
    showRecordFromTop();
    if (m_session->cursor().mode() == kIconMode && m_session->lastIconSelection().hasPicture)
        hideFileButton();
}

void CTESSAROMDlg::hideFileButton()
{
    if (m_pictureDelegate)
        m_pictureDelegate->hideButton();
}

void CTESSAROMDlg::OnMsgMode()
{
    stopPlayback(false);
    m_session->device().setSync(m_syncCheck->isChecked());
    const int mode = m_msgModeCheck->isChecked() ? kMessageMode : kIconMode;
    m_session->OnMsgMode(mode);
    if (mode == kIconMode)
        ShowIconView();
    else
        ShowMessageView();
    OnSelChangeRecordList();
}

void CTESSAROMDlg::onPlaceRestored(int mode, int number)
{
    // An undo or redo may go back to the other mode: the view follows the session.
    if ((mode == kMessageMode) != m_msgModeCheck->isChecked()) {
        const QSignalBlocker block(m_msgModeCheck);
        m_msgModeCheck->setChecked(mode == kMessageMode);
        if (mode == kIconMode)
            ShowIconView();
        else
            ShowMessageView();
    }
    setRecordListRow(number - 1);
    showRecordFromTop();
}

void CTESSAROMDlg::OnSync()
{
    m_session->device().setSync(m_syncCheck->isChecked());
}

void CTESSAROMDlg::FillRecordList()
{
    const QSignalBlocker block(m_recordList);
    m_recordList->clear();
    const QStringList entries = m_session->cursor().recordListEntries();
    // Sorting once after the fill keeps a 2048-entry refill quick.
    m_recordList->setSortingEnabled(false);
    m_recordList->addItems(entries);
    m_recordList->setSortingEnabled(true);
    // The entries come in number order, which is their text order too: only a list that is
    // not needs the list's own sort, item by item.
    if (!std::is_sorted(entries.begin(), entries.end()))
        m_recordList->sortItems();
    m_recordList->setCurrentRow(-1);
    m_recordList->clearSelection();
    m_thumbnails->setEnabled(m_options.thumbnails && m_session->cursor().mode() == kIconMode);
}

namespace {

int clientWidth(const QTableView* list, int rows)
{
    int width =
        list->viewport()->isVisible() ? list->viewport()->width() : list->contentsRect().width();
    // The view shows the vertical scroll bar its rows need only later; it takes its width.
    const QScrollBar* bar = list->verticalScrollBar();
    if (!bar->isVisible() && list->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
        rows * list->verticalHeader()->defaultSectionSize() > list->viewport()->height())
        width -= bar->sizeHint().width();
    return width;
}

} // namespace

void CTESSAROMDlg::ShowIconView()
{
    m_getBinButton->setEnabled(false);
    if (m_list->model() != m_iconModel) {
        m_list->setModel(m_iconModel);
        m_list->setItemDelegateForColumn(0, m_pictureDelegate);
    }
    fitColumns();
}

void CTESSAROMDlg::fitColumns()
{
    // The columns share the view's width: set up with each view and again on every resize.
    if (m_list->model() == m_iconModel && m_iconModel) {
        const int w = clientWidth(m_list, m_iconModel->rowCount());
        const int widths[] = {w * 9 / 20, w / 10, w / 10, w / 10, w / 10, w / 10};
        for (int i = 0; i < m_iconModel->columnCount(); ++i)
            m_list->setColumnWidth(i, widths[i]);
    } else if (m_list->model() == m_messageModel && m_messageModel) {
        const int w = clientWidth(m_list, m_messageModel->rowCount());
        for (int i = 0; i < m_messageModel->columnCount(); ++i)
            m_list->setColumnWidth(i, w / 3);
    }
}

void CTESSAROMDlg::ShowMessageView()
{
    m_getBinButton->setEnabled(true);
    if (m_list->model() != m_messageModel) {
        hideFileButton();
        m_list->setItemDelegateForColumn(0, nullptr);
        m_list->setModel(m_messageModel);
    }
    fitColumns();
}

void CTESSAROMDlg::OnClickList(const QPoint& viewportPos)
{
    hideFileButton();
    if (m_session->cursor().mode() != kIconMode)
        return;
    int row = -1;
    int column = 0;
    m_list->HitTestCell(viewportPos, row, column);
    m_session->cursor().setClickCell(row, column);
    hideFileButton();
    m_preview->ShowPreview(m_session->cursor().cells().text(0, 0));
}

void CTESSAROMDlg::OnDblClkList(const QPoint& viewportPos)
{
    hideFileButton();
    int row = -1;
    int column = 0;
    const bool hit = m_list->HitTestCell(viewportPos, row, column);
    const int mode = m_session->cursor().mode();
    if (mode == kIconMode && hit && column == 0) {
        m_session->cursor().setClickCell(row, 0);
        m_list->openEditor(row, 0);
        return;
    }
    if (mode != kIconMode && hit && column != 1)
        return;
    if (hit && m_list->isEditableCell(row, column))
        m_list->postEditCell(row, column);
}

bool CTESSAROMDlg::onKeyOpenCell(const QKeyEvent& key)
{
    const int code = key.key();
    const bool enter = code == Qt::Key_Return || code == Qt::Key_Enter;
    const bool space = code == Qt::Key_Space;
    if ((!enter && !space && code != Qt::Key_F2) ||
        (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !m_list->model())
        return false;
    const QModelIndex current = m_list->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    int column = current.isValid() ? current.column() : 0;
    if (m_session->cursor().mode() == kIconMode) {
        if (column != 0 && space)
            return false;
        m_session->cursor().setClickCell(row, column);
        m_list->openEditor(row, column);
        // The picture cell's editor is its "..." button: Space or Enter presses it at once.
        if (column == 0 && (enter || space) && m_pictureDelegate && m_pictureDelegate->button())
            m_pictureDelegate->button()->click();
        return true;
    }
    if (space)
        return false;
    // A message row has one editable cell, its value.
    column = 1;
    m_list->openEditor(row, column);
    return true;
}

void CTESSAROMDlg::OnKeyDownList(int key)
{
    if (key != Qt::Key_Down && key != Qt::Key_Up)
        return;
    const int mark = m_list->currentIndex().row();
    if (m_session->cursor().mode() != kIconMode)
        return;
    m_session->reloadRowPicture(key == Qt::Key_Down ? mark + 1 : (mark <= 0 ? 0 : mark - 1));
}

} // namespace tessarom
