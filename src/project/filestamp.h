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
    qint64 modifiedMs = 0;
    QByteArray hash; // of the content; empty when the file could not be read

    // Stamp of the file as it is on disk now.
    static FileStamp OfFile(const QString& path);
    // Stamp of a file just read or written with this content (size and time from disk).
    static FileStamp OfContent(const QString& path, const QByteArray& content);

    static QByteArray HashOf(const QByteArray& content);
};

// Whether the file at path still holds what `remembered` describes. Only the time differs
// (a touch, a copy of the same bytes): the content decides.
bool FileUnchangedSince(const FileStamp& remembered, const QString& path);

} // namespace tessarom
