// SPDX-License-Identifier: MIT
#include "ui/cellsmodel.h"

#include "session/editorsession.h"

#include <utility>

namespace tessarom {

// Serves a fixed-size table whose texts are read from the session at each request, so no copy here
// can go stale. An edit passes through setData() to the session, and views hear of changes only
// through the session's two signals, which the slots turn into dataChanged. Rows, columns and
// headings are set at construction and stay, even while the session holds cells of another shape.
CellsModel::CellsModel(EditorSession& session, int rows, QList<Column> columns, int columnsOfMode,
                       QObject* parent)
    : QAbstractTableModel(parent), m_session(session), m_rows(rows), m_columns(std::move(columns)),
      m_columnsOfMode(columnsOfMode)
{
    connect(&m_session, &EditorSession::cellsReset, this, &CellsModel::OnCellsReset);
    connect(&m_session, &EditorSession::cellChanged, this, &CellsModel::OnCellChanged);
}

int CellsModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : m_rows;
}

int CellsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

// While this is false, data() gives empty texts and setData() refuses, so a text cannot land in
// cells laid out for other columns.
bool CellsModel::ShowsSessionCells() const
{
    return m_session.cells().columnCount() == m_columnsOfMode;
}

QVariant CellsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return ShowsSessionCells() ? m_session.cells().text(index.row(), index.column())
                                   : QString();
    case Qt::TextAlignmentRole:
        // A cell lines up as its column's heading.
        return QVariant::fromValue(m_columns[index.column()].alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant CellsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headings go to the base class, which numbers them from 1.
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
    if (m_columns[index.column()].editable)
        f |= Qt::ItemIsEditable;
    return f;
}

bool CellsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // flags() also turns away an invalid index and a column past the end, so neither reaches the
    // session.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !ShowsSessionCells())
        return false;
    m_session.SetCellText(index.row(), index.column(), value.toString());
    return true;
}

void CellsModel::OnCellsReset()
{
    // ShowsSessionCells() is not asked here: when the session's cells stop matching, the views
    // must still repaint to blank the old texts. With 3 rows and 4 columns the range is (0,0) to
    // (2,3); an empty table has no such corners.
    if (m_rows > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, static_cast<int>(m_columns.size()) - 1),
                         {Qt::DisplayRole, Qt::EditRole});
}

void CellsModel::OnCellChanged(int row, int column)
{
    if (ShowsSessionCells() && row >= 0 && row < m_rows && column >= 0 && column < m_columns.size())
        emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole, Qt::EditRole});
}

} // namespace tessarom
