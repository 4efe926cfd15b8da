// SPDX-License-Identifier: MIT
#include "ui/clistctrlmap.h"

#include <QHeaderView>
#include <QPoint>
#include <QRect>
#include <QTableWidget>
#include <algorithm>
#include <list>

namespace tessarom {

namespace {

// Keeps, for the whole process, which editor widget serves which column of which table, and finds
// the cell under a point. CListCtrlMap's static methods search and change the list returned here:
// TableFor makes a table on first use and ties its removal to the list's destruction, while
// EditorFor just looks one up. HitTestCell uses none of this and works from the list's current
// scroll position and sizes.
std::list<ColumnEditorTable>& Tables()
{
    static std::list<ColumnEditorTable> tables;
    return tables;
}

// The row's rectangle across all columns, in viewport coordinates.
QRect RowBounds(const QTableWidget* list, int row)
{
    const QHeaderView* header = list->horizontalHeader();
    return QRect(-header->offset(), list->rowViewportPosition(row), header->length(),
                 list->rowHeight(row));
}

// Whole rows that fit in the viewport from the top row on.
int CountPerPage(const QTableWidget* list, int top)
{
    const int height = list->viewport()->height();
    int count = 0;
    for (int r = top; r < list->rowCount(); ++r) {
        if (list->rowViewportPosition(r) + list->rowHeight(r) > height)
            break;
        ++count;
    }
    return count;
}

} // namespace

ColumnEditorTable* CListCtrlMap::FindTable(const QTableWidget* list)
{
    for (ColumnEditorTable& table : Tables()) {
        if (table.list == list)
            return &table;
    }
    return nullptr;
}

ColumnEditorTable& CListCtrlMap::TableFor(const QTableWidget* list)
{
    if (ColumnEditorTable* table = FindTable(list))
        return *table;
    // A std::list keeps its elements in place, so references to older tables stay valid when a new
    // one goes in front.
    Tables().push_front(ColumnEditorTable{list, {}});
    // A destroyed list must not leave a table that a new list at the same address would find.
    QObject::connect(list, &QObject::destroyed, [list] { RemoveListEditors(list); });
    return Tables().front();
}

QWidget* CListCtrlMap::EditorFor(const QTableWidget* list, int column)
{
    if (column < 0 || column >= ColumnEditorTable::kSlots)
        return nullptr;
    const ColumnEditorTable* table = FindTable(list);
    // The slot is a QPointer, so an editor that was destroyed without being unregistered also
    // gives null.
    return table ? table->editors[static_cast<std::size_t>(column)].data() : nullptr;
}

void CListCtrlMap::RemoveListEditors(const QTableWidget* list)
{
    Tables().remove_if([list](const ColumnEditorTable& table) { return table.list == list; });
}

bool HitTestCell(QTableWidget* list, const QPoint& viewportPos, int& row, int& column)
{
    if (!list)
        return false;
    row = list->rowAt(viewportPos.y());
    // Column 0 and the row from rowAt stay in the outputs even when the result is false.
    column = 0;
    // An empty list gives -1 here, raised to 0; last then becomes -1 and the loop does not run.
    const int top = std::max(0, list->rowAt(0));
    // One row past the whole ones is included: with top 5 and three whole rows, rows 5 to 8 are
    // tried, so a partly visible row 8 can be hit.
    const int last = std::min(top + CountPerPage(list, top), list->rowCount() - 1);
    for (int r = top; r <= last; ++r) {
        const QRect bounds = RowBounds(list, r);
        if (!bounds.contains(viewportPos))
            continue;
        int left = bounds.left();
        for (int c = 0; c < list->columnCount(); ++c) {
            const int width = list->columnWidth(c);
            // With widths 100 and 50 and no scrolling, x = 100 satisfies both columns, and the
            // walk stops at column 0.
            if (left <= viewportPos.x() && viewportPos.x() <= left + width) {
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

} // namespace tessarom
