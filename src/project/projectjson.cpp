// SPDX-License-Identifier: MIT
#include "project/projectjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace tessarom {

namespace {

QString jsonField(const char* key, const QString& value)
{
    return QStringLiteral("\"%1\": %2").arg(QLatin1String(key), value);
}

QString jsonField(const char* key, int value)
{
    return jsonField(key, QString::number(value));
}

QString iconJson(const ParameterImage& image, int n)
{
    const QStringList fields{
        jsonField("number", image.iconNumber(n)),
        jsonField("description", jsonString(image.iconDescription(n))),
        jsonField("picturePath", jsonString(image.iconPicturePath(n))),
        jsonField("xs", image.iconXS(n)),
        jsonField("ys", image.iconYS(n)),
        jsonField("pictureWidth", image.iconPictureWidth(n)),
        jsonField("pictureHeight", image.iconPictureHeight(n)),
        jsonField("type", image.iconType(n)),
    };
    return QLatin1Char('{') + fields.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString messageJson(const ParameterImage& image, int m)
{
    QStringList slotValues;
    for (int s = 0; s < static_cast<int>(layout::kMsgSlots); ++s)
        slotValues << QString::number(image.messageIcon(m, s));
    const QStringList fields{
        jsonField("number", image.messageNumber(m)),
        jsonField("description", jsonString(image.messageDescription(m))),
        jsonField("totalIcons", image.messageTotalIcons(m)),
        jsonField("simpleCheckSum", image.messageSimpleCheckSum(m)),
        jsonField("timerDuration", image.messageTimerDuration(m)),
        jsonField("icons",
                  QLatin1Char('[') + slotValues.join(QStringLiteral(", ")) + QLatin1Char(']')),
    };
    return QLatin1Char('{') + fields.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString recordArray(const QStringList& records)
{
    if (records.isEmpty())
        return QStringLiteral("[]");
    return QStringLiteral("[\n    ") + records.join(QStringLiteral(",\n    ")) +
           QStringLiteral("\n  ]");
}

// The project's JSON is read in one pass over its bytes, keeping only what the records
// need: a tree of the whole document (QJsonDocument) took about nine times the size of the
// text, and a JSON of tens of megabytes (mostly what no record holds) ran out of memory.

// A value of a field, as far as the checks need it.
struct JsonField
{
    enum class Kind
    {
        Missing,
        Number,
        String,
        Array,
        Other, // an object, true, false or null
    };
    Kind kind = Kind::Missing;
    double number = 0;
    // String: its first kKeptUnits UTF-16 units, its whole length and whether it holds U+0000.
    QString text;
    qsizetype units = 0;
    bool hasZero = false;
    // Array: its length, and its first kKeptItems elements (numbers or other values).
    qsizetype count = 0;
    std::vector<JsonField> items;
};

// More than any field holds; a longer string is only measured.
constexpr qsizetype kKeptUnits = 1024;
constexpr qsizetype kKeptItems = layout::kMsgSlots;

// The fields of one record (or of the project itself) that the checks look at.
struct JsonRecord
{
    bool isObject = false;
    std::vector<std::pair<const char*, JsonField>> fields;

    explicit JsonRecord(std::initializer_list<const char*> keys)
    {
        for (const char* key : keys)
            fields.emplace_back(key, JsonField{});
    }
    JsonField* find(const QString& key)
    {
        for (auto& [name, field] : fields)
            if (key == QLatin1String(name))
                return &field;
        return nullptr;
    }
    const JsonField& at(const char* key) const
    {
        for (const auto& [name, field] : fields)
            if (std::strcmp(name, key) == 0)
                return field;
        static const JsonField missing;
        return missing;
    }
};

JsonRecord IconRecord()
{
    return JsonRecord{"number", "description",  "picturePath",   "xs",
                      "ys",     "pictureWidth", "pictureHeight", "type"};
}

JsonRecord MessageRecord()
{
    return JsonRecord{"number",         "description",   "totalIcons",
                      "simpleCheckSum", "timerDuration", "icons"};
}

// A table of the project: whether it is an array, its length, and its first records.
struct JsonTable
{
    JsonField::Kind kind = JsonField::Kind::Missing;
    qsizetype count = 0;
    std::vector<JsonRecord> records;
};

// The syntax error that ends a read: what and where.
struct JsonSyntaxError
{
    const char* what;
    qsizetype offset;
};

// A reader of JSON over the bytes that takes what Qt's parser takes, and says what is wrong
// in its words: RFC 8259 with Qt's leniencies (a number is what QByteArray::toDouble reads,
// ".5" and "1." among them; control characters stand in strings as they are; an unknown
// escape is the character escaped).
class JsonReader
{
public:
    explicit JsonReader(const QByteArray& json)
        : m_p(json.constData()), m_begin(json.constData()), m_end(json.constData() + json.size())
    {
    }

    // The document: the project's fields when it is an object; false after a syntax error.
    bool readDocument(bool* isObject, JsonRecord& root, JsonTable& icons, JsonTable& messages,
                      int iconTableEnd, int messageTableEnd)
    {
        // A byte order mark before the document, as editors on Windows write it, is no part
        // of it (Qt's reader took it too).
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
            m_p += 3;
        skipSpace();
        if (m_p == m_end)
            return fail("illegal value");
        *isObject = *m_p == '{';
        if (*isObject) {
            if (!readObject(0, [&](const QString& key, int depth) {
                    if (key == QLatin1String("icons"))
                        return readTable(depth, icons, iconTableEnd, IconRecord);
                    if (key == QLatin1String("messages"))
                        return readTable(depth, messages, messageTableEnd, MessageRecord);
                    if (JsonField* field = root.find(key))
                        return readField(depth, *field);
                    return skipValue(depth);
                }))
                return false;
        } else if (!skipValue(0)) {
            return false;
        }
        skipSpace();
        if (m_p != m_end)
            return fail("garbage at the end of the document");
        return true;
    }

    const JsonSyntaxError& error() const { return m_error; }

private:
    static constexpr int kMaxDepth = 1024;

    bool fail(const char* what)
    {
        m_error = {what, m_p - m_begin};
        return false;
    }

    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    // { "key": value, ... }, each value read by member(key, depth).
    template <typename Member> bool readObject(int depth, const Member& member)
    {
        if (depth >= kMaxDepth)
            return fail("too deeply nested document");
        ++m_p; // '{'
        skipSpace();
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
            return true;
        }
        for (;;) {
            skipSpace();
            if (m_p == m_end || *m_p != '"')
                return fail(m_p == m_end ? "unterminated object" : "illegal value");
            QString key;
            if (!readString(&key, nullptr, nullptr))
                return false;
            skipSpace();
            if (m_p == m_end || *m_p != ':')
                return fail("missing name separator");
            ++m_p;
            skipSpace();
            if (!member(key, depth + 1))
                return false;
            skipSpace();
            if (m_p == m_end)
                return fail("unterminated object");
            if (*m_p == '}') {
                ++m_p;
                return true;
            }
            if (*m_p != ',')
                return fail("missing value separator");
            ++m_p;
        }
    }

    // [ value, ... ], each value read by element(index, depth).
    template <typename Element> bool readArray(int depth, const Element& element)
    {
        if (depth >= kMaxDepth)
            return fail("too deeply nested document");
        ++m_p; // '['
        skipSpace();
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
            return true;
        }
        for (qsizetype index = 0;; ++index) {
            skipSpace();
            if (!element(index, depth + 1))
                return false;
            skipSpace();
            if (m_p == m_end)
                return fail("unterminated array");
            if (*m_p == ']') {
                ++m_p;
                return true;
            }
            if (*m_p != ',')
                return fail("missing value separator");
            ++m_p;
        }
    }

    bool readTable(int depth, JsonTable& table, int tableEnd, JsonRecord (*make)())
    {
        table = JsonTable{};
        if (m_p == m_end || *m_p != '[') {
            JsonField other;
            if (!readField(depth, other))
                return false;
            table.kind = other.kind;
            return true;
        }
        table.kind = JsonField::Kind::Array;
        return readArray(depth, [&](qsizetype, int inner) {
            ++table.count;
            if (table.count > tableEnd) // only counted
                return skipValue(inner);
            JsonRecord& record = table.records.emplace_back(make());
            if (m_p == m_end || *m_p != '{')
                return skipValue(inner);
            record.isObject = true;
            return readObject(inner, [&](const QString& key, int member) {
                if (JsonField* field = record.find(key))
                    return readField(member, *field);
                return skipValue(member);
            });
        });
    }

    // A value into field (the last of repeated keys counts).
    bool readField(int depth, JsonField& field)
    {
        field = JsonField{};
        if (m_p == m_end)
            return fail("illegal value");
        switch (*m_p) {
        case '"':
            field.kind = JsonField::Kind::String;
            return readString(&field.text, &field.units, &field.hasZero);
        case '[':
            field.kind = JsonField::Kind::Array;
            return readArray(depth, [&](qsizetype, int inner) {
                ++field.count;
                if (static_cast<qsizetype>(field.items.size()) >= kKeptItems)
                    return skipValue(inner);
                JsonField& item = field.items.emplace_back();
                if (m_p != m_end && (*m_p == '"' || *m_p == '[' || *m_p == '{')) {
                    item.kind = JsonField::Kind::Other;
                    return skipValue(inner);
                }
                return readField(inner, item);
            });
        case '{':
            field.kind = JsonField::Kind::Other;
            return skipValue(depth);
        case 't':
        case 'f':
        case 'n':
            field.kind = JsonField::Kind::Other;
            return readWord();
        default:
            field.kind = JsonField::Kind::Number;
            return readNumber(&field.number);
        }
    }

    bool skipValue(int depth)
    {
        if (m_p == m_end)
            return fail("illegal value");
        switch (*m_p) {
        case '"':
            return readString(nullptr, nullptr, nullptr);
        case '[':
            return readArray(depth, [this](qsizetype, int inner) { return skipValue(inner); });
        case '{':
            return readObject(depth,
                              [this](const QString&, int inner) { return skipValue(inner); });
        default:
            return readWord();
        }
    }

    // true, false or null after its first letter; anything else is read as a number.
    bool readWord()
    {
        for (const char* word : {"true", "false", "null"}) {
            if (*m_p != *word)
                continue;
            const auto n = static_cast<qsizetype>(std::strlen(word));
            if (m_end - m_p >= n && std::memcmp(m_p, word, static_cast<std::size_t>(n)) == 0) {
                m_p += n;
                return true;
            }
            return fail("illegal value");
        }
        return readNumber(nullptr);
    }

    void digits()
    {
        while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
    }

    // -?(0|[0-9]*)(.[0-9]*)?([eE][+-]?[0-9]*)? as far as it goes, then whatever of it
    // QByteArray::toDouble (the C locale) reads whole.
    bool readNumber(double* out)
    {
        const char* start = m_p;
        if (m_p != m_end && *m_p == '-')
            ++m_p;
        if (m_p != m_end && *m_p == '0')
            ++m_p;
        else
            digits();
        if (m_p != m_end && *m_p == '.') {
            ++m_p;
            digits();
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            digits();
        }
        if (m_p == m_end)
            return fail("invalid termination by number");
        bool ok = false;
        const double value = QByteArray::fromRawData(start, m_p - start).toDouble(&ok);
        if (!ok) {
            m_p = start;
            return fail("illegal number");
        }
        if (out)
            *out = value;
        return true;
    }

    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // One UTF-8 sequence, checked as strictly as the standard asks; -1 when it is invalid.
    char32_t readUtf8()
    {
        const auto lead = static_cast<unsigned char>(*m_p);
        int extra = 0;
        char32_t code = 0;
        char32_t least = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            code = lead & 0x1Fu;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            code = lead & 0x0Fu;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            code = lead & 0x07u;
            least = 0x10000;
        } else {
            return char32_t(-1);
        }
        if (m_end - m_p <= extra)
            return char32_t(-1);
        for (int i = 1; i <= extra; ++i) {
            const auto c = static_cast<unsigned char>(m_p[i]);
            if ((c & 0xC0u) != 0x80u)
                return char32_t(-1);
            code = (code << 6) | (c & 0x3Fu);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return char32_t(-1);
        m_p += extra + 1;
        return code;
    }

    // A string from its opening quote. text gets its first kKeptUnits UTF-16 units, units
    // its length and hasZero whether it holds U+0000 (each when given).
    bool readString(QString* text, qsizetype* units, bool* hasZero)
    {
        ++m_p; // '"'
        qsizetype length = 0;
        const auto add = [&](char16_t unit) {
            if (text && length < kKeptUnits)
                text->append(QChar(unit));
            if (hasZero && unit == 0)
                *hasZero = true;
            ++length;
        };
        for (;;) {
            if (m_p == m_end)
                return fail("unterminated string");
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                ++m_p;
                break;
            }
            if (c == '\\') {
                if (m_end - m_p < 2)
                    return fail("unterminated string");
                const char e = m_p[1];
                m_p += 2;
                switch (e) {
                case '"':
                case '\\':
                case '/':
                    add(static_cast<char16_t>(e));
                    break;
                case 'b':
                    add(u'\b');
                    break;
                case 'f':
                    add(u'\f');
                    break;
                case 'n':
                    add(u'\n');
                    break;
                case 'r':
                    add(u'\r');
                    break;
                case 't':
                    add(u'\t');
                    break;
                case 'u': {
                    if (m_end - m_p < 4)
                        return fail("invalid escape sequence");
                    int unit = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int h = hexValue(m_p[i]);
                        if (h < 0)
                            return fail("invalid escape sequence");
                        unit = unit * 16 + h;
                    }
                    m_p += 4;
                    add(static_cast<char16_t>(unit));
                    break;
                }
                default: // the character itself, as Qt reads it
                    add(static_cast<char16_t>(static_cast<unsigned char>(e)));
                    break;
                }
                continue;
            }
            if (c < 0x80) {
                add(static_cast<char16_t>(c));
                ++m_p;
                continue;
            }
            const char32_t code = readUtf8();
            if (code == char32_t(-1))
                return fail("invalid UTF8 string");
            if (code < 0x10000) {
                add(static_cast<char16_t>(code));
            } else {
                add(QChar::highSurrogate(code));
                add(QChar::lowSurrogate(code));
            }
        }
        if (units)
            *units = length;
        return true;
    }

    const char* m_p;
    const char* m_begin;
    const char* m_end;
    JsonSyntaxError m_error{"", 0};
};

