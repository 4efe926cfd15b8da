// SPDX-License-Identifier: MIT
#pragma once

#include "ui/clistctrleditbase.h"

#include <QLineEdit>

class QTableWidget;

namespace tessarom {

// The text editor laid over a list cell. Every keyboard and mouse event it receives tells
// the owner (the main window) that the list's cells may have changed.
class CListCtrlEdit : public QLineEdit, public CListCtrlEditBase
{
    Q_OBJECT
public:
    explicit CListCtrlEdit(QWidget* parent = nullptr);
    ~CListCtrlEdit() override;

    // Creation as the main window does it: hidden, empty rectangle, the parent's font;
    // wired to list and owner.
    void Create(QWidget* parent, QTableWidget* list, QObject* owner);

    QObject* m_ownerWnd = nullptr;

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace tessarom
