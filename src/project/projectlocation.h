// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace tessarom {

// Where the parameter file lives and which folder is the root directory's default.
struct ProjectLocation
{
    QString paramPath;      // the parameter file to load and save
    QString defaultRootDir; // used when the ROOTDIR setting is empty (pass to resolveRootDir)
    bool fallback = false;  // true when the per-user data folder is used
    QString logNote;        // start-up log line when fallback is true, else empty
};

// Beside the executable when its folder can hold the file (the folder is writable, or the
// file already exists there writable); otherwise in the per-user data folder
// (QStandardPaths::AppDataLocation), created when missing.
ProjectLocation resolveProjectLocation(const QString& executableDir);
// The same rule with the data folder given (tests, callers with their own folder).
ProjectLocation resolveProjectLocation(const QString& executableDir, const QString& dataDir);

} // namespace tessarom