// Checks fields of one record; the first failure names the record and the field.
class FieldReader
{
public:
    FieldReader(const JsonRecord& record, QString where, QString* error)
        : m_record(record), m_where(std::move(where)), m_error(error)
    {
    }

    bool integer(const char* key, int max, int* out)
    {
        return integerValue(QString::fromLatin1(key), m_record.at(key), max, out);
    }

    bool integerValue(const QString& key, const JsonField& v, int max, int* out)
    {
        if (v.kind == JsonField::Kind::Missing)
            return fail(key, QStringLiteral("missing"));
        if (v.kind != JsonField::Kind::Number || std::floor(v.number) != v.number)
            return fail(key, QStringLiteral("not an integer"));
        const double d = v.number;
        if (d < 0 || d > max)
            return fail(key, QStringLiteral("%1 is outside 0..%2").arg(d, 0, 'f', 0).arg(max));
        *out = static_cast<int>(d);
        return true;
    }

    bool text(const char* key, std::size_t units, QString* out)
    {
        const JsonField& v = m_record.at(key);
        if (v.kind == JsonField::Kind::Missing)
            return fail(key, QStringLiteral("missing"));
        if (v.kind != JsonField::Kind::String)
            return fail(key, QStringLiteral("not a string"));
        if (v.hasZero)
            return fail(key, QStringLiteral("holds a zero character"));
        const auto most = static_cast<qsizetype>(units - 1);
        if (v.units > most)
            return fail(
                key,
                QStringLiteral("%1 characters, the field holds at most %2").arg(v.units).arg(most));
        *out = v.text;
        return true;
    }

