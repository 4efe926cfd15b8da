// SPDX-License-Identifier: MIT
#include "project/recordediting.h"

#include <climits>
#include <gtest/gtest.h>
#include <memory>

using namespace tessarom;

namespace {

// Checks the functions that edit icon and message records directly in a ParameterImage, with no
// session around them. Records count from 1 and slot 0 is the header holding the count, which is
// why writes aimed at record 0 are expected to be refused. Each test builds its own image, here
// with text "iconN" and x = 10 * N in record N, so that a record can still be recognised after a
// delete has moved and renumbered it. Where accessors could hide leftovers, the tests read raw
// bytes or compare whole images.
std::unique_ptr<ParameterImage> iconsNamed(int count)
{
    auto image = std::make_unique<ParameterImage>();
    for (int n = 1; n <= count; ++n) {
        image->setIconNumber(n, static_cast<std::uint16_t>(n));
        image->setIconDescription(n, QStringLiteral("icon%1").arg(n));
        image->setIconXS(n, static_cast<std::uint16_t>(10 * n));
    }
    image->setIconCount(static_cast<std::uint16_t>(count));
    return image;
}

// Reads the raw bytes of the whole record instead of its fields, so old text behind a terminator
// counts as not cleared too.
bool recordIsZero(const ParameterImage& image, int n)
{
    const std::size_t at = ParameterImage::iconOffset(n);
    for (std::size_t i = 0; i < layout::kIconRecordSize; ++i)
        if (image.u8(at + i) != 0)
            return false;
    return true;
}

TEST(RecordEditing, ParseCellIntReadsLikeWtoi)
{
    // Leading blanks and one sign are accepted, then digits up to the first other character, so
    // "17x" gives 17. "- 5" gives 0 because the blank ends the number before a digit is seen.
    // Values outside int stop at INT_MAX or INT_MIN, while 70000 passes unchanged: narrowing to 16
    // bits is left to the functions that store the value.
    const struct
    {
        const char* text;
        int value;
    } rows[] = {
        {"", 0},
        {"abc", 0},
        {"42", 42},
        {"  \t17x", 17},
        {"-1", -1},
        {"+8", 8},
        {"- 5", 0},
        {"300", 300},
        {"70000", 70000},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
    };
    for (const auto& row : rows)
        EXPECT_EQ(parseCellInt(QString::fromUtf8(row.text)), row.value) << row.text;
}

TEST(RecordEditing, ListEntryTextAndLimit)
{
    // The number is padded with blanks to six places: 4 gets five of them and 123456 gets none.
    // The dash stays even when the description is empty.
    EXPECT_EQ(recordListEntryText(4, QStringLiteral("logo")), QStringLiteral("     4-logo"));
    EXPECT_EQ(recordListEntryText(123456, QString()), QStringLiteral("123456-"));
    EXPECT_EQ(recordListLimit(5), 5);
    EXPECT_EQ(recordListLimit(2048), 2048);
    // The limit is not a plain minimum: 2048 comes back unchanged, but 3000 comes back as 2047.
    EXPECT_EQ(recordListLimit(3000), 2047);
    EXPECT_TRUE(descriptionAccepted(QStringLiteral("12345678")));
    EXPECT_FALSE(descriptionAccepted(QStringLiteral("123456789")));
}

TEST(RecordEditing, NewRecordStopsAtTheTableEnd)
{
    QString message;
    // The last usable numbers are 1023 for icons and 511 for messages, the same figures that the
    // refusal texts name. One more is refused in either mode.
    EXPECT_TRUE(newRecordFits(kIconMode, 1023, &message));
    EXPECT_FALSE(newRecordFits(kIconMode, 1024, &message));
    EXPECT_EQ(message, QStringLiteral("icon table is full (1023 icons)"));
    EXPECT_TRUE(newRecordFits(kMessageMode, 511, &message));
    EXPECT_FALSE(newRecordFits(kMessageMode, 512, &message));
    EXPECT_EQ(message, QStringLiteral("message table is full (511 messages)"));
    // Number 1 would fit in either table, so this refusal comes from the mode alone.
    EXPECT_FALSE(newRecordFits(2, 1, &message));
    EXPECT_EQ(message, QStringLiteral("Please define a mode of the editor\r\n"));
}

TEST(RecordEditing, AddWritesNumberDescriptionAndCount)
{
    auto image = iconsNamed(3);
    // Record 4 lies past the count of 3 but already holds text, so adding it has to clear more
    // than the new text covers.
    image->setIconDescription(4, QStringLiteral("a long old text"));
    ASSERT_TRUE(AddIconRecord(*image, 4, QStringLiteral("logo"), 4));
    EXPECT_EQ(image->iconNumber(4), 4);
    EXPECT_EQ(image->iconDescription(4), QStringLiteral("logo"));
    // The description starts two bytes into the record and has two bytes per unit. "logo" takes
    // units 0 to 3 and its end unit 4; unit 5 held the "g" of "a long" before.
    EXPECT_EQ(image->u16(ParameterImage::iconOffset(4) + 2 + 2 * 5), 0); // old text gone
    EXPECT_EQ(image->IconCount(), 4);
    ASSERT_TRUE(AddMessageRecord(*image, 1, QStringLiteral("home"), 1));
    EXPECT_EQ(image->messageNumber(1), 1);
    EXPECT_EQ(image->MessageCount(), 1);
    // The writers check the table end themselves, so a caller that skipped newRecordFits still
    // cannot write past it.
    EXPECT_FALSE(AddIconRecord(*image, 1024, QStringLiteral("x"), 1024));
    EXPECT_FALSE(AddMessageRecord(*image, 512, QStringLiteral("x"), 512));
}

TEST(RecordEditing, DeleteFollowsTheTable)
{
    // A number past the count, 5 of 4, still takes one record off the end, whereas 0 leaves the
    // table as it was. An empty table stays at 0 and its count does not wrap below zero.
    const struct
    {
        int count;
        int k;
        int remaining;
        QStringList names;
    } rows[] = {
        {4, 2, 3, {QStringLiteral("icon1"), QStringLiteral("icon3"), QStringLiteral("icon4")}},
        {4, 1, 3, {QStringLiteral("icon2"), QStringLiteral("icon3"), QStringLiteral("icon4")}},
        {4, 4, 3, {QStringLiteral("icon1"), QStringLiteral("icon2"), QStringLiteral("icon3")}},
        {4, 5, 3, {QStringLiteral("icon1"), QStringLiteral("icon2"), QStringLiteral("icon3")}},
        {4,
         0,
         4,
         {QStringLiteral("icon1"), QStringLiteral("icon2"), QStringLiteral("icon3"),
          QStringLiteral("icon4")}},
        {0, 1, 0, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "count " << row.count << " k " << row.k);
        auto image = iconsNamed(row.count);
        // The result is not checked here because some rows are deletes that change nothing.
        removeRecord(*image, kIconMode, row.k);
        EXPECT_EQ(image->IconCount(), row.remaining);
        for (int n = 1; n <= row.remaining; ++n) {
            // Numbers follow the slot and names follow the record: after deleting 2 of 4, slot 2
            // has number 2 and the text "icon3".
            EXPECT_EQ(image->iconNumber(n), n);
            EXPECT_EQ(image->iconDescription(n), row.names.at(n - 1));
        }
        // When the table shrank, its old last slot must be blank. With k = 0 that slot is still in
        // use, so the check is skipped.
        if (row.count > row.remaining) {
            EXPECT_TRUE(recordIsZero(*image, row.count));
        }
        EXPECT_EQ(image->iconNumber(0), row.remaining); // the header holds only the count
    }
}

TEST(RecordEditing, DeleteWithCountBeyondTheTableStaysInside)
{
    auto image = iconsNamed(1023);
    // The count claims 3000 records while the table holds 1023. The delete has to bound its move
    // by the table, so the new count is 1023 - 1 = 1022 and not 2999.
    image->setIconCount(3000);
    ASSERT_TRUE(removeRecord(*image, kIconMode, 1));
    EXPECT_EQ(image->IconCount(), 1022);
    EXPECT_TRUE(recordIsZero(*image, 1023));
    // A move that ran on past the icons could show up here, in the message data.
    EXPECT_EQ(image->MessageCount(), 0);
    EXPECT_EQ(image->iconDescription(1), QStringLiteral("icon2"));
}

TEST(RecordEditing, MessageDeleteDoesNotTouchIcons)
{
    auto image = iconsNamed(2);
    for (int m = 1; m <= 3; ++m) {
        image->setMessageNumber(m, static_cast<std::uint16_t>(m));
        // The duration marks the record: after deleting message 2, slot 2 has the 300 of the old
        // third message, and slot 3 reads 0.
        image->setMessageTimerDuration(m, static_cast<std::uint16_t>(100 * m));
    }
    image->setMessageCount(3);
    ASSERT_TRUE(removeRecord(*image, kMessageMode, 2));
    EXPECT_EQ(image->MessageCount(), 2);
    EXPECT_EQ(image->messageNumber(2), 2);
    EXPECT_EQ(image->messageTimerDuration(2), 300);
    EXPECT_EQ(image->messageTimerDuration(3), 0);
    EXPECT_EQ(image->IconCount(), 2);
}

TEST(RecordEditing, IconPositionCheck)
{
    // The picture has to fit whole into 1920 x 1080. For 64 x 64 the last accepted position is
    // 1920 - 64 = 1856 and 1080 - 64 = 1016, both included. INT_MIN checks that an extreme value
    // does not wrap round into the accepted range.
    const struct
    {
        int x;
        int y;
        bool accepted;
    } rows[] = {
        {100, 0, true},   {1856, 1016, true}, {1857, 0, false}, {0, 1017, false},
        {1900, 0, false}, {-1, 0, false},     {0, -1, false},   {INT_MIN, 0, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(iconPositionAccepted(row.x, row.y, 64, 64), row.accepted)
            << row.x << "," << row.y;

    auto image = iconsNamed(1);
    EXPECT_EQ(writeIconPosition(*image, 1, 100, 20, 64, 64), PositionEdit::Stored);
    EXPECT_EQ(image->iconXS(1), 100);
    EXPECT_EQ(writeIconPosition(*image, 1, 1900, 20, 64, 64), PositionEdit::OffScreen);
    EXPECT_EQ(writeIconPosition(*image, 1, -1, 20, 64, 64), PositionEdit::OffScreen);
    // Both refused writes left the stored x as it was; a position is not clamped to the edge.
    EXPECT_EQ(image->iconXS(1), 100);
    // The position would fit on the screen, but slot 0 is the header, and a write there could
    // damage the count checked next.
    EXPECT_EQ(writeIconPosition(*image, 0, 5, 5, 64, 64), PositionEdit::NotEditable);
    EXPECT_EQ(image->IconCount(), 1);
}

// Builds the value cells of a message in row order: number, total, icon slots 0 to 19 in cells 2
// to 21, one cell past the last slot, timer and checksum. The number 99 is there to show that it
// is not written back.
QStringList messageCells(const QString& total, const QString& icon20, const QString& timer,
                         const QString& checksum)
{
    QStringList cells(25, QStringLiteral("0"));
    cells[0] = QStringLiteral("99");
    cells[1] = total;
    cells[2] = QStringLiteral("7");
    cells[21] = QStringLiteral("-2");
    cells[22] = icon20;
    cells[23] = timer;
    cells[24] = checksum;
    return cells;
}

TEST(RecordEditing, MessageCellsKeepLowBitsAndSkipLargeValues)
{
    auto image = std::make_unique<ParameterImage>();
    image->setMessageCount(1);
    image->setMessageNumber(1, 1);
    // These starting values differ from the typed ones, so a field that was written can be told
    // from one that was left alone.
    image->setMessageTotalIcons(1, 3);
    image->setMessageTimerDuration(1, 500);
    image->setMessageSimpleCheckSum(1, 0x5A);

    ASSERT_TRUE(writeMessageCells(*image, 1,
                                  messageCells(QStringLiteral("300"), QStringLiteral("9"),
                                               QStringLiteral("-1"), QStringLiteral("1"))));
    // The total is kept in eight bits: 300 - 256 = 44. Slots and timer have sixteen, so -2 becomes
    // 65534 and -1 becomes 65535. The typed number and checksum are ignored.
    EXPECT_EQ(image->messageTotalIcons(1), 44);
    EXPECT_EQ(image->messageIcon(1, 0), 7);
    EXPECT_EQ(image->messageIcon(1, 19), 65534);
    EXPECT_EQ(image->messageTimerDuration(1), 65535);
    EXPECT_EQ(image->messageNumber(1), 1);
    EXPECT_EQ(image->messageSimpleCheckSum(1), 0x5A);
    // Nothing past slot 19: the next message record is untouched.
    EXPECT_EQ(image->messageNumber(2), 0);

    ASSERT_TRUE(writeMessageCells(*image, 1,
                                  messageCells(QStringLiteral("70000"), QStringLiteral("9"),
                                               QStringLiteral("65536"), QStringLiteral("1"))));
    // 70000 and 65536 do not fit in sixteen bits and are skipped, so the earlier values stay.
    // Keeping their low bits would have given 112 and 0.
    EXPECT_EQ(image->messageTotalIcons(1), 44);
    EXPECT_EQ(image->messageTimerDuration(1), 65535);

    auto header = image->bytes();
    // Record 0 is refused before anything is written, which the comparison of the whole image
    // shows.
    EXPECT_FALSE(writeMessageCells(*image, 0,
                                   messageCells(QStringLiteral("1"), QStringLiteral("1"),
                                                QStringLiteral("1"), QStringLiteral("1"))));
    EXPECT_EQ(image->bytes(), header);
}

TEST(RecordEditing, PicturePathFromChosen)
{
    const QString base = QStringLiteral("/work/Tessarom");
    // With the slash these are 119 and 120 characters long, on either side of the longest path
    // accepted.
    const QString long119 = QLatin1Char('/') + QString(118, QLatin1Char('a'));
    const QString long120 = QLatin1Char('/') + QString(119, QLatin1Char('a'));
    const QString notUnder =
        QStringLiteral("file path error,the picture didn't in the system file path!");
    const QString tooLong = QStringLiteral("file path is too long!");
    // The result is what follows the first "Tessarom", with the separators as they were typed. The
    // match respects case and need not end at a separator, which is how "TessaromOld" leaves
    // "Old/logo.bmp".
    const struct
    {
        QString chosen;
        bool ok;
        QString result;
    } rows[] = {
        {QStringLiteral("/work/Tessarom/pics/logo.bmp"), true, QStringLiteral("/pics/logo.bmp")},
        {QStringLiteral("D:\\work\\Tessarom\\pics\\logo.bmp"), true,
         QStringLiteral("\\pics\\logo.bmp")},
        {QStringLiteral("/work/tessarom/logo.bmp"), false, notUnder},
        {QStringLiteral("/work/TessaromOld/logo.bmp"), true, QStringLiteral("Old/logo.bmp")},
        {QStringLiteral("/a/Tessarom/b/Tessarom/c.bmp"), true, QStringLiteral("/b/Tessarom/c.bmp")},
        {base + long119, true, long119},
        {base + long120, false, tooLong},
        {QString(), false, notUnder},
    };
    for (const auto& row : rows) {
        QString rel, message;
        const bool ok = picturePathFromChosen(row.chosen, &rel, &message);
        EXPECT_EQ(ok, row.ok) << row.chosen.toStdString();
        // A single column serves both outcomes: the relative path on success, the message on
        // refusal.
        EXPECT_EQ(ok ? rel : message, row.result) << row.chosen.toStdString();
    }
}

TEST(RecordEditing, ShorterPicturePathLeavesNoTrace)
{
    auto image = iconsNamed(1);
    ASSERT_TRUE(writeIconPicturePath(*image, 1, QStringLiteral("/pictures/a-long-name.bmp")));
    ASSERT_TRUE(writeIconPicturePath(*image, 1, QStringLiteral("/p.bmp")));
    EXPECT_EQ(image->iconPicturePath(1), QStringLiteral("/p.bmp"));
    const std::size_t field = ParameterImage::iconOffset(1) + layout::kIconPicturePath;
    // "/p.bmp" fills units 0 to 5, so from unit 6 to the end of the field everything must be zero,
    // or the tail of the longer path would remain in the image.
    for (std::size_t unit = 6; unit < layout::kIconPicturePathUnits; ++unit)
        EXPECT_EQ(image->u16(field + 2 * unit), 0) << unit;
    EXPECT_FALSE(writeIconPicturePath(*image, 0, QStringLiteral("/x")));
    EXPECT_EQ(image->IconCount(), 1);
    EXPECT_FALSE(writeIconPlacement(*image, 0, 1, 2, 3, 4));
    ASSERT_TRUE(writeIconPlacement(*image, 1, 5, 6, 96, 64));
    EXPECT_EQ(image->iconPictureWidth(1), 96);
    EXPECT_EQ(image->iconPictureHeight(1), 64);
}

} // namespace
