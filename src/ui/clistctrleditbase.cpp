// SPDX-License-Identifier: MIT
#include "ui/clistctrleditbase.h"

#include "app/postedmessage.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <algorithm>

namespace tessarom {

namespace {

// Opens, moves and closes one editor widget over the cells of a QTableWidget. Wire() must come
// first, then RegisterColumnEditor() ties the editor to columns. PostEditCell() queues a request
// that FilterMessage() turns into BeginEdit(), which places the editor and records the cell in
// m_row and m_column. HandleKey() reads those two to end the edit and queue the next cell, looking
// up that column's editor in CListCtrlMap.
QString WindowText(const QWidget* window)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(window))
        return edit->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(window))
        return button->text();
    return window->windowTitle();
}

// The row across all its columns, in viewport coordinates. Scrolled right by 50 with columns 400
// wide in total, it has left -50 and width 400.
QRect RowRect(const QTableWidget* list, int row)
{
    const QHeaderView* header = list->horizontalHeader();
    return QRect(-header->offset(), list->rowViewportPosition(row), header->length(),
                 list->rowHeight(row));
}

} // namespace

// A cell outside the list and a cell without an item both give an empty text, so callers cannot
// tell them from a blank cell.
QString CListCtrlEditBase::CellText(const QTableWidget* list, int row, int column)
{
    if (!list || row < 0 || column < 0 || row >= list->rowCount() || column >= list->columnCount())
        return QString();
    const QTableWidgetItem* item = list->item(row, column);
    return item ? item->text() : QString();
}

void CListCtrlEditBase::SetCellText(QTableWidget* list, int row, int column, const QString& text)
{
    // The list may have lost rows while the editor was open; a write to a cell that is gone is
    // dropped.
    if (!list || row < 0 || column < 0 || row >= list->rowCount() || column >= list->columnCount())
        return;
    if (QTableWidgetItem* item = list->item(row, column)) {
        item->setText(text);
        return;
    }
    // A new cell lines up as its column's heading says, like the cells the views fill.
    auto* item = new QTableWidgetItem(text);
    if (const QTableWidgetItem* header = list->horizontalHeaderItem(column))
        item->setTextAlignment(Qt::Alignment(header->textAlignment()));
    // The list takes ownership of the item.
    list->setItem(row, column, item);
}

// Queued rather than called, so the key handler that asks for the next cell finishes closing the
// current one first. The row travels in wParam and the column in lParam. A null editor, as for a
// column without one, is ignored.
void CListCtrlEditBase::PostEditCell(QWidget* editor, int row, int column)
{
    if (editor)
        QCoreApplication::postEvent(editor, new PostedMessageEvent(kWmEditCell, row, column));
}

void CListCtrlEditBase::Wire(QTableWidget* list, QWidget* editorWnd)
{
    m_listCtrl = list;
    m_editorWnd = editorWnd;
    // The editor is the connection's context, so the lambda, which uses this object, is not called
    // once the editor is gone.
    if (list && editorWnd)
        QObject::connect(list, &QObject::destroyed, editorWnd, [this] { m_listCtrl = nullptr; });
}

void CListCtrlEditBase::EndEdit()
{
    if (!m_listCtrl || !m_editorWnd)
        return;
    // Read before HideEditor(), which can move the focus and so run the editor's focusOutEvent()
    // before it returns.
    const QString text = WindowText(m_editorWnd);
    HideEditor();
    SetCellText(m_listCtrl, m_row, m_column, text);
}

void CListCtrlEditBase::HideEditor() const
{
    if (!m_editorWnd)
        return;
    // The focus is handed over before the hide; otherwise Qt would pass it to the next widget in
    // the tab chain. Asking the window for its focus widget also works while the window is
    // inactive.
    if (m_listCtrl && m_editorWnd->window()->focusWidget() == m_editorWnd)
        m_listCtrl->setFocus(Qt::OtherFocusReason);
    m_editorWnd->hide();
}

