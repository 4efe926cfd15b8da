// SPDX-License-Identifier: MIT
#include "cli/buildcommand.h"
#include "cli/checkcommand.h"
#include "cli/clicommand.h"
#include "cli/devicescommand.h"
#include "cli/diffcommand.h"
#include "cli/exportcommand.h"
#include "cli/importcommand.h"
#include "cli/infocommand.h"
#include "cli/rendercommand.h"

// Every sub-command, in the order `tessarom-cli --help` lists them.
namespace tessarom::cli {

// Makes a fresh object for each sub-command and hands the whole list to the caller, which owns
// them through the unique_ptrs. The concrete classes are named here and returned as CliCommand, so
// a command added to the program needs its header and a push_back at its place in the listing.
std::vector<std::unique_ptr<CliCommand>> allCommands()
{
    std::vector<std::unique_ptr<CliCommand>> commands;
    commands.push_back(std::make_unique<BuildCommand>());
    commands.push_back(std::make_unique<CheckCommand>());
    commands.push_back(std::make_unique<RenderCommand>());
    commands.push_back(std::make_unique<DiffCommand>());
    commands.push_back(std::make_unique<InfoCommand>());
    commands.push_back(std::make_unique<ExportCommand>());
    commands.push_back(std::make_unique<ImportCommand>());
    commands.push_back(std::make_unique<DevicesCommand>());
    return commands;
}

} // namespace tessarom::cli
