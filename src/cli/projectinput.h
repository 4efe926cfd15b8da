// SPDX-License-Identifier: MIT
#pragma once

#include "cli/clicommand.h"
#include "project/parameterimage.h"
#include "session/projectdocument.h"

#include <QCommandLineParser>
#include <QString>
#include <memory>

namespace tessarom {
class OutputGuard;
}

namespace tessarom::cli {

// Opens the parameter file named by --project in document, read-only. Returns an ExitStatus;
// on failure a diagnostic of the command was given.
int readProjectOption(const QCommandLineParser& parser, const CliIo& io, ProjectDocument& document);

// The parameter file and its lock file as inputs of the guard: an output renamed over the
// lock file would leave a window that holds the project with a lock nobody else can see.
void addProjectFile(OutputGuard& guard, const QString& projectFile);

// The files a project makes a command read, as inputs of its guard: the parameter file (see
// addProjectFile) and every picture path the project names under rootDir, whether the picture
// exists or not.
void addProjectInputs(OutputGuard& guard, const ParameterImage& image, const QString& rootDir,
                      const QString& projectFile);

// --project FILE [--root DIR], read-only: the parameter image and the picture root.
class ProjectInput
{
public:
    static void declare(QCommandLineParser& parser);
    // Returns an ExitStatus: kSuccess with image and root filled, else a diagnostic was given.
    // A root that is not a folder is a failure.
    int read(const QCommandLineParser& parser, const CliIo& io);

    const ParameterImage& image() const { return m_document->image(); }
    const QString& rootDir() const { return m_rootDir; }
    const QString& projectFile() const { return m_document->path(); }
    // addProjectInputs for this project.
    void addInputs(OutputGuard& guard) const;

private:
    std::unique_ptr<ProjectDocument> m_document = std::make_unique<ProjectDocument>();
    QString m_rootDir;
};

} // namespace tessarom::cli
