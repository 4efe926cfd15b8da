// SPDX-License-Identifier: MIT
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <vector>

namespace tessarom {
class OutputGuard;
}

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
    // The sub-command running, for the prefix of its diagnostics; empty before one is chosen.
    QString command;
    mutable int outError = 0; // errno of the first failed write to out, 0 while none failed

    void print(const QString& text) const; // to out, as UTF-8, as given
    // To err, one line (a newline is added); control characters in it are made visible, so
    // names and texts from a project cannot forge lines or drive the terminal.
    void diagnostic(const QString& text) const;
    // A diagnostic of the command: "tessarom-cli build: TEXT" ("tessarom-cli: TEXT" before a
    // command is chosen).
    void error(const QString& text) const;
    // error(text), then the line that points to the command's --help; returns kUsage.
    int usage(const QString& text) const;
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
    // How many positional arguments the command takes; more are a usage error.
    virtual int positionalCount() const { return 0; }
    // Runs after a successful parse; returns an ExitStatus.
    virtual int run(const QCommandLineParser& parser, const CliIo& io) const = 0;
};

std::vector<std::unique_ptr<CliCommand>> allCommands();

// Parses args (args[0] is the command name) and runs the command, handling --help and
// usage errors (status 2): unknown options, an option's value that looks like an option
// ("--project --root DIR"), a value option given twice, extra positional arguments. From
// here on io's diagnostics carry the command's name.
int runCommand(const CliCommand& command, const QStringList& args, CliIo& io);

// Small helpers for commands: a required option's value, or a usage message.
bool requireOption(const QCommandLineParser& parser, const QString& option, const CliIo& io,
                   QString& value);

// --jobs N, else TESSAROM_JOBS, as buildJobs counts them; jobs is left as it is when neither
// is given. A count that is given must be valid: false after the diagnostic.
bool readJobsOption(const QCommandLineParser& parser, const CliIo& io, int& jobs);

// "-", or an existing FIFO or device: written as the stream it is, under its own name.
bool isStreamOutput(const QString& output);

// The --output option, with -o as its short name.
QCommandLineOption outputOption(const QString& description, const QString& valueName);

// The settings file of the desktop tool: an input of every command's guard, so that no
// output replaces it.
void addSettingsInput(OutputGuard& guard);
// kSuccess when no output clashes with an input or another output; else kUsage after the
// clash's diagnostic.
int checkOutputs(const OutputGuard& guard, const CliIo& io);

// Ends a run: flushes standard output and checks every write to it. A failure is reported
// on stderr and turns the status into 1 (a usage error keeps its 2).
int finishStandardOutput(int status, const CliIo& io);

} // namespace tessarom::cli
