// SPDX-License-Identifier: MIT
#include "device/devicelink.h"
#include "project/recordediting.h"
#include "ui/clistctrlbutton.h"
#include "ui/clistctrledit.h"
#include "ui/clistctrlmap.h"
#include "ui/ctessaromdlg.h"
#include "ui/lcd/cimagedialog.h"
#include "ui/lcd/cimageviewr.h"
#include "ui/previewwidget.h"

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
constexpr int kMessageRows = editing::kMessageRows;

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

QString Num(int value)
{
    return QString::number(value);
}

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
    m_currentNumber = static_cast<std::uint16_t>(SelectedRecordIndex() + 1);
    if (m_msgMode == 0)
        SelectIconRecord(m_currentNumber);
    else if (m_msgMode == 1)
        SelectMessageRecord(m_currentNumber);
    if (m_device)
        m_device->SendSyncReport(m_sync != 0, m_currentNumber);
}

void CTESSAROMDlg::SelectIconRecord(int n)
{
    m_recordCount = m_recordList->count();
    ResetListRows(1);
    const bool hasPicture = !m_paramImage.iconPicturePath(n).isEmpty();
    if (hasPicture) {
        SetCell(0, 1, Num(m_paramImage.iconXS(n)));
        SetCell(0, 2, Num(m_paramImage.iconYS(n)));
        SetCell(0, 3, Num(m_paramImage.iconPictureWidth(n)));
        SetCell(0, 4, Num(m_paramImage.iconPictureHeight(n)));
        if (m_fileButton)
            m_fileButton->hide();
        SetCell(0, 0, FullPicturePath(m_rootDir, m_paramImage.iconPicturePath(n)));
    }
    pictureContext().view.composite = 0;
    m_lastIconSelection =
        SelectIconPicture(pictureContext(), m_descriptor, m_paramImage, m_rootDir, n);
    if (hasPicture)
        ShowPreviewPath(m_lastIconSelection.fullPath);
}

void CTESSAROMDlg::SelectMessageRecord(int m)
{
    FillMessageRows(m);
    pictureContext().view.composite = 1;
    ComposeMessage(pictureContext(), m_descriptor, m_paramImage, m_rootDir, m);
}

void CTESSAROMDlg::ShowPreviewPath(const QString& path)
{
    // The preview decodes when it paints, so during a pass this only records the path.
    if (m_preview)
        m_preview->ShowPreview(path);
}

void CTESSAROMDlg::FillMessageRows(int m)
{
    ResetListRows(kMessageRows);
    for (int row = 0; row < kMessageRows; ++row)
        SetCell(row, 0, Num(row));
    SetCell(0, 1, Num(m_paramImage.messageNumber(m)));
    SetCell(0, 2, QStringLiteral("Message Number"));
    SetCell(1, 1, Num(m_paramImage.messageTotalIcons(m)));
    SetCell(1, 2, QStringLiteral("Total Icons"));
    for (int k = 0; k <= 20; ++k) {
        // Slot 20 is the two bytes after the slots: the next record's Number (none after 511).
        const int value = k < static_cast<int>(layout::kMsgSlots) ? m_paramImage.messageIcon(m, k)
                          : ParameterImage::isMessage(m + 1) ? m_paramImage.messageNumber(m + 1)
                                                             : 0;
        SetCell(2 + k, 1, Num(value));
        SetCell(2 + k, 2, QStringLiteral("Icon[%1]").arg(k));
    }
    SetCell(23, 1, Num(m_paramImage.messageTimerDuration(m)));
    SetCell(23, 2, QStringLiteral("Timer Duration"));
    SetCell(24, 1, Num(m_paramImage.messageSimpleCheckSum(m)));
    SetCell(24, 2, QStringLiteral("Simple CheckSum"));
}

void CTESSAROMDlg::ResetListRows(int rows)
{
    const QSignalBlocker block(m_list);
    if (m_list->rowCount() != rows) {
        m_list->clearContents();
        m_list->setRowCount(0);
        m_list->setRowCount(rows);
        return;
    }
    // The same number of empty rows: emptying the cells is cheaper than new rows.
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < m_list->columnCount(); ++column)
            if (QTableWidgetItem* item = m_list->item(row, column); item && !item->text().isEmpty())
                item->setText(QString());
}

