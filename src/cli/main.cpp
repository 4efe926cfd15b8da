// SPDX-License-Identifier: MIT
#include "cli/clicommand.h"

#include <QCoreApplication>

using namespace tessarom::cli;

namespace {

void PrintUsage(const CliIo& io, const std::vector<std::unique_ptr<CliCommand>>& commands)
{
    QString text = QStringLiteral(
        "Usage: tessarom-cli [--verbose] <command> [options]\n\n"
        "Headless front end of TESSAROM: builds flash images and reads or writes projects.\n\n"
        "Commands:\n");
    for (const auto& c : commands)
        text += QStringLiteral("  %1%2\n").arg(c->name().leftJustified(10), c->summary());
    text += QStringLiteral("\nRun 'tessarom-cli <command> --help' for a command's options.\n"
                           "Exit status: 0 success, 1 failure, 2 bad usage, 3 build incomplete "
                           "(--strict), 4 memory fuller than --max-fill.\n");
    io.print(text);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessarom-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSAROM_VERSION));

    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    CliIo io;
    while (!args.isEmpty() && args.first().startsWith(QLatin1Char('-'))) {
        const QString opt = args.takeFirst();
        if (opt == QLatin1String("--verbose") || opt == QLatin1String("-v")) {
            io.verbose = true;
        } else if (opt == QLatin1String("--help") || opt == QLatin1String("-h")) {
            PrintUsage(io, AllCommands());
            return kSuccess;
        } else if (opt == QLatin1String("--version")) {
            io.print(QStringLiteral("tessarom-cli %1\n").arg(QStringLiteral(TESSAROM_VERSION)));
            return kSuccess;
        } else {
            io.diagnostic(QStringLiteral("tessarom-cli: unknown option %1").arg(opt));
            return kUsage;
        }
    }
    const auto commands = AllCommands();
    if (args.isEmpty()) {
        CliIo toErr = io;
        toErr.out = stderr;
        PrintUsage(toErr, commands);
        return kUsage;
    }
    for (const auto& c : commands) {
        if (c->name() == args.first())
            return RunCommand(*c, args, io);
    }
    io.diagnostic(QStringLiteral("tessarom-cli: unknown command '%1'; see 'tessarom-cli --help'")
                      .arg(args.first()));
    return kUsage;
}
