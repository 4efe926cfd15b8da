// SPDX-License-Identifier: MIT
#include "session/recordcursor.h"

#include "project/iconreferences.h"
#include "project/picturechoice.h"
#include "session/projectdocument.h"

namespace tessarom {

namespace {

// Copies one record of the document's image into a grid of text cells and carries edited cells
// back. The show functions read the image and fill the cells; editCell() stores typed text and has
// writeRecord() parse the cells and pass them to the document. The current number is separate
// state that showing a record does not change, so setNumber() has to name the same record before
// an edit is written. Detached cells refuse edits until a show function or a mode switch fills
// them again.
constexpr int kMessageRows = editing::kMessageRows;

QString num(int value)
{
    return QString::number(value);
}

} // namespace

// Both references are kept, not copied, so the document and the shown picture must outlive the
// cursor. A new picture size takes effect at the next writeRecord().
RecordCursor::RecordCursor(ProjectDocument& document, const PictureDescriptor& shown,
                           QObject* parent)
    : QObject(parent), m_document(document), m_shown(shown)
{
    // Start-up shows one empty row in the icon view.
    m_cells.reset(1, kIconColumns);
}

// The current number is left as it was. A mode that is neither icons nor messages keeps the old
// cells, yet both signals still go out.
void RecordCursor::setMode(int mode)
{
    m_mode = mode;
    m_detached = false;
    if (mode == kIconMode) {
        m_cells.reset(1, kIconColumns);
    } else if (mode == kMessageMode) {
        m_cells.reset(kMessageRows, kMessageColumns);
        for (int row = 0; row < kMessageRows; ++row)
            m_cells.setText(row, 0, num(row));
    }
    emit cellsReset();
    emit recordListChanged();
}

void RecordCursor::showEmptyIconRow()
{
    m_detached = false;
    m_cells.reset(1, kIconColumns);
    emit cellsReset();
}

void RecordCursor::showIconRecord(int n)
{
    const ParameterImage& image = m_document.image();
    m_detached = false;
    m_cells.reset(1, kIconColumns);
    // An icon without a picture leaves the row blank, so its stored position is not shown either.
    if (!image.iconPicturePath(n).isEmpty()) {
        m_cells.setText(0, 0, fullPicturePath(m_document.rootDir(), image.iconPicturePath(n)));
        m_cells.setText(0, 1, num(image.iconXS(n)));
        m_cells.setText(0, 2, num(image.iconYS(n)));
        m_cells.setText(0, 3, num(image.iconPictureWidth(n)));
        m_cells.setText(0, 4, num(image.iconPictureHeight(n)));
    }
    emit cellsReset();
}

// Rows 0 and 1 hold the number and the icon total, rows 2 to 22 the slots 0 to 20, and rows 23 and
// 24 the timer and checksum. writeRecord() sends the values back in this same order, so a moved
// row must move there too.
void RecordCursor::showMessageRecord(int m)
{
    const ParameterImage& image = m_document.image();
    m_detached = false;
    m_cells.reset(kMessageRows, kMessageColumns);
    for (int row = 0; row < kMessageRows; ++row)
        m_cells.setText(row, 0, num(row));
    m_cells.setText(0, 1, num(image.messageNumber(m)));
    m_cells.setText(0, 2, QStringLiteral("Message Number"));
    m_cells.setText(1, 1, num(image.messageTotalIcons(m)));
    m_cells.setText(1, 2, QStringLiteral("Total Icons"));
    for (int k = 0; k <= 20; ++k) {
        // Slot 20 is the two bytes after the slots: the next record's Number (none after 511).
        const int value = k < static_cast<int>(layout::kMsgSlots) ? image.messageIcon(m, k)
                          : ParameterImage::isMessage(m + 1)      ? image.messageNumber(m + 1)
                                                                  : 0;
        m_cells.setText(2 + k, 1, num(value));
        m_cells.setText(2 + k, 2, QStringLiteral("Icon[%1]").arg(k));
    }
    m_cells.setText(23, 1, num(image.messageTimerDuration(m)));
    m_cells.setText(23, 2, QStringLiteral("Timer Duration"));
    m_cells.setText(24, 1, num(image.messageSimpleCheckSum(m)));
    m_cells.setText(24, 2, QStringLiteral("Simple CheckSum"));
    emit cellsReset();
}

// Replaces typed text that the document did not take with the stored values. It also ends a
// detached state, since the show functions clear that flag.
void RecordCursor::showStoredRecord()
{
    if (m_mode == kIconMode)
        showIconRecord(m_number);
    else if (m_mode == kMessageMode)
        showMessageRecord(m_number);
}

QString RecordCursor::cellText(int mode, int row, int column) const
{
    // Both views share one grid, so without this test the hidden view's model would show the other
    // mode's texts.
    return mode == m_mode ? m_cells.text(row, column) : QString();
}

void RecordCursor::setClickCell(int row, int column)
{
    m_clickRow = row;
    m_clickColumn = column;
}

void RecordCursor::setCellText(int row, int column, const QString& text)
{
    if (m_cells.setText(row, column, text))
        emit cellChanged(row, column);
}

// True means that the cell took part in the edit, not that the record accepted it: a refused
// position stays in the cells until showStoredRecord(). Text in the other columns is kept in the
// grid without a write.
bool RecordCursor::editCell(int mode, int row, int column, const QString& text)
{
    if (mode != m_mode || m_detached || !m_cells.contains(row, column))
        return false;
    setCellText(row, column, text);
    // The position columns of an icon and the values of a message are the record's.
    if ((mode == kIconMode && (column == 1 || column == 2)) ||
        (mode == kMessageMode && column == 1))
        writeRecord();
    return true;
}

// The result is meaningful for icons. In message mode the cells are handed over and NotEditable is
// still returned, so callers can't read success or failure from it.
PositionEdit RecordCursor::writeRecord()
{
    const int k = m_number;
    if (m_detached)
        return PositionEdit::NotEditable;
    if (m_mode == kIconMode) {
        const int x = parseCellInt(m_cells.text(0, 1));
        const int y = parseCellInt(m_cells.text(0, 2));
        const ParameterImage& image = m_document.image();
        // Compared before the write, because afterwards the stored position would already equal x
        // and y. With 10, 20 stored, cells of 10, 25 count as a move, and cells of 10, 20 do not.
        // isIcon() comes first so that no position is read for a number outside the table.
        const bool moved =
            ParameterImage::isIcon(k) && (image.iconXS(k) != x || image.iconYS(k) != y);
        const PositionEdit written =
            m_document.setIconPosition(k, x, y, m_shown.width, m_shown.height);
        if (written == PositionEdit::Stored && moved)
            emit iconMoved(k, x, y);
        return written;
    }
    if (m_mode == kMessageMode) {
        // values[0] is the message number, values[2 + k] is slot k and the last one is the
        // checksum.
        QStringList values;
        for (int row = 0; row < kMessageRows; ++row)
            values.append(m_cells.text(row, 1));
        m_document.setMessageCells(k, values);
    }
    return PositionEdit::NotEditable;
}

int RecordCursor::recordListCount() const
{
    const ParameterImage& image = m_document.image();
    return recordListLimit(m_mode == kIconMode ? image.IconCount() : image.MessageCount());
}

QStringList RecordCursor::recordListEntries() const
{
    const ParameterImage& image = m_document.image();
    const bool icons = m_mode == kIconMode;
    const int count = recordListCount();
    QStringList entries;
    entries.reserve(count);
    // Records count from 1 but list rows from 0, so record 1 lands at index 0.
    for (int i = 1; i <= count; ++i)
        entries.append(
            recordListEntryText(i, icons ? image.iconDescription(i) : image.messageDescription(i)));
    return entries;
}

bool RecordCursor::canRenameRecord() const
{
    // Not while the cells show a deleted record: its number is another record's now.
    return (m_mode == kIconMode || m_mode == kMessageMode) && !m_detached &&
           editableRecord(m_mode, m_number) && m_number <= recordListCount();
}

QString RecordCursor::currentDescription() const
{
    if (!canRenameRecord())
        return {};
    const ParameterImage& image = m_document.image();
    return m_mode == kIconMode ? image.iconDescription(m_number)
                               : image.messageDescription(m_number);
}

bool RecordCursor::canDeleteRecord() const
{
    const ParameterImage& image = m_document.image();
    // The icon that would go is chosen by iconRecordDeletedBy() and need not be the current one; 0
    // means there is none.
    if (m_mode == kIconMode)
        return iconRecordDeletedBy(image, m_number) != 0;
    return m_mode == kMessageMode && m_number != 0 && image.MessageCount() != 0;
}

// Does not test for an icon result of 0, so canDeleteRecord() has to hold before this is asked. In
// each text the number is filled in before the description, so a percent sign within a description
// is not taken for a placeholder.
QString RecordCursor::deleteQuestion() const
{
    const ParameterImage& image = m_document.image();
    const int k = m_number;
    if (m_mode == kMessageMode)
        return QStringLiteral("Delete message %1 \"%2\"?").arg(k).arg(image.messageDescription(k));
    const int deleted = iconRecordDeletedBy(image, k);
    QString text =
        QStringLiteral("Delete icon %1 \"%2\"?").arg(deleted).arg(image.iconDescription(deleted));
    const std::vector<int> messages = messagesShowingIcon(image, deleted);
    if (!messages.empty()) {
        QStringList names;
        for (const int m : messages)
            names.append(QStringLiteral("%1 \"%2\"").arg(m).arg(image.messageDescription(m)));
        text +=
            QStringLiteral("\nMessages that show it: %1.").arg(names.join(QStringLiteral(", ")));
    }
    return text;
}

} // namespace tessarom
