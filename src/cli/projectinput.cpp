// SPDX-License-Identifier: MIT
#include "cli/projectinput.h"

#include "app/outputguard.h"
#include "project/projectlock.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace tessarom::cli {

void ProjectInput::declare(QCommandLineParser& parser)
{
    parser.addOption({QStringLiteral("project"), QStringLiteral("The parameter file (read only)."),
                      QStringLiteral("FILE")});
    parser.addOption(
        {QStringLiteral("root"),
         QStringLiteral("Root directory of the picture paths (default: the folder of FILE)."),
         QStringLiteral("DIR")});
}

// Opens the project named by --project into `document` and returns the exit status: kUsage for a
// missing option or "-", kFailure when the file cannot be opened. The document is ready for use
// only after kSuccess.
int readProjectOption(const QCommandLineParser& parser, const CliIo& io, ProjectDocument& document)
{
    QString project;
    if (!requireOption(parser, QStringLiteral("project"), io, project))
        return kUsage;
    if (project == QLatin1String("-")) {
        io.usage(QStringLiteral("--project -: standard input is not a project; name the "
                                "parameter file"));
        return kUsage;
    }
    QString error;
    if (!document.openReadOnly(project, &error)) {
        io.error(error);
        return kFailure;
    }
    return kSuccess;
}

void addProjectFile(OutputGuard& guard, const QString& projectFile)
{
    guard.addInput(QStringLiteral("the project"), projectFile);
    // The lock file is registered too, so that the guard knows it as an input like the project
    // itself.
    guard.addInput(QStringLiteral("the project's lock file"),
                   ProjectLock::lockPathFor(projectFile));
}

// Registers the files the project depends on. An empty projectFile leaves out the project and its
// lock and registers the pictures only.
void addProjectInputs(OutputGuard& guard, const ParameterImage& image, const QString& rootDir,
                      const QString& projectFile)
{
    if (!projectFile.isEmpty())
        addProjectFile(guard, projectFile);
    // The stored count is clamped so that no icon past the table is read.
    const int icons = std::min<int>(image.IconCount(), layout::kMaxIcon);
    for (int n = 1; n <= icons; ++n) {
        // Icons without a path have no file to register. For the others carriage returns are
        // removed from the full path, as is done when picture contents are compared.
        const QString picture = image.iconPicturePath(n);
        if (!picture.isEmpty())
            guard.addInput(QStringLiteral("icon %1's picture").arg(n),
                           fullPicturePath(rootDir, picture).remove(QChar(0x000D)));
    }
}

// The document must be opened first, because the default root is taken from its path:
// /work/p/a.dat gives /work/p. An explicit --root is kept as typed, so a relative one depends on
// the current folder.
int ProjectInput::read(const QCommandLineParser& parser, const CliIo& io)
{
    if (const int status = readProjectOption(parser, io, *m_document); status != kSuccess)
        return status;
    if (!parser.isSet(QStringLiteral("root"))) {
        m_rootDir = QFileInfo(m_document->path()).absolutePath();
        return kSuccess;
    }
    m_rootDir = parser.value(QStringLiteral("root"));
    // Every picture would be missing, and the image would be built empty.
    if (m_rootDir.isEmpty() || !QFileInfo(m_rootDir).isDir()) {
        io.error(QStringLiteral("%1: no such folder").arg(QDir::toNativeSeparators(m_rootDir)));
        return kFailure;
    }
    return kSuccess;
}

// Call after read has succeeded, since that sets both the root and the project used here.
void ProjectInput::addInputs(OutputGuard& guard) const
{
    addProjectInputs(guard, image(), m_rootDir, projectFile());
}

} // namespace tessarom::cli
