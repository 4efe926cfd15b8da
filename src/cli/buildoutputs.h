// SPDX-License-Identifier: MIT
#pragma once

#include "cli/clicommand.h"

#include <QCommandLineParser>
#include <QString>
#include <optional>

namespace tessarom {
struct BuildReport;
class OutputGuard;
} // namespace tessarom

namespace tessarom::cli {

// What a build writes besides the image: --report FILE.json, --header FILE.h, --map FILE.svg
// (each may be "-" for standard output, one at most), and the --max-fill limit.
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
    // Writes the report, header and map; false after a diagnostic naming the file.
    bool write(const BuildReport& report, const CliIo& io) const;
    // True, after a diagnostic with both figures, when the data used exceeds --max-fill.
    bool overFill(const BuildReport& report, const CliIo& io) const;

private:
    QString m_report;
    QString m_header;
    QString m_map;
    std::optional<double> m_maxFill;
};

// Writes bytes to path atomically, or to io.out for "-"; false after a diagnostic.
bool WriteResultFile(const QString& path, const QByteArray& bytes, const CliIo& io);

} // namespace tessarom::cli
