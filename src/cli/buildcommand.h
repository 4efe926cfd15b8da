// SPDX-License-Identifier: MIT
#pragma once

#include "cli/clicommand.h"

namespace tessarom::cli {

// build --project FILE [--root DIR] --output PATH [--type bin|hex] [--strict]
// Rebuilds the flash image as "GET BIN" does and writes it; stdout gets the report line.
class BuildCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("build"); }
    QString summary() const override
    {
        return QStringLiteral("Build the flash image of a project.");
    }
    void declare(QCommandLineParser& parser) const override;
    int run(const QCommandLineParser& parser, const CliIo& io) const override;
};

} // namespace tessarom::cli
