// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>

namespace tessarom {

class CellTextDelegate;
class RecordView;

// The text editor laid over a list cell. Every keyboard, mouse and wheel event it receives
// tells the owner (the main window) that the cells may have changed (WM_CELL_EDITED). Enter
// and Tab write the text into the cell and move on; Up and Down move without writing; a loss
// of focus writes it and ends the edit; Escape ends it and abandons the edit.
class CellTextEditor : public QLineEdit
{
    Q_OBJECT
public:
    CellTextEditor(CellTextDelegate& delegate, RecordView& view, QObject* owner,
                   const QModelIndex& index, QWidget* parent);

    int row() const { return m_index.row(); }
    int column() const { return m_index.column(); }
    // The record the cells showed when the editor opened (see CellTextDelegate::RecordKey).
    qint64 record() const { return m_record; }
    void setRecord(qint64 record) { m_record = record; }
    // Ends the edit once: write puts the text into the cell, keep false abandons the edit.
    void EndEdit(bool write, bool keep);

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool handleKey(const QKeyEvent* key);

    // The delegate may go before its editors when a view is torn down.
    QPointer<CellTextDelegate> m_delegate;
    RecordView& m_view;
    QObject* m_owner;
    QPersistentModelIndex m_index;
    qint64 m_record = 0;
    bool m_ended = false;
};

} // namespace tessarom
