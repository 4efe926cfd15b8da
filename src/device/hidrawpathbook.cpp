// SPDX-License-Identifier: MIT
#include "device/hidrawpathbook.h"

namespace tessarom {

QString HidrawPathBook::added(const QString& syspath, const QString& path)
{
    m_pathBySyspath.insert(syspath, path);
    return path;
}

QString HidrawPathBook::removed(const QString& syspath, const QString& devnode)
{
    const auto it = m_pathBySyspath.constFind(syspath);
    if (it == m_pathBySyspath.constEnd())
        return devnode;
    const QString path = *it;
    m_pathBySyspath.erase(it);
    return path;
}

} // namespace tessarom
