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
std::unique_ptr<ParameterImage> oddProject(int iconCount, int messageCount, int iconRecords,
                                           int messageRecords)
{
    auto image = std::make_unique<ParameterImage>();
    // The counts are set apart from the number of records filled, so a caller can ask for 3000
    // icons while only 1023 records get values.
    image->setIconCount(static_cast<std::uint16_t>(iconCount));
    image->setMessageCount(static_cast<std::uint16_t>(messageCount));
    // Icon and message records count from 1, the slots of a message further down from 0.
    for (int n = 1; n <= iconRecords; ++n) {
        image->setIconNumber(n, static_cast<std::uint16_t>(n * 7));
        // 23 units fill the description completely; the import refuses 24. Record 2 gets a full
        // path of 127 below, so the two widest texts sit in different records.
        if (n == 1)
            image->setIconDescription(n, QString(23, QChar(0x5C4F)));
        else if (n == 3)
            image->setIconDescription(n, QString(QChar(0xD800)) + QChar(0x0001) +
                                             QLatin1Char('x')); // lone surrogate
        else
            image->setIconDescription(n, QStringLiteral("i\"%1\\").arg(n));
        image->setIconPicturePath(n, n == 2 ? QString(127, QLatin1Char('p'))
                                            : QStringLiteral("\\pics\\%1.bmp").arg(n));
        image->setIconXS(n, 65535);
        image->setIconYS(n, static_cast<std::uint16_t>(n));
        image->setIconPictureWidth(n, 1);
        // The two bytes differ, so a swapped byte order would show in the comparison.
        image->setIconPictureHeight(n, 0xABCD);
        image->setIconType(n, 255);
    }
    for (int m = 1; m <= messageRecords; ++m) {
        image->setMessageNumber(m, 65535);
        // 18 units are the full width of a message description. The other records hold a line
        // break, which JSON has to escape.
        image->setMessageDescription(m, m == 1 ? QString(18, QLatin1Char('m'))
                                               : QStringLiteral("msg\n%1").arg(m));
        // A total of 255 exceeds the 20 slots, and a total of 2 leaves 18 filled slots beyond it.
        // Export and import have to carry both as they are.
        image->setMessageTotalIcons(m, static_cast<std::uint8_t>(m == 1 ? 255 : 2));
        image->setMessageSimpleCheckSum(m, 0xA5);
        // The cast wraps from record 66 on: 66 * 1000 is stored as 464. The tests compare with
        // what the image holds, so the wrapped value is as good as another.
        image->setMessageTimerDuration(m, static_cast<std::uint16_t>(m * 1000));
        // The largest value, 19 * 3000 + 511 = 57511, still fits 16 bits, so no slot value wraps.
        for (int s = 0; s < 20; ++s)
            image->setMessageIcon(m, s, static_cast<std::uint16_t>(s * 3000 + m));
    }
    return image;
}

TEST(ProjectJson, ExportThenImportGivesTheSameBytes)
{
    // The rows run from an empty project over a small one to full tables. In the last one the
    // counts exceed the tables, and they must come back as 3000 and 65535 although only 1023 and
    // 511 records go with them. With fewer records than the table holds, such a count is refused,
    // as the row with 600 messages in ImportRefusesWithTheRecordAndField shows.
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
            oddProject(row.icons, row.messages, row.iconRecords, row.messageRecords);
        const QByteArray json = exportProjectJson(*original);
        auto back = std::make_unique<ParameterImage>();
        back->setU8(layout::kFileSize - 1, 0x77); // import must start from zero
        QString error;
        ASSERT_TRUE(importProjectJson(json, *back, &error)) << error.toStdString();
        EXPECT_TRUE(back->bytes() == original->bytes());
        // A second export must give the same text, so exporting and importing repeatedly does not
        // make a project file drift.
        EXPECT_EQ(exportProjectJson(*back), json);
    }
}