// Checks that the cell can take an editor and scrolls it into view if needed. On true, the cell's
// left edge is bounds.left() + offset; on false, the caller must not use either value.
bool CListCtrlEditBase::PrepareCell(int row, int column, QRect& bounds, int& offset) const
{
    if (row < 0 || column < 0 || !m_listCtrl)
        return false;
    // A row the list does not have has no rectangle to place the editor on.
    if (column >= m_listCtrl->columnCount() || row >= m_listCtrl->rowCount())
        return false;
    // A column narrower than 5 pixels, or hidden and so of width 0, gets no editor.
    if (m_listCtrl->columnWidth(column) < 5)
        return false;
    offset = 0;
    for (int c = 0; c < column; ++c)
        offset += m_listCtrl->columnWidth(c);
    bounds = RowRect(m_listCtrl, row);
    const int x = bounds.left() + offset;
    // Widths 60, 80 and 100 give column 2 an offset of 140. Scrolled by 200, x is -200 + 140 =
    // -60, and the bar moves to 140, which puts the cell at x 0.
    if (x < 0 || x > m_listCtrl->viewport()->width()) {
        // Only in this mode does the bar count pixels, so that x can be added to it; otherwise
        // scrollTo() does the work.
        if (m_listCtrl->horizontalScrollMode() == QAbstractItemView::ScrollPerPixel) {
            QScrollBar* bar = m_listCtrl->horizontalScrollBar();
            bar->setValue(bar->value() + x);
        } else {
            m_listCtrl->scrollTo(m_listCtrl->model()->index(row, column));
        }
        // Read the row back: the scroll may stop short at either end of the range.
        bounds = RowRect(m_listCtrl, row);
    }
    return true;
}

// Callers must have checked both the list and the editor, as neither is tested here.
void CListCtrlEditBase::PlaceEditor(const QRect& viewportRect) const
{
    QWidget* viewport = m_listCtrl->viewport();
    QWidget* parent = m_editorWnd->parentWidget();
    QRect rect = viewportRect;
    // An editor with another parent is positioned in that parent's coordinates, reached by way of
    // the screen's.
    if (parent && parent != viewport)
        rect.moveTopLeft(parent->mapFromGlobal(viewport->mapToGlobal(viewportRect.topLeft())));
    m_editorWnd->setGeometry(rect);
    m_editorWnd->raise();
}

void CListCtrlEditBase::BeginEdit(int row, int column)
{
    if (!m_editorWnd)
        return;
    QRect bounds;
    int offset = 0;
    if (!PrepareCell(row, column, bounds, offset))
        return;
    // A cell at x 140 and 100 wide gives left 141 and right 241; in a viewport 200 wide, right
    // becomes 200 and the editor is 59 wide.
    const int left = bounds.left() + offset + 1;
    const int right =
        std::min(left + m_listCtrl->columnWidth(column), m_listCtrl->viewport()->width());
    PlaceEditor(QRect(left, bounds.top(), right - left, bounds.height()));
    m_editorWnd->show();
    const QString text = CellText(m_listCtrl, row, column);
    if (auto* edit = qobject_cast<QLineEdit*>(m_editorWnd)) {
        edit->setText(text);
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    } else {
        m_editorWnd->setFocus(Qt::OtherFocusReason);
    }
    // Set only once the editor is in place: a refused request returns above and leaves the earlier
    // cell recorded.
    m_row = row;
    m_column = column;
}

// True means the event is used up and the caller must not pass it on. The casts rely on the type
// tests before them.
bool CListCtrlEditBase::FilterMessage(QEvent* event)
{
    if (!m_editorWnd || !m_listCtrl)
        return false;
    if (event->type() == static_cast<QEvent::Type>(kWmEditCell)) {
        const auto* message = static_cast<const PostedMessageEvent*>(event);
        BeginEdit(static_cast<int>(message->wParam()), static_cast<int>(message->lParam()));
        return true;
    }
    if (event->type() == QEvent::KeyPress)
        return HandleKey(static_cast<const QKeyEvent*>(event));
    return false;
}

