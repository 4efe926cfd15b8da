// SPDX-License-Identifier: MIT
#include "app/logmodel.h"

namespace tessarom {

// Decodes the bytes and stores the text before signalling, so directly connected slots already
// find it in text().
void LogModel::AppendLog(const QByteArray& utf8)
{
    const QString piece = QString::fromUtf8(utf8);
    m_logText += piece;
    emit appended(piece);
}

} // namespace tessarom
