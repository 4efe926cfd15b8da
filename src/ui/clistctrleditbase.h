// SPDX-License-Identifier: MIT
#pragma once

#include "ui/clistctrlmap.h"

#include <QString>

class QEvent;
class QTableWidget;
class QKeyEvent;
class QRect;
class QWidget;

namespace tessarom {

// What the in-place editors of a list have in common: the cell being edited, the list and
// the editor's own window (the widget part of the same object).
class CListCtrlEditBase
{
public:
    CListCtrlEditBase() = default;
    virtual ~CListCtrlEditBase() = default;
    CListCtrlEditBase(const CListCtrlEditBase&) = delete;
    CListCtrlEditBase& operator=(const CListCtrlEditBase&) = delete;

    // Writes the editor window's text into the cell and hides the editor.
    virtual void EndEdit();
    // Places the editor over the cell, shows it and gives it the focus.
    virtual void BeginEdit(int row, int column);
    // True when the event was consumed (the cell request and the movement keys).
    virtual bool FilterMessage(QEvent* event);

    void RegisterColumnEditor(int column);
    void UnregisterColumnEditor(int column);

    // Tab or Enter without Ctrl: asks the next editable cell (backwards with Shift) to edit.
    void NextEditableCell(bool backward);
    void ClearListSelection();
    // Hides the editor window; the focus it had goes back to the list, not on to the next
    // control of the window.
    void HideEditor() const;

    // Cell access that ignores cells outside the list.
    static QString CellText(const QTableWidget* list, int row, int column);
    static void SetCellText(QTableWidget* list, int row, int column, const QString& text);
    // Posts the cell request (row, column) to editor; a null editor gets nothing.
    static void PostEditCell(QWidget* editor, int row, int column);

    int m_row = -1;
    int m_column = -1;
    int m_endFlag = 0;
    QTableWidget* m_listCtrl = nullptr; // not owned; null once the list is destroyed
    CListCtrlMap m_columnMap;
    QWidget* m_editorWnd = nullptr;

protected:
    // Wires the editor to list and editorWnd; m_listCtrl clears itself when the list goes.
    void Wire(QTableWidget* list, QWidget* editorWnd);
    // The steps the editors share: the request checks and the cell's place in viewport
    // coordinates, scrolling the list when the cell lies left of or beyond its client area.
    // Returns false when the request is ignored; bounds is the row's rectangle afterwards.
    bool PrepareCell(int row, int column, QRect& bounds, int& offset) const;
    // Moves the editor window to rect, given in the list viewport's coordinates.
    void PlaceEditor(const QRect& viewportRect) const;
    bool HandleKey(const QKeyEvent* key);
};

} // namespace tessarom
