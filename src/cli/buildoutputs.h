// SPDX-License-Identifier: MIT
#pragma once

#include "cli/clicommand.h"

#include <QCommandLineParser>
#include <QString>
#include <optional>
#include <vector>

namespace tessarom {
struct BuildReport;
class OutputGuard;
struct BuildInput;
} // namespace tessarom

namespace tessarom::cli {

// What a build writes besides the image: --report FILE.json, --header FILE.h, --map FILE.svg
// (each may be "-" for standard output, one at most), --depfile FILE (with
// --depfile-missing), and the --max-fill limit.
class BuildOutputs
{
public:
    static void declare(QCommandLineParser& parser);
    // Reads and checks the options. Returns an ExitStatus; kUsage after a diagnostic.
    int read(const QCommandLineParser& parser, const CliIo& io);
    // The files to be written, for the command's guard.
    void addOutputs(OutputGuard& guard) const;

    // True when one of the outputs goes to standard output (the report line then goes to
    // standard error).
    bool usesStdout() const;
    // True when an output shows the image's checksums (the report and the header).
    bool needsChecksums() const { return !m_report.isEmpty() || !m_header.isEmpty(); }
    // True when a dependency file is asked for.
    bool writesDepfile() const { return !m_depfile.isEmpty(); }
    // Before anything is written: kUsage, after a diagnostic, when the make rule asked for
    // would have to hold a name make cannot read (a line break in it).
    int checkDepfileNames(const QString& imagePath, const QString& projectPath,
                          const QStringList& pictures, const CliIo& io) const;
    // Writes the report, header and map; false after a diagnostic naming the file.
    bool write(const BuildReport& report, const CliIo& io) const;
    // Writes the dependency file, when asked for: the image and the other files written
    // depend on the project and on every picture the build opened. False after a diagnostic.
    bool writeDepfile(const QString& imagePath, const QString& projectPath,
                      const std::vector<BuildInput>& pictures, const CliIo& io) const;
    // True, after a diagnostic with both figures, when the data used exceeds --max-fill.
    bool overFill(const BuildReport& report, const CliIo& io) const;

private:
    QString m_report;
    QString m_header;
    QString m_map;
    QString m_depfile;
    bool m_depfileMissing = false;
    std::optional<double> m_maxFill;
};

// Writes bytes to path atomically, or to io.out for "-"; false after a diagnostic.
bool writeResultFile(const QString& path, const QByteArray& bytes, const CliIo& io);

} // namespace tessarom::cli
