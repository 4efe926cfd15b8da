// SPDX-License-Identifier: MIT
#include "project/projectjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <cmath>
#include <memory>

namespace tessarom {

namespace {

// Writes a parameter image as readable JSON and reads such JSON back. Export builds the text by
// hand, which keeps a chosen key order and one record per line. Import parses with Qt, checks
// counts and array lengths in ReadTable, then fills a fresh image through FieldReader and copies
// it to the caller only after every record has passed. Record 0 appears only as a count, so array
// element i is record i + 1.
QString Field(const char* key, const QString& value)
{
    // The value goes in as it is and must already be valid JSON. Both arguments are replaced in
    // one pass, so a "%1" inside a description stays as typed.
    return QStringLiteral("\"%1\": %2").arg(QLatin1String(key), value);
}

// The 8 and 16 bit getters widen to int here, so a type of 65 is written as the number 65, not as
// a character.
QString Field(const char* key, int value)
{
    return Field(key, QString::number(value));
}

// The keys must match those ReadIcon asks for. The stored number is written even when it differs
// from n.
QString IconJson(const ParameterImage& image, int n)
{
    const QStringList fields{
        Field("number", image.iconNumber(n)),
        Field("description", JsonString(image.iconDescription(n))),
        Field("picturePath", JsonString(image.iconPicturePath(n))),
        Field("xs", image.iconXS(n)),
        Field("ys", image.iconYS(n)),
        Field("pictureWidth", image.iconPictureWidth(n)),
        Field("pictureHeight", image.iconPictureHeight(n)),
        Field("type", image.iconType(n)),
    };
    return QLatin1Char('{') + fields.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString MessageJson(const ParameterImage& image, int m)
{
    QStringList slotValues;
    // All 20 slots are written whatever totalIcons says, because the import accepts no other
    // length.
    for (int s = 0; s < static_cast<int>(layout::kMsgSlots); ++s)
        slotValues << QString::number(image.messageIcon(m, s));
    const QStringList fields{
        Field("number", image.messageNumber(m)),
        Field("description", JsonString(image.messageDescription(m))),
        Field("totalIcons", image.messageTotalIcons(m)),
        Field("simpleCheckSum", image.messageSimpleCheckSum(m)),
        Field("timerDuration", image.messageTimerDuration(m)),
        Field("icons", QLatin1Char('[') + slotValues.join(QStringLiteral(", ")) + QLatin1Char(']')),
    };
    return QLatin1Char('{') + fields.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString RecordArray(const QStringList& records)
{
    if (records.isEmpty())
        return QStringLiteral("[]");
    // The indents fit an array sitting one level inside the root object.
    return QStringLiteral("[\n    ") + records.join(QStringLiteral(",\n    ")) +
           QStringLiteral("\n  ]");
}

// Reads JSON fields of one object; the first failure names the record and the field.
class FieldReader
{
public:
    // The error pointer must not be null and must outlive the reader. With where "icon 3" a
    // message reads: icon 3, "xs": missing.
    FieldReader(const QJsonObject& object, QString where, QString* error)
        : m_object(object), m_where(std::move(where)), m_error(error)
    {
    }

    bool integer(const char* key, int max, int* out)
    {
        return integerValue(QString::fromLatin1(key), m_object.value(QLatin1String(key)), max, out);
    }

    // Takes the value itself so that array elements, which have no key of their own, get the same
    // checks as fields. The range is 0..max, both ends included, and out stays untouched on
    // failure.
    bool integerValue(const QString& key, const QJsonValue& v, int max, int* out)
    {
        if (v.isUndefined())
            return fail(key, QStringLiteral("missing"));
        // JSON numbers arrive as doubles: 3.0 passes as 3, while 3.5 differs from its floor and
        // fails.
        if (!v.isDouble() || std::floor(v.toDouble()) != v.toDouble())
            return fail(key, QStringLiteral("not an integer"));
        const double d = v.toDouble();
        // The range is tested on the double, since casting one that does not fit an int is
        // undefined.
        if (d < 0 || d > max)
            return fail(key, QStringLiteral("%1 is outside 0..%2").arg(d, 0, 'f', 0).arg(max));
        *out = static_cast<int>(d);
        return true;
    }

    bool text(const char* key, std::size_t units, QString* out)
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined())
            return fail(key, QStringLiteral("missing"));
        if (!v.isString())
            return fail(key, QStringLiteral("not a string"));
        *out = v.toString();
        // The image ends a text at its first zero unit, so anything after such a character would
        // be lost on reading back.
        if (out->contains(QChar(0)))
            return fail(key, QStringLiteral("holds a zero character"));
        // One unit is kept for the terminator: an icon description of 24 units takes 23. Sizes
        // count UTF-16 units, so a character outside the basic plane uses two. Without this check
        // setText would cut the text silently.
        const auto most = static_cast<qsizetype>(units - 1);
        if (out->size() > most)
            return fail(key, QStringLiteral("%1 characters, the field holds at most %2")
                                 .arg(out->size())
                                 .arg(most));
        return true;
    }

    bool slotValues(const char* key, QJsonArray* out)
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined())
            return fail(key, QStringLiteral("missing"));
        if (!v.isArray())
            return fail(key, QStringLiteral("not an array"));
        *out = v.toArray();
        // A short array is refused rather than padded with zeros.
        if (out->size() != static_cast<qsizetype>(layout::kMsgSlots))
            return fail(key, QStringLiteral("%1 slots, a message has exactly %2")
                                 .arg(out->size())
                                 .arg(layout::kMsgSlots));
        return true;
    }

