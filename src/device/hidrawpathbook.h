// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QString>

namespace tessarom {

// The interface paths of the hidraw nodes seen so far, by sysfs path. A node's USB identity
// can only be read while it exists, so its path is noted at "add" and looked up at "remove".
class HidrawPathBook
{
public:
    // Notes the path of a node that appeared (or was present at start); returns it.
    QString added(const QString& syspath, const QString& path);
    // The path noted for a node that went away, forgotten now; its devnode if none was noted.
    QString removed(const QString& syspath, const QString& devnode);

private:
    QHash<QString, QString> m_pathBySyspath;
};

} // namespace tessarom
