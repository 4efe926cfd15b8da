// SPDX-License-Identifier: MIT
#include "cli/clicommand.h"

// Every sub-command, in the order `tessarom-cli --help` lists them.
namespace tessarom::cli {

std::vector<std::unique_ptr<CliCommand>> AllCommands()
{
    std::vector<std::unique_ptr<CliCommand>> commands;
    return commands;
}

} // namespace tessarom::cli
