// SPDX-License-Identifier: MIT
#include "filehelpers.h"

#include <QFile>

namespace tessarom::test {

// Reads and writes whole files in one call each, and makes predictable test bytes.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray bytePattern(qsizetype n, int seed)
{
    QByteArray b(n, Qt::Uninitialized);
    // With a seed of 0 or more, bytes run from 1 to 251: seed 7 gives 8, then 39.
    for (qsizetype i = 0; i < n; ++i)
        b[i] = static_cast<char>(1 + (i * 31 + seed) % 251);
    return b;
}

} // namespace tessarom::test
