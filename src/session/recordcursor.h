// SPDX-License-Identifier: MIT
#pragma once

#include "pictures/lcdviewstate.h"
#include "project/recordediting.h"
#include "session/listcells.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace tessarom {

class ProjectDocument;

// Where the editor stands in the open document: the mode (icons or messages), the current
// record, the list view's cells showing it and the cell the last click hit. The list view's
// models read the records through it; a cell written here becomes a command of the document.
class RecordCursor : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIconColumns = 6;
    static constexpr int kMessageColumns = 3;

    // shown: the picture on the LCD, whose size decides whether a position fits the screen.
    RecordCursor(ProjectDocument& document, const PictureDescriptor& shown,
                 QObject* parent = nullptr);

    const ProjectDocument& document() const { return m_document; }
    int mode() const { return m_mode; }
    std::uint16_t number() const { return m_number; }
    void setNumber(int number) { m_number = static_cast<std::uint16_t>(number); }

    // The mode switch: the cells take the mode's shape (message mode numbers its rows).
    void setMode(int mode);
    // Icon mode's one row, empty; nothing is loaded.
    void showEmptyIconRow();
    // The record the cells show was deleted: they stay on view until the next record is
    // shown, but no longer edit anything, as the number is another record's now.
    void detachCells() { m_detached = true; }
    bool cellsDetached() const { return m_detached; }
    // The cells show the current record as stored (after an edit, whatever was typed).
    void showStoredRecord();
    // The cells show record n of the mode: an icon's picture path and placement (nothing for
    // an icon without a picture), or a message's 25 rows.
    void showIconRecord(int n);
    void showMessageRecord(int m);

    // The list view's cells, and the cell the last click in icon mode hit.
    const ListCells& cells() const { return m_cells; }
    int rowCount() const { return m_cells.rowCount(); }
    // The text of a cell of the given mode's view: empty while the other mode is shown.
    QString cellText(int mode, int row, int column) const;
    int clickRow() const { return m_clickRow; }
    int clickColumn() const { return m_clickColumn; }
    void setClickCell(int row, int column);
    // Text typed into a cell; the record follows at the next writeRecord().
    void setCellText(int row, int column, const QString& text);
    // A cell of the given mode's view edited: its text is kept and the current record written
    // from the cells. False when the cell is not one of the shown mode's.
    bool editCell(int mode, int row, int column, const QString& text);

    // Writes the cells back into the current record: an icon's position (what the rule said
    // of it), a message's values.
    PositionEdit writeRecord();

    // The record list of the current mode: its entry count and texts, record i at i - 1.
    int recordListCount() const;
    QStringList recordListEntries() const;
    // Tells the record list to show the records again.
    void recordListReset() { emit recordListChanged(); }

    // "Rename" applies: a record of the shown table is current.
    bool canRenameRecord() const;
    // The current record's description, empty when there is none to rename.
    QString currentDescription() const;

    // "Delete" would remove a record (something is selected and the table is not empty).
    bool canDeleteRecord() const;
    // The question "Delete" asks, naming the record and, for an icon, the messages showing it.
    QString deleteQuestion() const;

signals:
    // The cells took a new shape or new texts (a selection, a mode switch).
    void cellsReset();
    void cellChanged(int row, int column);
    void recordListChanged();
    // A written record moved icon to x, y (told once per change of the stored position).
    void iconMoved(int icon, int x, int y);

private:
    ProjectDocument& m_document;
    const PictureDescriptor& m_shown;
    int m_mode = 0;
    std::uint16_t m_number = 0;
    ListCells m_cells;
    int m_clickRow = 0;
    int m_clickColumn = 0;
    bool m_detached = false;
};

} // namespace tessarom