bool CListCtrlEditBase::HandleKey(const QKeyEvent* key)
{
    // Qt reports Shift+Tab as Key_Backtab, so that key counts as shift by itself. Shift+Enter goes
    // backward too.
    const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
    const bool shift =
        key->modifiers().testFlag(Qt::ShiftModifier) || key->key() == Qt::Key_Backtab;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!m_editorWnd->isVisible())
            return false;
        EndEdit();
        if (ctrl) {
            // Ctrl stays in the column and wraps: in a list of 5 rows, row 4 is followed by row 0.
            const int next = m_row + 1 < m_listCtrl->rowCount() ? m_row + 1 : 0;
            PostEditCell(CListCtrlMap::EditorFor(m_listCtrl, m_column), next, m_column);
        } else {
            NextEditableCell(shift);
        }
        ClearListSelection();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // EndEdit() is not called, so moving this way does not write the typed text. At the first
        // or last row m_row stays, and the request loads the same cell's text again.
        if (key->key() == Qt::Key_Up && m_row > 0)
            --m_row;
        if (key->key() == Qt::Key_Down && m_row < m_listCtrl->rowCount() - 1)
            ++m_row;
        if (QWidget* editor = CListCtrlMap::EditorFor(m_listCtrl, m_column)) {
            PostEditCell(editor, m_row, m_column);
            ClearListSelection();
        }
        return true;
    case Qt::Key_Escape:
        m_endFlag = 0;
        HideEditor();
        return true;
    default:
        return false;
    }
}

// Looks for the next column with an editor, starting beside the current cell, and queues an edit
// there. If none is found, nothing is queued and the editor stays closed.
void CListCtrlEditBase::NextEditableCell(bool backward)
{
    if (!m_listCtrl || m_listCtrl->columnCount() == 0)
        return;
    const int rows = m_listCtrl->rowCount();
    const int columns = m_listCtrl->columnCount();
    int row = m_row;
    int column = m_column;
    if (!backward) {
        for (;;) {
            // With 3 columns and an editor only in column 1, the search from (0,1) passes (0,2)
            // and (1,0) and stops at (1,1). After the last row's last column it gives up.
            if (++column >= columns) {
                if (row >= rows - 1)
                    return;
                ++row;
                column = 0;
            }
            // The editor table has no slot for such a column, so it cannot have an editor.
            if (column >= ColumnEditorTable::kSlots)
                continue;
            if (QWidget* editor = CListCtrlMap::EditorFor(m_listCtrl, column)) {
                PostEditCell(editor, row, column);
                return;
            }
        }
    }
    int step = 1;
    for (;;) {
        column -= step;
        if ((row < m_row && column >= columns) || (row <= 0 && column < 0))
            return;
        // Past the left edge the search goes up one row and, with step -1, runs left to right from
        // column 0. With editors in columns 1 and 3, going back from (2,1) therefore opens (1,1),
        // not (1,3). It covers that one row only; the test above ends it at the row's end, or at
        // once when already in row 0.
        if (column < 0) {
            --row;
            column = 0;
            step = -1;
        }
        if (column >= ColumnEditorTable::kSlots)
            continue;
        if (QWidget* editor = CListCtrlMap::EditorFor(m_listCtrl, column)) {
            PostEditCell(editor, row, column);
            return;
        }
    }
}

void CListCtrlEditBase::ClearListSelection()
{
    if (!m_listCtrl || !m_listCtrl->selectionModel())
        return;
    QItemSelectionModel* selection = m_listCtrl->selectionModel();
    for (int r = 0; r < m_listCtrl->rowCount(); ++r) {
        // Only rows selected in full are cleared; the list's current cell stays as it is.
        if (selection->isRowSelected(r, QModelIndex()))
            selection->select(m_listCtrl->model()->index(r, 0),
                              QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
}

void CListCtrlEditBase::RegisterColumnEditor(int column)
{
    if (!m_editorWnd || !m_listCtrl)
        return;
    ColumnEditorTable& table = CListCtrlMap::TableFor(m_listCtrl);
    // Columns outside the table are ignored, and a later editor for the same column replaces the
    // earlier one.
    if (column >= 0 && column < ColumnEditorTable::kSlots)
        table.editors[static_cast<std::size_t>(column)] = m_editorWnd;
}

void CListCtrlEditBase::UnregisterColumnEditor(int column)
{
    if (!m_editorWnd)
        return;
    // The list may have no table, so the result is tested before use.
    ColumnEditorTable* table = CListCtrlMap::FindTable(m_listCtrl);
    if (table && column >= 0 && column < ColumnEditorTable::kSlots)
        table->editors[static_cast<std::size_t>(column)] = nullptr;
}

} // namespace tessarom
