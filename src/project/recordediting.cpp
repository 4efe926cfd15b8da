// SPDX-License-Identifier: MIT
#include "project/recordediting.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace tessarom {

namespace {

// Applies the editor's changes to records of a ParameterImage and converts the text that goes with
// them. The mode selects the icon or the message table, and records are numbered from 1. The
// functions that write to a record check editableRecord or an equivalent range first, so that a
// refused edit leaves the image as it was. Deleting is built from single steps: removeRecord calls
// ShiftRecordDown for each record after the deleted one, then clears the last one and lowers the
// count.
bool isBlank(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Gives npos for a mode without a table. The callers rule such modes out first, because the result
// is used directly as an index into the image bytes.
std::size_t recordOffset(int mode, int n)
{
    if (mode == kIconMode)
        return ParameterImage::iconOffset(n);
    if (mode == kMessageMode)
        return ParameterImage::messageOffset(n);
    return ParameterImage::npos;
}

// Anything but icon mode gets the message size, so the mode has to be checked before.
std::size_t recordSize(int mode)
{
    return mode == kIconMode ? layout::kIconRecordSize : layout::kMessageRecordSize;
}

int tableEnd(int mode)
{
    return mode == kIconMode ? layout::kMaxIcon : layout::kMaxMessage;
}

} // namespace

int parseCellInt(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text.at(i).unicode()))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < n && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        value = value * 10 + (text.at(i).unicode() - u'0');
        // Holding the value at INT_MAX + 1 keeps the next multiplication by ten within long long.
        // The extra one lets "-2147483648" reach INT_MIN exactly, while the positive form is
        // clamped to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1; // saturated; the rest cannot matter
    }
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

QString recordListEntryText(int number, const QString& description)
{
    // The number is right-aligned in six columns: 12 and "Lamp" give "    12-Lamp". The
    // description is appended after arg(), so a "%1" inside it stays as typed.
    return QStringLiteral("%1-").arg(number, 6) + description;
}

int recordListLimit(int count)
{
    return count <= 2048 ? count : 2047;
}

bool descriptionAccepted(const QString& description)
{
    return description.size() <= editing::kMaxDescriptionLength;
}

// message may be null, and it is left untouched when the record fits.
bool newRecordFits(int mode, int n, QString* message)
{
    if (mode != kIconMode && mode != kMessageMode) {
        if (message)
            *message = QString::fromUtf8(editing::kNoModeMessage);
        return false;
    }
    if (editableRecord(mode, n))
        return true;
    if (message) {
        *message = QString::fromUtf8(mode == kIconMode ? editing::kIconTableFullMessage
                                                       : editing::kMessageTableFullMessage);
    }
    return false;
}

bool AddIconRecord(ParameterImage& image, int n, const QString& description, int listEntries)
{
    if (!editableRecord(kIconMode, n))
        return false;
    image.setIconNumber(n, static_cast<std::uint16_t>(n));
    image.setIconDescription(n, description);
    // The count comes from the caller's list, not from n, so the two have to agree for the new
    // record to be the last one counted.
    image.setIconCount(static_cast<std::uint16_t>(listEntries));
    return true;
}

bool AddMessageRecord(ParameterImage& image, int n, const QString& description, int listEntries)
{
    if (!editableRecord(kMessageMode, n))
        return false;
    image.setMessageNumber(n, static_cast<std::uint16_t>(n));
    image.setMessageDescription(n, description);
    image.setMessageCount(static_cast<std::uint16_t>(listEntries));
    return true;
}

void ShiftRecordDown(ParameterImage& image, int mode, int a)
{
    // Record 1 is refused because its copy would land on record 0, the table's header.
    if (a < 2 || !editableRecord(mode, a))
        return;
    const std::size_t from = recordOffset(mode, a);
    const std::size_t to = recordOffset(mode, a - 1);
    std::memcpy(image.bytes().data() + to, image.bytes().data() + from, recordSize(mode));
    // Number is the first u16 of both record kinds.
    image.setU16(to, static_cast<std::uint16_t>(image.u16(to) - 1));
}

bool removeRecord(ParameterImage& image, int mode, int k)
{
    if (mode != kIconMode && mode != kMessageMode)
        return false;
    const int stored = mode == kIconMode ? image.IconCount() : image.MessageCount();
    // A stored count beyond the table would lead the loop past its last record. With 2000 icons
    // stored, count is 1023 and the new count 1022.
    const int count = std::min(stored, tableEnd(mode));
    if (count == 0 || k <= 0)
        return false;
    if (k <= count) {
        // Ascending order matters, since each step overwrites the record that the step before has
        // already copied. With count 5 and k 2, records 3, 4 and 5 move to 2, 3 and 4.
        for (int a = k + 1; a <= count; ++a)
            ShiftRecordDown(image, mode, a);
    }
    // After the shift the last record exists twice, so the old place is zeroed. When k is beyond
    // count nothing was shifted, and this alone removes the last record.
    const std::size_t last = recordOffset(mode, count);
    std::fill_n(image.bytes().begin() + static_cast<std::ptrdiff_t>(last), recordSize(mode), 0);
    const auto newCount = static_cast<std::uint16_t>(count - 1);
    if (mode == kIconMode)
        image.setIconCount(newCount);
    else
        image.setMessageCount(newCount);
    return true;
}

