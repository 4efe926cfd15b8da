// SPDX-License-Identifier: MIT
#include "project/filestamp.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace tessarom {

namespace {

// A parameter file is a few hundred KiB; anything far larger is not what was stamped.
constexpr qint64 kLargestHashed = 64 * 1024 * 1024;

FileStamp statOnly(const QString& path)
{
    FileStamp stamp;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return stamp;
    stamp.exists = true;
    stamp.size = info.size();
    return stamp;
}

QByteArray hashOfFile(const QString& path, qint64 size)
{
    if (size > kLargestHashed)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    const QByteArray content = file.read(size + 1);
    if (content.size() != size)
        return {};
    return FileStamp::hashOf(content);
}

} // namespace

QByteArray FileStamp::hashOf(const QByteArray& content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256);
}

FileStamp FileStamp::ofFile(const QString& path)
{
    FileStamp stamp = statOnly(path);
    if (stamp.exists)
        stamp.hash = hashOfFile(path, stamp.size);
    return stamp;
}

FileStamp FileStamp::ofContent(const QString& path, const QByteArray& content)
{
    FileStamp stamp = statOnly(path);
    if (stamp.exists) {
        // What was read or written, whatever the file holds by now.
        stamp.size = content.size();
        stamp.hash = hashOf(content);
    }
    return stamp;
}

bool fileUnchangedSince(const FileStamp& remembered, const QString& path)
{
    const FileStamp now = statOnly(path);
    if (now.exists != remembered.exists)
        return false;
    if (!now.exists)
        return true;
    if (now.size != remembered.size)
        return false;
    // Every project has the same size, and a copy within one tick of a coarse clock (1 s on
    // ext2, 2 s on FAT) keeps the time: only the content tells.
    const QByteArray hash = hashOfFile(path, now.size);
    return !hash.isEmpty() && hash == remembered.hash;
}

} // namespace tessarom
