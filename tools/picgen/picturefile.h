// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace tessarom::picgen {

// Writes the bytes through QSaveFile; returns an empty string or why it failed.
QString writePictureFile(const QString& path, const QByteArray& bytes);

} // namespace tessarom::picgen