    bool slotValues(const char* key, const std::vector<JsonField>** out)
    {
        const JsonField& v = m_record.at(key);
        if (v.kind == JsonField::Kind::Missing)
            return fail(key, QStringLiteral("missing"));
        if (v.kind != JsonField::Kind::Array)
            return fail(key, QStringLiteral("not an array"));
        if (v.count != static_cast<qsizetype>(layout::kMsgSlots))
            return fail(key, QStringLiteral("%1 slots, a message has exactly %2")
                                 .arg(v.count)
                                 .arg(layout::kMsgSlots));
        *out = &v.items;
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
    const JsonRecord& m_record;
    QString m_where;
    QString* m_error;
};

bool readIcon(const JsonRecord& record, int n, ParameterImage& image, QString* error)
{
    const QString where = QStringLiteral("icon %1").arg(n);
    if (!record.isObject) {
        *error = where + QStringLiteral(": not an object");
        return false;
    }
    FieldReader r(record, where, error);
    int number = 0, xs = 0, ys = 0, width = 0, height = 0, type = 0;
    QString description, path;
    if (!r.integer("number", 0xFFFF, &number) ||
        !r.text("description", layout::kIconDescriptionUnits, &description) ||
        !r.text("picturePath", layout::kIconPicturePathUnits, &path) ||
        !r.integer("xs", 0xFFFF, &xs) || !r.integer("ys", 0xFFFF, &ys) ||
        !r.integer("pictureWidth", 0xFFFF, &width) ||
        !r.integer("pictureHeight", 0xFFFF, &height) || !r.integer("type", 0xFF, &type))
        return false;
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

bool readMessage(const JsonRecord& record, int m, ParameterImage& image, QString* error)
{
    const QString where = QStringLiteral("message %1").arg(m);
    if (!record.isObject) {
        *error = where + QStringLiteral(": not an object");
        return false;
    }
    FieldReader r(record, where, error);
    int number = 0, total = 0, checksum = 0, timer = 0;
    QString description;
    const std::vector<JsonField>* slotValues = nullptr;
    if (!r.integer("number", 0xFFFF, &number) ||
        !r.text("description", layout::kMsgDescriptionUnits, &description) ||
        !r.integer("totalIcons", 0xFF, &total) || !r.integer("simpleCheckSum", 0xFF, &checksum) ||
        !r.integer("timerDuration", 0xFFFF, &timer) || !r.slotValues("icons", &slotValues))
        return false;
    for (std::size_t s = 0; s < slotValues->size(); ++s) {
        int icon = 0;
        if (!r.integerValue(QStringLiteral("icons[%1]").arg(s), (*slotValues)[s], 0xFFFF, &icon))
            return false;
        image.setMessageIcon(m, static_cast<int>(s), static_cast<std::uint16_t>(icon));
    }
    image.setMessageNumber(m, static_cast<std::uint16_t>(number));
    image.setMessageDescription(m, description);
    image.setMessageTotalIcons(m, static_cast<std::uint8_t>(total));
    image.setMessageSimpleCheckSum(m, static_cast<std::uint8_t>(checksum));
    image.setMessageTimerDuration(m, static_cast<std::uint16_t>(timer));
    return true;
}

// The count and its records; tableEnd is the last record number of the table.
bool checkTable(const JsonRecord& root, const char* countKey, const char* arrayKey,
                const JsonTable& table, int tableEnd, int* count, QString* error)
{
    FieldReader r(root, QStringLiteral("project"), error);
    if (!r.integer(countKey, 0xFFFF, count))
        return false;
    if (table.kind == JsonField::Kind::Missing)
        return r.fail(QLatin1String(arrayKey), QStringLiteral("missing"));
    if (table.kind != JsonField::Kind::Array)
        return r.fail(QLatin1String(arrayKey), QStringLiteral("not an array"));
    if (table.count > tableEnd)
        return r.fail(
            QLatin1String(arrayKey),
            QStringLiteral("%1 records, the table holds %2").arg(table.count).arg(tableEnd));
    // A count beyond the table has only the table's records to show.
    const int expected = std::min(*count, tableEnd);
    if (table.count != expected)
        return r.fail(QLatin1String(countKey), QStringLiteral("%1, but \"%2\" holds %3 records")
                                                   .arg(*count)
                                                   .arg(QLatin1String(arrayKey))
                                                   .arg(table.count));
    return true;
}

} // namespace

QString jsonString(const QString& text)
{
    // As QJsonDocument writes a string (short escapes where JSON has them, \u00XX for other
    // control characters, \udXXX for a surrogate without its partner, the rest as it is),
    // without building a document for each: an export writes thousands of them. U+FEFF is
    // escaped too: a JSON reader (Qt's among them) may take one that begins a string's
    // UTF-8 for a byte order mark and drop it.
    static constexpr char kHex[] = "0123456789abcdef";
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    const auto escape = [&](char16_t unit) {
        out += QLatin1String("\\u");
        for (int shift = 12; shift >= 0; shift -= 4)
            out += QLatin1Char(kHex[(unit >> shift) & 0xF]);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case u'"':
            out += QLatin1String("\\\"");
            continue;
        case u'\\':
            out += QLatin1String("\\\\");
            continue;
        case u'\b':
            out += QLatin1String("\\b");
            continue;
        case u'\f':
            out += QLatin1String("\\f");
            continue;
        case u'\n':
            out += QLatin1String("\\n");
            continue;
        case u'\r':
            out += QLatin1String("\\r");
            continue;
        case u'\t':
            out += QLatin1String("\\t");
            continue;
        default:
            break;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += text.at(i);
            out += text.at(++i);
        } else if (c < 0x20 || QChar::isSurrogate(c) || c == 0xFEFF) {
            escape(c);
        } else {
            out += text.at(i);
        }
    }
    out += QLatin1Char('"');
    return out;
}

