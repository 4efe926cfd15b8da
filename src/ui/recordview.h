// SPDX-License-Identifier: MIT
#pragma once

#include <QTableView>

namespace tessarom {

// The list view 1001: the current record's cells. An edit request (WM_EDIT_CELL, row and
// column) opens the in-place editor of an editable cell; the editors move between cells by
// posting such requests, so an editor never opens the next one while it is still handling
// its own key.
class RecordView : public QTableView
{
    Q_OBJECT
public:
    static constexpr int kMaxEditableColumn = 255;
    static constexpr int kMinEditableWidth = 5;

    explicit RecordView(QWidget* parent = nullptr);

    // Posts the edit request (row, column) to this view.
    void postEditCell(int row, int column);
    // Tab or Enter without Ctrl from (row, column): the next editable cell, backwards with
    // Shift; nothing is posted when the search runs off the cells.
    void postNextEditableCell(int row, int column, bool backward);
    bool isEditableCell(int row, int column) const;
    // Rows selected in the view lose their selection.
    void ClearListSelection();

    // The cell under viewportPos: rows from the top visible row through one page, columns
    // walked from the row's left edge; a point exactly on a border belongs to the left column.
    // False when no row holds the point.
    bool HitTestCell(const QPoint& viewportPos, int& row, int& column) const;
    // Opens the editor of cell (row, column) now; ignored for a negative cell, one the view
    // lacks, a column under 5 pixels or a read-only cell.
    void openEditor(int row, int column);

protected:
    bool event(QEvent* e) override;
};

} // namespace tessarom
