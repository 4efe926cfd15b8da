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
    static FileStamp ofFile(const QString& path);
    // Stamp of a file just read or written with this content (the size from disk).
    static FileStamp ofContent(const QString& path, const QByteArray& content);

    static QByteArray hashOf(const QByteArray& content);
};

// Whether the file at path still holds what `remembered` describes: decided by the content,
// never by the modification time.
bool fileUnchangedSince(const FileStamp& remembered, const QString& path);

} // namespace tessarom