// Texts that a decoder of UTF-8 or UTF-16 might take for something else: a leading byte
// order mark (U+FEFF, or U+FFFE), the replacement character, a lone surrogate, a pair.
TEST(ProjectJson, EveryTextRoundTripsExactly)
{
    // A new text must have at least one unit, because the trace below reads the first, and at most
    // 18, because it also goes into a message description.
    const QString texts[] = {
        QString(QChar(0xFEFF)) + QStringLiteral("abc"),
        QString(QChar(0xFEFF)),
        QString(2, QChar(0xFEFF)),
        QString(QChar(0xFFFE)) + QStringLiteral("x"),
        QStringLiteral("x") + QChar(0xFEFF),
        QString(QChar(0xFFFD)),
        QString(QChar(0xDC00)) + QChar(0xFEFF),
        QString::fromUcs4(U"\U0001F600"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(testing::Message() << "text of " << text.size() << " units, first " << std::hex
                                        << int{text.at(0).unicode()});
        auto original = std::make_unique<ParameterImage>();
        original->setIconCount(1);
        original->setMessageCount(1);
        // The same text goes through all three text fields, so a field that is read or written in
        // its own way cannot hide behind the others.
        original->setIconDescription(1, text);
        original->setIconPicturePath(1, text);
        original->setMessageDescription(1, text);
        const QByteArray json = exportProjectJson(*original);
        auto back = std::make_unique<ParameterImage>();
        QString error;
        ASSERT_TRUE(importProjectJson(json, *back, &error)) << error.toStdString();
        EXPECT_EQ(back->iconDescription(1), text);
        EXPECT_EQ(back->iconPicturePath(1), text);
        EXPECT_EQ(back->messageDescription(1), text);
        // The getters could agree while bytes after the text differ; comparing the images covers
        // those too.
        EXPECT_TRUE(back->bytes() == original->bytes());
        EXPECT_EQ(exportProjectJson(*back), json);
    }
}

// The string literals are QJsonDocument's own, but for U+FEFF, which is escaped.
TEST(ProjectJson, StringsAreWrittenAsQtWritesThem)
{
    QString ascii;
    for (char16_t c = 0; c < 0x80; ++c)
        ascii += QChar(c);
    const QString texts[] = {
        QString(),
        ascii,
        QString(QChar(0xD800)) + QLatin1Char('a') + QChar(0xDC00),
        QString::fromUcs4(U"\U0001F600\u00E9\u2028\uFFFE\uFFFF"),
        QString(QChar(0xDBFF)),
        QStringLiteral("\\pics\\a \"b\".bmp"),
    };
    for (const QString& text : texts) {
        // The text is wrapped in an array to get a document, and the compact form of that is the
        // literal between two brackets. Cutting the first and last byte leaves the literal with
        // its quotes: ["a"] becomes "a".
        const QByteArray qt = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        EXPECT_EQ(jsonString(text).toUtf8(), qt.mid(1, qt.size() - 2)) << qt.toStdString();
    }
    // The expected text holds a backslash, the letter u and four hex digits, not the character
    // itself. The x after them belongs to the text.
    EXPECT_EQ(jsonString(QString(QChar(0xFEFF)) + QLatin1Char('x')),
              QStringLiteral("\"\\ufeffx\""));
}

// JSON written by hand may hold U+FEFF as its UTF-8 bytes: the import keeps it too.
TEST(ProjectJson, ImportKeepsAByteOrderMarkInsideAString)
{
    ParameterImage image;
    QString error;
    // The literal is split after \xBF because a hex escape in C++ takes in every hex digit that
    // follows, and the a and b of the text are hex digits. The message lists 20 slots, since a
    // list of another length is refused.
    const QByteArray json =
        "{\"iconCount\": 0, \"messageCount\": 1, \"icons\": [], \"messages\": "
        "[{\"number\": 1, \"description\": \"\xEF\xBB\xBF"
        "ab\", \"totalIcons\": "
        "0, \"simpleCheckSum\": 0, \"timerDuration\": 0, \"icons\": [0, 0, 0, 0, "
        "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]}]}";
    ASSERT_TRUE(importProjectJson(json, image, &error)) << error.toStdString();
    EXPECT_EQ(image.messageDescription(1), QString(QChar(0xFEFF)) + QStringLiteral("ab"));
    // A byte order mark before the document is no part of any text.
    ASSERT_TRUE(importProjectJson("\xEF\xBB\xBF" + json, image, &error)) << error.toStdString();
    EXPECT_EQ(image.messageDescription(1), QString(QChar(0xFEFF)) + QStringLiteral("ab"));
    // Outside a string it is no JSON.
    EXPECT_FALSE(importProjectJson("{\"iconCount\"\xEF\xBB\xBF: 0}", image, &error));
    // The prefix "not JSON: " marks a syntax error, as opposed to valid JSON that is no project.
    // ImportTakesTheJsonQtTakes relies on that difference.
    EXPECT_TRUE(error.startsWith(QStringLiteral("not JSON: "))) << error.toStdString();
}

TEST(ProjectJson, ExportHasTheDocumentedShape)
{
    const auto image = oddProject(1, 1, 1, 1);
    const QJsonObject root = QJsonDocument::fromJson(exportProjectJson(*image)).object();
    // QJsonObject returns its keys sorted, so this checks which members exist and says nothing
    // about their order in the exported text.
    EXPECT_EQ(root.keys(),
              (QStringList{QStringLiteral("iconCount"), QStringLiteral("icons"),
                           QStringLiteral("messageCount"), QStringLiteral("messages")}));
    // Index 0 of the array is icon record 1, whose number oddProject sets to 1 * 7.
    const QJsonObject icon = root.value(QStringLiteral("icons")).toArray().at(0).toObject();
    EXPECT_EQ(icon.value(QStringLiteral("number")).toInt(), 7);
    EXPECT_EQ(icon.value(QStringLiteral("pictureHeight")).toInt(), 0xABCD);
    EXPECT_EQ(icon.value(QStringLiteral("type")).toInt(), 255);
    const QJsonObject msg = root.value(QStringLiteral("messages")).toArray().at(0).toObject();
    // The list has the fixed length of 20 although totalIcons says 255; the total does not decide
    // how many slots are written.
    EXPECT_EQ(msg.value(QStringLiteral("icons")).toArray().size(), 20);
    EXPECT_EQ(msg.value(QStringLiteral("totalIcons")).toInt(), 255);
    EXPECT_EQ(msg.value(QStringLiteral("timerDuration")).toInt(), 1000);
}

// Exports a valid project of three icons and two messages and changes one field of one record, so
// an import error can come from that field alone. The index counts from 0, while the import's
// errors count records from 1. An undefined value takes the field out.
QByteArray edited(const char* table, int index, const char* key, const QJsonValue& value)
{
    const auto image = oddProject(3, 2, 3, 2);
    QJsonObject root = QJsonDocument::fromJson(exportProjectJson(*image)).object();
    QJsonArray records = root.value(QLatin1String(table)).toArray();
    QJsonObject record = records.at(index).toObject();
    if (value.isUndefined())
        record.remove(QLatin1String(key));
    else
        record.insert(QLatin1String(key), value);
    // The array and the record are copies, so the change reaches the document only when the record
    // is put back into the array and the array into the root.
    records.replace(index, record);
    root.insert(QLatin1String(table), records);
    return QJsonDocument(root).toJson();
}

// Replaces one member of the root and leaves the rest valid. A changed count therefore disagrees
// with the records, which stay three icons and two messages.
QByteArray withRoot(const char* key, const QJsonValue& value)
{
    const auto image = oddProject(3, 2, 3, 2);
    QJsonObject root = QJsonDocument::fromJson(exportProjectJson(*image)).object();
    root.insert(QLatin1String(key), value);
    return QJsonDocument(root).toJson();
}

TEST(ProjectJson, ImportRefusesWithTheRecordAndField)
{
    QJsonArray slots19;
    for (int i = 0; i < 19; ++i)
        slots19.append(0);
    // Just one slot is out of range, by one, so the error has to name slot 4, counted from 0.
    QJsonArray badSlot;
    for (int i = 0; i < 20; ++i)
        badSlot.append(i == 4 ? QJsonValue(65536) : QJsonValue(0));
    // One record more than the table holds. The objects are empty and their number also differs
    // from iconCount, yet the error expected is the one about the table's size, so that check has
    // to come before the others.
    QJsonArray tooMany;
    for (int i = 0; i < 1024; ++i)
        tooMany.append(QJsonObject());
    const struct
    {
        const char* name;
        QByteArray json;
        // The start of the error, not the whole of it. Records count from 1 here, so
        // edited("icons", 1, ...) is reported as icon 2.
        const char* expected;
    } rows[] = {
        {"long icon description", edited("icons", 1, "description", QString(24, QLatin1Char('d'))),
         "icon 2, \"description\": 24 characters"},
        {"long message description",
         edited("messages", 0, "description", QString(19, QLatin1Char('d'))),
         "message 1, \"description\": 19 characters"},
        {"long picture path", edited("icons", 0, "picturePath", QString(128, QLatin1Char('p'))),
         "icon 1, \"picturePath\": 128 characters"},
        {"number above u16", edited("icons", 2, "number", 65536),
         "icon 3, \"number\": 65536 is outside 0..65535"},
        {"negative xs", edited("icons", 0, "xs", -1), "icon 1, \"xs\": -1 is outside"},
        {"type above u8", edited("icons", 0, "type", 256),
         "icon 1, \"type\": 256 is outside 0..255"},
        {"fraction", edited("icons", 0, "ys", 1.5), "icon 1, \"ys\": not an integer"},
        {"text as number", edited("icons", 0, "description", 5),
         "icon 1, \"description\": not a string"},
        {"number as text", edited("messages", 1, "timerDuration", QStringLiteral("5")),
         "message 2, \"timerDuration\": not an integer"},
        {"missing field",
         edited("messages", 1, "simpleCheckSum", QJsonValue(QJsonValue::Undefined)),
         "message 2, \"simpleCheckSum\": missing"},
        {"19 slots", edited("messages", 0, "icons", slots19), "message 1, \"icons\": 19 slots"},
        {"slot above u16", edited("messages", 1, "icons", badSlot),
         "message 2, \"icons[4]\": 65536"},
        {"count unlike records", withRoot("iconCount", 4),
         "project, \"iconCount\": 4, but \"icons\" holds 3 records"},
        {"count beyond table, few records", withRoot("messageCount", 600),
         "project, \"messageCount\": 600, but \"messages\" holds 2"},
        {"too many records", withRoot("icons", tooMany),
         "project, \"icons\": 1024 records, the table holds 1023"},
        {"not an object", QByteArray("[1, 2]"), "not a project"},
        {"not JSON", QByteArray("{\"iconCount\": "), "not JSON"},
    };
    for (const auto& row : rows) {
        auto image = std::make_unique<ParameterImage>();
        // No row has 42 as its icon count, so finding it afterwards shows that the refused import
        // left the count alone.
        image->setIconCount(42);
        QString error;
        EXPECT_FALSE(importProjectJson(row.json, *image, &error)) << row.name;
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(row.expected)))
            << row.name << ": " << error.toStdString();
        EXPECT_EQ(image->IconCount(), 42) << row.name; // nothing written
    }
}

