// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

namespace tessarom {

class RecordCursor;

// The list view's cells of one mode: the current record as the cursor shows it, the headings,
// and which columns the in-place editors may change. Writing a cell writes the record through
// the cursor, a command of the document.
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

    // mode: the cursor's mode whose records this model shows (kIconMode, kMessageMode).
    CellsModel(RecordCursor& cursor, int mode, int rows, QList<Column> columns,
               QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    bool showsRecord() const;
    void onCellsReset();
    void onCellChanged(int row, int column);

    RecordCursor& m_cursor;
    int m_mode;
    int m_rows;
    QList<Column> m_columns;
};

} // namespace tessarom
