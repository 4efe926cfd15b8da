// SPDX-License-Identifier: MIT
#pragma once

#include "cli/clicommand.h"
#include "project/parameterimage.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <memory>

namespace tessarom::cli {

// Reads the parameter file named by --project, read-only. Returns an ExitStatus; on failure a
// diagnostic prefixed with "tessarom-cli <command>: " was given.
int ReadProjectOption(const QCommandLineParser& parser, const CliIo& io, const QString& command,
                      ParameterImage& image, QString* path = nullptr);

// --project FILE [--root DIR], read-only: the parameter image and the picture root.
class ProjectInput
{
public:
    static void declare(QCommandLineParser& parser);
    // Returns an ExitStatus: kSuccess with image and root filled, else a diagnostic was given.
    int read(const QCommandLineParser& parser, const CliIo& io, const QString& command);

    const ParameterImage& image() const { return *m_image; }
    const QString& rootDir() const { return m_rootDir; }
    const QString& projectFile() const { return m_project; }
    // The files the project reads: the parameter file and every icon's picture.
    QStringList inputFiles() const;

private:
    std::unique_ptr<ParameterImage> m_image = std::make_unique<ParameterImage>();
    QString m_rootDir;
    QString m_project;
};

} // namespace tessarom::cli
