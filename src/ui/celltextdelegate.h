// SPDX-License-Identifier: MIT
#pragma once

#include <QStyledItemDelegate>

namespace tessarom {

class RecordView;

// The text editor of the list view's editable cells: placed one pixel in from the cell's
// left edge, the column's width (clipped to the view), selecting the cell's text.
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

    // Ends the edit of editor, writing its text into the cell first when write is set.
    void EndEdit(QWidget* editor, bool write);

protected:
    // The editor handles its keys and its focus itself.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RecordView& m_view;
    QObject* m_owner;
};

} // namespace tessarom
