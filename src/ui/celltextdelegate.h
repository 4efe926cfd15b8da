// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>

namespace tessarom {

class RecordView;

// The text editor of the list view's editable cells: placed one pixel in from the cell's
// left edge, the column's width (clipped to the view), selecting the cell's text. It says
// when an editor opens and closes, so one opening can be one step of the project's history.
class CellTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // owner receives WM_CELL_EDITED from the editors.
    CellTextDelegate(RecordView& view, QObject* owner, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // Texts the editor of a cell offers to complete what is typed (none: an empty list).
    // A chosen "number-name" text leaves the number in the editor.
    using Completions = std::function<QStringList(int row, int column)>;
    void setCompletions(Completions completions) { m_completions = std::move(completions); }

    // The record the cells show now, as one value (mode and number); an editor writes only
    // while the record it was opened on is still the one shown.
    using RecordKey = std::function<qint64()>;
    void setRecordKey(RecordKey key) { m_recordKey = std::move(key); }

    // Ends the edit of editor, writing its text into the cell first when write is set;
    // keep is false when the edit was abandoned (Escape).
    void EndEdit(QWidget* editor, bool write, bool keep);

signals:
    // An editor opened on a cell, and it closed again: every opening is told once of each.
    void editorOpened(int row, int column) const;
    void editorClosed(bool keep);

protected:
    // The editor handles its keys and its focus itself.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RecordView& m_view;
    QObject* m_owner;
    Completions m_completions;
    RecordKey m_recordKey;
};

} // namespace tessarom
