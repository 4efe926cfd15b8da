// SPDX-License-Identifier: MIT
#include "ui/clistctrledit.h"

#include "app/postedmessage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTableWidget>

namespace tessarom {

namespace {

// The input the editor's message filter sees: keyboard and mouse, not paint or timers.
bool IsInputEvent(QEvent::Type type)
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

CListCtrlEdit::CListCtrlEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(true);
    // Not in the tab chain: it is reached only through an edit request.
    setFocusPolicy(Qt::ClickFocus);
    hide();
}

CListCtrlEdit::~CListCtrlEdit()
{
    // Wire() sets m_listCtrl to null when the list is destroyed, so a list already gone is not
    // touched here.
    if (m_listCtrl)
        CListCtrlMap::RemoveListEditors(m_listCtrl);
}

// The parent may be a widget other than the list's viewport, as PlaceEditor() converts the
// position. With a null list the editor stays idle: edit requests and loss of focus then do
// nothing to cells.
void CListCtrlEdit::Create(QWidget* parent, QTableWidget* list, QObject* owner)
{
    setParent(parent);
    setGeometry(QRect());
    hide();
    Wire(list, this);
    m_ownerWnd = owner;
    if (parent)
        setFont(parent->font());
}

bool CListCtrlEdit::event(QEvent* event)
{
    // Posted before the filter runs, so keys it consumes are reported too. The owner handles the
    // message later, after this event has had its effect.
    if (IsInputEvent(event->type()) && m_ownerWnd)
        QCoreApplication::postEvent(m_ownerWnd, new PostedMessageEvent(kWmCellEdited, 0, 0));
    if (FilterMessage(event)) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void CListCtrlEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (!m_listCtrl || !m_editorWnd)
        return;
    const QString typed = text();
    hide();
    // The target is the cell in m_row and m_column, not the list's current cell. If EndEdit()
    // follows, it writes the same text again, which changes nothing.
    SetCellText(m_listCtrl, m_row, m_column, typed);
    if (m_endFlag)
        EndEdit();
    else
        hide();
}

} // namespace tessarom
