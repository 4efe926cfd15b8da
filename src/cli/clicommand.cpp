// SPDX-License-Identifier: MIT
#include "cli/clicommand.h"

#include "app/commandlineerror.h"
#include "app/outputfile.h"
#include "app/outputguard.h"
#include "app/printabletext.h"
#include "app/profilestore.h"
#include "cli/nearestname.h"
#include "flash/flashbuild.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>

namespace tessarom::cli {

// Takes a sub-command from its arguments to its exit status and gives commands shared ways to
// print, read options and check outputs. runCommand declares, parses and checks the options,
// answers --help, and only then calls the command's run. Results go to io.out through print,
// messages to io.err through diagnostic. print returns nothing: it keeps the first write error in
// io.outError, which finishStandardOutput, meant to come after the last output, turns into a
// failing status.
void CliIo::print(const QString& text) const
{
    const QByteArray utf8 = text.toUtf8();
    // Cleared so that a value left by an earlier call is not taken for the reason of this failure.
    errno = 0;
    const std::size_t written =
        std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), out);
    // A short write skips the flush. EIO stands in when the library sets no errno, and an error
    // already kept is not overwritten.
    if ((written != static_cast<std::size_t>(utf8.size()) || std::fflush(out) != 0) &&
        outError == 0)
        outError = errno != 0 ? errno : EIO;
}

// Adds the line end itself, so callers pass text without one. Unlike print, it does not record a
// failed write.
void CliIo::diagnostic(const QString& text) const
{
    const QByteArray utf8 = printableText(text).toUtf8();
    std::fprintf(err, "%s\n", utf8.constData());
    std::fflush(err);
}

void CliIo::error(const QString& text) const
{
    const QString prefix = command.isEmpty() ? QStringLiteral("tessarom-cli: ")
                                             : QStringLiteral("tessarom-cli %1: ").arg(command);
    diagnostic(prefix + text);
}

// Returns kUsage so that a caller can print the message and leave in one statement.
int CliIo::usage(const QString& text) const
{
    error(text);
    diagnostic(command.isEmpty() ? QStringLiteral("Try 'tessarom-cli --help'.")
                                 : QStringLiteral("Try 'tessarom-cli %1 --help'.").arg(command));
    return kUsage;
}

namespace {

// "-1" is a value (a number out of range is the command's to refuse); "-x" is an option.
bool looksLikeOption(const QString& value)
{
    static const QRegularExpression number(QStringLiteral("^-[0-9]+$"));
    // The size test lets a lone "-" through, since that is the name for standard output.
    return value.size() > 1 && value.startsWith(QLatin1Char('-')) &&
           !number.match(value).hasMatch();
}

// The long names of the options the help text lists ("project", "output", ...).
QStringList longOptionNames(const QCommandLineParser& parser)
{
    static const QRegularExpression option(
        QStringLiteral("(?:^|[ ,])--([A-Za-z0-9][A-Za-z0-9-]*)"));
    QStringList names;
    for (const QString& line : parser.helpText().split(QLatin1Char('\n'))) {
        // Only the option column: descriptions may name other options.
        if (!line.startsWith(QLatin1String("  -")))
            continue;
        // The column ends at the first two blanks after the indent, which the search skips by
        // starting at 2. "  -o, --output <PATH>  Text" is cut before "Text" and yields "output".
        // When no such gap follows, left(-1) keeps the whole line.
        const QString column = line.left(line.indexOf(QLatin1String("  "), 2));
        auto matches = option.globalMatch(column);
        while (matches.hasNext())
            names << matches.next().captured(1);
    }
    return names;
}

// Why the parser refused the command line, with a hint when a single unknown option
// misspells one of the command's.
QString parseErrorText(const QCommandLineParser& parser)
{
    QString text = commandLineErrorText(parser);
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.size() == 1) {
        const QStringList nearest = nearestNames(unknown.first(), longOptionNames(parser));
        if (!nearest.isEmpty())
            text += QStringLiteral("; ") + didYouMean(nearest, QStringLiteral("--"));
    }
    return text;
}

// Refuses what the parser lets pass: in "--output --strict" it takes "--strict" as the file name,
// and it accepts an option given twice.
int checkArguments(const CliCommand& command, const QCommandLineParser& parser, const CliIo& io)
{
    const auto usage = [&io](const QString& text) { return io.usage(text); };
    QStringList checked;
    for (const QString& name : parser.optionNames()) {
        // optionNames holds a repeated option once per use; one look at its values is enough.
        if (checked.contains(name))
            continue;
        checked << name;
        const QStringList values = parser.values(name);
        for (const QString& value : values)
            if (looksLikeOption(value))
                return usage(QStringLiteral("%1 needs a value, not the option '%2'")
                                 .arg(spelledOption(name), value));
        // A flag has no values, so giving --strict twice is not refused.
        if (values.size() > 1)
            return usage(QStringLiteral("%1 is given more than once").arg(spelledOption(name)));
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > command.positionalCount())
        return usage(QStringLiteral("unexpected argument '%1'")
                         .arg(positional.at(command.positionalCount())));
    return kSuccess;
}

} // namespace

