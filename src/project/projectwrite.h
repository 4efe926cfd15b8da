// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace tessarom {

// How the project file and its copies reach the disk. Nothing here is ever written in place:
// a temporary "<name>.saving-XXXXXX" beside the file is written, synced and renamed over it,
// so the file is always one whole save. The callers hold the project's lock.

// Replaces (or creates) path with bytes. An existing file keeps its permission bits. When the
// folder cannot take the temporary, nothing is written and error says why.
bool replaceProjectFile(const QString& path, const QByteArray& bytes, QString* error);

// Removes the temporaries a killed save of path left behind; only regular files of exactly
// that name pattern go. Returns how many were removed.
int removeLeftoverTemporaries(const QString& path);

// The first of "<path>.bak", "<path>.bak.1", "<path>.bak.2", ... that names nothing.
QString freeBackupName(const QString& path);

// Copies everything readable from sourceFd (from its start) to the first free backup name,
// with the permission bits mode; an earlier backup is never replaced, even one that
// appears meanwhile. *backupName receives the name used.
bool keepBackupCopy(const QString& path, int sourceFd, mode_t mode, QString* backupName,
                    QString* error);

// What keepNonProjectAside found at a path about to be replaced by a project.
struct NonProjectCopy
{
    qint64 size = 0; // the length of the file found there when it is no project, else 0
    QString backup;  // where its content was kept; empty when nothing needed keeping
    QString error;   // why the copy could not be kept; empty otherwise
};

// Before a project replaces path: a non-empty regular file of another length than a project's
// is no project, and its content is kept by keepBackupCopy first, beside the file a link
// leads to (as a write goes through the link). Nothing there, a project, an empty file or
// anything but a regular file needs no copy.
NonProjectCopy keepNonProjectAside(const QString& path);

} // namespace tessarom
