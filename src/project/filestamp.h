// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace tessarom {

// What a file held when this process last read or wrote it: enough to tell whether another
// program has changed it since.
struct FileStamp
{
    bool exists = false;
    qint64 size = -1;
    QByteArray hash; // SHA-256 of the content; empty when the file could not be read

    // Stamp of the file as it is on disk now.
    static FileStamp OfFile(const QString& path);
    // Stamp of a file just read or written with this content (the size from disk).
    static FileStamp OfContent(const QString& path, const QByteArray& content);

    static QByteArray HashOf(const QByteArray& content);
};

// Whether the file at path still holds what `remembered` describes: decided by the content,
// never by the modification time.
bool FileUnchangedSince(const FileStamp& remembered, const QString& path);

} // namespace tessarom
