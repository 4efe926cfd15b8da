// SPDX-License-Identifier: MIT
#include "cli/clicommand.h"

#include <QCoreApplication>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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

// A standard stream closed by the caller would be taken by the next file opened, and results
// would be written into that file. Each closed one is held by /dev/null, opened the other way
// round so that using it fails: a result written to a closed stdout is an error.
void HoldClosedStandardStreams()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int held = ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY));
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

int Run(CliIo& io)
{
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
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

} // namespace

int main(int argc, char** argv)
{
    HoldClosedStandardStreams();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessarom-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSAROM_VERSION));

    CliIo io;
    const int status = Run(io);
    return FinishStandardOutput(status, io);
}
