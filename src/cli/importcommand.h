// SPDX-License-Identifier: MIT
#pragma once

#include "cli/clicommand.h"

namespace tessarom::cli {

// import JSON --project FILE: writes the parameter file made from the JSON, atomically.
// JSON "-" is standard input.
class ImportCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("import"); }
    QString summary() const override { return QStringLiteral("Make a parameter file from JSON."); }
    void declare(QCommandLineParser& parser) const override;
    int positionalCount() const override { return 1; }
    int run(const QCommandLineParser& parser, const CliIo& io) const override;
};

} // namespace tessarom::cli