void CTESSAROMDlg::SetCell(int row, int column, const QString& text)
{
    if (row < 0 || row >= m_list->rowCount() || column < 0 || column >= m_list->columnCount())
        return;
    const QSignalBlocker block(m_list);
    QTableWidgetItem* item = m_list->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        m_list->setItem(row, column, item);
    }
    const QTableWidgetItem* header = m_list->horizontalHeaderItem(column);
    item->setTextAlignment(header ? Qt::Alignment(header->textAlignment())
                                  : Qt::AlignLeft | Qt::AlignVCenter);
    item->setText(text);
}

void CTESSAROMDlg::OnMsgMode()
{
    UpdateData(true);
    pictureContext().view.composite = m_msgMode;
    if (m_msgMode == 0) {
        ShowIconView();
    } else if (m_msgMode == 1) {
        ResetListRows(kMessageRows);
        for (int row = 0; row < kMessageRows; ++row)
            SetCell(row, 0, Num(row));
        ShowMessageView();
    }
    OnSelChangeRecordList();
}

void CTESSAROMDlg::OnSync()
{
    UpdateData(true);
}

void CTESSAROMDlg::FillRecordList()
{
    const QSignalBlocker block(m_recordList);
    m_recordList->clear();
    const bool icons = m_msgMode == 0;
    const int count =
        RecordListLimit(icons ? m_paramImage.IconCount() : m_paramImage.MessageCount());
    QStringList entries;
    entries.reserve(count);
    for (int i = 1; i <= count; ++i)
        entries.append(RecordListEntryText(i, icons ? m_paramImage.iconDescription(i)
                                                    : m_paramImage.messageDescription(i)));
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
    FillRecordList();
    const int w = ClientWidth(m_list);
    ResetListRows(0);
    const int widths[kIconColumns] = {w * 9 / 20, w / 10, w / 10, w / 10, w / 10, w / 10};
    SetColumns(m_list, kIconHeadings, kIconColumns, widths);
    if (m_fileButton)
        m_fileButton->RegisterColumnEditor(0);
    if (m_textEditor)
        for (int column = 1; column <= 5; ++column)
            m_textEditor->RegisterColumnEditor(column);
}

void CTESSAROMDlg::ShowMessageView()
{
    m_getBinButton->setEnabled(true);
    FillRecordList();
    const int w = ClientWidth(m_list);
    const int widths[kMessageColumns] = {w / 3, w / 3, w / 3};
    SetColumns(m_list, kMessageHeadings, kMessageColumns, widths);
    if (m_fileButton)
        m_fileButton->UnregisterColumnEditor(0);
    if (m_textEditor) {
        for (int column = 9; column >= 2; --column)
            m_textEditor->UnregisterColumnEditor(column);
        m_textEditor->RegisterColumnEditor(1);
    }
    FillMessageRows(m_currentNumber);
}

void CTESSAROMDlg::OnClickList(const QPoint& viewportPos)
{
    if (m_fileButton)
        m_fileButton->hide();
    if (m_msgMode != 0)
        return;
    int row = -1;
    int column = 0;
    HitTestCell(m_list, viewportPos, row, column);
    m_prevClickRow = m_clickRow;
    m_clickColumn = column;
    m_clickRow = row;
    if (m_fileButton)
        m_fileButton->hide();
    const QTableWidgetItem* path = m_list->item(0, 0);
    ShowPreviewPath(path ? path->text() : QString());
}

void CTESSAROMDlg::OnDblClkList(const QPoint& viewportPos)
{
    if (m_fileButton)
        m_fileButton->hide();
    int row = -1;
    int column = 0;
    const bool hit = HitTestCell(m_list, viewportPos, row, column);
    if (m_msgMode == 0 && hit && column == 0) {
        m_clickRow = row;
        m_clickColumn = 0;
        if (m_fileButton)
            m_fileButton->BeginEdit(row, 0);
        return;
    }
    if (m_msgMode != 0 && hit && column != 1)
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
    if (m_msgMode != 0)
        return;
    const int row = key == Qt::Key_Down ? mark + 1 : (mark <= 0 ? 0 : mark - 1);
    if (row >= m_list->rowCount())
        return;
    const QTableWidgetItem* item = m_list->item(row, 0);
    const QString path = item ? item->text() : QString();
    m_descriptor.number = m_currentNumber;
    if (path != QLatin1String(" ") && !path.isEmpty()) {
        pictureContext().view.composite = 0;
        LoadPicture(pictureContext(), path, m_descriptor);
    }
}

void CTESSAROMDlg::OnItemChangedList() {}

} // namespace tessarom