QByteArray exportProjectJson(const ParameterImage& image)
{
    QStringList icons;
    const int iconEnd = std::min<int>(image.IconCount(), layout::kMaxIcon);
    for (int n = 1; n <= iconEnd; ++n)
        icons << iconJson(image, n);
    QStringList messages;
    const int messageEnd = std::min<int>(image.MessageCount(), layout::kMaxMessage);
    for (int m = 1; m <= messageEnd; ++m)
        messages << messageJson(image, m);
    const QString text = QStringLiteral("{\n  ") + jsonField("iconCount", image.IconCount()) +
                         QStringLiteral(",\n  ") + jsonField("messageCount", image.MessageCount()) +
                         QStringLiteral(",\n  ") + jsonField("icons", recordArray(icons)) +
                         QStringLiteral(",\n  ") + jsonField("messages", recordArray(messages)) +
                         QStringLiteral("\n}\n");
    return text.toUtf8();
}

bool importProjectJson(const QByteArray& json, ParameterImage& image, QString* error)
{
    QString dummy;
    QString* err = error ? error : &dummy;
    JsonRecord root{"iconCount", "messageCount"};
    JsonTable icons, messages;
    bool isObject = false;
    JsonReader reader(json);
    if (!reader.readDocument(&isObject, root, icons, messages, layout::kMaxIcon,
                             layout::kMaxMessage)) {
        *err = QStringLiteral("not JSON: %1 at offset %2")
                   .arg(QLatin1String(reader.error().what))
                   .arg(reader.error().offset);
        return false;
    }
    if (!isObject) {
        *err = QStringLiteral("not a project: the JSON is not an object");
        return false;
    }
    int iconCount = 0, messageCount = 0;
    if (!checkTable(root, "iconCount", "icons", icons, layout::kMaxIcon, &iconCount, err) ||
        !checkTable(root, "messageCount", "messages", messages, layout::kMaxMessage, &messageCount,
                    err))
        return false;
    auto fresh = std::make_unique<ParameterImage>();
    fresh->setIconCount(static_cast<std::uint16_t>(iconCount));
    fresh->setMessageCount(static_cast<std::uint16_t>(messageCount));
    for (std::size_t i = 0; i < icons.records.size(); ++i) {
        if (!readIcon(icons.records[i], static_cast<int>(i) + 1, *fresh, err))
            return false;
    }
    for (std::size_t i = 0; i < messages.records.size(); ++i) {
        if (!readMessage(messages.records[i], static_cast<int>(i) + 1, *fresh, err))
            return false;
    }
    image = *fresh;
    return true;
}

} // namespace tessarom
