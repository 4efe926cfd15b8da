// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>

class QPoint;
class QTableWidget;

namespace tessarom {

// The editors of one list, by column; a column of 256 or more never has an editor.
struct ColumnEditorTable
{
    static constexpr int kSlots = 256;
    const QTableWidget* list = nullptr;
    std::array<QPointer<QWidget>, kSlots> editors{};
};

// The column-to-editor map. Its state is one process-wide list of tables, newest first;
// the class itself holds nothing.
class CListCtrlMap
{
public:
    virtual ~CListCtrlMap() = default;

    // The table of list, or null when it has none.
    static ColumnEditorTable* FindTable(const QTableWidget* list);
    // The table of list, made (all slots empty, at the front) when it has none.
    static ColumnEditorTable& TableFor(const QTableWidget* list);
    // The editor registered for column, or null (column outside 0..255, or no table).
    static QWidget* EditorFor(const QTableWidget* list, int column);
    // Removes and frees the table of list; the list's other editor then finds none.
    static void RemoveListEditors(const QTableWidget* list);
};

// The cell under viewportPos (in the list's viewport coordinates). Rows are searched from
// the top visible row through one page; columns are walked from the row's left edge, and a
// point exactly on a border belongs to the left column. False when no row holds the point.
bool HitTestCell(QTableWidget* list, const QPoint& viewportPos, int& row, int& column);

} // namespace tessarom
