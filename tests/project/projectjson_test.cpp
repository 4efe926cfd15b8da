// SPDX-License-Identifier: MIT
#include "project/projectjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>

using namespace tessarom;

namespace {

// Odd but field-carrying values: numbers unlike the index, full-width texts, non-ASCII,
// slots beyond TotalIcons, the largest field values.
std::unique_ptr<ParameterImage> OddProject(int iconCount, int messageCount, int iconRecords,
                                           int messageRecords)
{
    auto image = std::make_unique<ParameterImage>();
    // The counts are set apart from the number of records filled in, which allows a header of 3000
    // icons over 1023 real records.
    image->setIconCount(static_cast<std::uint16_t>(iconCount));
    image->setMessageCount(static_cast<std::uint16_t>(messageCount));
    for (int n = 1; n <= iconRecords; ++n) {
        // Record 3 gets number 21, so an export that wrote the index instead of the stored number
        // would show. The largest, 1023 * 7 = 7161, still fits 16 bits.
        image->setIconNumber(n, static_cast<std::uint16_t>(n * 7));
        // 23 characters is the longest icon description: the import test below sees 24 refused.
        if (n == 1)
            image->setIconDescription(n, QString(23, QChar(0x5C4F)));
        else if (n == 3)
            image->setIconDescription(n, QString(QChar(0xD800)) + QChar(0x0001) +
                                             QLatin1Char('x')); // lone surrogate
        else
            image->setIconDescription(n, QStringLiteral("i\"%1\\").arg(n));
        // Record 2 takes the longest path, 127 characters. The others carry backslashes, which
        // JSON has to escape and restore.
        image->setIconPicturePath(n, n == 2 ? QString(127, QLatin1Char('p'))
                                            : QStringLiteral("\\pics\\%1.bmp").arg(n));
        image->setIconXS(n, 65535);
        image->setIconYS(n, static_cast<std::uint16_t>(n));
        image->setIconPictureWidth(n, 1);
        // 0xABCD is 43981, above 32767, so a field read as signed 16 bits would come back
        // negative.
        image->setIconPictureHeight(n, 0xABCD);
        image->setIconType(n, 255);
    }
    for (int m = 1; m <= messageRecords; ++m) {
        // Messages share one number here, so neither export nor import may treat numbers as unique
        // keys.
        image->setMessageNumber(m, 65535);
        // 18 characters is the longest message description, 19 being refused on import. The line
        // break in the other texts needs escaping in JSON.
        image->setMessageDescription(m, m == 1 ? QString(18, QLatin1Char('m'))
                                               : QStringLiteral("msg\n%1").arg(m));
        // The total is independent of the 20 slots: 255 exceeds them, and 2 leaves 18 filled slots
        // that must survive the round trip all the same.
        image->setMessageTotalIcons(m, static_cast<std::uint8_t>(m == 1 ? 255 : 2));
        image->setMessageSimpleCheckSum(m, 0xA5);
        image->setMessageTimerDuration(m, static_cast<std::uint16_t>(m * 1000));
        // The largest slot value is 19 * 3000 + 511 = 57511, which still fits 16 bits.
        for (int s = 0; s < 20; ++s)
            image->setMessageIcon(m, s, static_cast<std::uint16_t>(s * 3000 + m));
    }
    return image;
}

TEST(ProjectJson, ExportThenImportGivesTheSameBytes)
{
    // Rows run from an empty project through full tables of 1023 icons and 511 messages to header
    // counts far beyond those tables. In the last row the counts must come back as 3000 and 65535
    // although fewer records exist.
    const struct
    {
        int icons;
        int messages;
        int iconRecords;
        int messageRecords;
    } rows[] = {
        {0, 0, 0, 0},
        {3, 2, 3, 2},
        {1023, 511, 1023, 511},
        {3000, 65535, 1023, 511},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.icons << " icons, " << row.messages << " messages");
        const auto original =
            OddProject(row.icons, row.messages, row.iconRecords, row.messageRecords);
        const QByteArray json = ExportProjectJson(*original);
        auto back = std::make_unique<ParameterImage>();
        back->setU8(layout::kFileSize - 1, 0x77); // import must start from zero
        QString error;
        ASSERT_TRUE(ImportProjectJson(json, *back, &error)) << error.toStdString();
        // Compared inside EXPECT_TRUE, a mismatch reports false instead of printing two whole
        // images.
        EXPECT_TRUE(back->bytes() == original->bytes());
        // Exporting the imported image must give the same text, so the JSON depends on the image
        // bytes and on nothing left over from the import.
        EXPECT_EQ(ExportProjectJson(*back), json);
    }
}

TEST(ProjectJson, ExportHasTheDocumentedShape)
{
    const auto image = OddProject(1, 1, 1, 1);
    const QJsonObject root = QJsonDocument::fromJson(ExportProjectJson(*image)).object();
    // QJsonObject returns its keys sorted, hence the alphabetical list. Comparing the whole list
    // also catches an extra key.
    EXPECT_EQ(root.keys(),
              (QStringList{QStringLiteral("iconCount"), QStringLiteral("icons"),
                           QStringLiteral("messageCount"), QStringLiteral("messages")}));
    const QJsonObject icon = root.value(QStringLiteral("icons")).toArray().at(0).toObject();
    // Record 1 holds 1 * 7, so this is the stored number and not the position.
    EXPECT_EQ(icon.value(QStringLiteral("number")).toInt(), 7);
    EXPECT_EQ(icon.value(QStringLiteral("pictureHeight")).toInt(), 0xABCD);
    EXPECT_EQ(icon.value(QStringLiteral("type")).toInt(), 255);
    const QJsonObject msg = root.value(QStringLiteral("messages")).toArray().at(0).toObject();
    // The slot array has its full length of 20 even though the total claims 255.
    EXPECT_EQ(msg.value(QStringLiteral("icons")).toArray().size(), 20);
    EXPECT_EQ(msg.value(QStringLiteral("totalIcons")).toInt(), 255);
    EXPECT_EQ(msg.value(QStringLiteral("timerDuration")).toInt(), 1000);
}

