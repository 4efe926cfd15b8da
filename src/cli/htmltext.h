// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace tessarom::cli {

// Text for an HTML page, as text: & < > " ' become references, so a description such as
// "<script>" shows as written, also inside an attribute's quotes.
inline QString htmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace tessarom::cli
