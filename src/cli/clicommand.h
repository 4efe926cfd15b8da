// SPDX-License-Identifier: MIT
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <vector>

namespace tessarom::cli {

enum ExitStatus
{
    kSuccess = 0,
    kFailure = 1,
    kUsage = 2,
    kIncomplete = 3, // --strict build with icons not stored
    kOverFill = 4,   // build with more memory used than --max-fill
};

// stdout carries only the command's result; every diagnostic goes to err.
struct CliIo
{
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool verbose = false;

    void print(const QString& text) const;      // to out, as UTF-8, as given
    void diagnostic(const QString& text) const; // to err, one line (a newline is added)
};

// One sub-command: declares its options, then runs on the parsed command line.
class CliCommand
{
public:
    virtual ~CliCommand() = default;
    virtual QString name() const = 0;
    virtual QString summary() const = 0;
    // Adds options and positional arguments to the parser (--help is added by the runner).
    virtual void declare(QCommandLineParser& parser) const = 0;
    // Runs after a successful parse; returns an ExitStatus.
    virtual int run(const QCommandLineParser& parser, const CliIo& io) const = 0;
};

std::vector<std::unique_ptr<CliCommand>> AllCommands();

// Parses args (args[0] is the command name) and runs the command, handling --help and
// usage errors (status 2).
int RunCommand(const CliCommand& command, const QStringList& args, const CliIo& io);

// Small helpers for commands: a required option's value, or a usage message.
bool RequireOption(const QCommandLineParser& parser, const QString& option, const CliIo& io,
                   QString& value);

} // namespace tessarom::cli
