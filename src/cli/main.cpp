// SPDX-License-Identifier: MIT
#include "app/commandlineerror.h"
#include "cli/clicommand.h"
#include "cli/nearestname.h"

#include <QCoreApplication>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <new>
#include <unistd.h>

using namespace tessarom::cli;

namespace {

void printUsage(const CliIo& io, const std::vector<std::unique_ptr<CliCommand>>& commands)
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
void holdClosedStandardStreams()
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

// Global options take one dash or two, as command options do.
bool isGlobalOption(const QString& arg, const char* name, const char* shortName = nullptr)
{
    const QLatin1String word(name);
    if (arg == QLatin1String("--") + word || arg == QLatin1String("-") + word)
        return true;
    return shortName && arg == QLatin1String("-") + QLatin1String(shortName);
}

int Run(CliIo& io, int argc, char** argv)
{
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const auto commands = allCommands();
    const CliCommand* command = nullptr;
    for (const QString& arg : args) {
        if (arg.startsWith(QLatin1Char('-')))
            continue;
        for (const auto& c : commands)
            if (c->name() == arg)
                command = c.get();
        break;
    }
    if (command)
        io.command = command->name();
    // An argument that is not UTF-8 would name another file than the one meant.
    if (const QString name = tessarom::firstArgumentNotUtf8(argc, argv); !name.isEmpty()) {
        io.error(QStringLiteral("%1: the file name is not valid UTF-8").arg(name));
        return kFailure;
    }
    io.command.clear();
    while (!args.isEmpty() && args.first().startsWith(QLatin1Char('-'))) {
        const QString opt = args.takeFirst();
        if (isGlobalOption(opt, "verbose", "v")) {
            io.verbose = true;
        } else if (isGlobalOption(opt, "help", "h")) {
            printUsage(io, commands);
            return kSuccess;
        } else if (isGlobalOption(opt, "version")) {
            io.print(QStringLiteral("tessarom-cli %1\n").arg(QStringLiteral(TESSAROM_VERSION)));
            return kSuccess;
        } else {
            const QStringList nearest = nearestNames(
                opt.mid(opt.startsWith(QLatin1String("--")) ? 2 : 1),
                {QStringLiteral("verbose"), QStringLiteral("help"), QStringLiteral("version")});
            return io.usage(nearest.isEmpty()
                                ? QStringLiteral("unknown option %1").arg(opt)
                                : QStringLiteral("unknown option %1; %2")
                                      .arg(opt, didYouMean(nearest, QStringLiteral("--"))));
        }
    }
    if (args.isEmpty()) {
        CliIo toErr = io;
        toErr.out = stderr;
        printUsage(toErr, commands);
        return kUsage;
    }
    for (const auto& c : commands) {
        if (c->name() == args.first())
            return runCommand(*c, args, io);
    }
    QStringList names;
    for (const auto& c : commands)
        names << c->name();
    const QStringList nearest = nearestNames(args.first(), names);
    if (nearest.isEmpty())
        io.error(
            QStringLiteral("unknown command '%1'; see 'tessarom-cli --help'").arg(args.first()));
    else
        io.error(QStringLiteral("unknown command '%1'; %2").arg(args.first(), didYouMean(nearest)));
    return kUsage;
}

} // namespace

int main(int argc, char** argv)
{
    holdClosedStandardStreams();
    // A reader that went away and a file size limit are write errors, reported as such with
    // status 1, instead of signals that end the process without a word.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    CliIo io;
    try {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("tessarom-cli"));
        QCoreApplication::setApplicationVersion(QStringLiteral(TESSAROM_VERSION));
        const int status = Run(io, argc, argv);
        return finishStandardOutput(status, io);
    } catch (const std::bad_alloc&) {
        // What the failed step held is free again, mostly; the plain text needs nothing.
        try {
            io.error(QStringLiteral("not enough memory"));
        } catch (const std::bad_alloc&) {
            std::fputs("tessarom-cli: not enough memory\n", stderr);
        }
    }
    return kFailure;
}
