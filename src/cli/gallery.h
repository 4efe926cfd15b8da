// SPDX-License-Identifier: MIT
#pragma once

#include "app/outputfile.h"
#include "cli/clicommand.h"
#include "cli/screenrenderer.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace tessarom {
class ParameterImage;
struct ScreenResolution;
} // namespace tessarom

namespace tessarom::cli {

class ProjectInput;

// A screen's picture in a gallery: message-NNN.png, icon-NNNN.png; `suffix` goes before the
// ending ("-old" gives message-001-old.png).
QString screenFileName(Screen screen, const QString& suffix = {});

// The gallery's index.html: the messages' grid, then the icons', each picture at 1x with a
// 2x switch that needs no script. Every text from the project is escaped.
QByteArray galleryPage(const ParameterImage& image, const QString& title,
                       const std::vector<Screen>& screens, int lcdType);

// How the pictures of a page are written: files only, each renamed into place whole, none
// synced on its own; syncFileSystem before the page that shows them.
OutputFile::Options manyFiles();

struct GalleryOptions
{
    QString folder;
    int lcdType = 0;
    bool deviceColours = false;
    int jobs = 1;
};

// render --all: every screen of the project as a PNG in the folder, drawn side by side on
// `jobs` threads with each picture decoded once, then index.html. Nothing is written when an
// output names an input. Returns an ExitStatus; a diagnostic says what failed.
int writeGallery(const ProjectInput& input, const GalleryOptions& options, const CliIo& io);

} // namespace tessarom::cli
