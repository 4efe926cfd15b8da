// SPDX-License-Identifier: MIT
#include "ui/recordview.h"

#include "app/postedmessage.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <algorithm>

namespace tessarom {

RecordView::RecordView(QWidget* parent) : QTableView(parent)
{
    // Cells change through the in-place editors only, opened by the window's handlers.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void RecordView::postEditCell(int row, int column)
{
    QCoreApplication::postEvent(this, new PostedMessageEvent(kWmEditCell, row, column));
}

bool RecordView::isEditableCell(int row, int column) const
{
    if (!model() || column < 0 || column > kMaxEditableColumn)
        return false;
    return model()->flags(model()->index(row, column)).testFlag(Qt::ItemIsEditable);
}

void RecordView::postNextEditableCell(int row, int column, bool backward)
{
    if (!model() || model()->columnCount() == 0)
        return;
    const int rows = model()->rowCount();
    const int columns = model()->columnCount();
    const int startRow = row;
    if (!backward) {
        for (;;) {
            if (++column >= columns) {
                if (row >= rows - 1)
                    return;
                ++row;
                column = 0;
            }
            if (isEditableCell(row, column)) {
                postEditCell(row, column);
                return;
            }
        }
    }
    // Backwards along the row; from column 0 of the row above the search runs rightwards, so
    // Shift+Tab from a row's first editable cell lands on the previous row's first one.
    int step = 1;
    for (;;) {
        column -= step;
        if ((row < startRow && column >= columns) || (row <= 0 && column < 0))
            return;
        if (column < 0) {
            --row;
            column = 0;
            step = -1;
        }
        if (isEditableCell(row, column)) {
            postEditCell(row, column);
            return;
        }
    }
}

void RecordView::ClearListSelection()
{
    if (QItemSelectionModel* selection = selectionModel())
        selection->clearSelection();
}

bool RecordView::HitTestCell(const QPoint& viewportPos, int& row, int& column) const
{
    row = rowAt(viewportPos.y());
    column = 0;
    if (!model())
        return false;
    const int rows = model()->rowCount();
    const int top = std::max(rowAt(0), 0);
    const int perPage = rowHeight(top) > 0 ? viewport()->height() / rowHeight(top) : 0;
    for (int r = top; r <= top + perPage && r < rows; ++r) {
        // The row's bounds span the columns, so a point right of the last one misses.
        const QRect bounds(-horizontalHeader()->offset(), rowViewportPosition(r),
                           horizontalHeader()->length(), rowHeight(r));
        if (!bounds.contains(viewportPos))
            continue;
        int left = bounds.left();
        for (int c = 0; c < model()->columnCount(); ++c) {
            const int width = columnWidth(c);
            if (viewportPos.x() >= left && viewportPos.x() <= left + width) {
                row = r;
                column = c;
                return true;
            }
            left += width;
        }
        return false;
    }
    return false;
}

bool RecordView::event(QEvent* e)
{
    if (e->type() == static_cast<QEvent::Type>(kWmEditCell)) {
        const auto* request = static_cast<const PostedMessageEvent*>(e);
        openEditor(static_cast<int>(request->wParam()), static_cast<int>(request->lParam()));
        return true;
    }
    return QTableView::event(e);
}

void RecordView::openEditor(int row, int column)
{
    // A negative cell, one the view lacks, a column under 5 pixels or a read-only cell: ignored.
    if (!model() || row < 0 || row >= model()->rowCount() || column < 0 ||
        column >= model()->columnCount() || columnWidth(column) < kMinEditableWidth ||
        !isEditableCell(row, column))
        return;
    // A cell starting left of the view or past its right edge is scrolled to first.
    const int x = columnViewportPosition(column);
    if (x < 0 || x > viewport()->width()) {
        if (horizontalScrollMode() == QAbstractItemView::ScrollPerPixel)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x);
        else
            scrollTo(model()->index(row, column));
    }
    const QModelIndex index = model()->index(row, column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    edit(index);
}

} // namespace tessarom
