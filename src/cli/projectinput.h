// SPDX-License-Identifier: MIT
#pragma once

#include "cli/clicommand.h"
#include "project/parameterimage.h"
#include "session/projectdocument.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <memory>

namespace tessarom::cli {

// Opens the parameter file named by --project in document, read-only. Returns an ExitStatus;
// on failure a diagnostic prefixed with "tessarom-cli <command>: " was given.
int ReadProjectOption(const QCommandLineParser& parser, const CliIo& io, const QString& command,
                      ProjectDocument& document);

// --project FILE [--root DIR], read-only: the parameter image and the picture root.
class ProjectInput
{
public:
    static void declare(QCommandLineParser& parser);
    // Returns an ExitStatus: kSuccess with image and root filled, else a diagnostic was given.
    int read(const QCommandLineParser& parser, const CliIo& io, const QString& command);

    const ParameterImage& image() const { return m_document->image(); }
    const QString& rootDir() const { return m_rootDir; }
    const QString& projectFile() const { return m_document->path(); }
    // The files the project reads: the parameter file and every icon's picture.
    QStringList inputFiles() const;

private:
    std::unique_ptr<ProjectDocument> m_document = std::make_unique<ProjectDocument>();
    QString m_rootDir;
};

} // namespace tessarom::cli
