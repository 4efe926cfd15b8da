// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

namespace tessarom {

// The texts of the list view's cells: what the last selection or picture choice put there,
// or what the user typed. The record is written from them by the cell-edit operation.
class ListCells
{
public:
    void reset(int rows, int columns)
    {
        m_rows = rows < 0 ? 0 : rows;
        m_columns = columns < 0 ? 0 : columns;
        m_texts = QList<QString>(qsizetype{m_rows} * m_columns);
    }
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    bool contains(int row, int column) const
    {
        return row >= 0 && column >= 0 && row < m_rows && column < m_columns;
    }
    // Empty outside the cells.
    QString text(int row, int column) const
    {
        return contains(row, column) ? m_texts[index(row, column)] : QString();
    }
    // Ignored outside the cells; false when nothing changed.
    bool setText(int row, int column, const QString& text)
    {
        if (!contains(row, column) || m_texts[index(row, column)] == text)
            return false;
        m_texts[index(row, column)] = text;
        return true;
    }

private:
    qsizetype index(int row, int column) const { return qsizetype{row} * m_columns + column; }

    int m_rows = 0;
    int m_columns = 0;
    QList<QString> m_texts;
};

} // namespace tessarom
