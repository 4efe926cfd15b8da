// SPDX-License-Identifier: MIT
#include "ui/celltexteditor.h"

#include "app/postedmessage.h"
#include "ui/celltextdelegate.h"
#include "ui/recordview.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace tessarom {

namespace {

// The input the editor reports: keyboard, mouse and wheel, not paint or timers.
bool isInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

} // namespace

CellTextEditor::CellTextEditor(CellTextDelegate& delegate, RecordView& view, QObject* owner,
                               const QModelIndex& index, QWidget* parent)
    : QLineEdit(parent), m_delegate(&delegate), m_view(view), m_owner(owner), m_index(index)
{
    setObjectName(QStringLiteral("cellEditor"));
    setFrame(true);
    // Not in the tab chain: it is reached only through an edit request.
    setFocusPolicy(Qt::ClickFocus);
}

bool CellTextEditor::event(QEvent* event)
{
    if (isInputEvent(event->type()) && m_owner)
        QCoreApplication::postEvent(m_owner, new PostedMessageEvent(kWmCellEdited, 0, 0));
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<const QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    // Tab and Shift+Tab are this editor's movement keys, not the window's focus chain.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

bool CellTextEditor::handleKey(const QKeyEvent* key)
{
    if (m_ended)
        return false;
    const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
    const bool shift =
        key->modifiers().testFlag(Qt::ShiftModifier) || key->key() == Qt::Key_Backtab;
    const int row = m_index.row();
    const int column = m_index.column();
    const int rows = m_view.model() ? m_view.model()->rowCount() : 0;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!isVisible())
            return false;
        EndEdit(true, true);
        if (ctrl) {
            if (m_view.isEditableCell(row, column))
                m_view.postEditCell(row + 1 < rows ? row + 1 : 0, column);
        } else {
            m_view.postNextEditableCell(row, column, shift);
        }
        m_view.ClearListSelection();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        int next = row;
        if (key->key() == Qt::Key_Up && row > 0)
            --next;
        if (key->key() == Qt::Key_Down && row < rows - 1)
            ++next;
        // The cell keeps its text; the editor opens on the next cell with that one's.
        EndEdit(false, true);
        if (m_view.isEditableCell(next, column)) {
            m_view.postEditCell(next, column);
            m_view.ClearListSelection();
        }
        return true;
    }
    case Qt::Key_Escape:
        // The cell and its record go back to what they were when the editor opened.
        EndEdit(false, false);
        return true;
    default:
        return false;
    }
}

void CellTextEditor::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The completion list keeps the edit open.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    // A loss of focus writes the text into the cell (after Escape the edit has already ended).
    EndEdit(true, true);
}

void CellTextEditor::EndEdit(bool write, bool keep)
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_delegate)
        m_delegate->EndEdit(this, write, keep);
}

} // namespace tessarom
