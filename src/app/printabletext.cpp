// SPDX-License-Identifier: MIT
#include "app/printabletext.h"

#include <algorithm>

namespace tessarom {

namespace {

// Escapes text one UTF-16 unit at a time: the two range tests decide which units change, and
// surrogate pairs, outside those ranges, pass through intact.
bool isDirectionControl(char16_t c)
{
    return (c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool needsEscape(char16_t c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || isDirectionControl(c);
}

} // namespace

QString printableText(const QString& text)
{
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return needsEscape(c.unicode()); }))
        return text;
    QString out;
    // An escape is longer than the unit it replaces, so the extra 8 is a head start, not a limit.
    out.reserve(text.size() + 8);
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (!needsEscape(c)) {
            out += qc;
            continue;
        }
        switch (c) {
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c <= 0xFF)
                out +=
                    QStringLiteral("\\x%1").arg(static_cast<unsigned>(c), 2, 16, QLatin1Char('0'));
            else
                out += QStringLiteral("\\u{%1}").arg(static_cast<unsigned>(c), 4, 16,
                                                     QLatin1Char('0'));
        }
    }
    return out;
}

} // namespace tessarom
