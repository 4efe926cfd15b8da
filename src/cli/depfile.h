// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tessarom::cli {

// A file name as make reads it in a rule: a space or tab as "\ ", "#" as "\#", "$" as "$$",
// and the backslashes before any of those (or at the end) doubled, as gcc -MD writes them.
// Empty when make cannot read the name back (a newline or a carriage return in it).
QByteArray makeEscaped(const QString& name);

// "targets: prerequisites", one prerequisite a line, then an empty rule for each of
// `phony` (as gcc -MP writes them, so that make does not stop when one is removed).
// Empty, with the name in `unwritable`, when a name cannot be written.
QByteArray dependencyRule(const QStringList& targets, const QStringList& prerequisites,
                          const QStringList& phony, QString* unwritable);

} // namespace tessarom::cli
