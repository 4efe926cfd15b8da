// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace tessarom::test {

// The whole file, empty when it cannot be read.
QByteArray readAll(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
// n bytes of a repeating, non-zero pattern, so that a kept or unchanged file is recognisable.
QByteArray bytePattern(qsizetype n, int seed = 7);

} // namespace tessarom::test
