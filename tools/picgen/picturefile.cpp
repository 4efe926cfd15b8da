// SPDX-License-Identifier: MIT
#include "picturefile.h"

#include <QSaveFile>

namespace tessarom::picgen {

// Qt writes to a temporary file and replaces the target only on commit, so a failed write keeps
// the old file.
QString writePictureFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    return {};
}

} // namespace tessarom::picgen
