// SPDX-License-Identifier: MIT
#include "ui/appicon.h"

#include <QFile>
#include <QString>

namespace tessarom {

namespace {

QIcon builtInIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QString png =
            QStringLiteral(":/icons/%1x%1/%2.png").arg(size).arg(QLatin1String(kDesktopId));
        if (QFile::exists(png))
            icon.addFile(png, QSize(size, size));
    }
    // The drawing itself, for an SVG icon engine where one is installed.
    if (icon.isNull())
        icon.addFile(QStringLiteral(":/icons/tessarom.svg"));
    return icon;
}

} // namespace

QIcon applicationIcon()
{
    const QString id = QString::fromLatin1(kDesktopId);
    return QIcon::hasThemeIcon(id) ? QIcon::fromTheme(id) : builtInIcon();
}

} // namespace tessarom