bool editableRecord(int mode, int k)
{
    if (mode != kIconMode && mode != kMessageMode)
        return false;
    return k >= 1 && k <= tableEnd(mode);
}

bool iconPositionAccepted(int x, int y, std::uint32_t width, std::uint32_t height)
{
    // 64-bit sums: a wrapped 32-bit sum would let a negative X slip under the limit.
    const std::uint64_t right = std::uint64_t{static_cast<std::uint32_t>(x)} + width;
    // With x = -1 and width 2 the 64-bit sum is 4294967297 and fails; in 32 bits it would wrap to
    // 1 and pass.
    const std::uint64_t bottom = std::uint64_t{static_cast<std::uint32_t>(y)} + height;
    return right <= editing::kScreenWidthLimit && bottom <= editing::kScreenHeightLimit;
}

PositionEdit writeIconPosition(ParameterImage& image, int k, int x, int y, std::uint32_t width,
                               std::uint32_t height)
{
    if (!editableRecord(kIconMode, k))
        return PositionEdit::NotEditable;
    if (!iconPositionAccepted(x, y, width, height))
        return PositionEdit::OffScreen;
    // The check above bounds both values by 1920 and 1080, so the casts to 16 bits lose nothing.
    image.setIconXS(k, static_cast<std::uint16_t>(x));
    image.setIconYS(k, static_cast<std::uint16_t>(y));
    return PositionEdit::Stored;
}

bool writeMessageCells(ParameterImage& image, int k, const QStringList& valueCells)
{
    if (!editableRecord(kMessageMode, k))
        return false;
    // A short list just ends the loop early, and the fields of the absent rows keep their values.
    for (int r = 1; r <= 23 && r < valueCells.size(); ++r) {
        const int v = parseCellInt(valueCells.at(r));
        // Only large values are skipped. A negative one goes on and is stored as its low bits, so
        // -1 in an icon row becomes 65535.
        if (v >= 65536)
            continue;
        const auto low = static_cast<std::uint32_t>(v);
        if (r == 1)
            image.setMessageTotalIcons(k, static_cast<std::uint8_t>(low & 0xFF));
        else if (r <= 21)
            image.setMessageIcon(k, r - 2, static_cast<std::uint16_t>(low & 0xFFFF));
        else if (r == 23)
            image.setMessageTimerDuration(k, static_cast<std::uint16_t>(low & 0xFFFF));
        // Row 22 is Icon[20]: the record has no slot 20.
    }
    return true;
}

bool picturePathFromChosen(const QString& chosen, QString* rel, QString* errorMessage)
{
    const QString folder = QStringLiteral("Tessarom");
    const qsizetype at = chosen.indexOf(folder, 0, Qt::CaseSensitive);
    if (at < 0) {
        if (errorMessage)
            *errorMessage = QString::fromUtf8(editing::kPathNotUnderRootMessage);
        return false;
    }
    // The separator after the folder name stays in the result: "/data/Tessarom/pic/a.bmp" gives
    // "/pic/a.bmp". The length limit applies to this remainder, not to the whole chosen path.
    const QString rest = chosen.mid(at + folder.size());
    if (rest.size() > editing::kMaxPicturePathLength) {
        if (errorMessage)
            *errorMessage = QString::fromUtf8(editing::kPathTooLongMessage);
        return false;
    }
    if (rel)
        *rel = rest;
    return true;
}

bool writeIconPicturePath(ParameterImage& image, int k, const QString& rel)
{
    // Both conditions are checked before the write, so a path that is too long leaves the old one
    // in place.
    if (!editableRecord(kIconMode, k) || rel.size() > editing::kMaxPicturePathLength)
        return false;
    image.setIconPicturePath(k, rel);
    return true;
}

bool writeIconPlacement(ParameterImage& image, int k, std::uint32_t posX, std::uint32_t posY,
                        std::uint32_t width, std::uint32_t height)
{
    if (!editableRecord(kIconMode, k))
        return false;
    // No screen limit is applied here, unlike in writeIconPosition. Values above 65535 lose their
    // high bits: 70000 is stored as 4464.
    image.setIconXS(k, static_cast<std::uint16_t>(posX));
    image.setIconYS(k, static_cast<std::uint16_t>(posY));
    image.setIconPictureWidth(k, static_cast<std::uint16_t>(width));
    image.setIconPictureHeight(k, static_cast<std::uint16_t>(height));
    return true;
}

} // namespace tessarom
