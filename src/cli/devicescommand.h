// SPDX-License-Identifier: MIT
#pragma once

#include "cli/clicommand.h"

namespace tessarom {
class HidBackend;
}

namespace tessarom::cli {

// devices: the HID interfaces of the programmer (vendor 0712, product 00a0), whether each
// can be opened, and how many other HID interfaces there are. A diagnosis: status 0 even
// when none is found, 1 only when hidapi cannot start.
class DevicesCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("devices"); }
    QString summary() const override
    {
        return QStringLiteral("List the attached programmers and whether they can be opened.");
    }
    void declare(QCommandLineParser& parser) const override;
    int run(const QCommandLineParser& parser, const CliIo& io) const override;

    // The listing itself, on any backend; as JSON with json set.
    static int listProgrammers(HidBackend& backend, const CliIo& io, bool json = false);
};

} // namespace tessarom::cli
