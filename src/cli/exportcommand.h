// SPDX-License-Identifier: MIT
#pragma once

#include "cli/clicommand.h"

namespace tessarom::cli {

// export --project FILE [--output JSON]: the project as JSON, to stdout or a file.
class ExportCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("export"); }
    QString summary() const override { return QStringLiteral("Write a project as JSON."); }
    void declare(QCommandLineParser& parser) const override;
    int run(const QCommandLineParser& parser, const CliIo& io) const override;
};

} // namespace tessarom::cli