// The import reads the text in one pass of its own; it must take exactly the documents
// Qt's parser takes, whatever stands around the project's fields.
TEST(ProjectJson, ImportTakesTheJsonQtTakes)
{
    const QByteArray project = exportProjectJson(*oddProject(2, 1, 2, 1));
    // Cuts off the root's closing brace, so that withMember can add one more member and close the
    // object again. A malformed member then spoils an otherwise valid project.
    const QByteArray body = project.left(project.lastIndexOf('}'));
    const auto withMember = [&body](const QByteArray& member) {
        return body + ",\n  \"extra\": " + member + "\n}";
    };
    // Qt's parser refuses documents nested too deeply. 2000 brackets go beyond its limit and 100
    // stay within it, so the import has to draw the line on the same side in both cases.
    const QByteArray deep(2000, '['), deepEnd(2000, ']');
    const QByteArray nested = QByteArray(100, '[') + QByteArray(100, ']');
    // The cases carry no expected result, because Qt's parser supplies it in the loop. A new one
    // needs no more than its text.
    const QByteArray cases[] = {
        project,
        project + " \t\r\n",
        " \n" + project,
        project + "x",
        project + "{}",
        project.left(project.size() / 2),
        QByteArray(),
        "   ",
        "{}",
        "{,}",
        "{\"a\" 1}",
        "{\"a\": 1,}",
        "{\"a\": 1 \"b\": 2}",
        "{'a': 1}",
        "{a: 1}",
        "[1, 2]",
        "[1, 2,]",
        "[1 2]",
        withMember("[1, {\"x\": [true, false, null]}, \"s\", -0.5e-3]"),
        withMember(nested),
        withMember(deep + deepEnd),
        withMember("01"),
        withMember("1."),
        withMember(".5"),
        withMember("-"),
        withMember("+1"),
        withMember("1e"),
        withMember("1e+"),
        withMember("1E5"),
        withMember("-0"),
        withMember("1e400"),
        withMember("tru"),
        withMember("nul"),
        withMember("True"),
        withMember("\"tab\there\""),
        withMember("\"line\nbreak\""),
        withMember("\"\\q\""),
        withMember("\"\\u12\""),
        withMember("\"\\u12G4\""),
        withMember("\"\\ud83d\\ude00 \\u00e9 \\/ \\b\\f\\n\\r\\t\""),
        withMember("\"\\ud800 alone\""),
        withMember("\"\xc3\xa9 \xe5\xb1\x8f \xf0\x9f\x98\x80\""),
        withMember("\"\xc3\""),
        withMember("\"\xff\xfe\""),
        withMember("\"\xc0\xaf\""),         // overlong
        withMember("\"\xed\xa0\x80\""),     // a surrogate in UTF-8
        withMember("\"\xf4\x90\x80\x80\""), // beyond U+10FFFF
        withMember("\"unterminated"),
        withMember("{\"k\": \"v\", \"k\": [1]}"),
        withMember("[1, 2"),
        withMember("{\"k\": 1"),
        withMember("-.5"),
        withMember("1.e5"),
        withMember("00"),
        withMember("1.5.5"),
        withMember("--1"),
        withMember("0x10"),
        withMember("Infinity"),
        withMember("NaN"),
        withMember("1e5e5"),
        withMember("\"\\\xc3\xa9\""),
        project.left(project.indexOf("\"xs\": ") + 6) + "7",
    };
    for (const QByteArray& json : cases) {
        // Most cases differ near their end, so the last 40 bytes tell them apart. Percent encoding
        // keeps control characters and broken UTF-8 out of the test log.
        SCOPED_TRACE(json.right(40).toPercentEncoding(" {}[]:,\"").toStdString());
        QJsonParseError parse;
        QJsonDocument::fromJson(json, &parse);
        auto image = std::make_unique<ParameterImage>();
        QString error;
        // The return value is not used: "{}" is valid JSON but no project, so a refusal alone does
        // not tell what was wrong.
        importProjectJson(json, *image, &error);
        // Compares Qt's verdict with the import's error prefix. For "[1, 2]" Qt reports no error
        // and the import says "not a project", so both sides are true; for "[1 2]" both are false.
        EXPECT_EQ(parse.error == QJsonParseError::NoError,
                  !error.startsWith(QLatin1String("not JSON")))
            << parse.errorString().toStdString() << " / " << error.toStdString();
    }
}

