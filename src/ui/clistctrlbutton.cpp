// SPDX-License-Identifier: MIT
#include "ui/clistctrlbutton.h"

#include "app/postedmessage.h"
#include "ui/uiprompter.h"

#include <QCoreApplication>
#include <QTableWidget>
#include <algorithm>

namespace tessarom {

// Places a small button at the right end of a list cell and lets the user pick a file with it. A
// posted kWmEditCell reaches event(), which hands it to FilterMessage() and so to BeginEdit(). A
// click runs OnClicked(), which stores the path and posts kWmPictureChosen to the owner. Create()
// must come first, since without a list the edit request is ignored.
const QString& CListCtrlButton::kFilter()
{
    static const QString filter =
        QStringLiteral("Bitmap file(*.bmp);;Jpeg file(*.jpg);;PNG file(*.png);;ParaFile(*.none)");
    return filter;
}

const QString& CListCtrlButton::kInitialName()
{
    static const QString name = QStringLiteral("*.bmp");
    return name;
}

CListCtrlButton::CListCtrlButton(QWidget* parent) : QPushButton(parent)
{
    // Not in the tab chain: with its empty rectangle at start it must not take the focus.
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QPushButton::clicked, this, &CListCtrlButton::OnClicked);
}

CListCtrlButton::~CListCtrlButton()
{
    if (m_listCtrl)
        CListCtrlMap::RemoveListEditors(m_listCtrl);
}

void CListCtrlButton::Create(QTableWidget* list, QObject* owner, UiPrompter* prompter)
{
    if (!list)
        return;
    // BeginEdit() works in viewport coordinates. setParent() also hides the widget, hence the
    // show() at the end.
    setParent(list->viewport());
    setText(QStringLiteral("..."));
    setGeometry(QRect());
    Wire(list, this);
    m_ownerWnd = owner;
    m_prompter = prompter;
    setFont(list->font());
    show();
}

void CListCtrlButton::BeginEdit(int row, int column)
{
    QRect bounds;
    int offset = 0;
    if (!PrepareCell(row, column, bounds, offset))
        return;
    const int width = m_listCtrl->columnWidth(column);
    // With a cell at x 100, 80 wide, and a row from y 40 to 59, the button gets left 156, top 40,
    // width 25 and height 18. A row partly scrolled off the top still gives a top of 2, and the
    // viewport's edge cuts the width.
    const int top = std::max(bounds.top() - 2, 0) + 2;
    const int cellRight = bounds.left() + offset + 1 + width;
    const int right = std::min(cellRight, m_listCtrl->viewport()->width());
    const int left = cellRight - 25;
    PlaceEditor(QRect(left, top, right - left, bounds.bottom() + 1 - 2 - top));
    show();
    setText(QStringLiteral("..."));
    setFocus(Qt::OtherFocusReason);
}

bool CListCtrlButton::FilterMessage(QEvent* event)
{
    if (!m_editorWnd || !m_listCtrl || event->type() != static_cast<QEvent::Type>(kWmEditCell))
        return false;
    const auto* message = static_cast<const PostedMessageEvent*>(event);
    BeginEdit(static_cast<int>(message->wParam()), static_cast<int>(message->lParam()));
    return true;
}

bool CListCtrlButton::event(QEvent* event)
{
    if (FilterMessage(event))
        return true;
    return QPushButton::event(event);
}

void CListCtrlButton::OnClicked()
{
    // Cleared first so that a cancelled dialog leaves no earlier path. A missing prompter counts
    // as a cancel.
    m_pathName.clear();
    const QString chosen =
        m_prompter ? m_prompter->getOpenFileName(kFilter(), kInitialName()) : QString();
    if (!chosen.isEmpty()) {
        // Stored before the message is posted, so the owner finds the path when it handles the 1.
        m_pathName = chosen;
        if (m_ownerWnd)
            QCoreApplication::postEvent(m_ownerWnd, new PostedMessageEvent(kWmPictureChosen, 1, 0));
        return;
    }
    if (m_ownerWnd)
        QCoreApplication::postEvent(m_ownerWnd, new PostedMessageEvent(kWmPictureChosen, 0, 0));
    m_pathName.clear();
}

} // namespace tessarom
