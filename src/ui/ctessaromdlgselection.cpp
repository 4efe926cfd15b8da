// SPDX-License-Identifier: MIT
#include "project/recordediting.h"
#include "session/editorsession.h"
#include "ui/clistctrlbutton.h"
#include "ui/clistctrledit.h"
#include "ui/clistctrlmap.h"
#include "ui/ctessaromdlg.h"
#include "ui/lcd/cimagedialog.h"
#include "ui/lcd/cimageviewr.h"
#include "ui/previewwidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace tessarom {

namespace {

constexpr int kIconColumns = 6;
constexpr int kMessageColumns = 3;

struct Column
{
    const char* heading;
    Qt::Alignment alignment;
};

constexpr Column kIconHeadings[kIconColumns] = {
    {"Picture file location", Qt::AlignLeft},
    {"XS(2)", Qt::AlignHCenter},
    {"YS(2)", Qt::AlignHCenter},
    {"Height(2)", Qt::AlignHCenter},
    {"Width(2)", Qt::AlignHCenter},
    {"TYPE(1)", Qt::AlignHCenter},
};
constexpr Column kMessageHeadings[kMessageColumns] = {
    {"Byte Index", Qt::AlignHCenter}, {"Value", Qt::AlignHCenter}, {"Mark", Qt::AlignHCenter}};

} // namespace

void CTESSAROMDlg::OnShowLcd()
{
    if (!m_lcdDialog)
        return;
    lcdSurface()->update();
    m_lcdDialog->show();
    m_lcdDialog->raise();
    lcdSurface()->update();
}

int CTESSAROMDlg::SelectedRecordIndex() const
{
    const QList<QListWidgetItem*> selected = m_recordList->selectedItems();
    return selected.isEmpty() ? -1 : m_recordList->row(selected.constFirst());
}

void CTESSAROMDlg::SetRecordListRow(int row)
{
    const QSignalBlocker block(m_recordList);
    if (row >= 0 && row < m_recordList->count())
        m_recordList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    else
        m_recordList->clearSelection();
}

void CTESSAROMDlg::OnRecordListSelectionChanged()
{
    m_rowChangedByPress = true;
    OnSelChangeRecordList();
}

void CTESSAROMDlg::OnRecordListClicked()
{
    // A click on the entry already selected selects it again.
    if (!m_rowChangedByPress && SelectedRecordIndex() >= 0)
        OnSelChangeRecordList();
}

void CTESSAROMDlg::OnSelChangeRecordList()
{
    m_showLcdButton->setEnabled(true);
    m_session->OnSelChangeRecordList(SelectedRecordIndex());
    if (m_session->mode() == kIconMode && m_session->lastIconSelection().hasPicture && m_fileButton)
        m_fileButton->hide();
}

void CTESSAROMDlg::ShowCells()
{
    const ListCells& cells = m_session->cells();
    const QSignalBlocker block(m_list);
    if (m_list->rowCount() != cells.rowCount()) {
        m_list->clearContents();
        m_list->setRowCount(0);
        m_list->setRowCount(cells.rowCount());
    }
    for (int row = 0; row < cells.rowCount(); ++row)
        for (int column = 0; column < m_list->columnCount(); ++column)
            ShowCell(row, column);
}

void CTESSAROMDlg::ShowCell(int row, int column)
{
    if (row < 0 || row >= m_list->rowCount() || column < 0 || column >= m_list->columnCount())
        return;
    const QString text = m_session->cells().text(row, column);
    const QSignalBlocker block(m_list);
    QTableWidgetItem* item = m_list->item(row, column);
    if (!item) {
        if (text.isEmpty())
            return;
        item = new QTableWidgetItem;
        const QTableWidgetItem* header = m_list->horizontalHeaderItem(column);
        item->setTextAlignment(header ? Qt::Alignment(header->textAlignment())
                                      : Qt::AlignLeft | Qt::AlignVCenter);
        m_list->setItem(row, column, item);
    }
    item->setText(text);
}

void CTESSAROMDlg::OnCellWritten(int row, int column)
{
    const QTableWidgetItem* item = m_list->item(row, column);
    m_session->SetCellText(row, column, item ? item->text() : QString());
}

void CTESSAROMDlg::OnMsgMode()
{
    m_session->SetSync(m_syncCheck->isChecked());
    const int mode = m_msgModeCheck->isChecked() ? kMessageMode : kIconMode;
    m_session->OnMsgMode(mode);
    if (mode == kIconMode)
        ShowIconView();
    else
        ShowMessageView();
    OnSelChangeRecordList();
}

