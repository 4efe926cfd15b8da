// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace tessarom::cli {

// Edits that turn a into b: a character inserted, removed, replaced, or two neighbours
// swapped ("biuld" is one from "build").
int editDistance(const QString& a, const QString& b);

// The one name of `names` that `given` most likely misspells, for a "did you mean" hint:
// the nearest within one edit (two for names of six characters or more), else the one name
// `given` begins; empty when there is none or two are equally near.
QString nearestName(const QString& given, const QStringList& names);

// The names to suggest for `given`: every name it begins, in the order of `names` ("dep"
// for "depfile" and "depfile-missing"), else the one nearestName finds; empty for no hint.
QStringList nearestNames(const QString& given, const QStringList& names);

// "did you mean 'A'?", "did you mean 'A' or 'B'?", "did you mean 'A', 'B' or 'C'?", each
// name after `prefix` ("--"); empty for no names.
QString didYouMean(const QStringList& names, const QString& prefix = {});

} // namespace tessarom::cli
