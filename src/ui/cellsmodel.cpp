// SPDX-License-Identifier: MIT
#include "ui/cellsmodel.h"

#include "session/recordcursor.h"

#include <utility>

namespace tessarom {

// Gives a table view the current record's cells for one cursor mode, with the row count and
// columns fixed at construction. Cell text is fetched from the RecordCursor at each data() call
// and edits go back to it through setData(), so no text is kept here. The cursor's two signals are
// turned into dataChanged, which makes the views read again. The cursor is held by reference and
// must outlive the model.
CellsModel::CellsModel(RecordCursor& cursor, int mode, int rows, QList<Column> columns,
                       QObject* parent)
    : QAbstractTableModel(parent), m_cursor(cursor), m_mode(mode), m_rows(rows),
      m_columns(std::move(columns))
{
    connect(&m_cursor, &RecordCursor::cellsReset, this, &CellsModel::onCellsReset);
    connect(&m_cursor, &RecordCursor::cellChanged, this, &CellsModel::onCellChanged);
}

int CellsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int CellsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

bool CellsModel::showsRecord() const
{
    return m_cursor.mode() == m_mode;
}

QVariant CellsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_cursor.cellText(m_mode, index.row(), index.column());
    case Qt::TextAlignmentRole:
        // A cell lines up as its column's heading.
        return QVariant::fromValue(m_columns[index.column()].alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant CellsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headings and sections out of range go to the base class, which numbers them from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[section].heading;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns[section].alignment | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags CellsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // While the cursor reports its cells as detached, no column is editable; setData() asks
    // flags() again, so writes are refused then too.
    if (m_columns[index.column()].editable && !m_cursor.cellsDetached())
        f |= Qt::ItemIsEditable;
    return f;
}

bool CellsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // Emits nothing itself: dataChanged comes from the two cursor slots below.
    return m_cursor.editCell(m_mode, index.row(), index.column(), value.toString());
}

void CellsModel::onCellsReset()
{
    // A dataChanged over the whole table, not a model reset, which would make the views drop their
    // selection and open editors.
    if (m_rows > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, static_cast<int>(m_columns.size()) - 1),
                         {Qt::DisplayRole, Qt::EditRole});
}

void CellsModel::onCellChanged(int row, int column)
{
    // With 4 rows, row 4 is dropped; so is a change in another mode, whose cells have their own
    // numbering.
    if (showsRecord() && row >= 0 && row < m_rows && column >= 0 && column < m_columns.size())
        emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole, Qt::EditRole});
}

} // namespace tessarom