// Texts come out as Qt reads them, escapes, surrogates and Qt's leniencies included.
TEST(ProjectJson, ImportReadsTextsAsQtReadsThem)
{
    // With one icon and no messages, the first "description" in the text is the icon's.
    const QByteArray project = exportProjectJson(*oddProject(1, 0, 1, 0));
    // 15 is the length of "description": with its quotes, colon and space, so the cut falls right
    // before the value. Both searches depend on the exporter's spacing and on picturePath
    // following description; if either changes, the pieces no longer fit together.
    const QByteArray before = project.left(project.indexOf("\"description\": ") + 15);
    const QByteArray after = project.mid(project.indexOf(", \"picturePath\""));
    for (const QByteArray& text :
         {QByteArray("\"plain\""), QByteArray("\"\\u00e9\\ud83d\\ude00\\\"\\\\\\/\""),
          QByteArray("\"\\ud800 lone\""), QByteArray("\"\xe5\xb1\x8f\xf0\x9f\x98\x80\""),
          QByteArray("\"tab\there\""), QByteArray("\"\\q\\x\""),
          QByteArray("\"\\b\\f\\n\\r\\t\"")}) {
        SCOPED_TRACE(text.toStdString());
        const QByteArray json = before + text + after;
        // Qt reads the same document, so its leniencies, such as taking \q, need not be spelled
        // out here.
        const QString expected = QJsonDocument::fromJson(json)
                                     .object()
                                     .value(QLatin1String("icons"))
                                     .toArray()
                                     .at(0)
                                     .toObject()
                                     .value(QLatin1String("description"))
                                     .toString();
        // A document that Qt cannot parse would give an empty string here, and the comparison
        // below would then prove little.
        ASSERT_FALSE(expected.isEmpty());
        auto image = std::make_unique<ParameterImage>();
        QString error;
        ASSERT_TRUE(importProjectJson(json, *image, &error)) << error.toStdString();
        EXPECT_EQ(image->iconDescription(1), expected);
    }
}