// Starts from a valid export of 3 icons and 2 messages and spoils one field. The index counts from
// 0 while import errors count from 1, so index 1 in "icons" is reported as icon 2. An undefined
// value removes the key, which makes the missing-field case.
QByteArray Edited(const char* table, int index, const char* key, const QJsonValue& value)
{
    const auto image = OddProject(3, 2, 3, 2);
    QJsonObject root = QJsonDocument::fromJson(ExportProjectJson(*image)).object();
    QJsonArray records = root.value(QLatin1String(table)).toArray();
    QJsonObject record = records.at(index).toObject();
    if (value.isUndefined())
        record.remove(QLatin1String(key));
    else
        record.insert(QLatin1String(key), value);
    // Qt's JSON containers hand out copies, so the changed record has to be put back into the
    // array and the array into the root. Without both steps the edit would be lost.
    records.replace(index, record);
    root.insert(QLatin1String(table), records);
    return QJsonDocument(root).toJson();
}

// Replaces one entry at the top level and leaves the rest valid, so a new count disagrees with the
// 3 icons or 2 messages still present.
QByteArray WithRoot(const char* key, const QJsonValue& value)
{
    const auto image = OddProject(3, 2, 3, 2);
    QJsonObject root = QJsonDocument::fromJson(ExportProjectJson(*image)).object();
    root.insert(QLatin1String(key), value);
    return QJsonDocument(root).toJson();
}

TEST(ProjectJson, ImportRefusesWithTheRecordAndField)
{
    QJsonArray slots19;
    for (int i = 0; i < 19; ++i)
        slots19.append(0);
    // One slot is too large, at index 4 counted from 0, which is how the error names it: icons[4].
    // 65536 is one more than 16 bits hold.
    QJsonArray badSlot;
    for (int i = 0; i < 20; ++i)
        badSlot.append(i == 4 ? QJsonValue(65536) : QJsonValue(0));
    // The objects are empty and iconCount still says 3, so the expected error also fixes an order:
    // the table limit is checked before missing fields and before the count is compared.
    QJsonArray tooMany;
    for (int i = 0; i < 1024; ++i)
        tooMany.append(QJsonObject());
    // The count must match the records unless the table is full. A header of 3000 over 1023 icons
    // passes the round trip above, while 600 over 2 messages is refused here.
    const struct
    {
        const char* name;
        QByteArray json;
        const char* expected;
    } rows[] = {
        {"long icon description", Edited("icons", 1, "description", QString(24, QLatin1Char('d'))),
         "icon 2, \"description\": 24 characters"},
        {"long message description",
         Edited("messages", 0, "description", QString(19, QLatin1Char('d'))),
         "message 1, \"description\": 19 characters"},
        {"long picture path", Edited("icons", 0, "picturePath", QString(128, QLatin1Char('p'))),
         "icon 1, \"picturePath\": 128 characters"},
        {"number above u16", Edited("icons", 2, "number", 65536),
         "icon 3, \"number\": 65536 is outside 0..65535"},
        {"negative xs", Edited("icons", 0, "xs", -1), "icon 1, \"xs\": -1 is outside"},
        {"type above u8", Edited("icons", 0, "type", 256),
         "icon 1, \"type\": 256 is outside 0..255"},
        {"fraction", Edited("icons", 0, "ys", 1.5), "icon 1, \"ys\": not an integer"},
        {"text as number", Edited("icons", 0, "description", 5),
         "icon 1, \"description\": not a string"},
        {"number as text", Edited("messages", 1, "timerDuration", QStringLiteral("5")),
         "message 2, \"timerDuration\": not an integer"},
        {"missing field",
         Edited("messages", 1, "simpleCheckSum", QJsonValue(QJsonValue::Undefined)),
         "message 2, \"simpleCheckSum\": missing"},
        {"19 slots", Edited("messages", 0, "icons", slots19), "message 1, \"icons\": 19 slots"},
        {"slot above u16", Edited("messages", 1, "icons", badSlot),
         "message 2, \"icons[4]\": 65536"},
        {"count unlike records", WithRoot("iconCount", 4),
         "project, \"iconCount\": 4, but \"icons\" holds 3 records"},
        {"count beyond table, few records", WithRoot("messageCount", 600),
         "project, \"messageCount\": 600, but \"messages\" holds 2"},
        {"too many records", WithRoot("icons", tooMany),
         "project, \"icons\": 1024 records, the table holds 1023"},
        {"not an object", QByteArray("[1, 2]"), "not a project"},
        {"not JSON", QByteArray("{\"iconCount\": "), "not JSON"},
    };
    for (const auto& row : rows) {
        auto image = std::make_unique<ParameterImage>();
        // 42 marks the target image. It must outlive each refusal, including errors found in a
        // late record, so import may not write fields into the target while it is still checking.
        image->setIconCount(42);
        QString error;
        EXPECT_FALSE(ImportProjectJson(row.json, *image, &error)) << row.name;
        // Only the start is compared, so a row can stop before the rest of the message, as "-1 is
        // outside" does.
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(row.expected)))
            << row.name << ": " << error.toStdString();
        EXPECT_EQ(image->IconCount(), 42) << row.name; // nothing written
    }
}

} // namespace
