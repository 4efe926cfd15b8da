// SPDX-License-Identifier: MIT
#include "ui/picturefiledelegate.h"

#include "app/postedmessage.h"
#include "ui/recordview.h"
#include "ui/uiprompter.h"

#include <QCoreApplication>
#include <QPushButton>
#include <algorithm>

namespace tessarom {

// Puts a button into a cell being edited and turns a click on it into a file choice. createEditor
// remembers the cell and the button, and updateEditorGeometry keeps the button at the cell's right
// end. onClicked asks the prompter for a file, stores the path and posts the outcome to the owner,
// which can then fetch the path with GetChosenPath. The model is not written here.
const QString& PictureFileDelegate::kFilter()
{
    // The last entry offers every format the readers take at once.
    static const QString filter =
        QStringLiteral("Bitmap file(*.bmp);; Jpeg file(*.jpg);; PNG file(*.png);; "
                       "ParaFile(*.none);; All pictures (*.bmp *.jpg *.jpeg *.png)");
    return filter;
}

const QString& PictureFileDelegate::kInitialName()
{
    static const QString name = QStringLiteral("*.bmp");
    return name;
}

PictureFileDelegate::PictureFileDelegate(RecordView& view, QObject* owner, UiPrompter* prompter,
                                         QObject* parent)
    : QStyledItemDelegate(parent), m_view(view), m_owner(owner), m_prompter(prompter)
{
}

// The view calls this as a const method, hence the mutable members. The persistent index follows
// its cell when rows move, and the QPointer turns null once the view deletes the button.
QWidget* PictureFileDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const
{
    m_editedIndex = index;
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(QStringLiteral("pictureButton"));
    button->setFont(m_view.font());
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
    connect(button, &QPushButton::clicked, this, &PictureFileDelegate::onClicked);
    m_button = button;
    return button;
}

void PictureFileDelegate::setEditorData(QWidget*, const QModelIndex&) const {}

// The cell's text comes from the picture choice, never from the button.
void PictureFileDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {}

// A row at 40 that is 24 high gives top 40 and bottom 62; a row at 0 gives top 2. If the cell ends
// at 181 in a viewport 170 wide, the button runs from 156 to 170: it is cut off, not shifted.
void PictureFileDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem&,
                                               const QModelIndex& index) const
{
    const int rowTop = m_view.rowViewportPosition(index.row());
    const int top = std::max(rowTop - 2, 0) + 2;
    const int bottom = rowTop + m_view.rowHeight(index.row()) - 2;
    const int cellRight =
        m_view.columnViewportPosition(index.column()) + 1 + m_view.columnWidth(index.column());
    const int right = std::min(cellRight, m_view.viewport()->width());
    const int left = cellRight - kButtonWidth;
    editor->setGeometry(left, top, right - left, bottom - top);
    editor->setFocus(Qt::OtherFocusReason);
}

void PictureFileDelegate::hideButton()
{
    QPushButton* button = m_button;
    if (!button)
        return;
    // Focus moves while the button still exists; closeEditor then lets the view remove it.
    if (button->hasFocus())
        m_view.setFocus(Qt::OtherFocusReason);
    emit closeEditor(button, QAbstractItemDelegate::NoHint);
}

bool PictureFileDelegate::eventFilter(QObject*, QEvent*)
{
    // No commit on a loss of focus, no Tab handling: the button stays until it is hidden.
    return false;
}

void PictureFileDelegate::onClicked()
{
    m_pathName.clear();
    const QString directory = m_startDirectory
                                  ? m_startDirectory(m_editedIndex.data(Qt::EditRole).toString())
                                  : QString();
    const QString chosen =
        m_prompter ? m_prompter->getOpenFileName(kFilter(), directory, kInitialName()) : QString();
    // Stored before the event is posted, so the path is ready when the owner handles it. A
    // cancelled dialog or a null prompter gives an empty path and posts 0.
    m_pathName = chosen;
    if (m_owner)
        QCoreApplication::postEvent(
            m_owner, new PostedMessageEvent(kWmPictureChosen, chosen.isEmpty() ? 0 : 1, 0));
}

} // namespace tessarom
