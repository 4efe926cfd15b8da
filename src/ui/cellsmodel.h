// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

namespace tessarom {

class EditorSession;

// The list view's cells of one mode over the session: the texts the session holds, the
// headings, and which columns the in-place editors may change. Writing a cell hands the text
// to the session; the record follows when the editor reports the edit.
class CellsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString heading;
        Qt::Alignment alignment;
        bool editable;
    };

    CellsModel(EditorSession& session, int rows, QList<Column> columns, int columnsOfMode,
               QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    bool ShowsSessionCells() const;
    void OnCellsReset();
    void OnCellChanged(int row, int column);

    EditorSession& m_session;
    int m_rows;
    QList<Column> m_columns;
    int m_columnsOfMode; // the session's cells are this model's when they have these columns
};

} // namespace tessarom
