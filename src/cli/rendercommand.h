// SPDX-License-Identifier: MIT
#pragma once

#include "cli/clicommand.h"

namespace tessarom::cli {

// render --project FILE [--root DIR] --lcd-type T (--icon N | --message N) --output PNG
// Writes what a freshly opened virtual LCD of type T shows for one icon or one message.
// render --all --output-dir DIR [--lcd-type T] writes every screen and an index page.
class RenderCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("render"); }
    QString summary() const override
    {
        return QStringLiteral("Render an icon or a message as the virtual LCD shows it.");
    }
    void declare(QCommandLineParser& parser) const override;
    int run(const QCommandLineParser& parser, const CliIo& io) const override;
};

} // namespace tessarom::cli