// Whatever else the JSON holds is only passed over: a document of many megabytes that no
// record needs is refused for what it is, or taken, without a tree of it in memory. (The
// memory itself is bounded by the command-line tests' address-space limits.)
TEST(ProjectJson, ImportPassesOverWhatNoRecordHolds)
{
    const QByteArray project = exportProjectJson(*oddProject(2, 1, 2, 1));
    const QByteArray body = project.left(project.lastIndexOf('}'));
    QByteArray extra = "[";
    // Each element takes 30 bytes, which makes about 6 MB in all.
    for (int i = 0; i < 200000; ++i)
        extra += "{\"k\": [1, 2.5, \"text\", null]},";
    // The last element left a comma behind; the 0 after it keeps the array valid.
    extra += "0]";
    const QByteArray json = body + ",\n  \"extra\": " + extra + "\n}";
    auto image = std::make_unique<ParameterImage>();
    QString error;
    ASSERT_TRUE(importProjectJson(json, *image, &error)) << error.toStdString();
    // The export equals that of the project without the extra member, so nothing of it got into
    // the image.
    EXPECT_EQ(exportProjectJson(*image), project);

    // A description of 10 MB is measured, not kept.
    QJsonObject root = QJsonDocument::fromJson(project).object();
    QJsonArray icons = root.value(QLatin1String("icons")).toArray();
    QJsonObject icon = icons.at(1).toObject();
    // 10 << 20 is 10485760, the number the error must give. The length is thus counted to the end
    // of the text and not just until it passes 23.
    icon.insert(QLatin1String("description"), QString(10 << 20, QLatin1Char('d')));
    icons.replace(1, icon);
    root.insert(QLatin1String("icons"), icons);
    EXPECT_FALSE(importProjectJson(QJsonDocument(root).toJson(), *image, &error));
    EXPECT_EQ(error, QStringLiteral("icon 2, \"description\": 10485760 characters, the field "
                                    "holds at most 23"));
}

} // namespace
