// SPDX-License-Identifier: MIT
#pragma once

#include "project/parameterimage.h"

#include <QByteArray>
#include <QString>

namespace tessarom {

// The project as JSON:
//   {"iconCount": n, "messageCount": m, "icons": [...], "messages": [...]}
// icons: records 1..min(IconCount, 1023) as {"number", "description", "picturePath", "xs",
// "ys", "pictureWidth", "pictureHeight", "type"}; messages: records 1..min(MessageCount, 511)
// as {"number", "description", "totalIcons", "simpleCheckSum", "timerDuration", "icons": [20]}.
QByteArray exportProjectJson(const ParameterImage& image);

// text as a JSON string literal, quotes included; for JSON written by hand so that the keys
// keep their documented order (QJsonObject sorts them).
QString jsonString(const QString& text);

// Builds a fresh all-zero image from that JSON. Records are placed by position (icons[i] is
// icon i + 1). A count up to the table's end must equal its array's length; a count beyond
// it needs the full table (1023 icons, 511 messages). On refusal image is left as it was and
// error names the record and the field.
bool importProjectJson(const QByteArray& json, ParameterImage& image, QString* error);

} // namespace tessarom
