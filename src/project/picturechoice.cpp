// SPDX-License-Identifier: MIT
#include "project/picturechoice.h"

#include "project/parameterimage.h"
#include "project/recordediting.h"

#include <QDir>
#include <QFileInfo>

namespace tessarom {

namespace {

const QString kFolder = QStringLiteral("Tessarom");

// Absolute, clean, links resolved where the file exists: two spellings of one file compare equal.
QString canonicalOf(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist, so such a path is only made
    // absolute and cleaned, with its links left unresolved.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool namesSameFile(const QString& a, const QString& b)
{
    return canonicalOf(a) == canonicalOf(b);
}

// rel of `chosen` under `root` with a leading '/', or empty when chosen is not below root.
QString relativeToRoot(const QString& chosen, const QString& root)
{
    if (root.isEmpty())
        return {};
    const QString base = canonicalOf(root);
    const QString file = canonicalOf(chosen);
    // The closing '/' keeps sibling folders apart: under "/data/pics", "/data/pics2/a.bmp" does
    // not match "/data/pics/". A root of "/" already ends in one, and a second would match
    // nothing.
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (!file.startsWith(prefix) || file.size() == prefix.size())
        return {};
    // The '/' is put back because fullPicturePath joins root and rel without a separator.
    return QLatin1Char('/') + file.mid(prefix.size());
}

} // namespace

PictureChoice choosePicturePath(const QString& chosen, const QString& rootDir)
{
    PictureChoice choice;
    const qsizetype at = chosen.indexOf(kFolder, 0, Qt::CaseSensitive);
    if (at >= 0) {
        choice.rel = chosen.mid(at + kFolder.size());
        // A mismatch does not refuse the choice, it only adds a suggestion:
        // "/home/u/Tessarom/pics/a.bmp" gives rel "/pics/a.bmp", which under root "/srv" names
        // another file, so "/home/u/Tessarom" is suggested.
        if (!namesSameFile(fullPicturePath(rootDir, choice.rel), chosen))
            choice.suggestedRoot = chosen.left(at + kFolder.size());
    } else {
        choice.rel = relativeToRoot(chosen, rootDir);
        if (choice.rel.isEmpty()) {
            choice.error = QString::fromUtf8(editing::kPathNotUnderRootMessage);
            return choice;
        }
    }
    if (choice.rel.size() > editing::kMaxPicturePathLength) {
        choice.error = QString::fromUtf8(editing::kPathTooLongMessage);
        // rel and suggestedRoot may already be filled in here; clearing them leaves a refused
        // choice with its error alone.
        choice.rel.clear();
        choice.suggestedRoot.clear();
        return choice;
    }
    choice.accepted = true;
    return choice;
}

QString pictureNotUnderRootQuestion(const QString& rootDir, const QString& suggestedRoot)
{
    return QStringLiteral("The picture is not under the root directory %1: it will not be found. "
                          "Use %2 as root directory?")
        .arg(rootDir, suggestedRoot);
}

} // namespace tessarom