int runCommand(const CliCommand& command, const QStringList& args, CliIo& io)
{
    // Set first, so that messages from here on name the sub-command.
    io.command = command.name();
    QCommandLineParser parser;
    parser.setApplicationDescription(command.summary());
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    command.declare(parser);
    // "-j4" as make and ninja take it: the parser reads single-dash words as long options.
    QStringList expanded;
    static const QRegularExpression gluedJobs(QStringLiteral("^-j([0-9]+)$"));
    bool options = true; // up to "--"
    for (const QString& arg : args) {
        const auto m = gluedJobs.match(arg);
        // The first entry stands for the program's name, which the parser skips, so it is never
        // split. {"x", "-j4"} becomes {"x", "-j", "4"}, while a "-j4" after "--" stays a plain
        // argument.
        if (options && m.hasMatch() && !expanded.isEmpty())
            expanded << QStringLiteral("-j") << m.captured(1);
        else
            expanded << arg;
        options = options && arg != QLatin1String("--");
    }
    if (!parser.parse(expanded))
        return io.usage(parseErrorText(parser));
    // Comes before the help, so a misused option is refused even when --help is given.
    if (const int status = checkArguments(command, parser, io); status != kSuccess)
        return status;
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // Qt names the executable by the path it was started with; name the sub-command too.
        const qsizetype usageEnd =
            text.indexOf(QLatin1Char(' '), text.indexOf(QLatin1String("Usage: ")) + 7);
        // Replaces everything up to the blank after the program's name: "Usage: ./x [options]"
        // becomes "Usage: tessarom-cli build [options]". If no blank follows, the text stays as it
        // is.
        if (text.startsWith(QLatin1String("Usage: ")) && usageEnd > 0)
            text.replace(0, usageEnd, QStringLiteral("Usage: tessarom-cli %1").arg(command.name()));
        io.print(text);
        return kSuccess;
    }
    return command.run(parser, io);
}

// The option wins over the environment variable, which is not read then. jobs changes only on a
// valid number; with neither source given it keeps the caller's default and the result is true.
bool readJobsOption(const QCommandLineParser& parser, const CliIo& io, int& jobs)
{
    const bool option = parser.isSet(QStringLiteral("jobs"));
    if (!option && !qEnvironmentVariableIsSet("TESSAROM_JOBS"))
        return true;
    const QString text =
        option ? parser.value(QStringLiteral("jobs")) : qEnvironmentVariable("TESSAROM_JOBS");
    int value = 0;
    if (!parseBuildJobs(text, &value)) {
        io.error(
            QStringLiteral("%1 must be a whole number of at least 1, not '%2'")
                .arg(option ? QStringLiteral("--jobs") : QStringLiteral("TESSAROM_JOBS"), text));
        return false;
    }
    jobs = buildJobs(value);
    return true;
}

bool requireOption(const QCommandLineParser& parser, const QString& option, const CliIo& io,
                   QString& value)
{
    value = parser.value(option);
    if (value.isEmpty()) {
        // An option given with an empty value and one not given at all both end here, but get
        // different messages.
        io.usage(parser.isSet(option) ? QStringLiteral("--%1 needs a value").arg(option)
                                      : QStringLiteral("missing required option --%1").arg(option));
        return false;
    }
    return true;
}

bool isStreamOutput(const QString& output)
{
    if (output == QLatin1String("-"))
        return true;
    const QFileInfo info(output);
    // True for things such as a device or a named pipe. A path that does not exist yet is not a
    // stream.
    return info.exists() && !info.isFile() && !info.isDir();
}

QCommandLineOption outputOption(const QString& description, const QString& valueName)
{
    return QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")}, description,
                              valueName);
}

// Registers the settings file as an input, so that the guard can tell when an output would fall on
// it.
void addSettingsInput(OutputGuard& guard)
{
    guard.addInput(QStringLiteral("the settings file"),
                   ProfileStore::settingsFile(QStringLiteral("tessarom")));
}

int checkOutputs(const OutputGuard& guard, const CliIo& io)
{
    if (const auto clash = guard.check()) {
        io.error(clash->message);
        // A clash of the kind Named is a mistake in the command line; any other counts as a
        // failure.
        return clash->kind == OutputGuard::Clash::Kind::Named ? kUsage : kFailure;
    }
    return kSuccess;
}

int finishStandardOutput(int status, const CliIo& io)
{
    errno = 0;
    // Buffered bytes may fail only now, for instance on a full disk, so success cannot be reported
    // before this flush.
    if (std::fflush(io.out) != 0 && io.outError == 0)
        io.outError = errno != 0 ? errno : EIO;
    // The stream's error flag also covers writes that did not go through print; their errno is
    // gone by now, hence EIO.
    if (io.outError == 0 && std::ferror(io.out))
        io.outError = EIO;
    if (io.outError == 0)
        return status;
    io.error(QStringLiteral("standard output: %1").arg(systemReason(io.outError)));
    // A usage error keeps its own status; every other one, kSuccess included, becomes kFailure.
    return status == kUsage ? kUsage : kFailure;
}

} // namespace tessarom::cli