void CTESSAROMDlg::OnPlaceRestored(int mode, int number)
{
    // An undo or redo may go back to the other mode: the view follows the session.
    if ((mode == kMessageMode) != m_msgModeCheck->isChecked()) {
        const QSignalBlocker block(m_msgModeCheck);
        m_msgModeCheck->setChecked(mode == kMessageMode);
        if (mode == kIconMode)
            ShowIconView();
        else
            ShowMessageView();
        ShowCells();
    }
    SetRecordListRow(number - 1);
}

void CTESSAROMDlg::OnSync()
{
    m_session->SetSync(m_syncCheck->isChecked());
}

void CTESSAROMDlg::FillRecordList()
{
    const QSignalBlocker block(m_recordList);
    m_recordList->clear();
    const QStringList entries = m_session->RecordListEntries();
    // Sorting once after the fill keeps a 2048-entry refill quick.
    m_recordList->setSortingEnabled(false);
    m_recordList->addItems(entries);
    m_recordList->setSortingEnabled(true);
    m_recordList->sortItems();
    m_recordList->setCurrentRow(-1);
    m_recordList->clearSelection();
}

namespace {

void SetColumns(QTableWidget* list, const Column* columns, int count, const int* widths)
{
    list->setColumnCount(0);
    list->setColumnCount(count);
    for (int i = 0; i < count; ++i) {
        auto* header = new QTableWidgetItem(QString::fromLatin1(columns[i].heading));
        header->setTextAlignment(columns[i].alignment | Qt::AlignVCenter);
        list->setHorizontalHeaderItem(i, header);
        list->setColumnWidth(i, widths[i]);
    }
}

int ClientWidth(const QTableWidget* list)
{
    int width =
        list->viewport()->isVisible() ? list->viewport()->width() : list->contentsRect().width();
    // The view shows the vertical scroll bar its rows need only later; it takes its width.
    const QScrollBar* bar = list->verticalScrollBar();
    if (!bar->isVisible() && list->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
        list->verticalHeader()->length() > list->viewport()->height())
        width -= bar->sizeHint().width();
    return width;
}

} // namespace

void CTESSAROMDlg::ShowIconView()
{
    m_getBinButton->setEnabled(false);
    const int w = ClientWidth(m_list);
    const int widths[kIconColumns] = {w * 9 / 20, w / 10, w / 10, w / 10, w / 10, w / 10};
    SetColumns(m_list, kIconHeadings, kIconColumns, widths);
    ShowCells();
    if (m_fileButton)
        m_fileButton->RegisterColumnEditor(0);
    if (m_textEditor)
        for (int column = 1; column <= 5; ++column)
            m_textEditor->RegisterColumnEditor(column);
}

void CTESSAROMDlg::ShowMessageView()
{
    m_getBinButton->setEnabled(true);
    const int w = ClientWidth(m_list);
    const int widths[kMessageColumns] = {w / 3, w / 3, w / 3};
    SetColumns(m_list, kMessageHeadings, kMessageColumns, widths);
    ShowCells();
    if (m_fileButton)
        m_fileButton->UnregisterColumnEditor(0);
    if (m_textEditor) {
        for (int column = 9; column >= 2; --column)
            m_textEditor->UnregisterColumnEditor(column);
        m_textEditor->RegisterColumnEditor(1);
    }
}

void CTESSAROMDlg::OnClickList(const QPoint& viewportPos)
{
    if (m_fileButton)
        m_fileButton->hide();
    if (m_session->mode() != kIconMode)
        return;
    int row = -1;
    int column = 0;
    HitTestCell(m_list, viewportPos, row, column);
    m_session->SetClickCell(row, column);
    if (m_fileButton)
        m_fileButton->hide();
    m_preview->ShowPreview(m_session->cells().text(0, 0));
}

void CTESSAROMDlg::OnDblClkList(const QPoint& viewportPos)
{
    if (m_fileButton)
        m_fileButton->hide();
    int row = -1;
    int column = 0;
    const bool hit = HitTestCell(m_list, viewportPos, row, column);
    const int mode = m_session->mode();
    if (mode == kIconMode && hit && column == 0) {
        m_session->SetClickCell(row, 0);
        if (m_fileButton)
            m_fileButton->BeginEdit(row, 0);
        return;
    }
    if (mode != kIconMode && hit && column != 1)
        return;
    if (!hit || column > 255)
        return;
    if (QWidget* editor = CListCtrlMap::EditorFor(m_list, column))
        CListCtrlEditBase::PostEditCell(editor, row, column);
}

void CTESSAROMDlg::OnKeyDownList(int key)
{
    if (key != Qt::Key_Down && key != Qt::Key_Up)
        return;
    const int mark = m_list->currentRow();
    if (m_session->mode() != kIconMode)
        return;
    m_session->ReloadRowPicture(key == Qt::Key_Down ? mark + 1 : (mark <= 0 ? 0 : mark - 1));
}

} // namespace tessarom
