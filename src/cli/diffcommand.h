// SPDX-License-Identifier: MIT
#pragma once

#include "cli/clicommand.h"

namespace tessarom::cli {

// diff OLD.pa NEW.pa [--root-old DIR] [--root-new DIR] [--lcd-type T] [--json] [--html DIR]
// What differs between two projects, record by record and pixel by pixel; statuses as
// diff(1): 0 the same, 1 different, 2 trouble.
class DiffCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("diff"); }
    QString summary() const override
    {
        return QStringLiteral("Show what differs between two projects: fields, pictures, "
                              "screens.");
    }
    void declare(QCommandLineParser& parser) const override;
    int positionalCount() const override { return 2; }
    int run(const QCommandLineParser& parser, const CliIo& io) const override;

private:
    int compare(const QCommandLineParser& parser, const CliIo& io) const;
};

} // namespace tessarom::cli
