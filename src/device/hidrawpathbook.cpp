// SPDX-License-Identifier: MIT
#include "device/hidrawpathbook.h"

namespace tessarom {

// Maps sysfs paths to interface paths, so a removal is reported under the same path as the arrival
// was.
QString HidrawPathBook::added(const QString& syspath, const QString& path)
{
    m_pathBySyspath.insert(syspath, path);
    return path;
}

QString HidrawPathBook::removed(const QString& syspath, const QString& devnode)
{
    if (!m_pathBySyspath.contains(syspath))
        return devnode;
    // take() also drops the entry, so a repeated removal falls back to the devnode.
    return m_pathBySyspath.take(syspath);
}

} // namespace tessarom
