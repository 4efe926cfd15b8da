// SPDX-License-Identifier: MIT
#pragma once

#include "ui/clistctrleditbase.h"

#include <QPushButton>
#include <QString>

class QTableWidget;

namespace tessarom {

class UiPrompter;

// The "..." button at the right end of the picture cell; a click opens the file dialog and
// tells the owner (the main window) whether a file was chosen.
class CListCtrlButton : public QPushButton, public CListCtrlEditBase
{
    Q_OBJECT
public:
    // The file dialog's filter, in Qt's form, and the name it starts with.
    static const QString& kFilter();
    static const QString& kInitialName();

    explicit CListCtrlButton(QWidget* parent = nullptr);
    ~CListCtrlButton() override;

    // Creation as the main window does it: a child of the list's viewport, caption "...",
    // visible with an empty rectangle, the list's font; wired to list and owner.
    void Create(QTableWidget* list, QObject* owner, UiPrompter* prompter);

    void BeginEdit(int row, int column) override;
    bool FilterMessage(QEvent* event) override;

    QString GetChosenPath() const { return m_pathName; }

    CListCtrlMap m_buttonMap;
    QString m_pathName;
    QObject* m_ownerWnd = nullptr;
    UiPrompter* m_prompter = nullptr;

protected:
    bool event(QEvent* event) override;

private:
    void OnClicked();
};

} // namespace tessarom
