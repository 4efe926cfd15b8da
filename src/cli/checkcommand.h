// SPDX-License-Identifier: MIT
#pragma once

#include "cli/clicommand.h"

namespace tessarom::cli {

// check --project FILE [--root DIR] [--lcd-type T] [--max-fill PERCENT] [--json] [--strict]:
// what a build or the device would meet, read without writing anything. Findings go to
// standard output, one compiler-like line each (or a JSON array); status 1 with an error.
class CheckCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("check"); }
    QString summary() const override
    {
        return QStringLiteral("Check a project for what a build or the device would meet.");
    }
    void declare(QCommandLineParser& parser) const override;
    int run(const QCommandLineParser& parser, const CliIo& io) const override;
};

} // namespace tessarom::cli