    // Returns false so that a check can report and leave in one statement.
    bool fail(const char* key, const QString& reason)
    {
        return fail(QString::fromLatin1(key), reason);
    }
    bool fail(const QString& key, const QString& reason)
    {
        *m_error = QStringLiteral("%1, \"%2\": %3").arg(m_where, key, reason);
        return false;
    }

private:
    // A copy, so the reader may be built from a temporary object.
    QJsonObject m_object;
    QString m_where;
    QString* m_error;
};

bool ReadIcon(const QJsonValue& value, int n, ParameterImage& image, QString* error)
{
    const QString where = QStringLiteral("icon %1").arg(n);
    if (!value.isObject()) {
        *error = where + QStringLiteral(": not an object");
        return false;
    }
    FieldReader r(value.toObject(), where, error);
    int number = 0, xs = 0, ys = 0, width = 0, height = 0, type = 0;
    QString description, path;
    // The chain stops at the first bad field, so the error names that one, and nothing has been
    // written to the image yet.
    if (!r.integer("number", 0xFFFF, &number) ||
        !r.text("description", layout::kIconDescriptionUnits, &description) ||
        !r.text("picturePath", layout::kIconPicturePathUnits, &path) ||
        !r.integer("xs", 0xFFFF, &xs) || !r.integer("ys", 0xFFFF, &ys) ||
        !r.integer("pictureWidth", 0xFFFF, &width) ||
        !r.integer("pictureHeight", 0xFFFF, &height) || !r.integer("type", 0xFF, &type))
        return false;
    // The limits above make these narrowing casts lossless.
    image.setIconNumber(n, static_cast<std::uint16_t>(number));
    image.setIconDescription(n, description);
    image.setIconPicturePath(n, path);
    image.setIconXS(n, static_cast<std::uint16_t>(xs));
    image.setIconYS(n, static_cast<std::uint16_t>(ys));
    image.setIconPictureWidth(n, static_cast<std::uint16_t>(width));
    image.setIconPictureHeight(n, static_cast<std::uint16_t>(height));
    image.setIconType(n, static_cast<std::uint8_t>(type));
    return true;
}

bool ReadMessage(const QJsonValue& value, int m, ParameterImage& image, QString* error)
{
    const QString where = QStringLiteral("message %1").arg(m);
    if (!value.isObject()) {
        *error = where + QStringLiteral(": not an object");
        return false;
    }
    FieldReader r(value.toObject(), where, error);
    int number = 0, total = 0, checksum = 0, timer = 0;
    QString description;
    QJsonArray slotValues;
    if (!r.integer("number", 0xFFFF, &number) ||
        !r.text("description", layout::kMsgDescriptionUnits, &description) ||
        !r.integer("totalIcons", 0xFF, &total) || !r.integer("simpleCheckSum", 0xFF, &checksum) ||
        !r.integer("timerDuration", 0xFFFF, &timer) || !r.slotValues("icons", &slotValues))
        return false;
    // Slots are stored while later ones are still unchecked, so a failure leaves the message half
    // filled. ImportProjectJson can allow this because it discards its fresh image on failure.
    for (int s = 0; s < slotValues.size(); ++s) {
        int icon = 0;
        // The index goes into the key, so the error points at a slot, such as "icons[7]".
        if (!r.integerValue(QStringLiteral("icons[%1]").arg(s), slotValues.at(s), 0xFFFF, &icon))
            return false;
        image.setMessageIcon(m, s, static_cast<std::uint16_t>(icon));
    }
    image.setMessageNumber(m, static_cast<std::uint16_t>(number));
    image.setMessageDescription(m, description);
    image.setMessageTotalIcons(m, static_cast<std::uint8_t>(total));
    image.setMessageSimpleCheckSum(m, static_cast<std::uint8_t>(checksum));
    image.setMessageTimerDuration(m, static_cast<std::uint16_t>(timer));
    return true;
}

