// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace tessarom {

// True when both paths name one file: the same device and inode when both exist (links and
// other spellings included), else the same absolute path once the existing folders in it are
// resolved. "-" and the standard stream names stand for the file behind standard output.
bool IsSameFile(const QString& a, const QString& b);

// IsSameFile(path, other) for many others, with `path` looked up once.
class SameFileTest
{
public:
    explicit SameFileTest(const QString& path);
    bool matches(const QString& other) const;

private:
    QString m_path;
    bool m_exists = false;
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
};

} // namespace tessarom
