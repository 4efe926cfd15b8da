// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace tessarom {

// What a picture chosen in the file dialog becomes as a stored PicturePath.
struct PictureChoice
{
    bool accepted = false; // false: nothing is stored, `error` says why
    QString rel;           // the PicturePath to store
    QString error;
    // Set when root + rel would not name the chosen file: the folder (up to and including
    // "Tessarom") that, as root directory, makes it resolve.
    QString suggestedRoot;
};

// A path holding "Tessarom" is stored as the part after its first "Tessarom", as projects
// always stored it. A path without one is accepted when it lies under rootDir, stored
// relative to it with a leading separator, so that rootDir + rel names the file again.
PictureChoice choosePicturePath(const QString& chosen, const QString& rootDir);

// The question asked when a choice does not resolve under the root directory.
QString pictureNotUnderRootQuestion(const QString& rootDir, const QString& suggestedRoot);

} // namespace tessarom