// The count and its records; tableEnd is the last record number of the table.
bool ReadTable(const QJsonObject& root, const char* countKey, const char* arrayKey, int tableEnd,
               int* count, QJsonArray* records, QString* error)
{
    // Errors about a whole table are reported under the name "project".
    FieldReader r(root, QStringLiteral("project"), error);
    if (!r.integer(countKey, 0xFFFF, count))
        return false;
    const QJsonValue v = root.value(QLatin1String(arrayKey));
    if (v.isUndefined())
        return r.fail(QLatin1String(arrayKey), QStringLiteral("missing"));
    if (!v.isArray())
        return r.fail(QLatin1String(arrayKey), QStringLiteral("not an array"));
    *records = v.toArray();
    if (records->size() > tableEnd)
        return r.fail(
            QLatin1String(arrayKey),
            QStringLiteral("%1 records, the table holds %2").arg(records->size()).arg(tableEnd));
    // A count beyond the table has only the table's records to show.
    const int expected = std::min(*count, tableEnd);
    // An iconCount of 5 needs exactly 5 records; one of 2000 needs 1023, the same limit the export
    // applies, so such a count survives a round trip.
    if (records->size() != expected)
        return r.fail(QLatin1String(countKey), QStringLiteral("%1, but \"%2\" holds %3 records")
                                                   .arg(*count)
                                                   .arg(QLatin1String(arrayKey))
                                                   .arg(records->size()));
    return true;
}

} // namespace

// Lets Qt do the quoting and escaping. The text is wrapped in an array to form a document, giving
// ["a\"b"] for a"b, and the two outer brackets are then cut off.
QString JsonString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QByteArray ExportProjectJson(const ParameterImage& image)
{
    QStringList icons;
    // The stored count can exceed the table, so the loop is limited to 1023, while the count field
    // below is written unchanged.
    const int iconEnd = std::min<int>(image.IconCount(), layout::kMaxIcon);
    // Starts at 1 because record 0 holds the count.
    for (int n = 1; n <= iconEnd; ++n)
        icons << IconJson(image, n);
    QStringList messages;
    const int messageEnd = std::min<int>(image.MessageCount(), layout::kMaxMessage);
    for (int m = 1; m <= messageEnd; ++m)
        messages << MessageJson(image, m);
    const QString text = QStringLiteral("{\n  ") + Field("iconCount", image.IconCount()) +
                         QStringLiteral(",\n  ") + Field("messageCount", image.MessageCount()) +
                         QStringLiteral(",\n  ") + Field("icons", RecordArray(icons)) +
                         QStringLiteral(",\n  ") + Field("messages", RecordArray(messages)) +
                         QStringLiteral("\n}\n");
    return text.toUtf8();
}

// On failure the caller's image stays as it was. The error may be null, and it is not cleared on
// success.
bool ImportProjectJson(const QByteArray& json, ParameterImage& image, QString* error)
{
    QString dummy;
    // Gives the helpers a target to write to, since they do not test for null.
    QString* err = error ? error : &dummy;
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError) {
        *err =
            QStringLiteral("not JSON: %1 at offset %2").arg(parse.errorString()).arg(parse.offset);
        return false;
    }
    if (!doc.isObject()) {
        *err = QStringLiteral("not a project: the JSON is not an object");
        return false;
    }
    const QJsonObject root = doc.object();
    int iconCount = 0, messageCount = 0;
    QJsonArray icons, messages;
    // Both tables must have the right shape before any record is read.
    if (!ReadTable(root, "iconCount", "icons", layout::kMaxIcon, &iconCount, &icons, err) ||
        !ReadTable(root, "messageCount", "messages", layout::kMaxMessage, &messageCount, &messages,
                   err))
        return false;
    // Kept on the heap because an image takes 366592 bytes. It starts zeroed, so records beyond
    // the count read as empty.
    auto fresh = std::make_unique<ParameterImage>();
    fresh->setIconCount(static_cast<std::uint16_t>(iconCount));
    fresh->setMessageCount(static_cast<std::uint16_t>(messageCount));
    for (int i = 0; i < icons.size(); ++i) {
        if (!ReadIcon(icons.at(i), i + 1, *fresh, err))
            return false;
    }
    for (int i = 0; i < messages.size(); ++i) {
        if (!ReadMessage(messages.at(i), i + 1, *fresh, err))
            return false;
    }
    // Replaces the whole image: whatever the JSON does not carry, such as old records past the
    // count, becomes zero.
    image = *fresh;
    return true;
}

} // namespace tessarom
