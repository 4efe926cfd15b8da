// SPDX-License-Identifier: MIT
#pragma once

#include "cli/clicommand.h"

namespace tessarom::cli {

// info --project FILE [--json]: a summary of the project (or its JSON) on stdout.
class InfoCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("info"); }
    QString summary() const override
    {
        return QStringLiteral("Show the icons and messages of a project.");
    }
    void declare(QCommandLineParser& parser) const override;
    int run(const QCommandLineParser& parser, const CliIo& io) const override;
};

} // namespace tessarom::cli
