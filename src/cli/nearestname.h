// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace tessarom::cli {

// Edits that turn a into b: a character inserted, removed, replaced, or two neighbours
// swapped ("biuld" is one from "build").
int EditDistance(const QString& a, const QString& b);

// The one name of `names` that `given` most likely misspells, for a "did you mean" hint:
// the nearest within one edit (two for names of six characters or more), else the one name
// `given` begins; empty when there is none or two are equally near.
QString NearestName(const QString& given, const QStringList& names);

} // namespace tessarom::cli
