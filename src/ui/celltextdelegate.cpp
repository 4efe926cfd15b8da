// SPDX-License-Identifier: MIT
#include "ui/celltextdelegate.h"

#include "ui/celltexteditor.h"
#include "ui/recordview.h"

#include <QCompleter>
#include <algorithm>

namespace tessarom {

CellTextDelegate::CellTextDelegate(RecordView& view, QObject* owner, QObject* parent)
    : QStyledItemDelegate(parent), m_view(view), m_owner(owner)
{
}

QWidget* CellTextDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const
{
    auto* editor =
        new CellTextEditor(const_cast<CellTextDelegate&>(*this), m_view, m_owner, index, parent);
    editor->setFont(m_view.font());
    editor->setRecord(m_recordKey ? m_recordKey() : 0);
    if (const QStringList choices =
            m_completions ? m_completions(index.row(), index.column()) : QStringList();
        !choices.isEmpty()) {
        auto* completer = new QCompleter(choices, editor);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setFilterMode(Qt::MatchContains);
        editor->setCompleter(completer);
        // Queued: after the editor's own handling, which puts the whole text in.
        connect(
            completer, qOverload<const QString&>(&QCompleter::activated), editor,
            [editor](const QString& text) {
                editor->setText(text.section(QLatin1Char('-'), 0, 0));
            },
            Qt::QueuedConnection);
    }
    emit editorOpened(index.row(), index.column());
    return editor;
}

void CellTextDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* edit = static_cast<QLineEdit*>(editor);
    // Set once when the editor opens; later changes of the cell do not reach typed text.
    if (edit->property("filled").toBool())
        return;
    edit->setProperty("filled", true);
    edit->setText(index.data(Qt::EditRole).toString());
    edit->selectAll();
}

void CellTextDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const
{
    const auto* edit = static_cast<const CellTextEditor*>(editor);
    // The view may show another record by now: its cells are not this editor's to change.
    if (m_recordKey && m_recordKey() != edit->record())
        return;
    if (index.row() != edit->row() || index.column() != edit->column())
        return;
    model->setData(index, edit->text(), Qt::EditRole);
}

void CellTextDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem&,
                                            const QModelIndex& index) const
{
    // The whole row's height: the item's rectangle leaves out the grid line.
    const int left = m_view.columnViewportPosition(index.column()) + 1;
    const int right =
        std::min(left + m_view.columnWidth(index.column()), m_view.viewport()->width());
    editor->setGeometry(left, m_view.rowViewportPosition(index.row()), right - left,
                        m_view.rowHeight(index.row()));
}

void CellTextDelegate::EndEdit(QWidget* editor, bool write, bool keep)
{
    if (write)
        emit commitData(editor);
    // The focus goes back to the list, not on to the next control of the window.
    if (editor->hasFocus())
        m_view.setFocus(Qt::OtherFocusReason);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    emit editorClosed(keep);
}

bool CellTextDelegate::eventFilter(QObject*, QEvent*)
{
    return false;
}

} // namespace tessarom
