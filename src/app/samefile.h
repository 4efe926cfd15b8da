// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>

namespace tessarom {

// A file as the system knows it, whatever its names: device and inode; all zero for none.
struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool known() const { return device != 0 || inode != 0; }
    bool operator==(const FileIdentity&) const = default;
};

// True when both paths name one file: the same device and inode when both exist (links and
// other spellings included), else the same absolute path once the existing folders in it are
// resolved. "-" and the standard stream names stand for the file behind standard output.
bool isSameFile(const QString& a, const QString& b);

// isSameFile(path, other) for many others, with `path` looked up once.
class SameFileTest
{
public:
    explicit SameFileTest(const QString& path);
    bool matches(const QString& other) const;
    // Whether the file opened as `other` is this path's file, without looking anything up.
    bool matches(const FileIdentity& other) const;

private:
    QString m_path;
    bool m_exists = false;
    FileIdentity m_file;
};

} // namespace tessarom
